/*
 * Checks a sequencer that lets one event out at a time and queues later ones until it is told to
 * go on. The fixture puts the sequencer and a probe in one scene; the probe's hook copies what
 * arrives into a shared list and frees the block. Tests push records, call Next to release the
 * following one, and run a scene update before looking at the list, because delivery happens in
 * the update and not in the push.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/EventSequencerObject.h"
#include "engine/core/EventCodes.h"
#include "tests/support/SceneHarness.h"

namespace {

constexpr int kFirst = 80000101;
constexpr int kSecond = 80000102;
constexpr int kThird = 80000103;

// What a receiver saw of one event: its code, the bytes of its block and its length.
struct Seen {
    int code = 0;
    // Holds exactly the delivered number of bytes, so a zero byte inside the data survives the
    // comparison.
    std::string bytes;
    EventParam length = 0;
    // Lets whole lists be compared, which checks order, count and content together.
    bool operator==(const Seen&) const = default;
};

class EventSequencerTest : public ::testing::Test {
protected:
    EventSequencerTest()
    {
        auto owned = std::make_unique<EventSequencerObject>();
        // The raw pointer is taken before ownership moves to the scene; it must not be used once
        // the object is deleted.
        sequencer = owned.get();
        scene.Objects().AddObject(std::move(owned), nullptr);
        receiver = scene.AddProbe(10, 10, 4, 4);
        // The receiver owns what it is handed: it reads the block, then frees it.
        receiver->SetHook([this](ProbeObject&, EventRecord& record) {
            const char* block = EventParamAs<const char>(record.param1);
            // The copy has to come before the free below, and it goes by the length in param2 and
            // not by a terminator.
            seen.push_back(
                Seen{record.code, block != nullptr ? std::string(block, record.param2) : std::string(), record.param2});
            FreeEventBlock(record.param1);
            return 1;
        });
    }

    // Empty data is passed as a null pointer with length 0. The result is the sequencer's own
    // answer.
    int Push(int code, const std::string& data)
    {
        return sequencer->Push(receiver->GetId(), code, data.empty() ? nullptr : data.data(),
                               static_cast<unsigned>(data.size()));
    }

    SceneHarness scene;
    EventSequencerObject* sequencer = nullptr;
    ProbeObject* receiver = nullptr;
    std::vector<Seen> seen;
};

// Each step acts, lets one object-module update run, then checks everything delivered so far.
TEST_F(EventSequencerTest, EventsGoOutOneAtATimeEachAfterTheReceiverSaysNext)
{
    // The answer, busy and queued values are checked before the update, the delivered list after
    // it. That list is cumulative.
    struct Step {
        std::string what;
        std::function<int()> act;
        int answer;
        std::vector<Seen> delivered;
        bool busy;
        std::size_t queued;
    };
    const Seen first{kFirst, "abc", 3};
    const Seen second{kSecond, "", 0}; // no data: p1 null and p2 0
    // The explicit 3 keeps the bytes after the embedded zero; without it the string would end at
    // "x".
    const Seen third{kThird, std::string("x\0y", 3), 3};
    // The steps share one sequencer and build on each other, so their order matters.
    const std::vector<Step> steps = {
        {"next on an idle sequencer changes nothing", [&] { return sequencer->Next(); }, 0, {}, false, 0},
        {"three pushes: only the first goes out",
         [&] {
             Push(kFirst, "abc");
             Push(kSecond, "");
             // Only this last push's answer is checked. The event already out is not counted as
             // queued: three pushes leave 2.
             return Push(kThird, std::string("x\0y", 3));
         },
         1,
         {first},
         true,
         2},
        {"next hands out the second", [&] { return sequencer->Next(); }, 1, {first, second}, true, 1},
        {"and the third", [&] { return sequencer->Next(); }, 1, {first, second, third}, true, 0},
        {"a fourth next finds the queue empty", [&] { return sequencer->Next(); }, 0, {first, second, third}, false, 0},
        {"set busy: a push now waits",
         [&] {
             // Marks the sequencer busy with no event out, so the push is queued (count 1) until
             // Next.
             sequencer->SetBusy();
             return Push(kFirst, "abc");
         },
         1,
         {first, second, third},
         true,
         1},
        {"until next", [&] { return sequencer->Next(); }, 1, {first, second, third, first}, true, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.act(), step.answer);
        EXPECT_EQ(sequencer->IsBusy(), step.busy);
        EXPECT_EQ(sequencer->GetQueuedCount(), step.queued);
        scene.NextUpdate();
        EXPECT_EQ(seen, step.delivered);
    }
}

TEST_F(EventSequencerTest, EvenTheFirstEventArrivesOnlyAtTheNextUpdate)
{
    Push(kFirst, "abc");
    EXPECT_TRUE(seen.empty()) << "delivery is posted, never sent";
    scene.NextUpdate();
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(EventSequencerTest, AReceiverThatNeverSaysNextHoldsEveryLaterEvent)
{
    for (int i = 0; i < 5; ++i) {
        // The codes run from 80000101 to 80000105; one event goes out and four stay queued,
        // however much time passes.
        Push(kFirst + i, "data");
    }
    scene.AdvanceMs(500);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(sequencer->GetQueuedCount(), 4u);
}

TEST_F(EventSequencerTest, AReceiverThatSaysNextFromItsHandlerGetsOneEventPerUpdate)
{
    // Replaces the fixture's hook. Next runs inside the handler, yet the event it releases arrives
    // in a later update, so the list grows by one per pass.
    receiver->SetHook([this](ProbeObject&, EventRecord& record) {
        seen.push_back(Seen{record.code, "", record.param2});
        FreeEventBlock(record.param1);
        sequencer->Next();
        return 1;
    });
    Push(kFirst, "a");
    Push(kSecond, "b");
    Push(kThird, "c");
    for (std::size_t expected = 1; expected <= 3; ++expected) {
        scene.NextUpdate();
        EXPECT_EQ(seen.size(), expected);
    }
    scene.NextUpdate();
    // The Next called for the third event found the queue empty, which ends the busy state.
    EXPECT_FALSE(sequencer->IsBusy());
}

// A record without a target is not delivered, its block is freed (the sanitizer run sees a leak
// otherwise), and the sequencer waits for Next as if it were out.
TEST_F(EventSequencerTest, ARecordWithoutTargetOrCodeIsDroppedButTheSequencerWaits)
{
    const std::string data = "lost";
    // Push answers 1 even for a record that will be dropped. This one leaves the idle sequencer
    // busy, so the following three pushes queue up behind it.
    EXPECT_EQ(sequencer->Push(0, kFirst, data.data(), 4), 1);
    EXPECT_EQ(sequencer->Push(receiver->GetId(), 0, data.data(), 4), 1);
    EXPECT_EQ(sequencer->Push(0, VELORIN_EVENT_DATA, data.data(), 4), 1);
    Push(kSecond, "kept");
    scene.NextUpdate();
    EXPECT_TRUE(seen.empty());
    // A dropped record still uses up one Next, so three calls are needed before "kept" goes out.
    EXPECT_EQ(sequencer->Next(), 1); // the code-0 record: dropped
    EXPECT_EQ(sequencer->Next(), 1); // the target-0 data record: dropped
    EXPECT_EQ(sequencer->Next(), 1);
    scene.NextUpdate();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (Seen{kSecond, "kept", 4}));
}

TEST_F(EventSequencerTest, ALengthWithoutDataIsNoData)
{
    // The claimed length of 16 is discarded with the null pointer: the receiver sees length 0.
    sequencer->Push(receiver->GetId(), kFirst, nullptr, 16);
    scene.NextUpdate();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (Seen{kFirst, "", 0}));
}

// Deleting the sequencer with events queued frees their blocks (checked by the sanitizer run).
TEST_F(EventSequencerTest, EventsQueuedAtDeletionAreDroppedWithTheirData)
{
    Push(kFirst, "one");
    Push(kSecond, "two");
    Push(kThird, "three");
    // "one" is already posted at this point, while "two" and "three" are still in the queue and go
    // with it.
    scene.Objects().DeleteObject(sequencer->GetId());
    scene.NextUpdate();
    ASSERT_EQ(seen.size(), 1u) << "the event already out still arrives";
    EXPECT_EQ(seen[0].code, kFirst);
}

} // namespace
