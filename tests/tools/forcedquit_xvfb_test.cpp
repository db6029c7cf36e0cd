// A forced quit in the real window: tools/run.sh starts the built client on a private X server
// against the table server's robots; the player starts a round and closes the window by its close
// button, which asks for a reason in the "请求强退" box (typed with the keyboard, sent with 确定).
// Without a reason the robots refuse and the player may ask again at once; with one they agree, the
// round ends with the player's penalty and the client leaves the table, after which the close button
// ends it. With MRVT_SCREENSHOT_DIR set the screen is written there at each step.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/tools/RunScriptXvfb.h"

namespace {

// Where the parts stand in a 1280 x 1024 screen that the window fills.
constexpr RunScriptXvfb::Point kStart{623, 844};
constexpr RunScriptXvfb::Point kClose{1262, 12};
constexpr RunScriptXvfb::Point kReason{495, 539};
constexpr RunScriptXvfb::Point kReasonOk{449, 590};

class ForcedQuitXvfb : public RunScriptXvfb {
protected:
    ForcedQuitXvfb() : RunScriptXvfb({1280, 1024}, "--robot-delay 300") {}

    // The close button, then the reason (none when empty) and 确定 in the box it opens: the request
    // number `request` reaches the server.
    void AskToQuit(const std::string& reason, int request, const std::string& picture)
    {
        const int asked = TimesLogged("id=201130");
        Click(kClose);
        ASSERT_TRUE(WaitFor([&] { return TimesLogged("id=201130") > asked; }, 30)) << "the close asks the server\n"
                                                                                   << ServerLog();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        Click(kReason);
        if (!reason.empty()) {
            Type(reason);
        }
        Picture(picture);
        Click(kReasonOk);
        ASSERT_TRUE(WaitFor([&] { return TimesLogged("recv link=1 chair=0 id=201212") >= request; }, 30))
            << "确定 sends request " << request << "\n"
            << ServerLog();
    }
};

TEST_F(ForcedQuitXvfb, RefusedWithoutAReasonAgreedWithOneAndThenTheWindowCloses)
{
    StartGame();
    ASSERT_TRUE(WaitFor([&] { return Logged("accepted link=1"); }, 120)) << RunOutput();
    ASSERT_TRUE(StartRound(kStart)) << ServerLog();
    std::this_thread::sleep_for(std::chrono::seconds(3));

    ASSERT_NO_FATAL_FAILURE(AskToQuit("", 1, "quit-box-empty"));
    ASSERT_TRUE(WaitFor([&] { return Logged("quit answer chair=1 to chair=0: refused"); }, 30)) << ServerLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Picture("quit-refused");

    ASSERT_NO_FATAL_FAILURE(AskToQuit("family matter", 2, "quit-box-reason"));
    ASSERT_TRUE(WaitFor([&] { return Logged("dismissed link=1 user=1001 chair=0"); }, 30)) << ServerLog();
    EXPECT_EQ(TimesLogged("quit answer chair="), 5) << "one refusal, then four agreements\n" << ServerLog();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Picture("quit-agreed");

    Click(kClose);
    EXPECT_TRUE(WaitFor([&] { return RunOutput().find("client-ended 0") != std::string::npos; }, 30))
        << "the client leaves once the round has ended for it\n"
        << RunOutput() << ClientOutput();
}

} // namespace
