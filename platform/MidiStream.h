// MidiStream: a MIDI output stream in the shape of the WinMM stream calls (midiStreamOpen, Out,
// Restart, Pause, Stop, Close, Property, midiOutPrepareHeader, Unprepare, Reset). The caller queues
// buffers of stream events; the stream's own thread plays each event when it is due on the platform
// clock, hands channel messages to its MidiOutput, and reports through the callback:
//   MOM_OPEN   once, first;
//   MOM_POSITIONCB (param1 = the header, its dwOffset at the event) after an event that carries
//              MEVT_F_CALLBACK was played;
//   MOM_DONE   (param1 = the header) when a buffer is played out, or returned by Stop or Reset;
//   MOM_CLOSE  last, from Close.
//
// Stream time: ticks at the time division set by Property (ticks per quarter note, 96 until set)
// and the tempo (microseconds per quarter note, 500000 until an MEVT_TEMPO event or Property). It
// runs only between Restart and Pause or Stop; each event is due delta ticks after the one before
// it, also across buffers, and an event whose time has passed is played at once. Stop returns every
// queued buffer, silences the output and sets the time back to 0; the stream is then paused.
//
// Events in a buffer: 12 bytes {u32 delta ticks, u32 stream id, u32 event}, little-endian; an event
// with MEVT_F_LONG is followed by its (event & 0xFFFFFF) parameter bytes padded to 4, which are
// skipped. Short messages and tempo changes are played; other types are skipped. A buffer whose last
// event does not fit in dwBytesRecorded ends before it.
//
// Threads: the calls may come from any thread except the callback's; the callback runs on the
// stream's thread and must not call the stream (its calls would wait for the thread that runs it).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/WinTypes.h"

namespace platform {

class MidiOutput;
class MidiStream;

using MMRESULT = UINT;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MIDIERR_UNPREPARED = 64;
constexpr MMRESULT MIDIERR_STILLPLAYING = 65;

// A stream buffer's header. The caller owns it and its data; from Out until MOM_DONE the stream does.
struct MIDIHDR {
    std::uint8_t* lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesRecorded = 0;
    std::uintptr_t dwUser = 0;
    DWORD dwFlags = 0;
    DWORD dwOffset = 0; // of the event of the last MOM_POSITIONCB
};

constexpr DWORD MHDR_DONE = 0x1;
constexpr DWORD MHDR_PREPARED = 0x2;
constexpr DWORD MHDR_INQUEUE = 0x4;
constexpr DWORD MHDR_ISSTRM = 0x8;

constexpr DWORD MEVT_F_SHORT = 0x00000000;
constexpr DWORD MEVT_F_LONG = 0x80000000;
constexpr DWORD MEVT_F_CALLBACK = 0x40000000;
constexpr DWORD MEVT_SHORTMSG = 0x00000000;
constexpr DWORD MEVT_TEMPO = 0x01000000;
constexpr DWORD MEVT_NOP = 0x02000000;
constexpr std::uint32_t kMidiStreamEventBytes = 12;

constexpr UINT MOM_OPEN = 0x3C7;
constexpr UINT MOM_CLOSE = 0x3C8;
constexpr UINT MOM_DONE = 0x3C9;
constexpr UINT MOM_POSITIONCB = 0x3CA;

constexpr DWORD MIDIPROP_SET = 0x80000000;
constexpr DWORD MIDIPROP_GET = 0x40000000;
constexpr DWORD MIDIPROP_TIMEDIV = 0x00000001;
constexpr DWORD MIDIPROP_TEMPO = 0x00000002;

// Both property records: cbStruct must be 8.
struct MIDIPROPTIMEDIV {
    DWORD cbStruct = 8;
    DWORD dwTimeDiv = 0; // ticks per quarter note; the SMPTE form (bit 15) is refused
};
struct MIDIPROPTEMPO {
    DWORD cbStruct = 8;
    DWORD dwTempo = 0; // microseconds per quarter note
};

using MidiStreamCallback = void (*)(MidiStream* stream, UINT message, std::uintptr_t instance, std::uintptr_t param1,
                                    std::uintptr_t param2);

class MidiStream {
public:
    static constexpr DWORD kDefaultTimeDiv = 96;
    static constexpr DWORD kDefaultTempo = 500000;

    // Opens a stream playing into output and starts its thread, which sends MOM_OPEN first.
    // MMSYSERR_INVALPARAM for a null output or callback.
    static MMRESULT Open(std::unique_ptr<MidiStream>* stream, std::shared_ptr<MidiOutput> output,
                         MidiStreamCallback callback, std::uintptr_t instance);
    // Ends the thread. Buffers still queued are dropped without MOM_DONE and nothing more is
    // called back; Close is the orderly end.
    ~MidiStream();
    MidiStream(const MidiStream&) = delete;
    MidiStream& operator=(const MidiStream&) = delete;

    // Sets (MIDIPROP_SET) or reads (MIDIPROP_GET) the time division or the tempo.
    MMRESULT Property(void* data, DWORD flags);
    MMRESULT PrepareHeader(MIDIHDR* header);
    // MIDIERR_STILLPLAYING while the buffer is queued.
    MMRESULT UnprepareHeader(MIDIHDR* header);
    // Queues a prepared buffer (MIDIERR_UNPREPARED otherwise; MIDIERR_STILLPLAYING when it is queued
    // already). A buffer of 0 bytes is returned as soon as it is reached.
    MMRESULT Out(MIDIHDR* header);
    // Starts or resumes the stream time.
    MMRESULT Restart();
    // Holds the stream time and silences the output; Restart goes on from there.
    MMRESULT Pause();
    // Returns every queued buffer, silences the output, sets the time to 0 and pauses.
    MMRESULT Stop();
    // Returns every queued buffer and silences the output (midiOutReset on a stream).
    MMRESULT Reset();
    // MIDIERR_STILLPLAYING while buffers are queued. Otherwise sends MOM_CLOSE and ends the thread;
    // every later call answers MMSYSERR_INVALHANDLE.
    MMRESULT Close();

    // Waits up to timeoutMs of real time until the thread has played everything due at the
    // platform clock's present time and delivered every callback. For tests on a manual clock,
    // where the present stands still while they wait.
    bool WaitIdle(DWORD timeoutMs);
    // Whether WaitIdle would return at once.
    bool IsIdle() const;
    std::size_t QueuedCount() const;

private:
    struct Callback {
        UINT message = 0;
        MIDIHDR* header = nullptr;
    };

    MidiStream(std::shared_ptr<MidiOutput> output, MidiStreamCallback callback, std::uintptr_t instance);
    void Main();
    // Plays or finishes what is due; false with *waitMs (or -1) when nothing is due yet.
    bool Advance(std::int64_t* waitMs);
    // The time that has run, in microseconds x time division (the unit event times are kept in).
    std::int64_t RunTime() const;
    bool IsIdleLocked() const;
    // Under the lock: the stream's own thread (its callback) never calls it.
    void AssertNotCallback() const;
    // Every queued buffer back to the caller, the output to be silenced.
    void ReturnAll();
    void Busy();

    std::shared_ptr<MidiOutput> output_;
    const MidiStreamCallback callback_;
    const std::uintptr_t instance_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    mutable std::condition_variable idleChanged_;
    std::deque<MIDIHDR*> queue_;
    std::deque<Callback> callbacks_;
    DWORD timeDiv_ = kDefaultTimeDiv;
    DWORD tempo_ = kDefaultTempo;
    bool running_ = false;
    std::int64_t runBefore_ = 0; // run time gathered before the last Restart
    std::int64_t resumedAt_ = 0; // clock ms of the last Restart
    std::int64_t lastEventTime_ = 0;
    bool nextTimed_ = false; // nextEventTime_ holds the due time of the event at the front's offset
    std::int64_t nextEventTime_ = 0;
    std::uint32_t offset_ = 0; // into the front buffer
    bool silence_ = false;     // the output is to be silenced by the thread
    bool idle_ = false;
    std::int64_t idleAt_ = 0; // clock ms when the thread last found nothing to do
    bool closing_ = false;
    bool closed_ = false;
    bool abandon_ = false;
    std::thread::id ownThread_; // set by the thread itself, so that calls from it are caught
    std::thread thread_;
};

} // namespace platform
