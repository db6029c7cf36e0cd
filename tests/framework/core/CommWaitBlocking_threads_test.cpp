// While the user-interface thread blocks in a request, the wait dialog the communication thread
// moves stays drawn on the screen, and nothing else of that thread's queue is dispatched until the
// reply has come.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "framework/core/CGameCommThread.h"
#include "framework/core/CommWaitView.h"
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

TEST(CommWaitBlockingTest, ABlockedRequestKeepsOnlyTheWaitDialogDrawn)
{
    SettingsFolders folders;
    FastFrameworkTimes fast;
    // The reply comes once the dialog has drawn, which on a busy machine may take seconds.
    GenerousRequestTimes times;
    TableTestApp app;
    app.SeatPlayers();
    ASSERT_EQ(app.StartCommThread(), 1);
    CommWaitView* view = app.GetWaitView();
    ASSERT_NE(view, nullptr);
    TableTestServer::Settings settings;
    settings.codec = app.ServerCodec();
    TableTestServer server(settings);
    ASSERT_TRUE(app.ConnectTo(server.Port(), app.GetCommThread()->ThreadId()));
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

} // namespace
