// The client's start with the stand-in lobby (a process of its own): the lobby's command line, the
// connect to the loopback table server, the main window (a stand-in until the frame window exists)
// announced to the lobby, the lobby's start-up record and the enter request, up to an entered table.
// Then the start-up records the client must refuse, the signature requests with their wrong
// answers, the leave record, and the start without a command line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <signal.h>

#include "framework/core/CGameCommThread.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/CGameNotify.h"
#include "framework/core/GamePlayerRecord.h"
#include "framework/core/LobbyMessages.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "tests/framework/core/LobbyStubProcess.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/framework/core/TableTestApp.h"
#include "tests/support/LoopbackStream.h"
#include "tests/support/PrivateRuntimeFolder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

using testsupport::TableTestServer;
using testsupport::WaitUntil;

constexpr UINT kGameFrameStart = WM_APP + 1457;

class StartupTestApp;

// The frame window's place until the shell has one: it takes the lobby's start-up record as the frame
// window does, and starts the table when the record holds.
class StandInMainWindow : public platform::Window {
public:
    explicit StandInMainWindow(CGameApp& app) : app_(app) {}
    ~StandInMainWindow() override { Destroy(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COPYDATA) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            std::vector<std::uint8_t> record;
            if (data->dwData == kLobbyStartup) {
                // A record that cannot even be read fails the start as one that does not hold.
                const bool read = app_.ReadLobbyRecord(*data, &record);
                const int taken = read && (app_.IsMatch() ? app_.InitMatchFromLobby(record.data(), record.size())
                                                          : app_.InitGameFromLobby(record.data(), record.size()));
                events.push_back(taken ? "startup-taken" : "startup-refused");
                PostMessage(GetSafeHwnd(), taken ? kGameFrameStart : WM_CLOSE, 0, 0);
            } else if (data->dwData == kLobbyPlayerDetail && app_.ReadLobbyRecord(*data, &record) &&
                       record.size() >= GamePlayerRecord::kBytes) {
                details.push_back(GamePlayerRecord::Read(record.data()));
            }
            return 1;
        }
        if (message == kZekNotifyMessage) {
            // The relayed records are the window's, as the frame window's are.
            const Relayed relayed = Take(wParam, lParam);
            if (CGameNotify* notify = app_.GetNotify(); notify != nullptr && app_.GetConnection() != nullptr) {
                notify->HandlePushed(*relayed.first, *relayed.second, app_.GetConnection()->GetSerial());
            }
            return 0;
        }
        if (message == kGameFrameStart) {
            events.push_back(app_.EnterTable() ? "entered" : "not-entered");
        } else if (message == WM_CLOSE) {
            events.push_back("closed");
        }
        return Window::WindowProc(message, wParam, lParam);
    }

    void OnDroppedMessage(const MSG& msg) override
    {
        if (msg.message == kZekNotifyMessage) {
            Take(msg.wParam, msg.lParam);
        }
    }

    std::vector<std::string> events;
    // The players' details the lobby sent (type 7).
    std::vector<GamePlayerRecord> details;

private:
    struct MessageFree {
        void operator()(ZekMessage* message) const
        {
            ZekMessage::FreeBody(message);
            delete message;
        }
    };
    using Relayed = std::pair<std::unique_ptr<ZekEnvelope>, std::unique_ptr<ZekMessage, MessageFree>>;
    static Relayed Take(WPARAM wParam, LPARAM lParam)
    {
        return {std::unique_ptr<ZekEnvelope>(reinterpret_cast<ZekEnvelope*>(wParam)),
                std::unique_ptr<ZekMessage, MessageFree>(reinterpret_cast<ZekMessage*>(lParam))};
    }

    CGameApp& app_;
};

class StartupTestApp : public TableTestApp {
public:
    HWND OpenMainWindow() override
    {
        std::string error;
        if (!window.CreatePublished("MrvtStandInFrame", {WM_COPYDATA, WM_CLOSE}, &error)) {
            ADD_FAILURE() << error;
            return 0;
        }
        return window.GetSafeHwnd();
    }
    StandInMainWindow window{*this};
};

class LobbyStartupTest : public ::testing::Test {
protected:
    LobbyStartupTest() { folders.WriteKeyFile(TestKeyFile()); }
    ~LobbyStartupTest() override { app.ExitInstance(); }

    TableTestServer::Settings ServerSettings()
    {
        TableTestServer::Settings settings;
        settings.codec = app.ServerCodec();
        return settings;
    }

    // The lobby's arguments for the own user 1001 at table 3, seat 1, beside user 1002 at seat 2.
    std::vector<std::string> LobbyArgs(std::uint16_t port, std::vector<std::string> more = {})
    {
        std::vector<std::string> args = {"--server",   "127.0.0.1:" + std::to_string(port),
                                         "--key-file", folders.KeyFile().string(),
                                         "--user",     "1001",
                                         "--table",    "3",
                                         "--seat",     "1",
                                         "--player",   "1002:2",
                                         "--room",     "31"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // The command line, the connect, the main window; then the lobby's start-up record is awaited.
    void StartWith(LobbyStubProcess& lobby)
    {
        const std::string line = lobby.CommandLine();
        ASSERT_FALSE(line.empty()) << lobby.Output();
        app.SetProcessCommandLine(line);
        ASSERT_EQ(app.InitInstance(), 1);
        ASSERT_EQ(app.CreateMainWindow(), 1);
        ASSERT_FALSE(lobby.WaitForLine("startup-sent ").empty()) << lobby.Output();
        ASSERT_TRUE(WaitUntil([&] {
            platform::PumpUntilIdle();
            return !app.window.events.empty() && app.window.events.back() != "startup-taken";
        }));
    }

    SettingsFolders folders;
    testsupport::PrivateRuntimeFolder runtime;
    FastFrameworkTimes times;
    GenerousRequestTimes requestTimes;
    StartupTestApp app;
};

TEST_F(LobbyStartupTest, TheLobbysCommandLineLeadsToAnEnteredTable)
{
    TableTestServer server(ServerSettings());
    LobbyStubProcess lobby(LobbyArgs(server.Port(), {"--titles", "a|b||d"}));
    StartWith(lobby);
    EXPECT_EQ(app.window.events, (std::vector<std::string>{"startup-taken", "entered"}));
    EXPECT_EQ(lobby.WaitForLine("ready "), std::to_string(app.GetMainWindow()) + " 3");
    EXPECT_EQ(server.RequestsOf(201001).size(), 1u) << "the version was checked";
    EXPECT_EQ(server.RequestsOf(200110).size(), 1u) << "the enter request went out";
    EXPECT_EQ(app.frame.Lines("OnEnterReply1").size(), 1u);
    EXPECT_EQ(app.GetServerPort(), server.Port());
    EXPECT_EQ(app.RoomRecord().roomId, 31);
    EXPECT_EQ(app.SeatRecord(1).userId, 1001);
    EXPECT_EQ(app.SeatRecord(2).userId, 1002);
    EXPECT_EQ(app.GetSeatNo(), 1);
    EXPECT_EQ(app.OptionMap().size(), 2u) << "the empty third title ends the list";
    for (int seat : {1, 2}) {
        EXPECT_STREQ(app.SeatRecord(seat).levelTitle, "a")
            << "the lobby's players at level 0 with its title, seat " << seat;
    }
    // The stand-in lobby names the game, the zone and the room as a lobby would.
    // 抛星
    EXPECT_EQ(app.GetAppTitle(), "\xC5\xD7\xD0\xC7") << "抛星";
    // 休闲区
    EXPECT_EQ(std::string(app.RoomRecord().zoneName), "\xD0\xDD\xCF\xD0\xC7\xF8") << "休闲区";
    // 新手房
    EXPECT_EQ(std::string(app.RoomRecord().roomName), "\xD0\xC2\xCA\xD6\xB7\xBF") << "新手房";
}

// The lobby's side of the client's asks: a page opened with the desktop's opener (xdg-open, here
// a stand-in on PATH that writes down what it is given and ends with the status the test says),
// answered by whether anything showed it; and a player's detail, answered for the players of the
// room the lobby knows, the table server's robots among them.
class LobbyAsksTest : public LobbyStartupTest {
protected:
    LobbyAsksTest()
    {
        const std::string log = (opener.Path() / "opened").string();
        // Shell built-ins only, so that even on a busy machine a failing opener ends well within the
        // lobby's watch; "run" keeps it running, as a browser it started does.
        opener.Write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log +
                                     "'\nread status < \"$0.status\"\n"
                                     "if [ \"$status\" = run ]; then echo $$ > \"$0.pid\"; exec sleep 60; fi\n"
                                     "exit \"$status\"\n");
        std::filesystem::permissions(opener / "xdg-open", std::filesystem::perms::owner_all);
        // The lobby finds the opener on its PATH, as it would the desktop's.
        const char* path = std::getenv("PATH");
        oldPath = path != nullptr ? path : "";
        setenv("PATH", (opener.Path().string() + ":" + oldPath).c_str(), 1);
    }
    ~LobbyAsksTest() override
    {
        setenv("PATH", oldPath.c_str(), 1);
        if (const int pid = std::atoi(opener.Read("xdg-open.pid").c_str()); pid > 0) {
            kill(pid, SIGKILL);
        }
    }

    void OpenerEnds(int status) const { opener.Write("xdg-open.status", std::to_string(status) + "\n"); }
    void OpenerKeepsRunning() const { opener.Write("xdg-open.status", "run\n"); }
    std::string Opened() const { return opener.Read("opened"); }
    // The system lines the client posted to the chat.
    std::vector<std::string> ChatLines() const
    {
        std::vector<std::string> lines;
        for (const RecordingObject::Event& e : app.frame.subSystem.events) {
            if (e.code == 80000057) {
                lines.push_back(e.text);
            }
        }
        return lines;
    }

    testsupport::TempFolder opener{"mrvt-opener-"};
    std::string oldPath;
};

TEST_F(LobbyAsksTest, APageIsOpenedWithTheDesktopsOpenerAndTheChatSaysWhenNothingShowedIt)
{
    TableTestServer server(ServerSettings());
    OpenerEnds(0);
    LobbyStubProcess lobby(LobbyArgs(server.Port()));
    StartWith(lobby);
    app.frame.subSystem.readsTextParam = true;
    EXPECT_EQ(app.OpenUrlInLobby("http://shop.example/a?uid=1001&sign=s", 1), 1);
    EXPECT_EQ(Opened(), "http://shop.example/a?uid=1001&sign=s\n");
    EXPECT_EQ(lobby.LinesWith("url-opened").size(), 1u);
    EXPECT_TRUE(ChatLines().empty());

    // xdg-open's status when it finds no program for the page.
    OpenerEnds(3);
    EXPECT_EQ(app.OpenUrlInLobby("http://shop.example/b?uid=1001&sign=s", 1), 0);
    EXPECT_EQ(lobby.LinesWith("url-not-opened ").size(), 1u);
    const std::vector<std::string> chat = ChatLines();
    ASSERT_EQ(chat.size(), 1u);
    // 没能打开网页：http://shop.example/b, its query (which may hold a signature) left out
    EXPECT_NE(chat[0].find("\xC3\xBB\xC4\xDC\xB4\xF2\xBF\xAA\xCD\xF8\xD2\xB3\xA3\xBAhttp://shop.example/b\r\n"),
              std::string::npos)
        << chat[0];
    EXPECT_EQ(chat[0].find("sign"), std::string::npos) << chat[0];
}

// The client's window waits for the lobby's answer; an opener that found a browser keeps running,
// and the lobby answers once it has watched it for half a second, not the two seconds it took.
TEST_F(LobbyAsksTest, APageWhoseOpenerKeepsRunningIsAnsweredWithinTheLobbysShortWatch)
{
    TableTestServer server(ServerSettings());
    OpenerKeepsRunning();
    LobbyStubProcess lobby(LobbyArgs(server.Port()));
    StartWith(lobby);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(app.OpenUrlInLobby("http://shop.example/a?uid=1001&sign=s", 1), 1);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(waited.count(), 1500) << "the window waited " << waited.count() << " ms for the lobby";
    EXPECT_EQ(lobby.LinesWith("url-opened").size(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return !opener.Read("xdg-open.pid").empty(); })) << "the opener did not keep running";
}

TEST_F(LobbyAsksTest, ADetailIsAnsweredForThePlayersOfTheRoomTheLobbyKnows)
{
    TableTestServer server(ServerSettings());
    LobbyStubProcess lobby(LobbyArgs(server.Port(), {"--titles", "a|b"}));
    StartWith(lobby);
    const HWND lobbyWindow = app.GetLobbyWnd();
    for (std::int32_t user : {1002, 9002, 5555, 1001}) {
        ASSERT_TRUE(PostMessage(lobbyWindow, kLobbyDetailRequest, app.GetMainWindow(), user));
    }
    ASSERT_TRUE(WaitUntil([&] {
        platform::PumpUntilIdle();
        return app.window.details.size() >= 3;
    })) << lobby.Output();
    ASSERT_EQ(app.window.details.size(), 3u);
    EXPECT_EQ(app.window.details[0].userId, 1002) << "a player the lobby seated";
    EXPECT_EQ(app.window.details[1].userId, 9002) << "a robot of the table server";
    // 机器人2
    EXPECT_STREQ(app.window.details[1].name, "\xBB\xFA\xC6\xF7\xC8\xCB"
                                             "2");
    EXPECT_EQ(app.window.details[1].character, 3) << "the character the table server gives the robot of chair 1";
    EXPECT_STREQ(app.window.details[1].levelTitle, "a");
    EXPECT_EQ(app.window.details[2].userId, 1001) << "the own player";
    EXPECT_EQ(lobby.LinesWith("detail-unknown 5555").size(), 1u);
}

// The table server writes what its rounds and transfers made of each player; the lobby's detail
// gives it, the level's title from the room's list. A player it has not written keeps the start's
// figures, and lines that do not hold its seven numbers are passed over.
TEST_F(LobbyAsksTest, ADetailCarriesTheFiguresTheTableServerWrote)
{
    testsupport::TempFolder table{"mrvt-figures-"};
    table.Write("figures", "9002 10128 2 1 1 0 0\n"
                           "1001 9936 -1 0 0 1 0 7\n"
                           "1002 x 1 1 1 1 1\n"
                           "1002 500 -3 1 0 2 1\n");
    TableTestServer server(ServerSettings());
    LobbyStubProcess lobby(LobbyArgs(server.Port(), {"--titles", "a|b", "--figures", (table / "figures").string()}));
    StartWith(lobby);
    for (std::int32_t user : {9002, 1002, 1001}) {
        ASSERT_TRUE(PostMessage(app.GetLobbyWnd(), kLobbyDetailRequest, app.GetMainWindow(), user));
    }
    ASSERT_TRUE(WaitUntil([&] {
        platform::PumpUntilIdle();
        return app.window.details.size() >= 3;
    })) << lobby.Output();
    struct Expected {
        std::int32_t silver, score, won, lost, drawn;
        const char* title;
    };
    const Expected expected[] = {{10128, 2, 1, 0, 0, "b"}, {500, -3, 0, 2, 1, "b"}, {10000, 0, 0, 0, 0, "a"}};
    for (std::size_t i = 0; i < 3; ++i) {
        const GamePlayerRecord& d = app.window.details[i];
        SCOPED_TRACE("user " + std::to_string(d.userId));
        EXPECT_EQ(d.silver, expected[i].silver);
        EXPECT_EQ(d.score, expected[i].score);
        EXPECT_EQ(d.won, expected[i].won);
        EXPECT_EQ(d.lost, expected[i].lost);
        EXPECT_EQ(d.drawn, expected[i].drawn);
        EXPECT_STREQ(d.levelTitle, expected[i].title);
    }
    EXPECT_EQ(lobby.LinesWith("detail-answered 9002 1 silver=10128 score=2 won=1 lost=0 drawn=0").size(), 1u)
        << lobby.Output();
}

TEST(LobbyMatchStartupTest, AMatchRoomsStartSignsUpForTheMatch)
{
    SettingsFolders folders;
    folders.WriteKeyFile(TestKeyFile());
    folders.WriteProgramFile("mrvt.ini", "[Test]\nIsMatch=1\n");
    testsupport::PrivateRuntimeFolder runtime;
    FastFrameworkTimes times;
    GenerousRequestTimes requestTimes;
    StartupTestApp app;
    ASSERT_EQ(app.IsMatch(), 1);
    TableTestServer::Settings settings;
    settings.codec = app.ServerCodec();
    TableTestServer server(settings);
    LobbyStubProcess lobby({"--server", "127.0.0.1:" + std::to_string(server.Port()), "--key-file",
                            folders.KeyFile().string(), "--user", "1001", "--table", "4", "--seat", "2", "--match"});
    app.SetProcessCommandLine(lobby.CommandLine());
    ASSERT_EQ(app.InitInstance(), 1);
    ASSERT_EQ(app.CreateMainWindow(), 1);
    EXPECT_EQ(lobby.WaitForLine("match-ready "), std::to_string(app.GetMainWindow()) + " 1001");
    ASSERT_TRUE(WaitUntil([&] {
        platform::PumpUntilIdle();
        return app.window.events.size() == 2;
    }));
    EXPECT_EQ(app.window.events, (std::vector<std::string>{"startup-taken", "entered"}));
    EXPECT_EQ(server.RequestsOf(201220).size(), 1u);
    EXPECT_EQ(app.frame.Lines("OnMatchSignedUp").size(), 1u);
    EXPECT_EQ(app.GetSeatNo(), 0) << "the own player sits first in a match";
    // 抛星淘汰赛
    EXPECT_EQ(app.GetMatchName(), "\xC5\xD7\xD0\xC7\xCC\xD4\xCC\xAD\xC8\xFC") << "抛星淘汰赛";
    // The welcome line names the match's zone and room, not a game room's.
    // 比赛区
    EXPECT_EQ(std::string(app.RoomRecord().zoneName), "\xB1\xC8\xC8\xFC\xC7\xF8") << "比赛区";
    // 抛星淘汰赛
    EXPECT_EQ(std::string(app.RoomRecord().roomName), "\xC5\xD7\xD0\xC7\xCC\xD4\xCC\xAD\xC8\xFC") << "抛星淘汰赛";
    app.ExitInstance();
}

// A start-up record that leaves the own player out, or is cut short, ends the start before the
// enter request.
class RefusedStartupTest : public LobbyStartupTest, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(RefusedStartupTest, EndsTheStartWithoutEntering)
{
    TableTestServer server(ServerSettings());
    LobbyStubProcess lobby(LobbyArgs(server.Port(), GetParam()));
    StartWith(lobby);
    EXPECT_EQ(app.window.events, (std::vector<std::string>{"startup-refused", "closed"}));
    EXPECT_TRUE(server.RequestsOf(200110).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, RefusedStartupTest,
                         ::testing::Values(std::vector<std::string>{"--omit-own"},
                                           std::vector<std::string>{"--truncate", "900"},
                                           std::vector<std::string>{"--truncate", "0"}));

TEST_F(LobbyStartupTest, AFailedConnectTellsTheLobbyTheClientLeaves)
{
    // No server on that port: the connect fails, and the lobby gets the leave record with reason 0.
    const testsupport::RefusingPort refusing;
    const std::uint16_t port = refusing.Port();
    ASSERT_NE(port, 0);
    LobbyStubProcess lobby(LobbyArgs(port));
    app.SetProcessCommandLine(lobby.CommandLine());
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_EQ(lobby.WaitForLine("leave "),
              "type=2 wparam=0 reason=0 user=1001 table=3 seat=1 major=0 minor=0 look-on=0 break=0 game=7 room=31");
}

class SignRequestTest : public LobbyStartupTest {
protected:
    // The client knows the lobby from its command line and has its wait dialog; no server is needed.
    void Prepare(LobbyStubProcess& lobby, int signWaitMs)
    {
        FrameworkTimes slow = FrameworkTimes::Current();
        slow.signWaitMs = signWaitMs;
        FrameworkTimes::Set(slow);
        app.SetProcessCommandLine(lobby.CommandLine());
        ASSERT_EQ(app.ParseCommandLine(), 1);
        ASSERT_EQ(app.LoadKeys(), 1);
        ASSERT_EQ(app.StartCommThread(), 1);
    }
};

TEST_F(SignRequestTest, TheLobbysSignatureSignsTheUrl)
{
    LobbyStubProcess lobby(LobbyArgs(1, {"--sign-text", "a+b/c="}));
    Prepare(lobby, 10000);
    EXPECT_EQ(app.MakeSignUrl("http://shop.example/pay?x=1", 1),
              "http://shop.example/pay?x=1&uid=1001&sign=a%2Bb%2Fc%3D");
    EXPECT_EQ(app.PendingSignRequests(), 0u);
    EXPECT_EQ(lobby.LinesWith("sign-request ").size(), 1u);
    EXPECT_EQ(app.MakeSignUrl("http://shop.example/pay", 0), "http://shop.example/pay") << "unsigned: no request";
    EXPECT_EQ(lobby.LinesWith("sign-request ").size(), 1u);
}

TEST_F(SignRequestTest, AnAnswerForAnotherUserSignsNothing)
{
    LobbyStubProcess lobby(LobbyArgs(1, {"--sign-user", "999"}));
    Prepare(lobby, 10000);
    EXPECT_EQ(app.RequestLobbySign(), "");
    const std::string answered = lobby.WaitForLine("sign-answered ");
    EXPECT_NE(answered.find(" 999 1"), std::string::npos) << "the answer was taken, and ended the wait: " << answered;
    EXPECT_EQ(app.PendingSignRequests(), 0u);
}

// An answer with a token of no waiting request, and no answer at all: the wait ends at its time-out
// with no signature, and the request is gone.
class SignTimeOutTest : public SignRequestTest, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(SignTimeOutTest, EndsWithNoSignature)
{
    LobbyStubProcess lobby(LobbyArgs(1, GetParam()));
    Prepare(lobby, 300);
    EXPECT_EQ(app.MakeSignUrl("https://a.example/", 1), "https://a.example/?uid=1001&sign=");
    EXPECT_EQ(app.PendingSignRequests(), 0u);
    EXPECT_FALSE(lobby.WaitForLine("sign-request ").empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, SignTimeOutTest,
                         ::testing::Values(std::vector<std::string>{"--sign-silent"},
                                           std::vector<std::string>{"--sign-token-offset", "1000"}));

TEST(LobbyStartWithoutCommandLineTest, AsksWhetherToStartTheLobbyAndStartsIt)
{
    SettingsFolders folders;
    folders.SetPlatformProgram();
    const std::filesystem::path marker = std::filesystem::path(folders.Platform()) / "started";
    const std::filesystem::path lobby = std::filesystem::path(folders.Platform()) / "lobby";
    SettingsFolders::WriteFile(lobby, "#!/bin/sh\necho > '" + marker.string() + "'\n");
    std::filesystem::permissions(lobby, std::filesystem::perms::owner_all);
    TableTestApp app;
    app.SetProcessCommandLine("");
    testing::internal::CaptureStderr();
    EXPECT_EQ(app.InitInstance(), 0);
    const std::string asked = testing::internal::GetCapturedStderr();
    EXPECT_NE(asked.find("该程序必须从游戏大厅中启动,是否启动游戏大厅？"), std::string::npos) << asked;
    EXPECT_NE(asked.find("[yes]"), std::string::npos) << "without a display the default answer is given";
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(marker); })) << "the lobby was started";
    EXPECT_EQ(app.GetCommThread(), nullptr) << "nothing else started";
}

} // namespace
