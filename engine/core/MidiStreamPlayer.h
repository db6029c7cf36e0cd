// MidiStreamPlayer: plays one Standard MIDI File held in memory through a MIDI stream. It merges the
// file's tracks in time order into two stream buffers of 1024 bytes, which it refills as the stream
// hands them back, follows tempo changes, reports channel-volume changes, and can pause, resume,
// stop, loop and play again.
//
// Threads: Load, Play, Stop, Pause, Resume and the destructor run on the caller's thread (the user
// interface); OnBufferDone and OnPosition on the stream's callback thread. The callback only hands
// each returned buffer to the player's control thread, which refills and queues it, and which at the
// end of a song stops, closes and primes the stream again: nothing called back from the stream
// calls into it. One lock guards the player's state; the hooks run with it held (OnError and
// OnParseError) or on the callback thread (the others), and must not call the player.
// A class that overrides the hooks calls Stop(0) in its own destructor, since the threads call them.
//
// Outside bytes: every chunk, event, meta and SysEx length is checked against what remains before it
// is read; a variable-length number has at most 4 bytes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/MidiStream.h"
#include "platform/WinTypes.h"

namespace platform {
class MidiOutput;
}

struct MidiTrack {
    std::uint32_t flags = 0;  // kTrackEnded
    std::uint32_t length = 0; // bytes of track data
    std::uint32_t start = 0;  // offset of the track data in the song
    std::uint32_t cursor = 0; // offset of the next byte to read
    std::int64_t nextTick = 0;
    std::uint8_t runningStatus = 0;
};

struct MidiEvent {
    std::int64_t tick = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0; // the type of a meta event
    std::uint8_t data2 = 0;
    std::uint32_t length = 0;       // 3 or fewer for channel messages; the data's size otherwise
    std::vector<std::uint8_t> data; // of SysEx and meta events
};

struct MidiStreamBuffer {
    platform::MIDIHDR header;
    std::unique_ptr<std::uint8_t[]> data;
    std::uint32_t startOffset = 0;
    std::uint32_t capacity = 0;
    std::uint32_t used = 0;
    std::int64_t firstTick = 0;
    bool overLimit = false;
};

class MidiStreamPlayer {
public:
    static constexpr std::uint32_t kBufferBytes = 1024;
    // Posted to the notification window on a channel-volume change: wParam = the player,
    // lParam = channel | volume percent << 16.
    static constexpr UINT kVolumeMessage = 1047;
    static constexpr std::uint32_t kStopWaitMs = 2000;

    // Stop states.
    static constexpr int kRunning = 0;
    static constexpr int kStopping = 100;
    static constexpr int kStopped = 200;
    static constexpr int kSongFinished = 300;

    // FillBuffer and AddEvent results.
    static constexpr int kFillReady = 0;
    static constexpr int kFillReadError = -101;
    static constexpr int kFillEarlierError = -102;
    static constexpr int kFillSongFinished = -103;
    static constexpr int kBufferFull = -104;
    static constexpr int kMetaIgnored = -105;

    // Plays into output (the stream's device).
    explicit MidiStreamPlayer(std::shared_ptr<platform::MidiOutput> output);
    // Stop(0), then the control thread ends.
    virtual ~MidiStreamPlayer();
    MidiStreamPlayer(const MidiStreamPlayer&) = delete;
    MidiStreamPlayer& operator=(const MidiStreamPlayer&) = delete;

    // Parses the file, takes the bytes (in every outcome), opens the stream and queues the first two
    // buffers, paused. 0 for a player that holds a song already, a file that is not a Standard MIDI
    // File (header, track chunks, SMPTE or zero division, a chunk past the end, a bad first delta),
    // or a stream that cannot be set up.
    int Load(std::unique_ptr<std::uint8_t[]> song, std::uint32_t length, HWND window);
    // Resumes a paused song; otherwise (re)starts it, after a Stop(1) when it plays. A non-zero loop
    // repeats the song seamlessly. 0 without a song or stream, or when the stream refuses.
    int Play(int loop);
    // Stops the stream and waits (up to 2000 ms on the platform clock) for its buffers; with reprime
    // the stream is opened and primed again, from the song's start unless the song loops.
    int Stop(int reprime);
    void Pause();
    void Resume();

    // Non-zero while the song plays (paused included); it drops when an unlooped song has finished.
    int IsPlaying() const { return playing_.load(); }
    bool IsPaused() const;
    bool IsLoaded() const;
    // Percent, 100 until the song changes it.
    int GetChannelVolume(int channel) const;
    std::uint32_t GetTickLimit() const;
    std::uint32_t GetTempo() const;
    int GetStopState() const;
    // For tests on a manual clock: waits up to timeoutMs of real time until the stream and the
    // control thread have done everything due at the present time.
    bool WaitIdle(DWORD timeoutMs);

protected:
    virtual void OnError(platform::MMRESULT error) { (void)error; }
    virtual void OnParseError(int track, const char* text)
    {
        (void)track;
        (void)text;
    }
    virtual void OnOpen() {}
    virtual void OnClose() {}
    // Callback thread: hands the returned buffer to the control thread.
    virtual void OnBufferDone(platform::MIDIHDR* header);
    // Callback thread: a channel-volume event was played.
    virtual void OnPosition(platform::MIDIHDR* header, const std::uint8_t* event);

private:
    class ControlThread;
    using Lock = std::unique_lock<std::mutex>;

    static void StreamCallback(platform::MidiStream* stream, UINT message, std::uintptr_t instance,
                               std::uintptr_t param1, std::uintptr_t param2);

    // Control thread.
    void HandleBufferReturned(std::uintptr_t tag);
    void HandleEmptyStart(std::uint32_t epoch);
    void Refill(Lock& lock, std::uint32_t index);
    void FinishSong(Lock& lock);

    int StopLocked(Lock& lock, int reprime);
    int SetupStream();
    void CloseStream(Lock& lock);
    int ResumeLocked();
    int FillBuffer(bool reset, MidiStreamBuffer& buffer);
    int AddEvent(MidiEvent& event, MidiStreamBuffer& buffer);
    [[nodiscard]] bool ReadEvent(int trackIndex, MidiEvent& event);
    [[nodiscard]] bool ReadVarLen(MidiTrack& track, std::uint32_t* value) const;
    [[nodiscard]] bool ReadFirstDelta(MidiTrack& track) const;
    void ResetTracks();
    void Rewind();
    void WriteStreamEvent(MidiStreamBuffer& buffer, std::uint32_t delta, DWORD event);
    void PostToControl(UINT message, WPARAM wParam);

    const std::shared_ptr<platform::MidiOutput> output_;
    std::unique_ptr<ControlThread> control_;

    mutable std::mutex lock_;
    std::condition_variable bufferReturned_; // "Wait For Buffer Return": the stop state reached 200

    std::uint32_t songLength_ = 0;
    std::unique_ptr<std::uint8_t[]> song_;
    std::uint16_t format_ = 0;
    std::uint16_t trackCount_ = 0;
    std::uint16_t division_ = 0;
    std::atomic<int> playing_{0};
    std::unique_ptr<platform::MidiStream> stream_;
    std::uint64_t bytesPlayed_ = 0;
    int loop_ = 0;
    std::int64_t currentTick_ = 0;
    std::uint32_t tickLimit_ = 0;
    std::uint32_t tempo_ = 0; // microseconds per quarter note; 0 until the song sets one
    std::uint32_t tempoScale_ = 100;
    bool sendTempo_ = false;
    bool buffersPrepared_ = false;
    std::uint32_t currentBuffer_ = 0;
    int outstanding_ = 0; // buffers the stream holds
    int paused_ = 0;
    int stopState_ = kRunning;
    HWND window_ = 0;
    std::vector<MidiTrack> tracks_;
    std::atomic<int> volumes_[16];
    MidiStreamBuffer buffers_[2];
    std::uint32_t converterState_ = 0;
    MidiEvent pending_;
    std::int64_t songEndTick_ = 0; // the last tick any track reached
    std::uint32_t epoch_ = 0;      // counts stream openings; older returns are ignored
};
