// The frame window on the null display: its place over the work area and its timers, the relayed
// server messages (a stale serial, the library's statuses, a throwing handler, records left queued
// at the window's end), the lobby's records and the quit rules that need no server.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameNotify.h"
#include "framework/core/FrameworkTimes.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GamePlayerRecord.h"
#include "framework/core/LobbyMatchStartupRecord.h"
#include "framework/core/LobbyMessages.h"
#include "framework/core/LobbyPlayerLeft.h"
#include "framework/core/LobbyStartupRecord.h"
#include "framework/core/RecordFields.h"
#include "framework/frame/CGameFrameWnd.h"
#include "framework/panel/AdvertPage.h"
#include "framework/panel/SubSystem.h"
#include "framework/shell/ShellResourceNames.h"
#include "framework/shell/ShellTexts.h"
#include "net/ZekEnvelope.h"
#include "net/ZekMessage.h"
#include "platform/ByteOrder.h"
#include "platform/HostWindow.h"
#include "platform/MessageLoop.h"
#include "platform/Process.h"
#include "platform/PublishedWindows.h"
#include "platform/WindowDisplay.h"
#include "platform/null/NullHostWindow.h"
#include "tests/framework/frame/FrameWindowScene.h"
#include "tests/support/WaitUntil.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A dispatcher that writes down what the frame window hands it; the id 666 throws.
class RecordingNotify : public CGameNotify {
public:
    static constexpr std::int32_t kThrows = 666;

    RecordingNotify(CGameApp& app, std::vector<std::string>* journal) : CGameNotify(app), journal_(journal) {}
    // Writes the line "dispatch <id> <length> <body>" before it may throw, so a failing handler is
    // still on record. Id 211400 with "abc" gives "dispatch 211400 3 abc"; an empty body leaves a
    // trailing space after the 0, which the expected texts must repeat.
    void DispatchNotify(std::int32_t id, const std::uint8_t* body, std::size_t length) override
    {
        journal_->push_back("dispatch " + std::to_string(id) + " " + std::to_string(length) + " " +
                            std::string(reinterpret_cast<const char*>(body), length));
        if (id == kThrows) {
            throw std::runtime_error("handler failed");
        }
    }
    // Adds its line and then runs the base step, so the journal shows the order of dispatch and
    // stamp while the real stamping still happens.
    void StampLastNotify(std::int32_t id, const std::uint8_t* body, std::size_t length) override
    {
        journal_->push_back("stamp " + std::to_string(id));
        CGameNotify::StampLastNotify(id, body, length);
    }

private:
    // Not owned; it points at the journal of the fixture, which the test clears and compares.
    std::vector<std::string>* journal_;
};

// No pause holds the test thread under the manual clock.
class NoPauses {
public:
    NoPauses() : saved_(FrameworkTimes::Current())
    {
        // Begins with the times in force, so whatever is not set here stays as it was. One
        // millisecond per design second turns a 30 s request wait into 30 ms.
        FrameworkTimes times = saved_;
        times.enterFailPauseMs = 0;
        times.startupFailPauseMs = 0;
        times.closeTextPauseMs = 0;
        times.connectFailPauseMs = 0;
        times.requestMsPerSecond = 1;
        FrameworkTimes::Set(times);
    }
    ~NoPauses() { FrameworkTimes::Set(saved_); }

private:
    FrameworkTimes saved_;
};

// Posts a relayed server message the way the window expects it: two heap records whose pointers
// travel as WPARAM and LPARAM. Once the post succeeds the window owns both, so a caller must not
// touch or free them. The ASSERT needs a void function, and its failure leaves only this helper,
// not the calling test.
void PostRelayed(HWND window, std::int32_t serial, std::int32_t id, const std::string& body)
{
    auto* envelope = new ZekEnvelope;
    envelope->connectionSerial = serial;
    auto* message = new ZekMessage;
    message->header.id = id;
    message->SetBody(reinterpret_cast<const std::uint8_t*>(body.data()), static_cast<std::int32_t>(body.size()));
    ASSERT_TRUE(
        PostMessage(window, kZekNotifyMessage, reinterpret_cast<WPARAM>(envelope), reinterpret_cast<LPARAM>(message)));
}

// Builds a player record in its wire form, exactly GamePlayerRecord::kBytes long; all fields but
// the user id and the name keep their defaults.
Bytes PlayerBytes(std::int32_t userId, const char* name)
{
    GamePlayerRecord player;
    player.userId = userId;
    recordfields::SetFieldText(player.name, name);
    Bytes bytes(GamePlayerRecord::kBytes);
    player.Write(bytes.data());
    return bytes;
}

// Builds the lobby's notice that a player left. The record carries the lobby window's handle as a
// 32-bit number, which lets a test name a window that is not the client's own lobby.
Bytes PlayerLeftBytes(HWND lobby, std::int32_t userId, int table, int seat)
{
    LobbyPlayerLeft left;
    left.lobbyWindow = static_cast<std::int32_t>(lobby);
    left.userId = userId;
    left.table = table;
    left.seat = seat;
    Bytes bytes(LobbyPlayerLeft::kBytes);
    left.Write(bytes.data());
    return bytes;
}

class FrameWindowTest : public ::testing::Test {
protected:
    // The dispatcher is swapped in the constructor's body, when scene and journal both exist: it
    // needs the app and the address of the journal.
    FrameWindowTest() { scene.app.notify = std::make_unique<RecordingNotify>(scene.app, &journal); }

    // Declared before scene, so the short times hold before the scene is built and until after it
    // is destroyed.
    NoPauses pauses;
    FrameWindowScene scene;
    std::vector<std::string> journal;
};

TEST_F(FrameWindowTest, TheWindowCoversTheWorkAreaAndWatchesTheLobby)
{
    // The work area begins 30 pixels down, so it is 1024 wide and 738 - 30 = 708 high; the
    // maximised size below is that extent, not the bottom edge.
    scene.Open(RECT{0, 30, 1024, 738});
    RECT window{};
    GetWindowRect(scene.Hwnd(), &window);
    EXPECT_EQ(window, (RECT{0, 30, 1024, 738}));
    EXPECT_EQ(scene.window->GetClientWidth(), 1024);
    // GetTimer answers with the timer's id while it runs and with 0 when it is not set.
    EXPECT_EQ(scene.window->GetTimer(CGameFrameWnd::kTimerLobbyWatch), CGameFrameWnd::kTimerLobbyWatch);
    EXPECT_EQ(scene.window->GetTimer(CGameFrameWnd::kTimerNotice), 0u) << "no notices in a game room";

    MINMAXINFO info;
    SendMessage(scene.Hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxSize, (POINT{1024, 708})) << "a fitted window maximises over the work area";
    // Leaves the fitted state, so the same question now has to be answered with the default size
    // instead of the work area.
    scene.Frame().ToggleFit();
    SendMessage(scene.Hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxSize, (POINT{800, 600})) << "else to the default size";

    // While the lobby is there nothing happens; once it is gone the loop ends.
    scene.Run(3000);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, PM_REMOVE) && msg.message == WM_QUIT);
    scene.lobby.Destroy();
    scene.Run(1000);
    // The whole queue is drained, because the quit message need not be the first one waiting.
    bool quit = false;
    while (PeekMessage(&msg, PM_REMOVE)) {
        quit = quit || msg.message == WM_QUIT;
    }
    EXPECT_TRUE(quit);
}

// The counterpart of the lobby watch: the lobby goes away here too, and the window is given 2000
// ms, twice what the watching client needs to end its loop, without a quit message turning up.
TEST_F(FrameWindowTest, AStandaloneClientWatchesNoLobby)
{
    // Set before Open, so the window is opened with the mode already in force.
    scene.app.SetStandalone(1);
    scene.Open();
    scene.lobby.Destroy();
    scene.Run(2000);
    MSG msg;
    bool quit = false;
    while (PeekMessage(&msg, PM_REMOVE)) {
        quit = quit || msg.message == WM_QUIT;
    }
    EXPECT_FALSE(quit);
}

// Runs relayed messages through one window, whose connection has serial 7. Only an equal serial
// counts: 6 and 8 are both dropped, so the check is not a matter of older or newer. The library's
// closed and error statuses are not dispatched but end the connection, and even those are ignored
// when their serial is stale.
TEST_F(FrameWindowTest, RelayedMessagesOfTheCurrentConnectionAreDispatchedAndStaleOnesDropped)
{
    FakeShellBoxes boxes;
    scene.Open();
    scene.app.connection.SetSerial(7);
    struct Case {
        const char* name;
        std::int32_t serial;
        std::int32_t id;
        std::string body;
        // The exact lines the dispatcher should write, in order; empty when the message must not
        // reach it.
        std::vector<std::string> journal;
        bool connectionLost;
    };
    const std::vector<Case> cases = {
        {"current", 7, 211400, "abc", {"dispatch 211400 3 abc", "stamp 211400"}, false},
        {"empty body", 7, 211401, "", {"dispatch 211401 0 ", "stamp 211401"}, false},
        {"earlier connection", 6, 211400, "abc", {}, false},
        {"a later serial", 8, 211400, "abc", {}, false},
        {"stale close", 6, kZekStatusClosed, "", {}, false},
        // The handler's failure is dropped after its report; the after-step runs all the same.
        {"throwing handler", 7, RecordingNotify::kThrows, "x", {"dispatch 666 1 x", "stamp 666"}, false},
        {"closed", 7, kZekStatusClosed, "", {}, true},
        {"error", 7, kZekStatusError, "", {}, true},
    };
    for (const Case& c : cases) {
        journal.clear();
        FakeShellBoxes::Boxes().clear();
        scene.app.connection.SetSerial(7); // a lost connection's end moves it on
        PostRelayed(scene.Hwnd(), c.serial, c.id, c.body);
        // The counter runs on over all cases, so each one compares the difference from this value,
        // not the total.
        const int playStops = scene.mainGame->playStops;
        // Marks the server as late after the post but before the pump, so the message is handled
        // in that state. A dispatched message clears the mark; a stale one or a closing status,
        // with an empty journal, leaves it set.
        scene.app.OnServerLate();
        platform::PumpUntilIdle();
        EXPECT_EQ(scene.app.IsServerLate(), c.journal.empty())
            << c.name << ": a message of the current connection is the server heard from again";
        // Clears the mark that the dropped messages and the statuses left behind, so the next case
        // starts without it.
        scene.app.OnServerAnswered();
        EXPECT_EQ(journal, c.journal) << c.name;
        // Besides the question about the silent server that the late request opened.
        const auto lost =
            std::count_if(FakeShellBoxes::Boxes().begin(), FakeShellBoxes::Boxes().end(),
                          [](const FakeShellBoxes::Made& box) { return box.info.text != kTextServerLate; });
        EXPECT_EQ(lost, c.connectionLost ? 1 : 0) << c.name;
        EXPECT_EQ(scene.mainGame->playStops - playStops, c.connectionLost ? 1 : 0)
            << c.name << ": the table's play must stop with the link";
    }
}

// Calls the connection's end directly, several times on the same window, and checks the box and
// the mark on the table. The text naming zone and room is for a player in a running game only: a
// looker-on gets the plain text although the game runs, and so does a player between games.
TEST_F(FrameWindowTest, ALostConnectionTellsTheSeatedPlayerWhereHeWas)
{
    FakeShellBoxes boxes;
    scene.Open();
    recordfields::SetFieldText(scene.app.RoomRecord().zoneName, "zone");
    recordfields::SetFieldText(scene.app.RoomRecord().roomName, "room");
    struct Case {
        const char* name;
        bool playing;
        int lookOn;
        std::string text;
    };
    // Each row changes one condition from the one before: first the looking on, then the running
    // game.
    const std::vector<Case> cases = {
        {"playing", true, 0, FormatText(kTextReconnect, "zone", "room")},
        {"looking on while a game runs", true, 1, kTextDisconnected},
        {"between games", false, 0, kTextDisconnected},
    };
    for (const Case& c : cases) {
        scene.CommandLine(0, 0, c.lookOn);
        c.playing ? scene.app.SetGamePlaying() : scene.app.ClearGamePlaying();
        // Emptied for each case, so that exactly one box, at index 0, belongs to the call below.
        FakeShellBoxes::Boxes().clear();
        scene.window->OnConnectionLost();
        ASSERT_EQ(FakeShellBoxes::Boxes().size(), 1u) << c.name;
        const InfoBoxSpec& notice = FakeShellBoxes::Boxes()[0].info;
        EXPECT_EQ(notice.text, c.text) << c.name;
        EXPECT_EQ(notice.seconds, 30);
        EXPECT_EQ(notice.style, 0x31);
        EXPECT_EQ(notice.icon, kIconCry);
        // OK leaves; cancel only closes the box, so the table and its chat stay to be read.
        ASSERT_TRUE(notice.ok.has_value() && notice.cancel.has_value());
        EXPECT_EQ(notice.ok->code, GameFrame::kEventQuitConfirmed);
        // The event is addressed to the frame by its id; the cancel button's target of 0 names no
        // receiver, so pressing it starts no quit.
        EXPECT_EQ(notice.ok->target, scene.window->GetGameFrame()->GetId());
        EXPECT_EQ(notice.cancel->target, 0) << c.name << ": cancel closes the window";
        // Follows the running game alone: it is true for the looker-on as well, whose text is
        // nevertheless the plain one.
        EXPECT_EQ(scene.app.IsPlayingAtBreak(), c.playing) << c.name;
        // The table says that it stands still, in its middle, whatever the box's answer.
        BaseObject* mark = scene.window->GetGameFrame()->GetLinkLostMark();
        ASSERT_NE(mark, nullptr) << c.name << ": the dead table looks live";
        EXPECT_TRUE(mark->IsShown());
        const RECT table = scene.MainGameRect();
        // The middle is the left edge plus half the width, since the table need not start at 0:
        // from 100 to 900 it is 100 + 400 = 500.
        EXPECT_EQ(mark->GetX(), table.left + (table.right - table.left) / 2);
        EXPECT_EQ(mark->GetY(), table.top + (table.bottom - table.top) / 2);
    }
}

// Leaves three kinds of heap record in the queue, a current message, a stale one and a finished
// page request, and ends the window without pumping. The window has to free them itself, as nobody
// else holds their pointers.
TEST_F(FrameWindowTest, RelayedRecordsLeftQueuedAreFreedWithTheWindow)
{
    scene.Open();
    scene.app.connection.SetSerial(7);
    PostRelayed(scene.Hwnd(), 7, 211400, std::string(100, 'a'));
    PostRelayed(scene.Hwnd(), 3, 211400, std::string(100, 'b'));
    auto* page = new WebPageRequest;
    page->url = "http://example.invalid/";
    PostMessage(scene.Hwnd(), WM_WEB_THREAD_DONE, reinterpret_cast<WPARAM>(page), 0);
    scene.window.reset(); // the leak checker of the sanitizer run sees anything left
    // Freeing must not deliver: even the message with the current serial 7 is not dispatched
    // during the teardown.
    EXPECT_TRUE(journal.empty());
}

// Each page opener's thread is joined once its page is handed over, not only when the client ends.
TEST_F(FrameWindowTest, APageOpenersThreadIsJoinedWhenItsWorkIsDone)
{
    scene.Open();
    // A program that ends at once takes the place of the browser, so the opener threads finish
    // quickly and no page is opened.
    platform::SetUrlOpenerForTesting("/bin/true");
    // Puts the default opener back when the test's scope ends, however it is left, so that later
    // tests are not affected.
    struct Restore {
        ~Restore() { platform::SetUrlOpenerForTesting({}); }
    } restore;
    scene.app.OpenWebPage("http://example.com/a", 0);
    scene.app.OpenWebPage("http://example.com/b", 0);
    // The threads end in their own time, and their finished work arrives as window messages. So
    // each try first pumps and then asks how many openers remain; 0 means that both have been
    // joined.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        platform::PumpUntilIdle();
        return scene.app.ReapPageOpeners() == 0;
    }));
}

// Here the request is handled by the pump, unlike the one left queued at the window's end. It
// holds no address, and the window must free it all the same.
TEST_F(FrameWindowTest, APageOpenersRequestIsFreed)
{
    scene.Open();
    auto* page = new WebPageRequest;
    PostMessage(scene.Hwnd(), WM_WEB_THREAD_DONE, reinterpret_cast<WPARAM>(page), 0);
    platform::PumpUntilIdle();
}

// Another process reaches the published window only with the lobby's records and a close: the
// window's own messages carry pointers, and numbers posted from outside would be taken for them.
TEST_F(FrameWindowTest, AnotherProcessReachesTheWindowOnlyWithTheLobbysMessages)
{
    scene.Open();
    // The test rests on this: only a published window can be reached from another process.
    ASSERT_TRUE(platform::published::IsPublishedHandle(scene.Hwnd()));
    // Makes messages to published windows take the route of another process although the sender is
    // this one; the guard below switches that off again, also when the test ends early.
    platform::published::SetAlwaysRemoteForTesting(true);
    struct Local {
        ~Local() { platform::published::SetAlwaysRemoteForTesting(false); }
    } local;
    constexpr int kWaitMs = 60000;
    // Points at nothing, so a handler that took it for a record's address would fault instead of
    // failing quietly.
    const LPARAM bogus = 0x5A5A5A5A;
    // A successful post only says that the message was sent off; the refusal happens on the
    // receiving side and is not reported back.
    EXPECT_TRUE(PostMessage(scene.Hwnd(), kZekNotifyMessage, bogus, bogus)) << "the sender cannot tell";
    EXPECT_TRUE(PostMessage(scene.Hwnd(), WM_WEB_THREAD_DONE, bogus, 0));
    LRESULT answer = 0;
    // A send waits for its answer, so here the refusal does come back, as a failed call.
    EXPECT_FALSE(SendMessageTimeout(scene.Hwnd(), WM_GETMINMAXINFO, 0, bogus, kWaitMs, &answer)) << "refused, not run";
    // A record still reaches it, after the refused messages.
    COPYDATASTRUCT data{999, 0, nullptr};
    EXPECT_TRUE(SendMessageTimeout(scene.Hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), kWaitMs, &answer));
    // Lets whatever the posts left behind come through before the window is checked for still
    // being there.
    platform::PumpUntilIdle();
    EXPECT_TRUE(IsWindow(scene.Hwnd()));
}

// User 1002 at seat 2 leaves, and only a notice for table 3 from the client's own lobby starts the
// delayed close. Each case has a scene of its own, because a close destroys the window.
TEST(FrameWindowLobbyTest, APlayerWhoLeftClosesTheWindowAfterThreeSecondsUnlessItIsNotOurs)
{
    struct Case {
        const char* name;
        int table;
        bool ownLobby;
        bool serverEnded; // notification 211000 came first
        bool closes;
    };
    const std::vector<Case> cases = {
        {"own table", 3, true, false, true},
        {"another table", 4, true, false, false},
        {"another lobby window", 3, false, false, false},
        {"after the server ended the game", 3, true, true, false},
    };
    for (const Case& c : cases) {
        // These tests have no fixture, so the pauses are taken out here, before the scene is
        // built.
        NoPauses pauses;
        FrameWindowScene each;
        each.Open();
        if (c.serverEnded) {
            // Brings about the state that the server's end of the game leaves: a player's leaving
            // no longer closes the window.
            each.Frame().ClearAutoClose();
        }
        // One more than the real handle gives a number that cannot equal the lobby's.
        const HWND lobby = c.ownLobby ? each.lobby.GetSafeHwnd() : each.lobby.GetSafeHwnd() + 1;
        each.SendLobbyRecord(kLobbyPlayerLeft, PlayerLeftBytes(lobby, 1002, c.table, 2));
        EXPECT_EQ(each.window->GetTimer(CGameFrameWnd::kTimerDelayedClose) != 0, c.closes) << c.name;
        // The two runs enclose the three seconds: at 2900 ms the window must still stand, at 2900
        // + 200 = 3100 ms the close must have happened.
        each.Run(2900);
        EXPECT_TRUE(IsWindow(each.Hwnd())) << c.name;
        each.Run(200);
        // The close runs the quit rules: without a running game the client leaves.
        EXPECT_EQ(IsWindow(each.Hwnd()) == FALSE, c.closes) << c.name;
    }
}

// Goes through the looker-on places: a record takes the first empty one, is dropped when none is
// left, and is refused when its length is wrong.
TEST_F(FrameWindowTest, ALookerOnsRecordTakesTheFirstFreePlace)
{
    scene.Open();
    auto& lookers = scene.app.LookOnRecords();
    // Takes place 0 by hand, so the first free place is 1. The table's count is not touched by
    // this, which is why it is compared with its earlier value.
    lookers[0].userId = 5000;
    const int before = scene.app.TableRecord().lookOnCount;
    scene.SendLobbyRecord(kLobbyLookOnEntered, PlayerBytes(2001, "watcher"));
    EXPECT_EQ(lookers[1].userId, 2001);
    EXPECT_EQ(lookers[1].Name(), "watcher");
    EXPECT_EQ(scene.app.TableRecord().lookOnCount, before + 1);
    EXPECT_EQ(scene.mainGame->Codes(), (std::vector<std::int32_t>{80000015}));
    // The sub-system hears of the looker-on like the main game and then gets a second event; the
    // order is part of the check.
    EXPECT_EQ(scene.subSystem->Codes(), (std::vector<std::int32_t>{80000015, 80000019}));

    // With all 64 places taken the record is dropped.
    for (GamePlayerRecord& looker : lookers) {
        if (looker.IsEmpty()) {
            looker.userId = 6000;
        }
    }
    // Emptied so that any event found below could only come from the record that arrives too late.
    scene.mainGame->events.clear();
    scene.SendLobbyRecord(kLobbyLookOnEntered, PlayerBytes(2002, "late"));
    EXPECT_TRUE(scene.mainGame->events.empty());
    EXPECT_EQ(scene.app.FindPlayer(2002), nullptr);
    EXPECT_EQ(scene.app.TableRecord().lookOnCount, before + 1);

    // A record of the wrong length or one not enciphered with the lobby key is refused.
    Bytes shortRecord = PlayerBytes(2003, "short");
    shortRecord.resize(300);
    // Frees a place again. Otherwise the short record would be dropped for lack of room, and the
    // check of its length would prove nothing.
    lookers[3] = GamePlayerRecord{};
    scene.SendLobbyRecord(kLobbyLookOnEntered, shortRecord);
    EXPECT_EQ(scene.app.FindPlayer(2003), nullptr);
}

// Sends the same player's detail twice. The box is moved by hand in between, so an unchanged
// position shows that the second record did not place it anew.
TEST_F(FrameWindowTest, APlayersDetailShowsBesideThePointerAndARefreshKeepsItsPlace)
{
    scene.Open();
    scene.SendLobbyRecord(kLobbyPlayerDetail, PlayerBytes(1002, "other"));
    CanvasObject* box = scene.Frame().GetDetailBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(scene.Frame().GetDetailUserId(), 1002);
    box->SetPos(500, 400);
    scene.SendLobbyRecord(kLobbyPlayerDetail, PlayerBytes(1002, "other"));
    EXPECT_EQ(box->GetX(), 500) << "a refresh keeps the box where it is";
    EXPECT_EQ(box->GetY(), 400);
}

// Sends a whole startup record for one seated player and checks that the main game and the
// sub-system are each started once. The window closes afterwards because no server lets the client
// enter, so a start alone does not keep it open.
TEST_F(FrameWindowTest, TheStartupRecordStartsTheRootObject)
{
    scene.Open();
    LobbyStartupRecord startup;
    startup.room.roomId = 31;
    startup.table.tableNumber = 3;
    GamePlayerRecord own;
    own.userId = 1001;
    own.seat = 1;
    own.table = 3;
    startup.seated = {own};
    // Has to agree with the number of players in seated, which is one.
    startup.table.seatedCount = 1;
    scene.SendLobbyRecord(kLobbyStartup, startup.Write());
    platform::PumpUntilIdle();
    EXPECT_EQ(scene.mainGame->starts, 1);
    EXPECT_EQ(scene.subSystem->starts, 1);
    EXPECT_EQ(scene.window->GetTimer(CGameFrameWnd::kTimerNotice), 0u);
    // Entering failed without a server: the client closes.
    EXPECT_FALSE(IsWindow(scene.Hwnd()));
}

// The advert page, a stand-in that writes down the addresses it is sent to.
class NavigationLog : public AdvertPage {
public:
    explicit NavigationLog(std::shared_ptr<std::vector<std::string>> log) : log_(std::move(log)) {}
    bool Create(const char*, const RECT&) override { return true; }
    void SetFilter(int) override {}
    void SetDomainListFile(const std::string&) override {}
    void Navigate(const std::string& address) override
    {
        log_->push_back(address);
        if (onNavigate) {
            onNavigate();
        }
    }
    void Refresh() override {}
    void ClickElementById(const std::string&) override {}
    void Show(bool) override {}
    void Move(const RECT&) override {}

    std::function<void()> onNavigate; // runs as each navigation is asked for

private:
    std::shared_ptr<std::vector<std::string>> log_;
};

// The page's address check opens the web backend: the started frame is on the screen first.
TEST_F(FrameWindowTest, TheFramesStartLoadsTheAdvertPageOnceTheStartedFrameIsShown)
{
    auto navigated = std::make_shared<std::vector<std::string>>();
    const auto presents = [this] {
        return static_cast<platform::NullHostWindow&>(*scene.window->GetHostWindow()).Picture().PresentCount();
    };
    // No real count is negative, so if the page is never asked for, the comparison at the end
    // fails.
    int presentsAtNavigation = -1;
    // The factory and the hook refer to this test's locals, so the factory is taken out again
    // before they go.
    AdvertPage::InstallFactory([&] {
        auto page = std::make_unique<NavigationLog>(navigated);
        page->onNavigate = [&] { presentsAtNavigation = presents(); };
        return page;
    });
    recordfields::SetFieldText(scene.app.RoomRecord().advertHost, "ads.example");
    // The advert page belongs to the real sub-system, so the scene's recording one is replaced;
    // this must come before Open, which builds the frame.
    scene.makeSubSystem = [] { return std::make_unique<SubSystem>(); };
    // Makes entering the table succeed. Without it the start would end in a close, as with the
    // startup record above, and the delay could not run out.
    scene.app.entersTable = true;
    scene.Open();
    ASSERT_NE(dynamic_cast<SubSystem*>(scene.Frame().GetSubSystem()), nullptr);
    EXPECT_TRUE(navigated->empty());
    PostMessage(scene.Hwnd(), WM_GAMEFRAME_START, 0, 0);
    platform::PumpUntilIdle();
    ASSERT_TRUE(IsWindow(scene.Hwnd()));
    // Taken after the pump, so it includes what the start itself painted; the navigation must see
    // a higher count.
    const int presentsAtStart = presents();
    EXPECT_TRUE(navigated->empty()) << "the page is asked for before the started frame is shown";
    // Runs the clock for just the advert's delay, at whose end its timer asks for the page.
    scene.Run(CGameFrameWnd::kAdvertDelayMs);
    AdvertPage::InstallFactory(nullptr);
    EXPECT_EQ(*navigated, (std::vector<std::string>{"http://ads.example/advert/window/7/qv.htm"}));
    EXPECT_GT(presentsAtNavigation, presentsAtStart);
    EXPECT_EQ(scene.window->GetTimer(CGameFrameWnd::kTimerAdvert), 0u) << "the page is asked for once";
}

// A hundred zero bytes are no startup record. The window closes here as it does after a failed
// entering, so the start count of 0 is what tells the two apart.
TEST_F(FrameWindowTest, ABadStartupRecordClosesTheWindow)
{
    scene.Open();
    scene.SendLobbyRecord(kLobbyStartup, Bytes(100, 0));
    platform::PumpUntilIdle();
    EXPECT_EQ(scene.mainGame->starts, 0);
    EXPECT_FALSE(IsWindow(scene.Hwnd()));
}

// In a match the lobby's startup record carries the notice period: 45 seconds sets the timer, 0
// means no notices and sets none.
TEST(FrameWindowLobbyTest, InAMatchTheNoticePeriodComesFromTheStartupRecord)
{
    const NoPauses pauses;
    struct Case {
        std::uint32_t seconds;
        UINT timer;
    };
    for (const Case c : {Case{45, CGameFrameWnd::kTimerNotice}, Case{0, 0}}) {
        FrameWindowScene each;
        // Comes before Open and the record, since the mode decides how the startup record is read.
        each.app.SetMatchMode(true);
        each.Open();
        Bytes record(LobbyMatchStartupRecord::kBytes, 0);
        // All other fields stay zero; the period is stored little-endian at its place in the
        // record.
        platform::StoreLe32(record.data() + LobbyMatchStartupRecord::kNoticePeriodAt, c.seconds);
        each.SendLobbyRecord(kLobbyStartup, record);
        EXPECT_EQ(each.window->GetTimer(CGameFrameWnd::kTimerNotice), c.timer) << c.seconds;
    }
    // A record too short for the period sets no timer and is refused.
    FrameWindowScene each;
    each.app.SetMatchMode(true);
    each.Open();
    each.SendLobbyRecord(kLobbyStartup, Bytes(200, 0));
    EXPECT_EQ(each.window->GetTimer(CGameFrameWnd::kTimerNotice), 0u);
}

// Without a game the close asks nothing: the window goes, and the last thing the lobby receives is
// the record that the client leaves.
TEST_F(FrameWindowTest, ACloseWithoutARunningGameLeavesAndTellsTheLobby)
{
    scene.Open();
    PostMessage(scene.Hwnd(), WM_CLOSE, 0, 0);
    platform::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(scene.Hwnd()));
    ASSERT_FALSE(scene.lobby.received.empty());
    EXPECT_EQ(scene.lobby.received.back().message, WM_COPYDATA);
    EXPECT_EQ(scene.lobby.received.back().copyType, kLobbyLeave);
}

// The same close has two outcomes, depending on the match kind: with 500 the window stays and
// shows the board, with 600 it goes.
TEST_F(FrameWindowTest, ACloseInARunningMatchShowsTheMatchQuitBoard)
{
    scene.app.SetMatchMode(true);
    scene.app.SetMatchKind(500);
    scene.Open();
    PostMessage(scene.Hwnd(), WM_CLOSE, 0, 0);
    platform::PumpUntilIdle();
    EXPECT_TRUE(IsWindow(scene.Hwnd()));
    BaseObject* board = scene.Frame().GetMatchQuitBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->IsShown());
    const RECT table = scene.MainGameRect();
    EXPECT_EQ(board->GetX(), table.left + (table.right - table.left) / 2);
    // The lobby must not have been told of a leave: either it heard nothing, or its last message
    // is not a record.
    EXPECT_TRUE(scene.lobby.received.empty() || scene.lobby.received.back().message != WM_COPYDATA);

    // After the match has ended the close leaves.
    scene.app.SetMatchKind(600);
    // The board is still up from the first close and must not hold back this one.
    PostMessage(scene.Hwnd(), WM_CLOSE, 0, 0);
    platform::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(scene.Hwnd()));
}

} // namespace
