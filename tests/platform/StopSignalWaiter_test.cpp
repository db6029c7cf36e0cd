// StopSignalWaiter: the first stop signal is handed to the program, a second one ends it at once by
// that signal, whichever of SIGINT and SIGTERM each was.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <unistd.h>

#include "platform/StopSignalWaiter.h"

namespace {

// In a death test's process: both signals sent to the process as a supervisor sends them. Returns
// only when the second did not end it within a generous bound.
void StopTwice(int first, int second)
{
    std::atomic<bool> asked{false};
    const platform::StopSignalWaiter waiter([&asked] { asked = true; });
    kill(getpid(), first);
    for (int i = 0; i < 1000 && !asked; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!asked) {
        std::_Exit(2);
    }
    // The program winds down slowly: the second one must not wait for it.
    kill(getpid(), second);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    std::_Exit(0);
}

TEST(StopSignalWaiter, ASecondStopSignalEndsTheProgramAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int first;
        int second;
    };
    const Case cases[] = {{SIGTERM, SIGTERM}, {SIGINT, SIGINT}, {SIGINT, SIGTERM}, {SIGTERM, SIGINT}};
    for (const Case& c : cases) {
        EXPECT_EXIT(StopTwice(c.first, c.second), ::testing::KilledBySignal(c.second), "")
            << "first " << c.first << ", then " << c.second;
    }
}

} // namespace
