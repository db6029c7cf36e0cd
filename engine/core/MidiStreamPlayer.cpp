/*
 * Plays a standard MIDI file through a system MIDI stream by converting it on the fly into two
 * buffers of about 60 ms each. Load checks the file and primes both buffers, Play starts the
 * stream, and each buffer that comes back is posted by the stream's callback to a control thread,
 * which refills and queues it again. FillBuffer merges the tracks in tick order, with ReadEvent
 * taking events from the file and AddEvent writing them in stream form. The control thread and the
 * public calls share the state under lock_; the channel volumes are atomic because the callback
 * writes them without it. Every new stream raises epoch_, so messages about an earlier stream can
 * be told apart and dropped.
 */
#include "engine/core/MidiStreamPlayer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/MessageThread.h"
#include "platform/MidiOutput.h"

namespace {

constexpr std::uint32_t kTrackEnded = 0x1;

// Converter state bits.
constexpr std::uint32_t kEndOfSong = 0x1;
// Stays set until the converter is reset: the fill that meets the bad event returns what it has,
// and later fills return nothing.
constexpr std::uint32_t kReadError = 0x2;
// An event has been read from its track but did not fit; it waits in pending_ for the next buffer.
constexpr std::uint32_t kEventPending = 0x4;

// "MThd", a 32-bit length that must be 6, then format, track count and division of 16 bits each.
constexpr std::uint32_t kHeaderBytes = 14;
constexpr std::uint32_t kChunkHeaderBytes = 8;
constexpr std::uint32_t kMaxVarLenBytes = 4;
// Microseconds per quarter note, 120 beats a minute: what a MIDI file means until its first tempo
// event.
constexpr std::uint32_t kDefaultTempo = 500000;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::uint8_t kControllerVolume = 7;

constexpr UINT kMsgBufferReturned = WM_APP + 1; // wParam: the header's dwUser
constexpr UINT kMsgEmptyStart = WM_APP + 2;     // wParam: the stream's epoch

// Program change and channel pressure carry one data byte.
bool HasOneDataByte(std::uint8_t status)
{
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0;
}

bool IsEndOfTrack(const MidiEvent& event)
{
    return event.status == 0xFF && event.data1 == kMetaEndOfTrack;
}

// The ticks of 60 ms at the tempo: how much of the song one buffer covers.
std::uint32_t TickLimitFor(std::uint16_t division, std::uint32_t tempo)
{
    // 60000 is 60 ms in microseconds. With division 480 and tempo 500000 the result is 57 ticks,
    // rounded down from 57.6; at tempo 250000 it is 115. The tempo must not be 0, which AddEvent
    // rules out before it calls.
    return static_cast<std::uint32_t>(std::uint64_t{division} * 60000 / tempo);
}

// Packs the stream's epoch and the buffer's index into dwUser: epoch 3 and index 1 give 7, from
// which HandleBufferReturned takes 7 & 1 = 1 and 7 >> 1 = 3.
std::uintptr_t BufferTag(std::uint32_t epoch, std::uint32_t index)
{
    return (std::uintptr_t{epoch} << 1) | index;
}

} // namespace

// The thread that refills and queues the buffers the stream hands back, and ends a finished song;
// the stream's callback only posts to it. It counts the messages not yet handled so that tests can
// wait for it to settle.
class MidiStreamPlayer::ControlThread final : public platform::MessageThread {
public:
    explicit ControlThread(MidiStreamPlayer& player) : MessageThread("midi control"), player_(player) {}
    // Stops the thread here, while the overrides and the members they use still exist; in the base
    // destructor they would be gone.
    ~ControlThread() override { Stop(); }

    void Post(UINT message, WPARAM wParam)
    {
        {
            // Counted before the post: the thread may handle the message at once, and its Done
            // must find the count already raised.
            std::lock_guard lock(mutex_);
            ++pending_;
        }
        if (!PostThreadMessage(ThreadId(), message, wParam, 0)) {
            // A message that was never queued will not be handled, so its count is taken back
            // here.
            Done();
        }
    }
    bool IsIdle() const
    {
        std::lock_guard lock(mutex_);
        return pending_ == 0;
    }
    bool WaitIdle(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock lock(mutex_);
        return settled_.wait_until(lock, deadline, [this] { return pending_ == 0; });
    }

protected:
    void OnThreadMessage(const MSG& msg) override
    {
        if (msg.message == kMsgBufferReturned) {
            player_.HandleBufferReturned(msg.wParam);
        } else if (msg.message == kMsgEmptyStart) {
            player_.HandleEmptyStart(static_cast<std::uint32_t>(msg.wParam));
        }
        Done();
    }
    // A dropped message counts as done too, or WaitIdle would wait for it until its deadline.
    void OnDroppedThreadMessage(const MSG&) override { Done(); }

private:
    void Done()
    {
        std::lock_guard lock(mutex_);
        --pending_;
        settled_.notify_all();
    }

    MidiStreamPlayer& player_;
    mutable std::mutex mutex_;
    std::condition_variable settled_;
    int pending_ = 0;
};

MidiStreamPlayer::MidiStreamPlayer(std::shared_ptr<platform::MidiOutput> output) : output_(std::move(output))
{
    for (std::atomic<int>& volume : volumes_) {
        volume.store(100);
    }
}

MidiStreamPlayer::~MidiStreamPlayer()
{
    {
        Lock lock(lock_);
        StopLocked(lock, 0);
    }
    // Outside the lock: the thread's handlers take lock_, and one still waiting for it could not
    // finish if the destructor held it while ending the thread.
    control_.reset();
}

// Takes ownership of the song. The header and all track chunks are checked on local values first,
// so a malformed file is refused with 0 before the player's state changes. A player that already
// holds a song refuses another.
int MidiStreamPlayer::Load(std::unique_ptr<std::uint8_t[]> song, std::uint32_t length, HWND window)
{
    Lock lock(lock_);
    if (song_ != nullptr || song == nullptr || output_ == nullptr) {
        return 0;
    }
    const std::uint8_t* bytes = song.get();
    if (length < kHeaderBytes || std::memcmp(bytes, "MThd", 4) != 0 || platform::LoadBe32(bytes + 4) != 6) {
        return 0;
    }
    const std::uint16_t format = platform::LoadBe16(bytes + 8);
    const std::uint16_t trackCount = platform::LoadBe16(bytes + 10);
    const std::uint16_t division = platform::LoadBe16(bytes + 12);
    // Bit 15 is the SMPTE form (frames and ticks per frame), which the stream cannot time.
    if ((division & 0x8000) != 0 || division == 0) {
        return 0;
    }
    // Each track needs at least its 8-byte chunk header, so a count the file cannot hold is
    // refused before the table is allocated. The subtraction cannot wrap, since length was checked
    // against the header size above.
    if (std::uint64_t{trackCount} * kChunkHeaderBytes > length - kHeaderBytes) {
        return 0;
    }
    std::vector<MidiTrack> tracks(trackCount);
    // 64 bits wide, so that adding chunk sizes near the 32-bit limit cannot wrap past the checks
    // below.
    std::uint64_t at = kHeaderBytes;
    for (MidiTrack& track : tracks) {
        if (at + kChunkHeaderBytes > length || std::memcmp(bytes + at, "MTrk", 4) != 0) {
            return 0;
        }
        const std::uint32_t trackLength = platform::LoadBe32(bytes + at + 4);
        // Compared by subtraction: the check above has shown that at + 8 lies within length, so
        // the right side is the number of bytes really left.
        if (trackLength > length - at - kChunkHeaderBytes) {
            return 0;
        }
        track.start = static_cast<std::uint32_t>(at + kChunkHeaderBytes);
        track.cursor = track.start;
        track.length = trackLength;
        at += kChunkHeaderBytes + trackLength;
    }

    // Moved in before the first deltas are read, because ReadVarLen reads through song_; a bad
    // delta takes the song out again.
    song_ = std::move(song);
    songLength_ = length;
    tracks_ = std::move(tracks);
    for (MidiTrack& track : tracks_) {
        if (!ReadFirstDelta(track)) {
            song_.reset();
            tracks_.clear();
            return 0;
        }
    }
    format_ = format;
    trackCount_ = trackCount;
    division_ = division;
    window_ = window;
    tickLimit_ = TickLimitFor(division_, kDefaultTempo);
    for (std::atomic<int>& volume : volumes_) {
        volume.store(100);
    }
    // Made before the stream is opened, since PostToControl drops messages while there is no
    // thread. Once started it is kept.
    if (control_ == nullptr) {
        auto control = std::make_unique<ControlThread>(*this);
        if (!control->Start()) {
            return 0;
        }
        control_ = std::move(control);
    }
    if (SetupStream() == 0) {
        // A song that cannot be queued is refused whole.
        CloseStream(lock);
        song_.reset();
        tracks_.clear();
        return 0;
    }
    return 1;
}

// Load, or the end of the last play, has already queued the first buffers, so starting is only a
// Restart of the stream. A paused song is resumed instead, and then the loop argument is not taken
// over.
int MidiStreamPlayer::Play(int loop)
{
    Lock lock(lock_);
    if (song_ == nullptr || stream_ == nullptr) {
        return 0;
    }
    if (paused_ != 0) {
        ResumeLocked();
        return 1;
    }
    // A playing song is stopped and primed again first. The reprime may fail and leave no stream,
    // hence the second test.
    if (playing_.load() != 0 && (StopLocked(lock, 1) == 0 || stream_ == nullptr)) {
        return 0;
    }
    stopState_ = kRunning;
    // loop_ still holds the value of the previous Play here, as it did for StopLocked above; the
    // new one is stored only after the Restart. With the flag set, the next event AddEvent handles
    // is preceded by the current tempo.
    if (loop_ == 0) {
        sendTempo_ = true;
    }
    const platform::MMRESULT error = stream_->Restart();
    if (error != platform::MMSYSERR_NOERROR) {
        OnError(error);
        return 0;
    }
    playing_.store(1);
    loop_ = loop;
    if (outstanding_ == 0) {
        // Nothing of the song could be queued: no buffer will come back to end it.
        PostToControl(kMsgEmptyStart, epoch_);
    }
    return 1;
}

int MidiStreamPlayer::Stop(int reprime)
{
    Lock lock(lock_);
    return StopLocked(lock, reprime);
}

// playing_ stays 1 during a pause; paused_ alone marks it, and it is set only after the stream has
// accepted the pause.
void MidiStreamPlayer::Pause()
{
    Lock lock(lock_);
    if (paused_ != 0 || playing_.load() == 0 || song_ == nullptr || stream_ == nullptr) {
        return;
    }
    const platform::MMRESULT error = stream_->Pause();
    if (error != platform::MMSYSERR_NOERROR) {
        OnError(error);
        return;
    }
    paused_ = 1;
}

void MidiStreamPlayer::Resume()
{
    Lock lock(lock_);
    ResumeLocked();
}

int MidiStreamPlayer::ResumeLocked()
{
    if (paused_ == 0 || playing_.load() == 0 || song_ == nullptr || stream_ == nullptr) {
        return 0;
    }
    const platform::MMRESULT error = stream_->Restart();
    if (error != platform::MMSYSERR_NOERROR) {
        OnError(error);
        return 0;
    }
    paused_ = 0;
    return 1;
}

bool MidiStreamPlayer::IsPaused() const
{
    Lock lock(lock_);
    return paused_ != 0;
}

bool MidiStreamPlayer::IsLoaded() const
{
    Lock lock(lock_);
    return song_ != nullptr;
}

int MidiStreamPlayer::GetChannelVolume(int channel) const
{
    // Read without lock_: OnPosition stores these from the stream's callback. Channels outside 0
    // to 15 give 0.
    return channel >= 0 && channel < 16 ? volumes_[channel].load() : 0;
}

std::uint32_t MidiStreamPlayer::GetTickLimit() const
{
    Lock lock(lock_);
    return tickLimit_;
}

std::uint32_t MidiStreamPlayer::GetTempo() const
{
    Lock lock(lock_);
    return tempo_;
}

int MidiStreamPlayer::GetStopState() const
{
    Lock lock(lock_);
    return stopState_;
}

// Waits until neither the stream nor the control thread has work. One pass is not enough: handling
// a returned buffer may queue it again, which makes the stream busy after it was found idle. So
// both are waited for in turn and then checked together under the lock, until that holds or the
// deadline passes.
bool MidiStreamPlayer::WaitIdle(DWORD timeoutMs)
{
    using std::chrono::steady_clock;
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            Lock lock(lock_);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
            if (stream_ != nullptr && !stream_->WaitIdle(static_cast<DWORD>(std::max<std::int64_t>(left.count(), 0)))) {
                return false;
            }
        }
        if (control_ != nullptr && !control_->WaitIdle(deadline)) {
            return false;
        }
        {
            Lock lock(lock_);
            if ((stream_ == nullptr || stream_->IsIdle()) && (control_ == nullptr || control_->IsIdle())) {
                return true;
            }
        }
        if (steady_clock::now() >= deadline) {
            return false;
        }
    }
}

// Runs in the stream's callback, so it takes no lock and only passes on the tag that SetupStream
// put in dwUser.
void MidiStreamPlayer::OnBufferDone(platform::MIDIHDR* header)
{
    PostToControl(kMsgBufferReturned, header->dwUser);
}

void MidiStreamPlayer::OnPosition(platform::MIDIHDR*, const std::uint8_t* event)
{
    // A stream event is three 32-bit words: delta, stream id and the message. The message 0x4007B3
    // has status B3, so channel 3, controller 7 and value 0x40.
    const DWORD word = platform::LoadLe32(event + 8);
    const std::uint8_t status = static_cast<std::uint8_t>(word);
    const std::uint8_t controller = static_cast<std::uint8_t>(word >> 8);
    if ((status & 0xF0) != 0xB0 || controller != kControllerVolume) {
        return;
    }
    const int channel = status & 0x0F;
    // Scales 0..127 to 0..100, rounding down: 64 gives 6400 / 127 = 50.
    const int volume = static_cast<int>((word >> 16) & 0x7F) * 100 / 127;
    volumes_[channel].store(volume);
    if (window_ != 0 && IsWindow(window_)) {
        // The channel is in the low word and the volume in the high word: channel 3 at volume 50
        // is sent as 0x320003.
        PostMessage(window_, kVolumeMessage, reinterpret_cast<WPARAM>(this),
                    static_cast<LPARAM>(channel | (volume << 16)));
    }
}

void MidiStreamPlayer::StreamCallback(platform::MidiStream*, UINT message, std::uintptr_t instance,
                                      std::uintptr_t param1, std::uintptr_t)
{
    // The instance value is the this pointer that SetupStream gave to Open.
    auto* player = reinterpret_cast<MidiStreamPlayer*>(instance);
    auto* header = reinterpret_cast<platform::MIDIHDR*>(param1);
    switch (message) {
    case platform::MOM_OPEN:
        player->OnOpen();
        break;
    case platform::MOM_CLOSE:
        player->OnClose();
        break;
    case platform::MOM_DONE:
        player->OnBufferDone(header);
        break;
    case platform::MOM_POSITIONCB:
        // dwOffset is where in the buffer the event with the callback flag lies.
        player->OnPosition(header, header->lpData + header->dwOffset);
        break;
    default:
        break;
    }
}

void MidiStreamPlayer::PostToControl(UINT message, WPARAM wParam)
{
    if (control_ != nullptr) {
        control_->Post(message, wParam);
    }
}

// Runs on the control thread and is the place where returned buffers are counted. What follows
// depends on stopState_: a running song gets the buffer refilled, a finished one waits for its
// last buffer to play out, and a stopping one wakes StopLocked when the last is back.
void MidiStreamPlayer::HandleBufferReturned(std::uintptr_t tag)
{
    Lock lock(lock_);
    const std::uint32_t index = static_cast<std::uint32_t>(tag & 1);
    if ((tag >> 1) != epoch_ || stream_ == nullptr || stopState_ == kStopped) {
        return; // a buffer of a stream that is gone, or returned after the wait gave up
    }
    --outstanding_;
    if (stopState_ == kSongFinished) {
        if (outstanding_ == 0) {
            FinishSong(lock);
        }
        return;
    }
    if (stopState_ == kStopping) {
        if (outstanding_ == 0) {
            stopState_ = kStopped;
            bufferReturned_.notify_all();
        }
        return;
    }
    bytesPlayed_ += buffers_[index].header.dwBytesRecorded;
    if (playing_.load() != 0) {
        Refill(lock, index);
    }
}

// The conditions are tested again under the lock, because the song may have been stopped or
// replaced by a new stream between the post in Play and this call.
void MidiStreamPlayer::HandleEmptyStart(std::uint32_t epoch)
{
    Lock lock(lock_);
    if (epoch != epoch_ || stream_ == nullptr || playing_.load() == 0 || stopState_ != kRunning || outstanding_ != 0) {
        return;
    }
    FinishSong(lock);
}

// Converts the next stretch of the song into the buffer and queues it behind the other one. When
// nothing can be queued the song counts as finished, but FinishSong waits until the other buffer
// has come back, so its events are still heard.
void MidiStreamPlayer::Refill(Lock& lock, std::uint32_t index)
{
    MidiStreamBuffer& buffer = buffers_[index];
    buffer.startOffset = 0;
    buffer.capacity = kBufferBytes;
    buffer.firstTick = 0;
    buffer.overLimit = false;
    // The song ends when it is over, after the last events that could be read, and when it has
    // nothing to play (an empty song that loops would otherwise be refilled for ever).
    const int result = FillBuffer(false, buffer);
    platform::MMRESULT error = platform::MMSYSERR_NOERROR;
    // After a read error the events before it are still sent; the refill after that gets
    // kFillEarlierError with an empty buffer and ends the song.
    if ((result == kFillReady || result == kFillReadError) && buffer.used > 0) {
        buffer.header.dwBytesRecorded = buffer.used;
        error = stream_->Out(&buffer.header);
        if (error == platform::MMSYSERR_NOERROR) {
            ++outstanding_;
            currentBuffer_ = 1 - index;
            return;
        }
        OnError(error);
    }
    stopState_ = kSongFinished;
    if (outstanding_ == 0) {
        FinishSong(lock);
    }
}

// Closes the played-out stream and primes a new one from the start, so that the next Play has only
// to restart it. Called with no buffer outstanding.
void MidiStreamPlayer::FinishSong(Lock& lock)
{
    // Set first so that StopLocked does not wait: this runs on the control thread, the only one
    // that counts buffers back in, and a wait here could end only by its timeout.
    stopState_ = kStopped;
    StopLocked(lock, 0);
    Rewind();
    SetupStream();
    bufferReturned_.notify_all();
}

// Stops the stream, waits for its buffers and closes it; reprime then opens a new one. The result
// is 0 when the stream refuses to stop or the reprime fails, else 1. The caller's lock is released
// during the wait, so state read before the call may have changed after it.
int MidiStreamPlayer::StopLocked(Lock& lock, int reprime)
{
    if (playing_.load() != 0 || stopState_ != kStopped) {
        paused_ = 0;
        playing_.store(0);
        if (stopState_ != kStopped) {
            // From here HandleBufferReturned only counts buffers and refills none, so the number
            // outstanding can only fall.
            stopState_ = kStopping;
        }
        if (stream_ != nullptr) {
            platform::MMRESULT error = stream_->Stop();
            if (error == platform::MMSYSERR_NOERROR) {
                error = stream_->Reset();
            }
            if (error != platform::MMSYSERR_NOERROR) {
                OnError(error);
                return 0;
            }
        }
        if (outstanding_ == 0) {
            stopState_ = kStopped;
        }
        // The control thread counts the buffers back in; the callback never waits, so this cannot
        // be the control thread unless everything is back already.
        const platform::Millis deadline = platform::NowMs() + kStopWaitMs;
        while (stopState_ != kStopped) {
            const platform::Millis left = deadline - platform::NowMs();
            if (left <= 0) {
                // The wait has run out: go on as if everything were back. A buffer reported later
                // is dropped, as either there is no stream or the epoch has moved on.
                stopState_ = kStopped;
                break;
            }
            // With a manual clock the wait is cut into short slices of real time, so that the
            // deadline is compared again as that clock is moved.
            const platform::Millis slice = platform::IsManualClockInstalled() ? platform::kManualClockPollMs : left;
            // Gives up lock_ while waiting, which HandleBufferReturned needs in order to count the
            // buffers.
            bufferReturned_.wait_for(lock, std::chrono::milliseconds(slice));
        }
    }
    if (stopState_ != kStopped) {
        return 1;
    }
    stopState_ = kRunning;
    CloseStream(lock);
    if (reprime == 0) {
        return 1;
    }
    // Primed again from the start, so that the next Play begins the song; a looping song goes on
    // from where it stopped.
    if (loop_ == 0) {
        Rewind();
    }
    return SetupStream();
}

void MidiStreamPlayer::CloseStream(Lock&)
{
    if (stream_ == nullptr) {
        return;
    }
    // Headers are unprepared while the stream they were prepared on is still open. An error is
    // reported but does not keep the stream from being closed.
    if (buffersPrepared_) {
        for (MidiStreamBuffer& buffer : buffers_) {
            const platform::MMRESULT error = stream_->UnprepareHeader(&buffer.header);
            if (error != platform::MMSYSERR_NOERROR) {
                OnError(error);
            }
        }
        buffersPrepared_ = false;
    }
    const platform::MMRESULT error = stream_->Close();
    if (error != platform::MMSYSERR_NOERROR) {
        OnError(error);
    }
    // The stream's end drops anything it still holds before the buffers are reused.
    stream_.reset();
    outstanding_ = 0;
}

// Opens a stream if there is none, sets its time base, and fills and queues both buffers from the
// tracks' present positions. It does not rewind; callers that want the song's start call Rewind
// first. The stream is not started here.
int MidiStreamPlayer::SetupStream()
{
    platform::MMRESULT error = platform::MMSYSERR_NOERROR;
    if (stream_ == nullptr) {
        error = platform::MidiStream::Open(&stream_, output_, &MidiStreamPlayer::StreamCallback,
                                           reinterpret_cast<std::uintptr_t>(this));
        if (error != platform::MMSYSERR_NOERROR) {
            OnError(error);
            return 0;
        }
        // Tags of the previous stream stop matching from here on, so its late messages cannot be
        // counted against the new buffers.
        ++epoch_;
        buffersPrepared_ = false;
    }
    // The 8 is the structure's own size in bytes. The division has to be known to the stream
    // before it can time the deltas queued below.
    platform::MIDIPROPTIMEDIV property{8, division_};
    error = stream_->Property(&property, platform::MIDIPROP_SET | platform::MIDIPROP_TIMEDIV);
    if (error != platform::MMSYSERR_NOERROR) {
        OnError(error);
        return 0;
    }
    outstanding_ = 0;
    for (std::uint32_t i = 0; i < 2; ++i) {
        MidiStreamBuffer& buffer = buffers_[i];
        if (buffer.data == nullptr) {
            buffer.data = std::make_unique<std::uint8_t[]>(kBufferBytes);
        }
        buffer.header.lpData = buffer.data.get();
        buffer.header.dwBufferLength = kBufferBytes;
        buffer.header.dwUser = BufferTag(epoch_, i);
        // A header is prepared once per stream and then reused by each refill.
        if (!buffersPrepared_) {
            error = stream_->PrepareHeader(&buffer.header);
            if (error != platform::MMSYSERR_NOERROR) {
                OnError(error);
                return 0;
            }
        }
    }
    buffersPrepared_ = true;
    for (std::uint32_t i = 0; i < 2; ++i) {
        MidiStreamBuffer& buffer = buffers_[i];
        buffer.startOffset = 0;
        buffer.capacity = kBufferBytes;
        buffer.firstTick = 0;
        buffer.overLimit = false;
        // What was read before an unreadable event still plays; the song ends there.
        const int result = FillBuffer(i == 0, buffer);
        buffer.header.dwBytesRecorded = buffer.used;
        // An empty buffer is not queued: the song's end is counted by the buffers that come back.
        if (buffer.used > 0) {
            error = stream_->Out(&buffer.header);
            if (error != platform::MMSYSERR_NOERROR) {
                OnError(error);
                break;
            }
            ++outstanding_;
        }
        // The song is over or unreadable, so there is nothing for a second buffer.
        if (result != kFillReady) {
            break;
        }
    }
    currentBuffer_ = 0;
    // Also 1 when no buffer was queued; Play sees outstanding_ at 0 then and has the control
    // thread end the song.
    return 1;
}

// Fills the buffer with the next events of all tracks in time order. kFillReady means either that
// the buffer is full or that the tracks have just ended, so callers must look at used as well. The
// end itself is reported by the following call, unless the song loops.
int MidiStreamPlayer::FillBuffer(bool reset, MidiStreamBuffer& buffer)
{
    buffer.used = 0;
    if (reset) {
        bytesPlayed_ = 0;
        converterState_ = 0;
        pending_ = MidiEvent{};
    }
    if ((converterState_ & kEndOfSong) != 0) {
        // A pass that takes no time would be refilled and handed back for ever without playing:
        // a song whose every event sits at its first tick plays once, looped or not.
        if (loop_ == 0 || songEndTick_ <= 0) {
            return kFillSongFinished;
        }
        // The next pass is timed from the song's end, so the loop keeps the song's closing rest.
        ResetTracks();
        // With the last written event at tick 950 and the song's end at 960 this gives -10, so an
        // event at tick 0 of the next pass gets a delta of 10.
        currentTick_ -= songEndTick_;
        converterState_ = 0;
        bytesPlayed_ = 0;
    }
    if ((converterState_ & kReadError) != 0) {
        return kFillEarlierError;
    }
    // The waiting event goes first: its track has already moved past it, and reading on would lose
    // it or play it out of order.
    if ((converterState_ & kEventPending) != 0) {
        converterState_ &= ~kEventPending;
        if (!IsEndOfTrack(pending_) && AddEvent(pending_, buffer) == kBufferFull) {
            converterState_ |= kEventPending;
            return kFillReady;
        }
        pending_ = MidiEvent{};
    }
    for (;;) {
        int next = -1;
        for (int i = 0; i < static_cast<int>(tracks_.size()); ++i) {
            // Picks the track whose next event is earliest. The strict comparison lets the lower
            // track win a tie, so events at the same tick keep the order of the tracks in the
            // file.
            if ((tracks_[i].flags & kTrackEnded) == 0 && (next < 0 || tracks_[i].nextTick < tracks_[next].nextTick)) {
                next = i;
            }
        }
        if (next < 0) {
            // A loop begins with the next fill rather than here, so no buffer mixes ticks of two
            // passes.
            converterState_ |= kEndOfSong;
            return kFillReady;
        }
        MidiEvent event;
        if (!ReadEvent(next, event)) {
            converterState_ |= kReadError;
            return kFillReadError;
        }
        if (IsEndOfTrack(event)) {
            continue;
        }
        const int added = AddEvent(event, buffer);
        if (added == 0 || added == kMetaIgnored) {
            continue;
        }
        if (added == kBufferFull) {
            pending_ = std::move(event);
            converterState_ |= kEventPending;
            return kFillReady;
        }
        return 1;
    }
}

// Writes one event in stream form, or returns kBufferFull without writing it, and the caller must
// offer it again. Events that are left out do not move currentTick_, so their time goes into the
// next delta: after an event at 100, a SysEx at 120 and a note at 150, the note gets a delta of
// 50.
int MidiStreamPlayer::AddEvent(MidiEvent& event, MidiStreamBuffer& buffer)
{
    if (buffer.used == 0) {
        buffer.firstTick = currentTick_;
    }
    // The first event past the limit is still taken and the second ends the buffer. With a limit
    // of 57 and events at 0, 40, 60, 70 and 80, the test sees 60 when 70 comes and lets it in,
    // then 70 when 80 comes and returns full.
    if (currentTick_ - buffer.firstTick > tickLimit_) {
        if (!buffer.overLimit) {
            buffer.overLimit = true;
        } else {
            buffer.overLimit = false;
            return kBufferFull;
        }
    }
    // The current tick moves only with an event that is written: an event that has to wait for
    // the next buffer keeps its distance from the last one played.
    const std::int64_t ticks = std::clamp<std::int64_t>(event.tick - currentTick_, 0, 0xFFFFFFFF);
    const std::uint32_t delta = static_cast<std::uint32_t>(ticks);
    const auto roomForOne = [&buffer] { return buffer.capacity - buffer.used >= platform::kMidiStreamEventBytes; };

    if (sendTempo_) {
        sendTempo_ = false;
        if (!roomForOne()) {
            return kBufferFull;
        }
        if (tempo_ != 0) {
            // Written with delta 0, so the event that follows keeps its own distance. The scale is
            // a percentage of speed: at 200 a tempo of 500000 becomes 250000, twice as fast. The
            // mask keeps the value within the 24 bits of the event.
            WriteStreamEvent(buffer, 0, platform::MEVT_TEMPO | (std::uint64_t{tempo_} * 100 / tempoScale_ & 0xFFFFFF));
        }
    }
    if (event.status < 0xF0) {
        // Checked again, because the tempo event above may have taken the last room.
        if (!roomForOne()) {
            return kBufferFull;
        }
        // Status in the low byte, then the data bytes: 0x90, 60 and 100 make 0x643C90.
        DWORD word = event.status | (DWORD{event.data1} << 8) | (DWORD{event.data2} << 16);
        if ((event.status & 0xF0) == 0xB0 && event.data1 == kControllerVolume) {
            // Makes the stream call back when it reaches this event, so OnPosition reports the
            // volume as it is heard and not when it is converted.
            word |= platform::MEVT_F_CALLBACK;
        }
        WriteStreamEvent(buffer, delta, word);
        currentTick_ = event.tick;
        return 0;
    }
    if (event.status == 0xF0 || event.status == 0xF7) {
        event.data.clear(); // SysEx never reaches the stream
        return 0;
    }
    if (event.data1 != kMetaTempo) {
        event.data.clear();
        return kMetaIgnored;
    }
    if (!roomForOne()) {
        return kBufferFull;
    }
    // A tempo meta too short for its three bytes, or a tempo of 0, says nothing usable.
    if (event.data.size() < 3) {
        return kMetaIgnored;
    }
    // Three bytes, highest first: 07 A1 20 is 500000 microseconds per quarter note.
    const std::uint32_t tempo =
        (std::uint32_t{event.data[0]} << 16) | (std::uint32_t{event.data[1]} << 8) | event.data[2];
    event.data.clear();
    if (tempo == 0) {
        return kMetaIgnored;
    }
    tempo_ = tempo;
    WriteStreamEvent(buffer, delta, platform::MEVT_TEMPO | (std::uint64_t{tempo} * 100 / tempoScale_ & 0xFFFFFF));
    // Keeps a buffer at about 60 ms of sound under the new tempo. This applies to the buffer being
    // filled as well.
    tickLimit_ = TickLimitFor(division_, tempo);
    currentTick_ = event.tick;
    return 0;
}

void MidiStreamPlayer::WriteStreamEvent(MidiStreamBuffer& buffer, std::uint32_t delta, DWORD event)
{
    std::uint8_t* at = buffer.data.get() + buffer.startOffset + buffer.used;
    platform::StoreLe32(at, delta);
    platform::StoreLe32(at + 4, std::uint32_t{0});
    platform::StoreLe32(at + 8, static_cast<std::uint32_t>(event));
    buffer.used += platform::kMidiStreamEventBytes;
}

// Reads a variable-length number: seven bits a byte, highest first, with bit 7 set on all but the
// last. 83 60 is 3 * 128 + 96 = 480. False when the track ends inside the number or a fourth byte
// still asks for more; value is then untouched, but the cursor has moved.
bool MidiStreamPlayer::ReadVarLen(MidiTrack& track, std::uint32_t* value) const
{
    const std::uint64_t end = std::uint64_t{track.start} + track.length;
    std::uint32_t result = 0;
    for (std::uint32_t i = 0; i < kMaxVarLenBytes; ++i) {
        if (track.cursor >= end) {
            return false;
        }
        const std::uint8_t byte = song_[track.cursor++];
        result = (result << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) {
            *value = result;
            return true;
        }
    }
    return false;
}

bool MidiStreamPlayer::ReadFirstDelta(MidiTrack& track) const
{
    if (track.length == 0) {
        // An empty track is valid and simply has nothing to play.
        track.flags |= kTrackEnded;
        return true;
    }
    std::uint32_t delta = 0;
    if (!ReadVarLen(track, &delta)) {
        return false;
    }
    track.nextTick = delta;
    return true;
}

// Reads the event at the track's cursor and then the delta after it, so nextTick already holds the
// following event's absolute tick when FillBuffer next compares tracks. False means the track
// cannot be read any further.
bool MidiStreamPlayer::ReadEvent(int trackIndex, MidiEvent& event)
{
    MidiTrack& track = tracks_[trackIndex];
    const std::uint64_t end = std::uint64_t{track.start} + track.length;
    if ((track.flags & kTrackEnded) != 0 || track.cursor >= end) {
        return false;
    }
    const auto readByte = [&](std::uint8_t* out) {
        if (track.cursor >= end) {
            return false;
        }
        *out = song_[track.cursor++];
        return true;
    };
    const auto readData = [&](std::uint32_t length) {
        // The cursor never passes end, so the subtraction cannot wrap, and an oversized length is
        // refused before anything is copied.
        if (length > end - track.cursor) {
            return false;
        }
        event.data.assign(song_.get() + track.cursor, song_.get() + track.cursor + length);
        event.length = length;
        track.cursor += length;
        return true;
    };

    event = MidiEvent{};
    event.tick = track.nextTick;
    std::uint8_t first = 0;
    readByte(&first);
    // A byte below 0x80 is data, so the status is that of the track's last channel event: after 90
    // 3C 64, the bytes 3E 64 are another 0x90 event. The byte just read is then data1.
    if (first < 0x80) {
        if (track.runningStatus == 0) {
            OnParseError(trackIndex, "Reference to missing running status.");
            return false;
        }
        event.status = track.runningStatus;
        event.data1 = first;
        event.length = 2;
        if (!HasOneDataByte(event.status)) {
            if (!readByte(&event.data2)) {
                return false;
            }
            event.length = 3;
        }
    } else if (first < 0xF0) {
        track.runningStatus = first;
        event.status = first;
        if (!readByte(&event.data1)) {
            return false;
        }
        event.length = 2;
        if (!HasOneDataByte(event.status)) {
            if (!readByte(&event.data2)) {
                return false;
            }
            event.length = 3;
        }
    } else if (first == 0xF0 || first == 0xF7) {
        event.status = first;
        std::uint32_t length = 0;
        if (!ReadVarLen(track, &length)) {
            OnParseError(trackIndex, "SysEx event truncated (length)");
            return false;
        }
        if (!readData(length)) {
            OnParseError(trackIndex, "SysEx event truncated");
            return false;
        }
    } else if (first == 0xFF) {
        event.status = first;
        std::uint32_t length = 0;
        if (!readByte(&event.data1) || !ReadVarLen(track, &length)) {
            OnParseError(trackIndex, "Meta event truncated (length)");
            return false;
        }
        if (!readData(length)) {
            OnParseError(trackIndex, "Meta event truncated");
            return false;
        }
        if (event.data1 == kMetaEndOfTrack) {
            track.flags |= kTrackEnded;
        }
    } else {
        // The remaining status bytes, F1 to F6 and F8 to FE, are not accepted in a track.
        return false;
    }

    // The End of Track event counts too, although it is never written: its tick carries the rest
    // after the last note, which a loop has to keep.
    songEndTick_ = std::max(songEndTick_, event.tick);
    if ((track.flags & kTrackEnded) != 0) {
        return true;
    }
    // A track whose data ends right after an event has simply ended.
    if (track.cursor >= end) {
        track.flags |= kTrackEnded;
        return true;
    }
    std::uint32_t delta = 0;
    if (!ReadVarLen(track, &delta)) {
        return false;
    }
    // Deltas are relative to the event before, so they are summed into an absolute tick that can
    // be compared between tracks.
    track.nextTick += delta;
    return true;
}

void MidiStreamPlayer::ResetTracks()
{
    for (MidiTrack& track : tracks_) {
        track.cursor = track.start;
        track.runningStatus = 0;
        track.nextTick = 0;
        // Cleared before the first delta is read, since ReadFirstDelta marks an empty track as
        // ended again.
        track.flags = 0;
        if (!ReadFirstDelta(track)) {
            track.flags |= kTrackEnded;
        }
    }
}

// Back to the very beginning, with no time carried over, unlike the loop in FillBuffer, which
// keeps the rest before the next pass. The tempo and the tick limit stay as the song last set
// them.
void MidiStreamPlayer::Rewind()
{
    ResetTracks();
    currentTick_ = 0;
    converterState_ = 0;
    pending_ = MidiEvent{};
    bytesPlayed_ = 0;
}
