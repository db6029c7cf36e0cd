/*
 * Tests how platform::MidiStream plays queued buffers, with a clock that is moved by hand and an
 * output that records the messages it gets and their times. The fixture opens a stream whose
 * callback appends each report to a list under a mutex. A typical test builds buffers, queues
 * them, calls Restart, moves the clock with Run and then compares the recorded messages, times and
 * reports. Reports arrive on a thread other than the test's, so Run waits for the stream to be
 * idle around each step of the clock; without that the results would depend on thread scheduling.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/MidiStream.h"
#include "tests/support/RecordingMidiOutput.h"

namespace {

using namespace platform;
using testsupport::RecordingMidiOutput;

// An upper bound for one WaitIdle, not a delay: Run(1100) waits 1101 times, so each wait has to
// end as soon as the stream is idle.
constexpr DWORD kWaitMs = 60000;

// A stream buffer built event by event.
struct Buffer {
    std::vector<std::uint8_t> bytes;
    MIDIHDR header;

    // Appends one 12-byte event: the ticks since the previous event, a zero stream id, and the
    // event word, whose high byte holds type and flags. In a buffer of such events only, event n
    // (from 0) starts at byte 12 * n, the offset a position report gives.
    Buffer& Add(DWORD delta, DWORD event)
    {
        AppendLe32(bytes, delta);
        AppendLe32(bytes, 0);
        AppendLe32(bytes, event);
        return *this;
    }
    // Call this after the last Add: a growing vector may move its storage, which would leave
    // lpData dangling. Each call also sets dwBytesRecorded back to the full size.
    MIDIHDR* Header()
    {
        header.lpData = bytes.data();
        header.dwBufferLength = static_cast<DWORD>(bytes.size());
        header.dwBytesRecorded = static_cast<DWORD>(bytes.size());
        return &header;
    }
};

struct Reported {
    UINT message = 0;
    MIDIHDR* header = nullptr;
    DWORD offset = 0;
    bool onOtherThread = false;
};

class MidiStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored before Open, because Callback compares against it and can run on another thread
        // as soon as the stream exists.
        testThread_ = std::this_thread::get_id();
        ASSERT_EQ(
            MidiStream::Open(&stream_, output_, &MidiStreamTest::Callback, reinterpret_cast<std::uintptr_t>(this)),
            MMSYSERR_NOERROR);
        ASSERT_TRUE(stream_->WaitIdle(kWaitMs));
        origin_ = clock_.Now();
    }
    // Ends the stream while mutex_ and reported_ still exist. They are declared after stream_, so
    // without this they would be destroyed before it, and a late callback would use dead members.
    void TearDown() override { stream_.reset(); }

    static void Callback(MidiStream*, UINT message, std::uintptr_t instance, std::uintptr_t param1, std::uintptr_t)
    {
        auto* self = reinterpret_cast<MidiStreamTest*>(instance);
        auto* header = reinterpret_cast<MIDIHDR*>(param1);
        std::lock_guard lock(self->mutex_);
        // The offset is copied now, since the same header serves every position event of its
        // buffer and dwOffset changes with the next one.
        self->reported_.push_back({message, header, header != nullptr ? header->dwOffset : 0,
                                   std::this_thread::get_id() != self->testThread_});
    }

    // The stream keeps using the header and its bytes after this returns, so the buffer must stay
    // in place until its MOM_DONE.
    void Queue(Buffer& buffer)
    {
        MIDIHDR* header = buffer.Header();
        ASSERT_EQ(stream_->PrepareHeader(header), MMSYSERR_NOERROR);
        ASSERT_EQ(stream_->Out(header), MMSYSERR_NOERROR);
    }
    // Moves the clock one millisecond at a time, letting the stream catch up at each step.
    void Run(int ms)
    {
        // This first wait lets the stream act on calls such as Restart at the present time, before
        // the clock moves. The steps of 1 ms also set the precision of the recorded times: an
        // event due at 1002.6 ms is played at 1003.
        ASSERT_TRUE(stream_->WaitIdle(kWaitMs)) << "the stream did not settle";
        for (int i = 0; i < ms; ++i) {
            clock_.Advance(1);
            ASSERT_TRUE(stream_->WaitIdle(kWaitMs)) << "the stream did not settle";
        }
    }
    // Returns a copy, so a test can walk through it without holding the lock that Callback needs.
    std::vector<Reported> Reports()
    {
        std::lock_guard lock(mutex_);
        return reported_;
    }
    std::vector<UINT> ReportedMessages()
    {
        std::vector<UINT> messages;
        for (const Reported& r : Reports()) {
            messages.push_back(r.message);
        }
        return messages;
    }

    ManualClock clock_;
    std::shared_ptr<RecordingMidiOutput> output_ = std::make_shared<RecordingMidiOutput>();
    std::unique_ptr<MidiStream> stream_;
    Millis origin_ = 0;
    std::thread::id testThread_;
    std::mutex mutex_;
    std::vector<Reported> reported_;
};

TEST_F(MidiStreamTest, PlaysEventsInOrderAtTheirTicksAndFollowsTempoChanges)
{
    // 96 ticks a quarter at 500000 us: a quarter lasts 500 ms until the tempo event halves it.
    Buffer buffer;
    buffer.Add(0, 0x403C90)
        .Add(96, 0x003C80)
        .Add(48, 0x7F3E90)
        .Add(0, MEVT_TEMPO | 250000)
        .Add(96, 0x003E80)
        .Add(1, 0x004090);
    Queue(buffer);
    ASSERT_EQ(stream_->Restart(), MMSYSERR_NOERROR);
    Run(1100);

    // Six events give five messages: the tempo event changes the timing and is not sent to the
    // output.
    EXPECT_EQ(output_->Messages(), (std::vector<DWORD>{0x403C90, 0x003C80, 0x7F3E90, 0x003E80, 0x004090}));
    // 48 ticks = 250 ms; after the change 96 ticks = 250 ms and 1 tick = 2.6 ms (played in the 3rd).
    EXPECT_EQ(output_->Times(origin_), (std::vector<Millis>{0, 500, 750, 1000, 1003}));
}

TEST_F(MidiStreamTest, TimeRunsOnAcrossBuffersAndEachIsReturnedWhenPlayedOut)
{
    Buffer first;
    first.Add(0, 0x403C90).Add(24, 0x003C80);
    // Has no events, so it takes no time, yet it must be returned in its turn between the other
    // two.
    Buffer empty;
    Buffer second;
    second.Add(24, 0x403E90).Add(24, 0x003E80);
    Queue(first);
    Queue(empty);
    Queue(second);
    ASSERT_EQ(stream_->Restart(), MMSYSERR_NOERROR);
    Run(300);

    // 24 ticks last 125 ms. The final event is due at 375 ms, so after 300 ms the second buffer is
    // still playing and only two buffers have been returned.
    EXPECT_EQ(output_->Times(origin_), (std::vector<Millis>{0, 125, 250}));
    std::vector<Reported> reports = Reports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].message, MOM_OPEN);
    EXPECT_EQ(reports[1].message, MOM_DONE);
    EXPECT_EQ(reports[1].header, &first.header);
    EXPECT_EQ(reports[2].message, MOM_DONE);
    EXPECT_EQ(reports[2].header, &empty.header);
    EXPECT_EQ(first.header.dwFlags & (MHDR_DONE | MHDR_INQUEUE), MHDR_DONE);

    Run(100);
    EXPECT_EQ(output_->Times(origin_), (std::vector<Millis>{0, 125, 250, 375}));
    EXPECT_EQ(ReportedMessages(), (std::vector<UINT>{MOM_OPEN, MOM_DONE, MOM_DONE, MOM_DONE}));
    EXPECT_EQ(stream_->QueuedCount(), 0u);
}

TEST_F(MidiStreamTest, ReportsPositionsOfCallbackEventsOnItsOwnThreadThenDoneThenClose)
{
    Buffer buffer;
    // The 10 ticks last about 52 ms, so Run(60) plays the buffer out. Close then finds nothing
    // queued and does not answer MIDIERR_STILLPLAYING.
    buffer.Add(0, 0x403C90).Add(0, MEVT_F_CALLBACK | 0x6407B0).Add(10, MEVT_NOP | MEVT_F_CALLBACK);
    Queue(buffer);
    ASSERT_EQ(stream_->Restart(), MMSYSERR_NOERROR);
    Run(60);
    ASSERT_EQ(stream_->Close(), MMSYSERR_NOERROR);

    // Read with no WaitIdle after Close, so MOM_CLOSE must have been delivered by the time Close
    // returns.
    const std::vector<Reported> reports = Reports();
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(reports[1].message, MOM_POSITIONCB);
    EXPECT_EQ(reports[1].offset, 12u);
    EXPECT_EQ(reports[2].message, MOM_POSITIONCB);
    EXPECT_EQ(reports[2].offset, 24u);
    EXPECT_EQ(reports[3].message, MOM_DONE);
    EXPECT_EQ(reports[4].message, MOM_CLOSE);
    for (const Reported& r : reports) {
        EXPECT_TRUE(r.onOtherThread) << "message " << r.message;
    }
    // The callback flag does not stop a short message from being played, and it is not part of
    // what the output gets. The MEVT_NOP event reports its position but sends nothing.
    EXPECT_EQ(output_->Messages(), (std::vector<DWORD>{0x403C90, 0x6407B0}));
    EXPECT_EQ(stream_->Restart(), MMSYSERR_INVALHANDLE);
}

TEST_F(MidiStreamTest, PauseHoldsTheTimeAndStopReturnsEveryBufferAndStartsAgainFromZero)
{
    Buffer buffer;
    buffer.Add(0, 0x403C90).Add(96, 0x003C80).Add(96, 0x403E90);
    Buffer next;
    next.Add(0, 0x404090);
    Queue(buffer);
    Queue(next);
    ASSERT_EQ(stream_->Restart(), MMSYSERR_NOERROR);
    Run(200);
    ASSERT_EQ(stream_->Pause(), MMSYSERR_NOERROR);
    Run(1000);
    EXPECT_EQ(output_->Messages().size(), 1u);
    EXPECT_EQ(output_->NotesOffCount(), 1u) << "a pause silences the notes";
    ASSERT_EQ(stream_->Restart(), MMSYSERR_NOERROR);
    // 200 ms were played before the pause and 1000 ms passed during it, so the clock reads 1500 ms
    // when the song reaches 500 ms.
    Run(300);
    // The second event was due 500 ms into the song: 300 ms after the restart.
    EXPECT_EQ(output_->Times(origin_), (std::vector<Millis>{0, 1500}));

    ASSERT_EQ(stream_->Stop(), MMSYSERR_NOERROR);
    ASSERT_TRUE(stream_->WaitIdle(kWaitMs));
    // Stop returns both buffers, the one partly played and the one never begun, and silences the
    // notes once more.
    EXPECT_EQ(ReportedMessages(), (std::vector<UINT>{MOM_OPEN, MOM_DONE, MOM_DONE}));
    EXPECT_EQ(output_->NotesOffCount(), 2u);
    EXPECT_EQ(stream_->QueuedCount(), 0u);

    // Stopped means paused at time 0: a buffer queued now waits for Restart and starts from 0.
    output_->Clear();
    Buffer again;
    again.Add(48, 0x403C90);
    Queue(again);
    Run(500);
    EXPECT_TRUE(output_->Messages().empty());
    const Millis restart = clock_.Now();
    ASSERT_EQ(stream_->Restart(), MMSYSERR_NOERROR);
    Run(300);
    EXPECT_EQ(output_->Times(restart), (std::vector<Millis>{250}));
}

TEST_F(MidiStreamTest, SkipsLongEventsAndEndsABufferBeforeAnEventThatDoesNotFit)
{
    Buffer buffer;
    // The event's low bits give 5 data bytes, which are padded to 8 so that the next event starts
    // on a DWORD boundary. The whole long event takes 12 + 8 = 20 bytes.
    buffer.Add(0, MEVT_F_LONG | 5);
    buffer.bytes.insert(buffer.bytes.end(), {0xF0, 1, 2, 3, 0xF7, 0, 0, 0});
    buffer.Add(0, 0x403C90);
    buffer.Add(0, 0x403E90);
    buffer.bytes.resize(buffer.bytes.size() - 1); // the last event is cut
    buffer.Add(0, 0);                             // padding beyond dwBytesRecorded
    MIDIHDR* header = buffer.Header();
    // 43 of the 55 bytes count, so the last event has 11 of its 12. The byte after them is a zero
    // from the padding, which would complete 0x403E90; a stream that read past dwBytesRecorded
    // would play it. Set after Header(), and queued without Queue(), because both would restore
    // the full size.
    header->dwBytesRecorded = 8 + 12 + 12 + 11;
    ASSERT_EQ(stream_->PrepareHeader(header), MMSYSERR_NOERROR);
    ASSERT_EQ(stream_->Out(header), MMSYSERR_NOERROR);
    ASSERT_EQ(stream_->Restart(), MMSYSERR_NOERROR);
    Run(5);
    EXPECT_EQ(output_->Messages(), (std::vector<DWORD>{0x403C90}));
    EXPECT_EQ(ReportedMessages(), (std::vector<UINT>{MOM_OPEN, MOM_DONE}));
}

TEST_F(MidiStreamTest, RefusesCallsOutOfOrderWithTheWinmmErrors)
{
    Buffer buffer;
    buffer.Add(0, 0x403C90);
    MIDIHDR* header = buffer.Header();
    EXPECT_EQ(stream_->Out(header), MIDIERR_UNPREPARED);
    ASSERT_EQ(stream_->PrepareHeader(header), MMSYSERR_NOERROR);
    ASSERT_EQ(stream_->Out(header), MMSYSERR_NOERROR);
    EXPECT_EQ(stream_->Out(header), MIDIERR_STILLPLAYING);
    EXPECT_EQ(stream_->UnprepareHeader(header), MIDIERR_STILLPLAYING);
    EXPECT_EQ(stream_->Close(), MIDIERR_STILLPLAYING);

    MIDIPROPTIMEDIV smpte{8, 0xE728};
    EXPECT_EQ(stream_->Property(&smpte, MIDIPROP_SET | MIDIPROP_TIMEDIV), MMSYSERR_INVALPARAM);
    // The first member is the record's size; 4 is too small to hold the 8 bytes of size and tempo.
    MIDIPROPTEMPO shortRecord{4, 1000};
    EXPECT_EQ(stream_->Property(&shortRecord, MIDIPROP_SET | MIDIPROP_TEMPO), MMSYSERR_INVALPARAM);
    MIDIPROPTEMPO tempo{8, 0};
    EXPECT_EQ(stream_->Property(&tempo, MIDIPROP_SET | MIDIPROP_GET | MIDIPROP_TEMPO), MMSYSERR_INVALFLAG);
    ASSERT_EQ(stream_->Property(&tempo, MIDIPROP_GET | MIDIPROP_TEMPO), MMSYSERR_NOERROR);
    EXPECT_EQ(tempo.dwTempo, MidiStream::kDefaultTempo);
    MIDIPROPTIMEDIV division{8, 480};
    ASSERT_EQ(stream_->Property(&division, MIDIPROP_SET | MIDIPROP_TIMEDIV), MMSYSERR_NOERROR);
    // Cleared so that the 480 read back can only come from the stream.
    division.dwTimeDiv = 0;
    ASSERT_EQ(stream_->Property(&division, MIDIPROP_GET | MIDIPROP_TIMEDIV), MMSYSERR_NOERROR);
    EXPECT_EQ(division.dwTimeDiv, 480u);

    ASSERT_EQ(stream_->Reset(), MMSYSERR_NOERROR);
    ASSERT_TRUE(stream_->WaitIdle(kWaitMs));
    // Possible only after Reset has given the buffer back; while it was queued the same call was
    // refused.
    EXPECT_EQ(stream_->UnprepareHeader(header), MMSYSERR_NOERROR);
    EXPECT_EQ(stream_->Out(header), MIDIERR_UNPREPARED);
    EXPECT_EQ(stream_->Close(), MMSYSERR_NOERROR);
    // The header is unprepared here too, so this shows that the closed handle is checked first.
    EXPECT_EQ(stream_->Out(header), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(stream_->Close(), MMSYSERR_INVALHANDLE);
    EXPECT_TRUE(output_->Messages().empty()) << "nothing plays before Restart";
}

TEST(MidiStreamOpenTest, NeedsAnOutputAndACallback)
{
    std::unique_ptr<MidiStream> stream;
    auto callback = [](MidiStream*, UINT, std::uintptr_t, std::uintptr_t, std::uintptr_t) {};
    EXPECT_EQ(MidiStream::Open(&stream, nullptr, callback, 0), MMSYSERR_INVALPARAM);
    EXPECT_EQ(MidiStream::Open(&stream, std::make_shared<RecordingMidiOutput>(), nullptr, 0), MMSYSERR_INVALPARAM);
    // A refused Open leaves the caller's pointer empty.
    EXPECT_EQ(stream, nullptr);
}

} // namespace
