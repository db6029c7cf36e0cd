// While the user-interface thread blocks in a request, the wait dialog the communication thread
// moves stays drawn on the screen, and nothing else of that thread's queue is dispatched until the
// reply has come. A late reply is said in the dialog, unless the caller shows a text of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "framework/core/CGameCommThread.h"
#include "framework/core/CommWaitView.h"
#include "framework/core/FrameworkTimes.h"
#include "platform/Cursor.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/framework/core/TableTestApp.h"
#include "tests/support/WaitUntil.h"

namespace {

using testsupport::TableAnswer;
using testsupport::TableTestServer;

constexpr UINT kProbe = WM_APP + 77;

class ProbeWindow : public platform::Window {
public:
    ~ProbeWindow() override { Destroy(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kProbe) {
            ++probes;
            return 0;
        }
        return Window::WindowProc(message, wParam, lParam);
    }
    int probes = 0;
};

// The application with its communication thread and wait dialog, connected to a table server that
// the test tells when to answer.
class CommWaitBlockingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SeatPlayers();
        ASSERT_EQ(app.StartCommThread(), 1);
        view = app.GetWaitView();
        ASSERT_NE(view, nullptr);
        TableTestServer::Settings settings;
        settings.codec = app.ServerCodec();
        server = std::make_unique<TableTestServer>(settings);
        ASSERT_TRUE(app.ConnectTo(server->Port(), app.GetCommThread()->ThreadId()));
    }

    SettingsFolders folders;
    FastFrameworkTimes fast;
    // The reply comes once the dialog has drawn, which on a busy machine may take seconds.
    GenerousRequestTimes times;
    TableTestApp app;
    CommWaitView* view = nullptr;
    std::unique_ptr<TableTestServer> server;
};

TEST_F(CommWaitBlockingTest, ABlockedRequestKeepsOnlyTheWaitDialogDrawn)
{
    TableTestServer& server = *this->server;
    ProbeWindow probe;
    ASSERT_TRUE(probe.Create());
    platform::PumpUntilIdle();

    TableAnswer late = TableAnswer::Result(10, testsupport::Bytes(8, 1));
    late.held = true;
    server.QueueAnswer(201140, late);
    app.ShowStatusText("waiting", 1);
    PostMessage(probe.GetSafeHwnd(), kProbe, 0, 0);
    const int drawsBefore = view->GetDrawCount();
    // The reply goes out once the wait dialog has been drawn and its bar has moved at least once.
    std::atomic<bool> released{false};
    const HCURSOR before = GetCursor();
    HCURSOR during = 0;
    std::thread releaser([&] {
        released = testsupport::WaitUntil([&] { return view->GetDrawCount() >= drawsBefore + 2; });
        during = GetCursor();
        server.ReleaseHeld();
    });
    const int result = app.connection.Request201140();
    releaser.join();

    EXPECT_TRUE(released) << "the wait dialog was not drawn while the request waited";
    EXPECT_EQ(result, 1) << "the late reply answered the request";
    EXPECT_NE(view->GetHostWindow(), nullptr) << "the dialog is on the screen";
    EXPECT_EQ(during, LoadCursor(IDC_WAIT)) << "the wait cursor while the request waits";
    EXPECT_EQ(GetCursor(), before) << "and the cursor before it afterwards";
    EXPECT_EQ(probe.probes, 0) << "nothing else was dispatched while the request waited";
    platform::PumpUntilIdle();
    EXPECT_EQ(probe.probes, 1);

    app.ShowStatusText(std::string(), 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        platform::PumpUntilIdle();
        return view->GetHostWindow() == nullptr;
    })) << "the hidden dialog leaves the screen";
    app.StopCommThread();
    EXPECT_EQ(app.GetWaitView(), nullptr);
}

// The window stands still while a request waits: once its answer is late, the dialog says that the
// client waits for the server, and the answer takes that back; a caller's own text (the safe box's
// "正在存银子……") stays through the wait and after it, for the caller to take back.
TEST_F(CommWaitBlockingTest, ALateAnswerIsSaidInTheWaitDialogUnlessTheCallerShowsItsOwnText)
{
    // 游戏服务器没有响应，正在等待……
    const std::string waiting = "\xD3\xCE\xCF\xB7\xB7\xFE\xCE\xF1\xC6\xF7\xC3\xBB\xD3\xD0\xCF\xEC"
                                "\xD3\xA6\xA3\xAC\xD5\xFD\xD4\xDA\xB5\xC8\xB4\xFD\xA1\xAD\xA1\xAD";
    struct Case {
        const char* what;
        std::string own; // the caller's status text; empty: none
        std::string during;
        std::string after;
    };
    const Case cases[] = {
        {"no text of the caller's", "", waiting, ""},
        {"the caller's text", "storing", "storing", "storing"},
    };
    TableTestServer& server = *this->server;
    FrameworkTimes noticeSoon = FrameworkTimes::Current();
    noticeSoon.answerNoticeMs = 100;
    FrameworkTimes::Set(noticeSoon);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableAnswer late = TableAnswer::Result(10, testsupport::Bytes(8, 1));
        late.held = true;
        server.QueueAnswer(201140, late);
        if (!c.own.empty()) {
            app.ShowStatusText(c.own, 1);
        }
        // The reply goes out once the dialog has shown the text past the notice's time.
        std::string during;
        std::thread releaser([&] {
            const auto start = std::chrono::steady_clock::now();
            (void)testsupport::WaitUntil([&] {
                during = view->GetShownText();
                return during == c.during && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300);
            });
            server.ReleaseHeld();
        });
        EXPECT_EQ(app.connection.Request201140(), 1);
        releaser.join();
        EXPECT_EQ(during, c.during);
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            platform::PumpUntilIdle();
            return view->GetShownText() == c.after;
        })) << "after the answer: "
            << view->GetShownText();
        app.ShowStatusText(std::string(), 0);
    }
    app.StopCommThread();
}

} // namespace
