// The relay of pushed messages: from the network thread through the communication thread to the
// frame window, in order; what arrives before the frame window is known is dropped (and freed); a
// message of an earlier connection is dropped by the dispatcher; the thread ends when asked.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/core/CGameCommThread.h"
#include "framework/core/CommWaitDlg.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/framework/core/TableTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

using testsupport::Bytes;
using testsupport::TableAnswer;
using testsupport::TableTestServer;

// The frame window's place: keeps the relayed records until the test hands them on.
class FrameWindowStandIn : public platform::Window {
public:
    struct Relayed {
        std::unique_ptr<ZekEnvelope> envelope;
        std::unique_ptr<ZekMessage> message;
    };
    ~FrameWindowStandIn() override { Destroy(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kZekNotifyMessage) {
            relayed.push_back({std::unique_ptr<ZekEnvelope>(reinterpret_cast<ZekEnvelope*>(wParam)),
                               std::unique_ptr<ZekMessage>(reinterpret_cast<ZekMessage*>(lParam))});
            return 0;
        }
        return Window::WindowProc(message, wParam, lParam);
    }
    void OnDroppedMessage(const MSG& msg) override
    {
        if (msg.message == kZekNotifyMessage) {
            std::unique_ptr<ZekEnvelope> envelope(reinterpret_cast<ZekEnvelope*>(msg.wParam));
            std::unique_ptr<ZekMessage> message(reinterpret_cast<ZekMessage*>(msg.lParam));
        }
    }
    // Pumps until count messages are here; false when they did not come within the wait limit.
    bool WaitFor(std::size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + testsupport::kWaitLimit;
        while (relayed.size() < count && std::chrono::steady_clock::now() < deadline) {
            platform::PumpUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return relayed.size() >= count;
    }

    std::vector<Relayed> relayed;
};

class RelayTest : public ::testing::Test {
protected:
    RelayTest()
    {
        app.SeatPlayers();
        EXPECT_EQ(app.StartCommThread(), 1);
        EXPECT_TRUE(window.Create());
    }
    ~RelayTest() override { app.StopCommThread(); }

    // A request whose reply comes after the pushes: when it returns they are in the relay's queue.
    void PushBeforeReply(TableTestServer& server, std::vector<std::pair<std::int32_t, Bytes>> pushes)
    {
        TableAnswer answer = TableAnswer::Result(10);
        answer.pushesBefore = std::move(pushes);
        server.QueueAnswer(201140, answer);
        app.connection.Request201140();
    }

    TableTestServer::Settings Settings(int connections)
    {
        TableTestServer::Settings settings;
        settings.codec = app.ServerCodec();
        settings.connections = connections;
        return settings;
    }

    SettingsFolders folders;
    FastFrameworkTimes times;
    // The request only lets the pushes before its reply through: its reply must not come after
    // it gave up, as an error status behind the pushes.
    GenerousRequestTimes requestTimes;
    TableTestApp app;
    FrameWindowStandIn window;
};

TEST_F(RelayTest, PushesBeforeTheFrameWindowIsKnownAreDropped)
{
    TableTestServer server(Settings(1));
    ASSERT_TRUE(app.ConnectTo(server.Port(), app.GetCommThread()->ThreadId()));
    PushBeforeReply(server, {{211205, Bytes{1}}, {211206, Bytes{2}}});
    PostThreadMessage(app.GetCommThread()->ThreadId(), kCommFrameWindow, window.GetSafeHwnd(), 0);
    PushBeforeReply(server, {{211203, Bytes{3}}, {211204, Bytes{4}}});
    ASSERT_TRUE(window.WaitFor(2));
    EXPECT_EQ(window.relayed[0].message->header.id, 211203);
    EXPECT_EQ(window.relayed[1].message->header.id, 211204);
    EXPECT_EQ(window.relayed[0].envelope->connectionSerial, app.connection.GetSerial());
    for (auto& r : window.relayed) {
        EXPECT_EQ(app.notify->HandlePushed(*r.envelope, *r.message, app.connection.GetSerial()),
                  CGameNotify::Pushed::kDispatched);
    }
    EXPECT_EQ(app.frame.Lines("OnSignUpOk").size(), 1u);
    EXPECT_EQ(app.frame.Lines("OnGiveUpOk").size(), 1u);
    EXPECT_TRUE(app.frame.Lines("ShowSystemBoard").empty()) << "the dropped ones never arrive";
}

TEST_F(RelayTest, AStaleConnectionsPushesAreDropped)
{
    TableTestServer server(Settings(2));
    PostThreadMessage(app.GetCommThread()->ThreadId(), kCommFrameWindow, window.GetSafeHwnd(), 0);
    ASSERT_TRUE(app.ConnectTo(server.Port(), app.GetCommThread()->ThreadId()));
    PushBeforeReply(server, {{211203, Bytes{}}});
    ASSERT_TRUE(window.WaitFor(1));
    const std::int32_t first = app.connection.GetSerial();
    app.connection.Disconnect();
    ASSERT_TRUE(app.ConnectTo(server.Port(), app.GetCommThread()->ThreadId()));
    ASSERT_NE(app.connection.GetSerial(), first);
    PushBeforeReply(server, {{211204, Bytes{}}});
    // The closed status of the first connection may come in between; the push of the second last.
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kWaitLimit;
    while ((window.relayed.empty() || window.relayed.back().message->header.id != 211204) &&
           std::chrono::steady_clock::now() < deadline) {
        window.WaitFor(window.relayed.size() + 1);
    }
    ASSERT_EQ(window.relayed.back().message->header.id, 211204);
    int dispatched = 0;
    int stale = 0;
    for (auto& r : window.relayed) {
        const CGameNotify::Pushed outcome =
            app.notify->HandlePushed(*r.envelope, *r.message, app.connection.GetSerial());
        dispatched += outcome == CGameNotify::Pushed::kDispatched ? 1 : 0;
        stale += outcome == CGameNotify::Pushed::kStale ? 1 : 0;
    }
    EXPECT_EQ(dispatched, 1);
    EXPECT_GE(stale, 1);
    EXPECT_TRUE(app.frame.Lines("OnSignUpOk").empty()) << "the first connection's push";
    EXPECT_EQ(app.frame.Lines("OnGiveUpOk").size(), 1u);
}

TEST_F(RelayTest, TheThreadEndsWhenAskedAndFreesWhatIsQueued)
{
    app.ShowStatusText("waiting", 1);
    app.ShowStatusTextFor("five", 5);
    app.ShowStatusText(std::string(), 0);
    auto* envelope = new ZekEnvelope;
    auto* message = new ZekMessage;
    message->SetBody(reinterpret_cast<const std::uint8_t*>("abc"), 3);
    if (!PostThreadMessage(app.GetCommThread()->ThreadId(), kZekNotifyMessage, reinterpret_cast<WPARAM>(envelope),
                           reinterpret_cast<LPARAM>(message))) {
        delete envelope;
        delete message;
    }
    // A stop limit a busy machine does not reach: a thread that did not end when asked would take it
    // whole.
    FrameworkTimes generous = FrameworkTimes::Current();
    generous.commThreadStopMs = static_cast<int>(testsupport::kWaitLimit.count());
    FrameworkTimes::Set(generous);
    const auto start = std::chrono::steady_clock::now();
    app.StopCommThread();
    EXPECT_EQ(app.GetCommThread(), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::kWaitLimit)
        << "the thread ended only at its limit";
}

// A thread that does not end when asked, here held in reading its skin file, a pipe that nobody
// writes to, keeps the program's end no longer than the stop limit: it is left behind, and the
// program goes on. The pipe is closed only afterwards and a plain file put in its place, which
// lets the thread end.
TEST_F(RelayTest, AThreadThatDoesNotEndHoldsTheEndOnlyForTheStopLimit)
{
    testsupport::TempFolder folder("mrvt-comm-stuck-");
    const std::filesystem::path pipe = folder / "skin.ini";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Open for reading and writing: the thread's open does not wait, its read waits for the close.
    const int holder = open(pipe.c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    const HWND dialog = app.GetCommThread()->GetWaitDialogWindow();
    ASSERT_NE(dialog, 0);
    auto path = std::make_unique<char[]>(pipe.string().size() + 1);
    std::memcpy(path.get(), pipe.c_str(), pipe.string().size() + 1);
    ASSERT_TRUE(PostMessage(dialog, CommWaitDlg::kLoadSkin, reinterpret_cast<WPARAM>(path.get()), 0));
    path.release(); // the dialog's now
    // Lets the thread go once the stop returned, or after a limit far past the stop limit.
    std::atomic<bool> stopped{false};
    std::thread release([&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!stopped && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        folder.Write("plain.ini", "");
        std::filesystem::rename(folder / "plain.ini", pipe);
        close(holder);
    });
    const auto start = std::chrono::steady_clock::now();
    app.StopCommThread();
    const auto spent = std::chrono::steady_clock::now() - start;
    stopped = true;
    release.join();
    EXPECT_EQ(app.GetCommThread(), nullptr);
    EXPECT_LT(spent, std::chrono::seconds(10)) << "the end waited for the thread beyond the stop limit";
    EXPECT_GE(spent, std::chrono::milliseconds(FrameworkTimes::Current().commThreadStopMs));
    EXPECT_TRUE(testsupport::WaitUntil([dialog] { return !IsWindow(dialog); })) << "the thread left behind did not end";
}

} // namespace
