// The hand-over of a decoded reply to its request, without a socket: which replies are kept, which
// dropped, and what a wait ends with.
#include <gtest/gtest.h>

#include <string>

#include "net/ZekReplyHandOver.h"
#include "platform/Clock.h"

namespace {

ZekMessage Reply(std::int32_t id, const std::string& body)
{
    ZekMessage m;
    m.header.id = id;
    m.SetBody(reinterpret_cast<const std::uint8_t*>(body.data()), static_cast<std::int32_t>(body.size()));
    return m;
}

// A message without a body gives an empty string, so a wait that found nothing can be compared
// with "".
std::string BodyOf(const ZekMessage& m)
{
    return m.body != nullptr ? std::string(reinterpret_cast<const char*>(m.body), m.bodyLength) : std::string();
}

struct HandOver {
    // Must stay above handOver: members are built in the order of declaration, and handOver is
    // given a reference to this one.
    ZekReplyAssembly assembly;
    ZekReplyHandOver handOver{assembly};
    std::int32_t Armed() const
    {
        std::int32_t serial = -1;
        std::int32_t last = -1;
        assembly.GetArmed(serial, last);
        return serial;
    }
};

// Walks a reply through arming, storing and waiting. Store returns whether the reply was kept, and
// Await returns 1 when it handed one out and 0 when there was none.
TEST(ZekReplyHandOver, OnlyTheAwaitedSerialIsKeptAndTakenOnce)
{
    platform::ManualClock clock; // never moved: a wait that finds nothing ends at once with 0 ms
    struct Case {
        const char* name;
        std::int32_t armed;
        std::int32_t stored; // the serial of the reply the network thread hands over
        bool disarmFirst;
        bool kept;
    };
    const Case cases[] = {
        {"the awaited reply", 7, 7, false, true},          {"a late reply to an earlier request", 7, 6, false, false},
        {"a reply to a later serial", 7, 8, false, false}, {"a reply after the request gave up", 7, 7, true, false},
        {"nothing awaited", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        HandOver h;
        h.handOver.Arm(c.armed);
        EXPECT_EQ(h.Armed(), c.armed) << c.name << ": the assembly goes with the awaited serial";
        if (c.disarmFirst) {
            // Disarm ends the wait for the serial but leaves the assembly armed. A late chunk
            // would otherwise meet a disarmed assembly, which treats it as a protocol error.
            h.handOver.Disarm(c.armed);
            EXPECT_EQ(h.Armed(), c.armed) << c.name << ": a late reply must find its serial armed";
        }
        EXPECT_EQ(h.handOver.Store(c.stored, Reply(1, "body")), c.kept) << c.name;
        ZekMessage got;
        EXPECT_EQ(h.handOver.Await(c.armed, 0, &got), c.kept ? 1 : 0) << c.name;
        EXPECT_EQ(BodyOf(got), c.kept ? "body" : "") << c.name;
        EXPECT_EQ(h.handOver.Await(c.armed, 0, &got), 0) << c.name << ": a reply is taken once";
        if (c.kept) {
            // The assembly keeps its serial when it completes a reply; it is Store that sets it
            // back to 0.
            EXPECT_EQ(h.Armed(), 0) << c.name << ": a stored reply disarms the assembly";
        }
    }
}

TEST(ZekReplyHandOver, ReArmingDropsAStoredReplyOfTheOldSerial)
{
    platform::ManualClock clock;
    HandOver h;
    h.handOver.Arm(1);
    ASSERT_TRUE(h.handOver.Store(1, Reply(1, "old")));
    // The reply to serial 1 is stored but not yet taken at this point. Arming serial 2 must
    // discard it, so that neither serial finds it below.
    h.handOver.Arm(2);
    ZekMessage got;
    EXPECT_EQ(h.handOver.Await(2, 0, &got), 0);
    EXPECT_EQ(h.handOver.Await(1, 0, &got), 0) << "the old request's reply outlived the new arming";
    ASSERT_TRUE(h.handOver.Store(2, Reply(2, "new")));
    EXPECT_EQ(h.handOver.Await(2, 0, &got), 1);
    EXPECT_EQ(BodyOf(got), "new");
}

TEST(ZekReplyHandOver, ClosingEndsEveryWaitAndRefusesTheGreetingSignal)
{
    platform::ManualClock clock;
    HandOver h;
    h.handOver.Arm(3);
    // Sent before anyone waits: the signal is remembered until the next WaitSignal takes it.
    h.handOver.Signal();
    EXPECT_TRUE(h.handOver.WaitSignal(0));
    EXPECT_FALSE(h.handOver.WaitSignal(0)) << "a signal is taken once";
    h.handOver.MarkClosing();
    EXPECT_TRUE(h.handOver.Closing());
    ZekMessage got;
    // The clock never moves, so a wait that relied on its 60000 ms timeout would not come back.
    EXPECT_EQ(h.handOver.Await(3, 60000, &got), 0) << "a wait after closing began did not end at once";
    // Once closing has begun a new signal is not kept, so the wait below ends with false.
    h.handOver.Signal();
    EXPECT_FALSE(h.handOver.WaitSignal(60000));
}

} // namespace
