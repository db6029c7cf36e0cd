// The frame window against the loopback table server: the failure report of a throwing handler,
// the player-left message, the network statistics timer, the quit rules with the server's answers
// (a running game, the forced quit and its reason, a refused leave, a looker-on, the confirmed
// leave), another player's quit request; and the room notices fetched from a loopback web server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/controls/EditBoxObject.h"
#include "engine/render/ImageView.h"
#include "framework/core/CGameNotify.h"
#include "framework/core/CommWaitView.h"
#include "framework/core/FrameworkTimes.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/LobbyMatchStartupRecord.h"
#include "framework/core/LobbyMessages.h"
#include "framework/core/LobbyPlayerLeft.h"
#include "framework/core/RecordFields.h"
#include "framework/frame/CGameFrameWnd.h"
#include "framework/panel/ForceQuitBox.h"
#include "framework/panel/QuitRequestBox.h"
#include "framework/panel/SidePanelHost.h"
#include "framework/panel/SystemInfoBox.h"
#include "framework/shell/ShellResourceNames.h"
#include "framework/shell/ShellTexts.h"
#include "net/ZekEnvelope.h"
#include "net/ZekMessage.h"
#include "platform/ByteOrder.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "tests/framework/frame/FrameWindowScene.h"
#include "tests/support/LoopbackStream.h"
#include "tests/support/NotifyCollector.h"
#include "tests/support/TableTestServer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitUntil.h"

namespace {

using testsupport::Bytes;
using testsupport::TableAnswer;
using testsupport::TableTestServer;

// Throws for id 666 alone and swallows any other id, so a test chooses by the message id whether
// the handler fails.
class ThrowingNotify : public CGameNotify {
public:
    using CGameNotify::CGameNotify;
    void DispatchNotify(std::int32_t id, const std::uint8_t*, std::size_t) override
    {
        if (id == 666) {
            throw std::runtime_error("handler failed");
        }
    }
};

// Packs the values as little-endian 32-bit integers from offset 0 and fills up with zeros to
// length. A length too small for the values is overruled: IntsBody({1002}, 40) gives 40 bytes with
// 1002 in the first four, IntsBody({0x4}) gives just four.
Bytes IntsBody(std::initializer_list<std::int32_t> values, std::size_t length = 0)
{
    Bytes body(std::max(length, values.size() * 4), 0);
    std::size_t at = 0;
    for (std::int32_t v : values) {
        platform::StoreLe32(body.data() + at, v);
        at += 4;
    }
    return body;
}

// The object of that class registered last (ids count up from 1 and are never reused), or null.
template <class T> T* Newest(GameFrame& frame)
{
    T* found = nullptr;
    // Later hits overwrite earlier ones, so the highest matching id wins. Gaps in the numbering
    // are harmless because dynamic_cast of a null pointer is null; an object with an id of 5000 or
    // more would be missed.
    for (int id = 1; id < 5000; ++id) {
        if (auto* object = dynamic_cast<T*>(frame.GetObject(id))) {
            found = object;
        }
    }
    return found;
}

// The size is checked before the load, so a body too short for the field counts as not holding the
// value instead of being read past its end.
bool HoldsInt(const Bytes& body, std::size_t at, std::int32_t value)
{
    return body.size() >= at + 4 && platform::LoadLe32Signed(body.data() + at) == value;
}

// A frame window whose application is connected to a loopback table server.
class ConnectedFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The times are replaced before the server and the connection exist, so both start under
        // the shortened values. The untouched copy in saved_ is what TearDown puts back.
        FrameworkTimes times = FrameworkTimes::Current();
        saved_ = times;
        times.requestMsPerSecond = 200;
        times.enterFailPauseMs = 0;
        times.startupFailPauseMs = 0;
        times.commThreadStopMs = 1000;
        FrameworkTimes::Set(times);
        // The server is built with the application's own codec, so both ends read and write the
        // same encoding.
        server = std::make_unique<TableTestServer>(TableTestServer::Settings{scene.app.ServerCodec()});
        // A fatal failure here skips the test body, but TearDown still runs, so its steps have to
        // cope with a set-up that stopped half way.
        ASSERT_TRUE(scene.app.ConnectTo(server->Port(), pushes.ThreadId()));
    }
    // The order matters: the window goes while the connection and the server still stand, then the
    // client's end is closed, then the server. The times are restored last, so the shutdown itself
    // still runs under the short ones.
    void TearDown() override
    {
        scene.window.reset();
        scene.app.connection.Disconnect();
        server.reset();
        FrameworkTimes::Set(saved_);
    }
    // Runs the window's messages until cond holds, with a deadline on the real clock.
    bool PumpUntil(const std::function<bool()>& cond)
    {
        return testsupport::WaitUntil([&] {
            platform::PumpUntilIdle();
            return cond();
        });
    }
    // The close is posted, not sent, so it passes through the message queue like a user's close.
    // The window may be gone when this returns, which is why the tests ask IsWindow afterwards.
    void Close()
    {
        PostMessage(scene.Hwnd(), WM_CLOSE, 0, 0);
        platform::PumpUntilIdle();
    }
    // Counts both kinds of leave record, so a test that expects one leave also fails if the window
    // sends one of each.
    std::size_t LeavesToLobby() const
    {
        std::size_t n = 0;
        for (const RecordingLobby::Received& r : scene.lobby.received) {
            n += r.message == WM_COPYDATA && (r.copyType == kLobbyLeave || r.copyType == kLobbyLeaveAfterBreak);
        }
        return n;
    }

    // Declared first and so destroyed last: the server, which is made from this scene's codec,
    // never outlives it.
    FrameWindowScene scene;
    testsupport::NotifyCollector pushes;
    std::unique_ptr<TableTestServer> server;
    FrameworkTimes saved_;
};

TEST_F(ConnectedFrameTest, AThrowingHandlerIsReportedToTheServer)
{
    // The handler is swapped in before the window opens, so the window never works with another
    // one in this test.
    scene.app.notify = std::make_unique<ThrowingNotify>(scene.app);
    scene.Open();
    // The envelope and the message travel as raw pointers in the two message parameters. The test
    // does not delete them: once posted they belong to the receiving side. The serial is that of
    // the current connection, so the message counts as coming from it.
    auto* envelope = new ZekEnvelope;
    envelope->connectionSerial = scene.app.connection.GetSerial();
    auto* message = new ZekMessage;
    message->header.id = 666;
    PostMessage(scene.Hwnd(), kZekNotifyMessage, reinterpret_cast<WPARAM>(envelope), reinterpret_cast<LPARAM>(message));
    platform::PumpUntilIdle();
    // 201162 is the failure report: the exception must end inside the window's message handling
    // and turn into this request.
    EXPECT_TRUE(server->WaitForRequests(201162, 1));
    EXPECT_EQ(scene.app.GetNotify()->GetLastId(), 666) << "the after-step ran";
}

TEST_F(ConnectedFrameTest, APlayerWhoLeftIsReportedUnlessTheClientOnlyLooksOn)
{
    scene.Open();
    LobbyPlayerLeft left;
    // The record names the lobby window it comes from, so the handle of the scene's own lobby is
    // filled in.
    left.lobbyWindow = static_cast<std::int32_t>(scene.lobby.GetSafeHwnd());
    left.userId = 1002;
    left.table = 3;
    left.seat = 2;
    Bytes record(LobbyPlayerLeft::kBytes);
    left.Write(record.data());
    scene.SendLobbyRecord(kLobbyPlayerLeft, record);
    ASSERT_TRUE(server->WaitForRequests(201120, 1));
    const Bytes body = server->RequestsOf(201120)[0].body;
    bool named = false;
    // The body is searched at each 4-byte step because the test only requires that the player's id
    // is in it, not at which offset.
    for (std::size_t at = 0; at + 4 <= body.size(); at += 4) {
        named = named || HoldsInt(body, at, 1002);
    }
    EXPECT_TRUE(named) << "the player who left";

    // The third argument turns the client into a looker-on while the window is already open; the
    // same record as before must now produce no request.
    scene.CommandLine(0, 0, 1);
    scene.SendLobbyRecord(kLobbyPlayerLeft, record);
    scene.app.connection.Send201221(); // a later request: the looker-on's 201120 would come before it
    ASSERT_TRUE(server->WaitForRequests(201221, 1));
    EXPECT_EQ(server->RequestsOf(201120).size(), 1u);
}

TEST_F(ConnectedFrameTest, TheNetworkStatisticsGoOutEveryMinuteOnceTheTableIsEntered)
{
    scene.Open();
    // Two full periods pass before the timer is started, which shows that opening the window alone
    // sends no statistics.
    scene.Run(120000);
    EXPECT_TRUE(server->RequestsOf(201020).empty());
    scene.Frame().StartNetStatsTimer();
    EXPECT_EQ(scene.window->GetTimer(CGameFrameWnd::kTimerNetStats), CGameFrameWnd::kTimerNetStats);
    scene.Run(60000);
    EXPECT_TRUE(server->WaitForRequests(201020, 1));
    // The count given to WaitForRequests is a total since the server started, so 2 here means one
    // more request for the second minute.
    scene.Run(60000);
    EXPECT_TRUE(server->WaitForRequests(201020, 2));
}

TEST_F(ConnectedFrameTest, WithinThirtySecondsOfAForcedQuitRequestOnlyTheSecondsLeftAreTold)
{
    // A close with a game under way asks the server with 201130, and the integer in the 210030
    // reply is a word of flags. The answer has to be set before Close, which triggers the
    // question.
    server->SetAnswer(201130, TableAnswer::Result(210030, IntsBody({0})));
    scene.Open();
    scene.app.SetGamePlaying();
    // The request is noted as 29000 ms old, so of the 30 seconds one is left, the 1 that the
    // expected text is formatted with. Tick counts are unsigned and wrap, so the difference stays
    // 29000 even shortly after the counter starts over.
    scene.app.gameData.NoteForcedQuit(GetTickCount() - 29000);
    Close();
    EXPECT_TRUE(IsWindow(scene.Hwnd()));
    ASSERT_FALSE(scene.subSystem->events.empty());
    EXPECT_EQ(scene.subSystem->events.back().code, 80000057);
    EXPECT_EQ(scene.subSystem->events.back().text, FormatText(kTextWaitAnswers, 2906200, 1));
    // The player is only told to wait: no leave request goes out and the window stays.
    EXPECT_TRUE(server->RequestsOf(201125).empty());
}

TEST_F(ConnectedFrameTest, ARunningGameOffersTheForcedQuitAndSendsItsReason)
{
    // While this object lives, boxes are recorded in a list instead of being built, so the test
    // can read what was asked for and play the button events itself.
    FakeShellBoxes boxes;
    server->SetAnswer(201130, TableAnswer::Result(210030, IntsBody({0x4})));
    scene.Open();
    Close();
    EXPECT_TRUE(IsWindow(scene.Hwnd()));
    EXPECT_EQ(scene.app.GetFlags12(), 0x4) << "the reply's flags replace flag word 12";
    ASSERT_EQ(FakeShellBoxes::Boxes().size(), 1u);
    const FakeShellBoxes::Made& box = FakeShellBoxes::Boxes()[0];
    EXPECT_EQ(box.kind, "forceQuit");
    EXPECT_EQ(box.forceQuit.text, FormatText(kTextForceQuit, kWordSilver)) << "a silver room";
    EXPECT_EQ(box.forceQuit.title, kTitleForceQuit);
    EXPECT_EQ(box.forceQuit.maxLength, 60);
    // The window remembers the box by object, and this memory is what keeps the second close below
    // from making another one.
    EXPECT_EQ(scene.Frame().GetForceQuitBox()->GetId(), box.id);
    // A second close while the box is shown makes no second box.
    Close();
    EXPECT_EQ(FakeShellBoxes::Boxes().size(), 1u);

    // The recorded OK event is copied and completed with the typed reason in param1, as the real
    // box would do, then handed to the frame. The text made by NewEventText is not freed here.
    EventRecord ok = box.forceQuit.ok;
    ok.param1 = NewEventText("let me go");
    scene.Frame().OnEvent(&ok);
    ASSERT_TRUE(server->WaitForRequests(201212, 1));
    const Bytes reason = server->RequestsOf(201212)[0].body;
    // Built from the iterator pair, the string keeps zero bytes inside the body, so the search
    // also finds a reason that stands behind binary fields.
    const std::string sent(reason.begin(), reason.end());
    EXPECT_NE(sent.find("let me go"), std::string::npos);
    // Sending the request also notes its count and its tick; the thirty-second wait and the rule
    // for two earlier requests depend on these two values.
    EXPECT_EQ(scene.app.gameData.GetForcedQuitCount(), 1);
    EXPECT_NE(scene.app.gameData.GetForcedQuitTick(), 0u);
    EXPECT_EQ(scene.Frame().GetForceQuitBox(), nullptr) << "the box is forgotten";
}

TEST_F(ConnectedFrameTest, TheForcedQuitBoxTakesTheReasonUnderItsTitleAndSendsIt)
{
    server->SetAnswer(201130, TableAnswer::Result(210030, IntsBody({0})));
    scene.Open();
    Close();
    // No FakeShellBoxes lives in this test, so the window builds the side panel's real box and the
    // cast can succeed.
    auto* box = dynamic_cast<ForceQuitBox*>(scene.Frame().GetForceQuitBox());
    ASSERT_NE(box, nullptr) << "the forced quit asks for its reason in its own box";
    EXPECT_EQ(box->GetTitle(), kTitleForceQuit);
    EXPECT_EQ(box->GetLines(), 3);
    EditBoxObject* reason = box->GetReasonBox();
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->GetMaxLength(), 60);
    reason->AppendText("let me go");
    box->OnOk();
    // The box answers with an event for the window, so messages are pumped on this thread before
    // the test waits for the request at the server.
    platform::PumpUntilIdle();
    ASSERT_TRUE(server->WaitForRequests(201212, 1));
    const Bytes sent = server->RequestsOf(201212)[0].body;
    EXPECT_NE(std::string(sent.begin(), sent.end()).find("let me go"), std::string::npos);
    EXPECT_EQ(scene.app.gameData.GetForcedQuitCount(), 1);
}

TEST_F(ConnectedFrameTest, ARefusedForcedQuitLetsThePlayerAskAgainAtOnce)
{
    FakeShellBoxes boxes;
    server->SetAnswer(201130, TableAnswer::Result(210030, IntsBody({0})));
    scene.Open();
    scene.app.SetGamePlaying();
    // A request noted just now would normally lead to the text about waiting for answers; only the
    // refusal below can lift that.
    scene.app.gameData.NoteForcedQuit(GetTickCount());
    // Another player's refusal reaches the window as every server message does.
    const Bytes refusal = IntsBody({1002, 0, 0, 0, scene.app.GetUserId(), 0}, 40);
    auto* envelope = new ZekEnvelope;
    envelope->connectionSerial = scene.app.connection.GetSerial();
    auto* message = new ZekMessage;
    message->header.id = 201213;
    // The integers follow the layout of a quit answer: 1002 at offset 0 is who answers, offset 16
    // holds the player who asked, here this client, and the 0 at offset 20 means refused.
    message->SetBody(refusal.data(), static_cast<std::int32_t>(refusal.size()));
    PostMessage(scene.Hwnd(), kZekNotifyMessage, reinterpret_cast<WPARAM>(envelope), reinterpret_cast<LPARAM>(message));
    platform::PumpUntilIdle();
    Close();
    ASSERT_EQ(FakeShellBoxes::Boxes().size(), 1u) << "the box to ask again, not the wait for answers";
    EXPECT_EQ(FakeShellBoxes::Boxes()[0].kind, "forceQuit");
    // The refusal lifts the wait but does not take the request back, so a player cannot collect
    // refusals without ever reaching the limit of two.
    EXPECT_EQ(scene.app.gameData.GetForcedQuitCount(), 1) << "the refused request still counts";
}

TEST_F(ConnectedFrameTest, AfterTwoForcedQuitRequestsThePlayerPlaysOnOrPays)
{
    struct Case {
        std::int32_t flags12;
        const char* text;
        int style;
        const char* icon;
        bool okLeaves;
    };
    // Both rows run against one window, since neither box closes it. The flags in the reply
    // decide: with 0x4000 the player can only play on, and with 0 OK leads to the confirmed quit.
    for (const Case& c : {Case{0x4000, kTextKeepPlaying, 0x31, kIconPlayCards, false},
                          Case{0, kTextConfirmPenalty, 0x35, kIconQuestion, true}}) {
        // Made anew in each pass, so the list starts empty and the expected size is 1 both times.
        FakeShellBoxes boxes;
        server->SetAnswer(201130, TableAnswer::Result(210030, IntsBody({c.flags12})));
        if (!IsWindow(scene.Hwnd())) {
            scene.Open();
        }
        // Tick 1 lies far enough back that the thirty-second wait does not get in the way, while
        // the two notes bring the count to the limit. The notes add up over the passes: two in the
        // first, four in the second.
        scene.app.gameData.NoteForcedQuit(1);
        scene.app.gameData.NoteForcedQuit(1);
        Close();
        ASSERT_EQ(FakeShellBoxes::Boxes().size(), 1u) << c.text;
        const InfoBoxSpec& spec = FakeShellBoxes::Boxes()[0].info;
        EXPECT_EQ(spec.text, c.text);
        EXPECT_EQ(spec.seconds, 5);
        EXPECT_EQ(spec.style, c.style);
        EXPECT_EQ(spec.icon, c.icon);
        // The play-on box has no OK event at all, so confirming it can never leave the table.
        EXPECT_EQ(spec.ok.has_value(), c.okLeaves);
        if (c.okLeaves) {
            EXPECT_EQ(spec.ok->code, GameFrame::kEventQuitConfirmed);
        }
        EXPECT_TRUE(IsWindow(scene.Hwnd()));
    }
}

TEST_F(ConnectedFrameTest, ARefusedLeaveKeepsTheClientAtTheTable)
{
    FakeShellBoxes boxes;
    // 210086 in answer to the leave request 201125 is a refusal; the window must then stay open
    // and the lobby must hear nothing.
    server->SetAnswer(201125, TableAnswer::Result(210086));
    scene.Open();
    Close();
    EXPECT_TRUE(IsWindow(scene.Hwnd()));
    EXPECT_EQ(LeavesToLobby(), 0u) << "no message to the lobby";
    ASSERT_EQ(FakeShellBoxes::Boxes().size(), 1u);
    const InfoBoxSpec& spec = FakeShellBoxes::Boxes()[0].info;
    EXPECT_FALSE(spec.text.empty());
    EXPECT_EQ(spec.seconds, 5);
    EXPECT_EQ(spec.style, 0);
    // An empty optional is not equal to a plain record, so these two lines demand that both
    // buttons carry an event and that it is the blank one. That differs from the play-on box,
    // where the OK event is absent.
    EXPECT_EQ(spec.ok, (EventRecord{})) << "OK and cancel do nothing";
    EXPECT_EQ(spec.cancel, (EventRecord{}));
}

TEST_F(ConnectedFrameTest, ALookerOnLeavesAtOnceWhateverTheTableDoes)
{
    server->SetAnswer(201130, TableAnswer::Result(210030, IntsBody({0})));
    // Here the looker-on flag is set before the window opens, and the game is marked as running to
    // show that the flag comes before the rules for a running game.
    scene.CommandLine(0, 0, 1);
    scene.Open();
    scene.app.SetGamePlaying();
    Close();
    EXPECT_FALSE(IsWindow(scene.Hwnd()));
    // The leave request itself still goes out; only the question whether the game is running is
    // skipped.
    EXPECT_TRUE(server->WaitForRequests(201125, 1));
    EXPECT_TRUE(server->RequestsOf(201130).empty()) << "the server is not asked";
    EXPECT_EQ(LeavesToLobby(), 1u);
}

TEST_F(ConnectedFrameTest, AConfirmedLeaveTellsTheServerAndTheLobbyOnce)
{
    FakeShellBoxes boxes;
    scene.Open();
    scene.app.SetGamePlaying();
    scene.Frame().ShowNotice("gone", 30, 0x31, kIconCry);
    // The recorded OK event is played back as if the player had pressed the button. It is copied
    // first because OnEvent takes a pointer to a record it may change.
    EventRecord ok = *FakeShellBoxes::Boxes()[0].info.ok;
    scene.Frame().OnEvent(&ok);
    EXPECT_TRUE(IsWindow(scene.Hwnd())) << "the window closes on the posted close";
    platform::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(scene.Hwnd()));
    EXPECT_TRUE(server->WaitForRequests(201125, 1));
    // The confirmed leave ends in a posted close, and that close must neither ask 201130 nor send
    // a second leave.
    EXPECT_EQ(server->RequestsOf(201125).size(), 1u);
    EXPECT_TRUE(server->RequestsOf(201130).empty());
    EXPECT_EQ(LeavesToLobby(), 1u);
}

TEST_F(ConnectedFrameTest, AnotherPlayersQuitRequestIsAnswered)
{
    FakeShellBoxes boxes;
    scene.Open();
    // The request has the asking player's id at offset 0 and the reason from offset 20. The seven
    // letters of "must go" fill bytes 20 to 26, and the zeros up to 40 end the text.
    Bytes body = IntsBody({1002}, 40);
    const std::string reason = "must go";
    std::copy(reason.begin(), reason.end(), body.begin() + 20);
    scene.Frame().ShowQuitRequest(body.data(), body.size());
    ASSERT_EQ(FakeShellBoxes::Boxes().size(), 1u);
    const FakeShellBoxes::Made& box = FakeShellBoxes::Boxes()[0];
    EXPECT_EQ(box.kind, "quitRequest");
    EXPECT_EQ(box.quitRequest.name, "other");
    EXPECT_EQ(box.quitRequest.reason, reason);
    EXPECT_EQ(box.quitRequest.seconds, 30);
    EXPECT_EQ(scene.Frame().GetObject(box.id)->GetZ(), 90000 + 10 * 2) << "popped up above the other boxes";

    EventRecord agree = box.quitRequest.agree;
    scene.Frame().OnEvent(&agree);
    ASSERT_TRUE(server->WaitForRequests(201213, 1));
    const Bytes answer = server->RequestsOf(201213)[0].body;
    // The answer names the asking player at offset 16 and carries the verdict at offset 20, 1 for
    // agreed and 0 for refused.
    EXPECT_TRUE(HoldsInt(answer, 16, 1002));
    EXPECT_TRUE(HoldsInt(answer, 20, 1)) << "agreed";

    // Unknown players and bodies too short for a user are ignored.
    const Bytes stranger = IntsBody({4242}, 40);
    scene.Frame().ShowQuitRequest(stranger.data(), stranger.size());
    // The length passed in decides, not the buffer behind it: 3 bytes cannot hold the 4-byte user
    // id, so the call is dropped although the body is valid.
    scene.Frame().ShowQuitRequest(body.data(), 3);
    EXPECT_EQ(FakeShellBoxes::Boxes().size(), 1u);
}

// The side panel's own boxes, not stand-ins: the quit request's countdown refuses for the player
// who does not answer, and a notice left alone answers OK, which leaves the table.
TEST_F(ConnectedFrameTest, TheRealBoxesAnswerThroughTheRootObject)
{
    scene.Open();
    Bytes body = IntsBody({1002}, 40);
    scene.Frame().ShowQuitRequest(body.data(), body.size());
    auto* request = Newest<QuitRequestBox>(scene.Frame());
    ASSERT_NE(request, nullptr) << "the quit request is the side panel's box";
    EXPECT_EQ(request->GetZ(), 90000 + 10 * 2);
    // The request counts down from 30 seconds; the extra four leave room for the box's last steps.
    scene.Run(34'000);
    ASSERT_TRUE(server->WaitForRequests(201213, 1)) << "the countdown answers";
    const Bytes answer = server->RequestsOf(201213)[0].body;
    EXPECT_TRUE(HoldsInt(answer, 16, 1002));
    EXPECT_TRUE(HoldsInt(answer, 20, 0)) << "refused";

    // The game is marked as running so that the notice's OK has to leave without the question to
    // the server that an ordinary close would ask.
    scene.app.SetGamePlaying();
    scene.Frame().ShowNotice("gone", 30, 0x31, kIconCry);
    auto* notice = Newest<SystemInfoBox>(scene.Frame());
    ASSERT_NE(notice, nullptr) << "the notice is the side panel's information box";
    EXPECT_EQ(notice->GetCountdown(), 30);
    scene.Run(34'000);
    // The countdown's OK only posts the close, so the queue must be emptied before the window is
    // gone.
    platform::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(scene.Hwnd())) << "the countdown answered OK and left the table";
    EXPECT_TRUE(server->WaitForRequests(201125, 1));
    EXPECT_EQ(LeavesToLobby(), 1u);
}

// A server that repeats a player's quit request cannot pile boxes up: each asking player has one box,
// the newest request's, and only that one answers.
TEST_F(ConnectedFrameTest, EachAskingPlayerHasOneQuitRequestBox)
{
    scene.Open();
    // Requests from users without a seat are ignored, so the third player has to be seated before
    // a request in that name can open a box.
    GamePlayerRecord third;
    third.userId = 1003;
    third.seat = 3;
    third.table = 3;
    std::strcpy(third.name, "third");
    scene.app.SeatRecord(3) = third;
    const auto request = [&](std::int32_t user, const std::string& reason) {
        Bytes body = IntsBody({user}, 40);
        // The copy has no bounds check of its own: the body has 40 bytes and the reason starts at
        // 20, so a reason here may be at most 20 bytes long.
        std::copy(reason.begin(), reason.end(), body.begin() + 20);
        scene.Frame().ShowQuitRequest(body.data(), body.size());
    };
    // Boxes are collected by rising id, which is the order they were registered in, so the
    // expectations below can go by position.
    const auto boxes = [&] {
        std::vector<QuitRequestBox*> found;
        for (int id = 1; id < 5000; ++id) {
            if (auto* box = dynamic_cast<QuitRequestBox*>(scene.Frame().GetObject(id))) {
                found.push_back(box);
            }
        }
        return found;
    };
    // Twenty requests of one player with different reasons; only the last, "reason 19", may still
    // have a box.
    for (int i = 0; i < 20; ++i) {
        request(1002, "reason " + std::to_string(i));
    }
    request(1003, "mine");
    scene.Run(100);
    std::vector<QuitRequestBox*> open = boxes();
    ASSERT_EQ(open.size(), 2u) << "one box for each of the two players";
    EXPECT_EQ(open[0]->GetReason(), "reason 19") << "the newest request's";
    EXPECT_EQ(open[1]->GetReason(), "mine");
    for (QuitRequestBox* box : open) {
        EXPECT_NE(box->IsShown(), 0);
    }

    scene.Run(34'000);
    // With a box left over for each request there would be twenty-one answers; the exact count is
    // checked further down, after one more answer has arrived.
    ASSERT_TRUE(server->WaitForRequests(201213, 2)) << "each box's countdown answers";
    EXPECT_TRUE(boxes().empty());
    // A request after the answer has its box again; its answer comes after the two, with no other.
    request(1002, "again");
    open = boxes();
    ASSERT_EQ(open.size(), 1u);
    open[0]->OnOk();
    ASSERT_TRUE(server->WaitForRequests(201213, 3));
    const auto answers = server->RequestsOf(201213);
    ASSERT_EQ(answers.size(), 3u);
    // Both countdowns end at about the same time, so either player may be answered first; the two
    // lines accept both orders but require one answer for each.
    EXPECT_TRUE(HoldsInt(answers[0].body, 16, 1002) || HoldsInt(answers[1].body, 16, 1002));
    EXPECT_TRUE(HoldsInt(answers[0].body, 16, 1003) || HoldsInt(answers[1].body, 16, 1003));
    EXPECT_TRUE(HoldsInt(answers[2].body, 20, 1)) << "agreed";
}

// The server takes the request and sends nothing back, so a caller that waits for the reply runs
// into its time limit.
TableAnswer Silent()
{
    TableAnswer answer;
    answer.noReply = true;
    return answer;
}

// A waited request, the scene's manual clock moved on meanwhile so that its wait can run out.
int WhileTheClockRuns(FrameWindowScene& scene, const std::function<int()>& request)
{
    std::atomic<bool> done{false};
    // The request blocks the calling thread, so a second thread has to move the clock: 50 ms of
    // scene time for each real millisecond or more. A wait of 10 seconds takes 200 steps.
    std::thread mover([&] {
        while (!done.load()) {
            scene.clock.Advance(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const int result = request();
    // The flag is set only after the request has returned, and the join makes sure that the clock
    // stands still again before the test goes on.
    done = true;
    mover.join();
    return result;
}

// A waited request that the server leaves unanswered: the player is asked once at the table, above
// its middle, whether to leave or to wait on; the server heard from again takes the question back,
// and a later silence asks again. Waiting on keeps the link; leaving cuts it first, so that the
// leave does not wait on the silent server too, and the window closes with the lobby told.
TEST_F(ConnectedFrameTest, ASilentServerAsksThePlayerWhetherToLeaveOrWaitOn)
{
    FakeShellBoxes boxes;
    scene.Open();
    GameFrame& frame = scene.Frame();
    server->SetAnswer(201140, Silent());
    // A result of 0 is how the waited request reports that no reply came.
    ASSERT_EQ(WhileTheClockRuns(scene, [&] { return scene.app.connection.Request201140(); }), 0);
    ASSERT_EQ(WhileTheClockRuns(scene, [&] { return scene.app.connection.Request201140(); }), 0);
    ASSERT_EQ(FakeShellBoxes::Boxes().size(), 1u) << "one question for two silent requests";
    const FakeShellBoxes::Made question = FakeShellBoxes::Boxes()[0];
    EXPECT_EQ(question.info.text, kTextServerLate);
    ASSERT_TRUE(question.info.ok.has_value() && question.info.cancel.has_value());
    // Both buttons must send their events to the frame itself, because the test later hands the
    // recorded events to frame.OnEvent.
    EXPECT_EQ(question.info.ok->target, frame.GetId());
    EXPECT_EQ(question.info.cancel->target, frame.GetId());
    EXPECT_EQ(question.info.seconds, 0) << "no countdown answers for the player";
    // The style is masked, so other style bits may be set as long as the cancel button is there.
    EXPECT_EQ(question.info.style & SystemInfoBox::kWithCancel, SystemInfoBox::kWithCancel);

    // Above the table's middle row, where the auto-play indicator stands, and the wait dialog too.
    BaseObject* box = frame.GetObject(question.id);
    ASSERT_NE(box, nullptr);
    const RECT table = scene.MainGameRect();
    ImageView indicator{};
    frame.GetImage(&indicator, kAnimationAutoplaying, 0);
    // The top edge of the indicator when it is centred on the table. For a table from 100 to 700
    // and an indicator 40 high this gives 100 + 300 - 20 = 380, and the box must end at or above
    // that row.
    const int middleTop = table.top + (table.bottom - table.top) / 2 - indicator.height / 2;
    EXPECT_EQ(box->GetX(), table.left + (table.right - table.left) / 2);
    // A box's position is its centre, so half the height is added for the lower edge and taken off
    // for the upper one.
    EXPECT_LE(box->GetY() + box->GetHeight() / 2, middleTop);
    EXPECT_GT(box->GetY() - box->GetHeight() / 2, table.top);
    POINT dialog{};
    ASSERT_TRUE(frame.GetWaitDialogCentre(&dialog));
    EXPECT_EQ(dialog.x, box->GetX());
    EXPECT_LE(dialog.y + CommWaitView::kHeight / 2, middleTop);

    // An answered request: the server is back and the question goes.
    server->SetAnswer(201140, TableAnswer::Result(10));
    // The reply alone must withdraw the question; the player presses nothing.
    WhileTheClockRuns(scene, [&] { return scene.app.connection.Request201140(); });
    scene.Run(50);
    // Ids are not given out twice, so a null here means that this very box is gone and not that
    // another took its number.
    EXPECT_EQ(frame.GetObject(question.id), nullptr);
    EXPECT_FALSE(scene.app.IsServerLate());

    // Silent again: asked again; waiting on keeps the link and the next silence asks once more.
    server->SetAnswer(201140, Silent());
    ASSERT_EQ(WhileTheClockRuns(scene, [&] { return scene.app.connection.Request201140(); }), 0);
    ASSERT_EQ(FakeShellBoxes::Boxes().size(), 2u);
    EventRecord wait = *FakeShellBoxes::Boxes()[1].info.cancel;
    // Cancel is the choice to wait on. It also clears the way for the next question, which is why
    // one more silent request below brings a third box.
    frame.OnEvent(&wait);
    EXPECT_TRUE(scene.app.connection.IsConnected());
    EXPECT_TRUE(IsWindow(scene.Hwnd()));
    ASSERT_EQ(WhileTheClockRuns(scene, [&] { return scene.app.connection.Request201140(); }), 0);
    ASSERT_EQ(FakeShellBoxes::Boxes().size(), 3u);

    // The leave request would now go unanswered too, so a leave that still asked the server would
    // show up as a wait.
    server->SetAnswer(201125, Silent());
    EventRecord leave = *FakeShellBoxes::Boxes()[2].info.ok;
    // The clock is kept moving so that a leave that did wait would run out and fail the checks
    // below instead of hanging the test.
    WhileTheClockRuns(scene, [&] { return frame.OnEvent(&leave); });
    EXPECT_FALSE(scene.app.connection.IsConnected());
    platform::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(scene.Hwnd()));
    EXPECT_EQ(LeavesToLobby(), 1u);
    EXPECT_TRUE(server->RequestsOf(201125).empty()) << "the leave did not wait on the silent server";
}

// --- Room notices ---

class NoticeTest : public ::testing::Test {
protected:
    void Open(const std::string& host)
    {
        scene.app.SetMatchMode(true);
        // Without a server connection the notices are the only network traffic in these tests.
        scene.app.SetStandalone(1); // a match entered without a lobby or a server
        scene.Open();
        Bytes record(LobbyMatchStartupRecord::kBytes, 0);
        GameRoomRecord room;
        room.noticeNumber = 12;
        recordfields::SetFieldText(room.noticeHost, host);
        // The room's own fields are written first and the notice period after them, so that
        // writing the room cannot undo the period.
        room.Write(record.data());
        // The period lies in the room block, after the room record's own fields.
        platform::StoreLe32(record.data() + LobbyMatchStartupRecord::kNoticePeriodAt, 1);
        scene.SendLobbyRecord(kLobbyStartup, record);
        // The startup record must have started the notice timer, or the tests that expect no
        // notice would pass without a download.
        ASSERT_EQ(scene.window->GetTimer(CGameFrameWnd::kTimerNotice), CGameFrameWnd::kTimerNotice);
    }
    std::filesystem::path LocalFile()
    {
        // The name joins the notice number 12 set in Open, the 7 that is also asked for in the
        // address, and the process id, which keeps clients sharing a folder apart.
        return platform::NativePath(scene.app.GetTempDir() + "12_7-" + std::to_string(platform::CurrentProcessId()) +
                                    ".txt");
    }
    // Where other clients started from the same program folder keep their copies (process 1's, and
    // one of a client that names its copy without its process).
    std::vector<std::filesystem::path> OthersFiles()
    {
        return {platform::NativePath(scene.app.GetTempDir() + "12_7-1.txt"),
                platform::NativePath(scene.app.GetTempDir() + "12_7.txt")};
    }
    std::vector<std::string> Notices() const
    {
        std::vector<std::string> texts;
        // Notices show up among the view events under code 80000072; they are returned in the
        // order they were shown.
        for (const ViewLog::Event& e : scene.subSystem->events) {
            if (e.code == 80000072) {
                texts.push_back(e.text);
            }
        }
        return texts;
    }
    // One timer period, then the window's messages until the download has come back.
    bool RunOneDownload()
    {
        // The period in the record is 1, so 1000 ms let the timer fire once. This must come before
        // the wait: with no download started the number running is already 0 and the wait would
        // end at once.
        scene.Run(1000);
        return testsupport::WaitUntil([this] {
            // The end of a download reaches the window as a message, so the count can only fall
            // while messages are pumped. False means that the deadline passed first.
            platform::PumpUntilIdle();
            return scene.window->NoticeDownloadsRunning() == 0;
        });
    }

    FrameWindowScene scene;
};

// Answers one connection on the peer's own thread and stores the request line in path. The caller
// keeps path alive and reads it only after Join, which is what orders the two threads.
testsupport::ScriptedPeer NoticeServer(const std::string& body, std::string* path)
{
    return testsupport::ScriptedPeer([body, path](testsupport::LoopbackStream& stream) {
        std::string head;
        if (!stream.ReadUntil("\r\n\r\n", &head)) {
            return;
        }
        *path = head.substr(0, head.find("\r\n"));
        stream.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body);
        stream.Close();
    });
}

TEST_F(NoticeTest, ANoticeBodyOfTheRightKindBecomesTheRoomsNotice)
{
    std::string path;
    testsupport::ScriptedPeer server = NoticeServer("<NOTIFY>welcome", &path);
    Open("127.0.0.1:" + std::to_string(server.Port()));
    std::filesystem::create_directories(LocalFile().parent_path());
    // The old text is longer than the new one, so a write that did not cut the file first would
    // leave its tail behind the notice.
    SettingsFolders::WriteFile(LocalFile(), "an older and much longer notice that is overwritten");
    for (const std::filesystem::path& others : OthersFiles()) {
        SettingsFolders::WriteFile(others, "<notify>another client's copy, not read yet");
    }
    ASSERT_TRUE(RunOneDownload());
    server.Join();
    EXPECT_EQ(path, "GET /notify/game/7.txt HTTP/1.1");
    // The tag is in capitals here and in small letters in the side-by-side test; both are
    // accepted, and the tag stays part of the text.
    EXPECT_EQ(Notices(), (std::vector<std::string>{"<NOTIFY>welcome"}));
    EXPECT_FALSE(std::filesystem::exists(LocalFile())) << "the local copy is removed";
    for (const std::filesystem::path& others : OthersFiles()) {
        EXPECT_EQ(testsupport::ReadTestFile(others), "<notify>another client's copy, not read yet")
            << "another client's copy was overwritten or removed: " << others;
        std::filesystem::remove(others);
    }
}

// The side panel asks the root object for the notice when it starts (in a game room no timer
// runs); downloads run side by side, and every request stays with the window until it ends.
TEST_F(NoticeTest, ThePanelsAskDownloadsTheNoticeAndDownloadsRunSideBySide)
{
    testsupport::LoopbackListener listener;
    std::atomic<int> answered{0};
    std::thread server([&] {
        // Both requests are taken before either is answered: one download waiting for its answer
        // does not hold back the next.
        std::unique_ptr<testsupport::LoopbackStream> first = listener.Accept(testsupport::kSafetyMs * 2);
        // If the downloads ran one after the other, the second connection would not come while the
        // first is unanswered, and this Accept would give up.
        std::unique_ptr<testsupport::LoopbackStream> second = listener.Accept(testsupport::kSafetyMs * 2);
        // Answered in reverse order, so the later download can finish before the earlier one. A
        // null stream stands for a connection that never came and is skipped, which leaves
        // answered below 2.
        for (auto* stream : {second.get(), first.get()}) {
            std::string head;
            if (stream == nullptr || !stream->ReadUntil("\r\n\r\n", &head)) {
                continue;
            }
            const std::string body = "<notify>side by side";
            stream->Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body);
            stream->Close();
            ++answered;
        }
    });
    Open("127.0.0.1:" + std::to_string(listener.Port()));
    SidePanelHost& host = scene.Frame();
    // Asked through the panel's interface. The scene's clock is not run on in this test, so the
    // two requests counted at the end come from these two calls.
    host.StartNoticeDownload();
    host.StartNoticeDownload();
    const bool ended = testsupport::WaitUntil(
        [&] {
            platform::PumpUntilIdle();
            return scene.window->NoticeDownloadsRunning() == 0;
        },
        testsupport::kWaitLimit * 2);
    // Joined before the assertion: a failed ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the whole program.
    server.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(answered.load(), 2);
    EXPECT_FALSE(Notices().empty());
    EXPECT_EQ(Notices()[0], "<notify>side by side");
    EXPECT_EQ(scene.window->NoticeRequestCount(), 2u) << "the requests stay until the window ends";
}

TEST_F(NoticeTest, AnyOtherBodyLeavesNoNotice)
{
    std::string path;
    // The reply has status 200, so only the missing notify tag can be the reason for dropping it.
    testsupport::ScriptedPeer server = NoticeServer("<html>not found</html>", &path);
    Open("127.0.0.1:" + std::to_string(server.Port()));
    ASSERT_TRUE(RunOneDownload());
    server.Join();
    EXPECT_TRUE(Notices().empty());
}

// A notice is a few lines of text: a server that sends more, or never stops, has its transfer cut at
// the cap, and nothing of it reaches the disk or the chat.
TEST_F(NoticeTest, ANoticeOverItsCapIsStoppedThereAndShowsNothing)
{
    constexpr std::size_t kBlock = 64 * 1024;
    // 256 MiB, or 4096 blocks, is where the server gives up by itself, so the test ends even if
    // the client never cuts the transfer.
    constexpr std::size_t kLimit = 256u << 20;
    std::atomic<std::size_t> sent{0};
    testsupport::ScriptedPeer server([&sent](testsupport::LoopbackStream& stream) {
        std::string head;
        if (!stream.ReadUntil("\r\n\r\n", &head)) {
            return;
        }
        // No Content-Length is sent, so the client cannot tell the size beforehand and has to
        // count while it reads. The body opens with the right tag, so only its size can disqualify
        // it.
        stream.Write(std::string("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n<notify>"));
        const std::string block(kBlock, 'n');
        // Write fails once the client has closed the connection, and that normally ends the loop.
        while (sent < kLimit && stream.Write(block)) {
            sent += block.size();
        }
        stream.Close();
    });
    Open("127.0.0.1:" + std::to_string(server.Port()));
    ASSERT_TRUE(RunOneDownload());
    server.Join();
    // The bound of 64 MiB is loose on purpose: sent counts what was handed to the socket, and
    // buffers on the way can take more than the client ever reads.
    EXPECT_LT(sent.load(), kLimit / 4) << "the transfer went on past the cap";
    EXPECT_TRUE(Notices().empty());
    EXPECT_FALSE(std::filesystem::exists(LocalFile()));
}

TEST_F(NoticeTest, AHostThatIsNoHostNameFetchesNothing)
{
    // The slash and the question mark would push the fixed notice path into the query of another
    // address. Nothing may be started for such a host, so the wait below ends with no download
    // running.
    Open("127.0.0.1/evil?x=");
    ASSERT_TRUE(RunOneDownload());
    EXPECT_TRUE(Notices().empty());
}

TEST_F(NoticeTest, TheWindowsEndStopsADownloadUnderWay)
{
    // A server that answers with the head only and then waits for the client to give up.
    std::atomic<bool> underWay{false};
    testsupport::ScriptedPeer server([&underWay](testsupport::LoopbackStream& stream) {
        std::string head;
        stream.ReadUntil("\r\n\r\n", &head);
        // Announces 100000 bytes but sends only the 8 of the tag, so the transfer stays unfinished
        // for as long as the connection is open.
        stream.Write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n<notify>");
        underWay = true;
        // Returns when the client closes its end, or after the safety limit, so Join below cannot
        // block for good.
        stream.WaitEnd(testsupport::kSafetyMs);
    });
    Open("127.0.0.1:" + std::to_string(server.Port()));
    // Only the timer is run, not RunOneDownload, which would wait for an end that this server
    // never brings.
    scene.Run(1000);
    ASSERT_EQ(scene.window->NoticeRequestCount(), 1u);
    ASSERT_TRUE(testsupport::WaitUntil([&underWay] { return underWay.load(); })) << "the download began";
    scene.window.reset(); // joins the download thread after telling it to stop
    server.Join();
    // The event log belongs to the scene, not to the window, so it can still be read after the
    // window is gone.
    EXPECT_TRUE(Notices().empty());
}

} // namespace
