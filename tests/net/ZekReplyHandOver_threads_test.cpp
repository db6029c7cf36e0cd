// The hand-over between a waiting request and the network thread: a stored reply and the start of
// closing each wake the wait; a greeting signal does not answer it. Run under the thread sanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "net/ZekReplyHandOver.h"
#include "platform/Clock.h"
#include "tests/support/WaitUntil.h"

namespace {

TEST(ZekReplyHandOverThreads, AStoredReplyOrClosingWakesTheWait)
{
    for (const bool closing : {false, true}) {
        platform::ManualClock clock; // never moved: only the other thread can end the wait
        ZekReplyAssembly assembly;
        ZekReplyHandOver handOver(assembly);
        handOver.Arm(5);
        std::atomic<int> result{-1};
        ZekMessage got;
        std::thread request([&] { result = handOver.Await(5, 1000, &got); });
        // A signal that is no reply leaves the request waiting.
        handOver.Signal();
        ZekMessage reply;
        reply.header.id = 55;
        if (closing) {
            handOver.MarkClosing();
        } else {
            EXPECT_TRUE(handOver.Store(5, std::move(reply)));
        }
        EXPECT_TRUE(testsupport::WaitUntil([&] { return result != -1; })) << "the wait was not woken";
        clock.Advance(1000); // lets a wait that was not woken end, so that the thread can be joined
        request.join();
        EXPECT_EQ(result, closing ? 0 : 1);
        EXPECT_EQ(got.header.id, closing ? 0 : 55);
    }
}

// Many requests one after another, each with a reply the network thread hands over as soon as it
// is armed: each request takes its own reply and no other.
TEST(ZekReplyHandOverThreads, EveryRequestTakesItsOwnReply)
{
    constexpr std::int32_t kRequests = 2000;
    ZekReplyAssembly assembly;
    ZekReplyHandOver handOver(assembly);
    std::atomic<std::int32_t> armed{0};
    std::atomic<bool> done{false};
    std::thread network([&] {
        std::int32_t answered = 0;
        while (!done) {
            const std::int32_t serial = armed.load();
            if (serial == answered) {
                std::this_thread::yield();
                continue;
            }
            ZekMessage reply;
            reply.header.id = serial;
            // A late reply to the previous request first: it must be dropped.
            ZekMessage late;
            late.header.id = -1;
            EXPECT_FALSE(handOver.Store(serial - 1, std::move(late)));
            EXPECT_TRUE(handOver.Store(serial, std::move(reply))) << serial;
            answered = serial;
        }
    });
    int wrong = 0;
    for (std::int32_t serial = 1; serial <= kRequests; ++serial) {
        handOver.Arm(serial);
        armed = serial;
        ZekMessage got;
        if (handOver.Await(serial, 10000, &got) != 1 || got.header.id != serial) {
            ++wrong;
        }
    }
    done = true;
    network.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
