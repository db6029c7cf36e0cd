/*
 * Plays queued event buffers from one worker thread, with mutex_ guarding the state it shares with
 * callers. Public calls change that state and wake the thread; on each turn Main silences the
 * output, delivers one callback or lets Advance handle one event or buffer end, and it sleeps when
 * none of these is due. Callers do not reach the output or the callback directly: they leave
 * silence_ or an entry in callbacks_ for the thread. Times are kept as microseconds times the time
 * division, so ticks times tempo adds up without a division.
 */
#include "platform/MidiStream.h"

#include <cassert>
#include <chrono>
#include <limits>

#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/MessageThread.h"
#include "platform/MidiOutput.h"

namespace platform {

namespace {

constexpr DWORD kLongLengthMask = 0x00FFFFFF;
constexpr DWORD kEventTypeMask = 0x3F; // of the top byte, without the long and callback flags

// Stops at the largest value when a positive b would overflow, so a huge delta gives a due time
// far ahead instead of one that wraps into the past.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b)
{
    if (b > 0 && a > std::numeric_limits<std::int64_t>::max() - b) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return a + b;
}

// Time values are kept in microseconds x time division; this moves one to another division.
std::int64_t Rescale(std::int64_t value, DWORD from, DWORD to)
{
    // The product is formed in long double because it may not fit in 64 bits. Going from 96 to
    // 192, 24,000,000 becomes 48,000,000, which is 250 ms in both units.
    return static_cast<std::int64_t>(static_cast<long double>(value) * to / from);
}

} // namespace

MMRESULT MidiStream::Open(std::unique_ptr<MidiStream>* stream, std::shared_ptr<MidiOutput> output,
                          MidiStreamCallback callback, std::uintptr_t instance)
{
    if (stream == nullptr || output == nullptr || callback == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    std::unique_ptr<MidiStream> opened(new MidiStream(std::move(output), callback, instance));
    // The thread starts on a fully built object, but before *stream is assigned: MOM_OPEN may
    // arrive while the caller's pointer is still unset, so a callback should use its stream
    // argument.
    opened->thread_ = std::thread([raw = opened.get()] { raw->Main(); });
    *stream = std::move(opened);
    return MMSYSERR_NOERROR;
}

MidiStream::MidiStream(std::shared_ptr<MidiOutput> output, MidiStreamCallback callback, std::uintptr_t instance)
    : output_(std::move(output)), callback_(callback), instance_(instance)
{
    // Queued before the thread exists, which makes it the first callback.
    callbacks_.push_back({MOM_OPEN, nullptr});
}

MidiStream::~MidiStream()
{
    // Close has already joined the thread.
    if (!thread_.joinable()) {
        return;
    }
    assert(thread_.get_id() != std::this_thread::get_id() && "a stream is not destroyed from its callback");
    {
        std::lock_guard lock(mutex_);
        abandon_ = true;
        queue_.clear();
        callbacks_.clear();
        wake_.notify_one();
    }
    thread_.join();
}

MMRESULT MidiStream::Property(void* data, DWORD flags)
{
    const bool set = (flags & MIDIPROP_SET) != 0;
    const bool get = (flags & MIDIPROP_GET) != 0;
    const DWORD which = flags & ~(MIDIPROP_SET | MIDIPROP_GET);
    // Equal flags mean that both or neither of set and get were asked for.
    if (set == get || (which != MIDIPROP_TIMEDIV && which != MIDIPROP_TEMPO)) {
        return MMSYSERR_INVALFLAG;
    }
    // Both records are {cbStruct, value}.
    auto* record = static_cast<MIDIPROPTEMPO*>(data);
    if (record == nullptr || record->cbStruct != 8) {
        return MMSYSERR_INVALPARAM;
    }
    std::lock_guard lock(mutex_);
    AssertNotCallback();
    if (closing_) {
        return MMSYSERR_INVALHANDLE;
    }
    if (get) {
        record->dwTempo = which == MIDIPROP_TIMEDIV ? timeDiv_ : tempo_;
        return MMSYSERR_NOERROR;
    }
    const DWORD value = record->dwTempo;
    if (which == MIDIPROP_TEMPO) {
        if (value == 0) {
            return MMSYSERR_INVALPARAM;
        }
        // Elapsed time does not depend on the tempo, so nothing is converted; the waiting event
        // gets its whole delta timed again at the new tempo.
        tempo_ = value;
    } else {
        if (value == 0 || value > 0x7FFF) {
            return MMSYSERR_INVALPARAM;
        }
        // Read before timeDiv_ changes, since RunTime counts in the old unit. The result moves
        // into runBefore_, so resumedAt_ must restart from now or the same stretch would count
        // twice.
        const std::int64_t ran = RunTime();
        runBefore_ = Rescale(ran, timeDiv_, value);
        resumedAt_ = NowMs();
        lastEventTime_ = Rescale(lastEventTime_, timeDiv_, value);
        timeDiv_ = value;
    }
    nextTimed_ = false; // the next event's time follows the new value
    Busy();
    return MMSYSERR_NOERROR;
}

MMRESULT MidiStream::PrepareHeader(MIDIHDR* header)
{
    if (header == nullptr || (header->lpData == nullptr && header->dwBufferLength > 0)) {
        return MMSYSERR_INVALPARAM;
    }
    std::lock_guard lock(mutex_);
    AssertNotCallback();
    if (closing_) {
        return MMSYSERR_INVALHANDLE;
    }
    header->dwFlags |= MHDR_PREPARED | MHDR_ISSTRM;
    return MMSYSERR_NOERROR;
}

MMRESULT MidiStream::UnprepareHeader(MIDIHDR* header)
{
    if (header == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    std::lock_guard lock(mutex_);
    AssertNotCallback();
    if (closing_) {
        return MMSYSERR_INVALHANDLE;
    }
    if ((header->dwFlags & MHDR_INQUEUE) != 0) {
        return MIDIERR_STILLPLAYING;
    }
    header->dwFlags &= ~(MHDR_PREPARED | MHDR_ISSTRM);
    return MMSYSERR_NOERROR;
}

MMRESULT MidiStream::Out(MIDIHDR* header)
{
    if (header == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    std::lock_guard lock(mutex_);
    AssertNotCallback();
    if (closing_) {
        return MMSYSERR_INVALHANDLE;
    }
    if ((header->dwFlags & MHDR_PREPARED) == 0) {
        return MIDIERR_UNPREPARED;
    }
    if ((header->dwFlags & MHDR_INQUEUE) != 0) {
        return MIDIERR_STILLPLAYING;
    }
    if (header->dwBytesRecorded > header->dwBufferLength) {
        return MMSYSERR_INVALPARAM;
    }
    header->dwFlags = (header->dwFlags | MHDR_INQUEUE) & ~MHDR_DONE;
    header->dwOffset = 0;
    queue_.push_back(header);
    Busy();
    return MMSYSERR_NOERROR;
}

MMRESULT MidiStream::Restart()
{
    std::lock_guard lock(mutex_);
    AssertNotCallback();
    if (closing_) {
        return MMSYSERR_INVALHANDLE;
    }
    // A second Restart must not move resumedAt_, or the time run since the first would be lost.
    if (!running_) {
        resumedAt_ = NowMs();
        running_ = true;
        Busy();
    }
    return MMSYSERR_NOERROR;
}

MMRESULT MidiStream::Pause()
{
    std::lock_guard lock(mutex_);
    AssertNotCallback();
    if (closing_) {
        return MMSYSERR_INVALHANDLE;
    }
    if (running_) {
        // RunTime must be read while running_ is still true; afterwards it would leave out the
        // current stretch.
        runBefore_ = RunTime();
        running_ = false;
        silence_ = true;
        Busy();
    }
    return MMSYSERR_NOERROR;
}

MMRESULT MidiStream::Stop()
{
    std::lock_guard lock(mutex_);
    AssertNotCallback();
    if (closing_) {
        return MMSYSERR_INVALHANDLE;
    }
    ReturnAll();
    running_ = false;
    // Both go back to 0 together, so the first event after a Restart is due its own delta from the
    // start.
    runBefore_ = 0;
    lastEventTime_ = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT MidiStream::Reset()
{
    std::lock_guard lock(mutex_);
    AssertNotCallback();
    if (closing_) {
        return MMSYSERR_INVALHANDLE;
    }
    // Unlike Stop, this leaves the run time, lastEventTime_ and running_ alone: the next buffer is
    // timed from the last event played, and starts at once if that due time has passed.
    ReturnAll();
    return MMSYSERR_NOERROR;
}

MMRESULT MidiStream::Close()
{
    {
        std::lock_guard lock(mutex_);
        if (closing_) {
            return MMSYSERR_INVALHANDLE;
        }
        // Joining from the stream's own thread would wait for itself.
        if (std::this_thread::get_id() == ownThread_) {
            assert(false && "a stream is not closed from its callback");
            return MMSYSERR_ERROR;
        }
        if (!queue_.empty()) {
            return MIDIERR_STILLPLAYING;
        }
        closing_ = true;
        running_ = false;
        // Callbacks still waiting stand ahead of this one, and closing_ turns away calls that
        // would add more.
        callbacks_.push_back({MOM_CLOSE, nullptr});
        Busy();
    }
    // Joined outside the lock, which Main needs to deliver MOM_CLOSE.
    thread_.join();
    return MMSYSERR_NOERROR;
}

bool MidiStream::WaitIdle(DWORD timeoutMs)
{
    using std::chrono::steady_clock;
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(mutex_);
    while (!IsIdleLocked()) {
        wake_.notify_one(); // the thread looks at the clock again
        const auto now = steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        idleChanged_.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(kManualClockPollMs)));
    }
    return true;
}

bool MidiStream::IsIdle() const
{
    std::lock_guard lock(mutex_);
    return IsIdleLocked();
}

void MidiStream::AssertNotCallback() const
{
    assert(std::this_thread::get_id() != ownThread_ && "the callback does not call the stream");
}

bool MidiStream::IsIdleLocked() const
{
    // Being idle counts only for the clock time at which the thread last looked. If it went idle
    // at 100 and the clock now says 150, events may have come due since, and it must look again.
    return closed_ || (idle_ && callbacks_.empty() && idleAt_ >= NowMs());
}

std::size_t MidiStream::QueuedCount() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void MidiStream::Main()
{
    NameCurrentThread("midi stream");
    std::unique_lock lock(mutex_);
    ownThread_ = std::this_thread::get_id();
    while (!abandon_) {
        // Silencing comes first: Stop's notes end before its buffers are reported back.
        if (silence_) {
            silence_ = false;
            // The output is called with mutex_ held, here and in Advance, so it must not call back
            // into the stream.
            output_->AllNotesOff();
            continue;
        }
        if (!callbacks_.empty()) {
            // The entry leaves callbacks_ before it is delivered; without this, a waiter could
            // take the stream for idle while the callback is still running.
            idle_ = false;
            const Callback next = callbacks_.front();
            callbacks_.pop_front();
            lock.unlock();
            callback_(this, next.message, instance_, reinterpret_cast<std::uintptr_t>(next.header), 0);
            lock.lock();
            if (next.message == MOM_CLOSE) {
                closed_ = true;
                idleChanged_.notify_all();
                return;
            }
            continue;
        }
        // Stays -1 when no event is waiting for its time; the thread then sleeps until it is
        // notified.
        std::int64_t waitMs = -1;
        if (Advance(&waitMs)) {
            idle_ = false;
            continue;
        }
        idle_ = true;
        idleAt_ = NowMs();
        idleChanged_.notify_all();
        // Under a manual clock the due time moves only when the test moves the clock: look often.
        if (IsManualClockInstalled()) {
            waitMs = waitMs < 0 ? kManualClockPollMs : std::min<std::int64_t>(waitMs, kManualClockPollMs);
        }
        if (waitMs < 0) {
            wake_.wait(lock);
        } else {
            wake_.wait_for(lock, std::chrono::milliseconds(waitMs));
        }
    }
}

// Does one step for each call, under the lock, so that Main can deliver the callbacks of one event
// before the next is played.
bool MidiStream::Advance(std::int64_t* waitMs)
{
    if (!running_ || queue_.empty()) {
        return false;
    }
    MIDIHDR* header = queue_.front();
    const std::uint64_t recorded = header->dwBytesRecorded;
    // A buffer end, an empty buffer and a tail shorter than 12 bytes all finish here.
    // lastEventTime_ is kept, so timing runs on into the next buffer.
    if (offset_ + std::uint64_t{kMidiStreamEventBytes} > recorded) {
        queue_.pop_front();
        // The flags change before MOM_DONE is delivered, so UnprepareHeader can already succeed
        // while the callback is pending.
        header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
        offset_ = 0;
        nextTimed_ = false;
        callbacks_.push_back({MOM_DONE, header});
        return true;
    }
    const std::uint8_t* at = header->lpData + offset_;
    const DWORD delta = LoadLe32(at);
    const DWORD event = LoadLe32(at + 8);
    std::uint64_t size = kMidiStreamEventBytes;
    if ((event & MEVT_F_LONG) != 0) {
        // Rounds the parameters up to 4: a length of 5 takes 8 bytes, 20 with the event's own 12.
        size += ((event & kLongLengthMask) + 3u) & ~3u;
        if (offset_ + size > recorded) {
            offset_ = static_cast<std::uint32_t>(recorded); // the buffer ends before it
            return true;
        }
    }
    if (!nextTimed_) {
        nextEventTime_ = SaturatingAdd(lastEventTime_, static_cast<std::int64_t>(delta) * tempo_);
        nextTimed_ = true;
    }
    const std::int64_t now = RunTime();
    if (now < nextEventTime_) {
        // One millisecond is 96,000 units at division 96. The wait is rounded up, so a single
        // remaining unit gives 1 ms and not a wait of 0 that would spin.
        const std::int64_t unitsPerMs = std::int64_t{1000} * timeDiv_;
        *waitMs = (nextEventTime_ - now + unitsPerMs - 1) / unitsPerMs;
        return false;
    }
    // Takes the due time and not the present, so a late wake-up does not delay the events after
    // it.
    lastEventTime_ = nextEventTime_;
    nextTimed_ = false;
    if ((event & MEVT_F_LONG) == 0) {
        const DWORD type = (event >> 24) & kEventTypeMask;
        const DWORD value = event & kLongLengthMask;
        if (type == (MEVT_SHORTMSG >> 24)) {
            output_->ShortMessage(value);
        } else if (type == (MEVT_TEMPO >> 24) && value != 0) {
            // Applies from the next event's delta on; a tempo of 0 is ignored.
            tempo_ = value;
        }
    }
    if ((event & MEVT_F_CALLBACK) != 0) {
        header->dwOffset = offset_;
        callbacks_.push_back({MOM_POSITIONCB, header});
    }
    offset_ += static_cast<std::uint32_t>(size);
    return true;
}

std::int64_t MidiStream::RunTime() const
{
    if (!running_) {
        return runBefore_;
    }
    // At division 96, 250 ms give 24,000,000, the same as 48 ticks at tempo 500000.
    return runBefore_ + (NowMs() - resumedAt_) * 1000 * static_cast<std::int64_t>(timeDiv_);
}

void MidiStream::ReturnAll()
{
    for (MIDIHDR* header : queue_) {
        header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
        callbacks_.push_back({MOM_DONE, header});
    }
    queue_.clear();
    offset_ = 0;
    nextTimed_ = false;
    // Left to the thread, which alone calls the output.
    silence_ = true;
    Busy();
}

void MidiStream::Busy()
{
    idle_ = false;
    wake_.notify_one();
}

} // namespace platform
