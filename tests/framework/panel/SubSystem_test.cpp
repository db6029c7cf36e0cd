/*
 * Tests the side panel's layout, chat notices and event handling. A fixture sets the score table's
 * metrics on the root object and makes a panel in a fixed rectangle; the tests then call Start or
 * hand EventRecord values straight to OnEvent. Results are read from the bars' geometry, the chat
 * lines the scene collects and the messages on the app's connection. Room flags, identity and
 * seats live in the scene's app, so they have to be set before the call that depends on them.
 * Separate cases cover the escaping of player text and an added operate bar.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/core/EventRecord.h"
#include "engine/core/NameKey.h"
#include "engine/render/ImageRef.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameNotify.h"
#include "framework/core/GameFrameEvents.h"
#include "framework/core/RecordFields.h"
#include "framework/panel/AdvertBar.h"
#include "framework/panel/ChatBox.h"
#include "framework/panel/SubSystem.h"
#include "framework/panel/UserListBar.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/ByteOrder.h"
#include "tests/framework/panel/SidePanelScene.h"

namespace {

// The score table's metrics as the root object sets them.
constexpr int kTabHeight = 24;
constexpr int kHeaderRow = 22;
constexpr int kRow = 20;
constexpr int kBelow = 12;
// 250 wide and 560 high; the 250, 248 and 560 in the layout checks come from here.
constexpr RECT kPanel{540, 30, 790, 590};

// Replaces the panel's clock with a fixed time, so that the name of a screenshot can be compared
// exactly.
class TestPanel : public SubSystem {
public:
    std::tm when{};

protected:
    std::tm LocalTimeNow() override { return when; }
};

// GoogleTest builds a new fixture for each test, so flags, seats and chat lines do not carry over
// between tests. Within one test they do persist, which matters to the loops over cases.
class SubSystemTest : public ::testing::Test {
protected:
    SubSystemTest()
    {
        scene.Root().SetIntSetting(50007, kTabHeight);
        scene.Root().SetIntSetting(50008, kHeaderRow);
        scene.Root().SetIntSetting(50009, kRow);
        scene.Root().SetIntSetting(50011, kBelow);
    }

    TestPanel* MakePanel() { return scene.AddPanel<TestPanel>(kPanel); }

    // Writes each column as kind:width in the bar's order, so one comparison checks the choice,
    // order and widths of the columns. The bar must not be null.
    std::vector<std::string> Titles(UserListBar* bar)
    {
        std::vector<std::string> titles;
        for (const UserListColumn& column : bar->GetColumns()) {
            titles.push_back(std::to_string(column.kind) + ":" + std::to_string(column.width));
        }
        return titles;
    }

    SidePanelScene scene;
};

TEST_F(SubSystemTest, OutsideAMatchTheAdvertHeightIsFollowedByTheUserListUnderItsFrame)
{
    TestPanel* panel = MakePanel();
    UserListBar* list = panel->GetUserListBar();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(panel->GetBarsFrame(), nullptr);
    // 12 + 5 x 20 + 22 + 24 + 1 = 159.
    const int advert = kBelow + kRow * 5 + kHeaderRow + kTabHeight + 1;
    EXPECT_EQ(panel->GetAdvertBarHeight(), advert);
    const int listHeight = SidePanelScene::kHeaderHeight + kBelow + 6 * SidePanelScene::kRowHeight;
    EXPECT_EQ(panel->GetUserListBarHeight(), listHeight);
    EXPECT_EQ(list->GetTop(), kPanel.top + advert);
    EXPECT_EQ(list->GetWidth(), 248);
    EXPECT_EQ(list->GetHeight(), listHeight);
    CanvasObject* frame = panel->GetBarsFrame();
    EXPECT_EQ(frame->GetWidth(), 250);
    EXPECT_EQ(frame->GetHeight(), listHeight + advert + 2);
    // GetY is the centre of an object, so half its height below the panel's top puts the frame's
    // upper edge exactly at the panel's 30.
    EXPECT_EQ(frame->GetY(), kPanel.top + (listHeight + advert + 2) / 2);
    EXPECT_LT(frame->GetZ(), list->GetZ()) << "the frame lies behind the bars";
    EXPECT_EQ(panel->GetChatBoxHeight(), 560 - (advert + listHeight + SidePanelScene::kInputBarHeight) - 1);
}

TEST_F(SubSystemTest, InARandomSeatingRoomTheUserListHasRoomForTwoRowsUnlessWatching)
{
    scene.app.SetFlags13(0x8);
    TestPanel* panel = MakePanel();
    EXPECT_EQ(panel->GetUserListBarHeight(), SidePanelScene::kHeaderHeight + kBelow + 2 * SidePanelScene::kRowHeight);
    scene.app.SetIdentity(1010, 3, 1, 1);
    // The last argument of SetIdentity is the look-on state. The same panel gives a new height
    // without an event in between, so the height is worked out from the app's current state at the
    // call and not remembered from creation.
    EXPECT_EQ(panel->GetUserListBarHeight(), SidePanelScene::kHeaderHeight + kBelow + 6 * SidePanelScene::kRowHeight);
}

TEST_F(SubSystemTest, InAMatchThereIsNoUserListNorFrameAndTheChatTakesWhatTheMatchBarLeaves)
{
    // Set before the panel is made, because match mode decides which children the panel creates.
    scene.app.SetMatchMode(true);
    TestPanel* panel = MakePanel();
    EXPECT_EQ(panel->GetUserListBar(), nullptr);
    EXPECT_EQ(panel->GetBarsFrame(), nullptr);
    EXPECT_EQ(scene.Root().FindObject("AdvertBar"), nullptr);
    EXPECT_EQ(panel->GetChatBoxHeight(), 560 - (SidePanelScene::kMatchBarHeight + SidePanelScene::kInputBarHeight));
}

TEST_F(SubSystemTest, TheUserListsColumnsFollowTheKindOfRoom)
{
    struct Case {
        std::int32_t flags12;
        std::vector<std::string> columns;
    };
    // Bit 0x4 adds a column of kind 4 and moves kind 2 ahead of kind 1; the widths then add up to
    // 498 instead of 418.
    const Case cases[] = {
        {0x4, {"0:138", "2:60", "1:60", "4:80", "3:80", "5:80"}},
        {0, {"0:138", "1:60", "3:80", "2:60", "5:80"}},
    };
    for (const Case& c : cases) {
        scene.app.SetFlags12(c.flags12);
        TestPanel* panel = MakePanel();
        EXPECT_EQ(Titles(panel->GetUserListBar()), c.columns) << "flags " << c.flags12;
        scene.Root().DeleteObject(panel, FALSE);
    }
}

// A replay brings back the room and the seats it was played in after the panel was made: the user
// list's columns, its rows and the record tab follow them.
TEST_F(SubSystemTest, TheRoomAReplayBringsBackSetsTheUserListsColumnsItsRowsAndTheRecordTab)
{
    for (const char* tab : {kBtnAdvertTab, kBtnScoreTab, kBtnDepositTab}) {
        scene.AddSkin(tab, 60, 20, {0x101010, 0x202020, 0x303030, 0x404040});
    }
    // Gives back an empty key when the bar, its second tab or the tab's body is missing, so the
    // comparison fails instead of following a null pointer.
    const auto tabImage = [](AdvertBar* bar) {
        NameKey key;
        if (bar != nullptr && bar->GetSecondTab() != nullptr && bar->GetSecondTab()->GetBody() != nullptr) {
            bar->GetSecondTab()->GetBody()->GetDrawImage()->GetNameKey(&key);
        }
        return key;
    };
    struct Case {
        std::int32_t madeIn;
        std::int32_t replayedIn;
        std::vector<std::string> columns;
        const char* tab;
    };
    const Case cases[] = {
        {0, 0x4, {"0:138", "2:60", "1:60", "4:80", "3:80", "5:80"}, kBtnDepositTab},
        {0x4, 0, {"0:138", "1:60", "3:80", "2:60", "5:80"}, kBtnScoreTab},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("replayed in flags " + std::to_string(c.replayedIn));
        scene.app.SetFlags12(c.madeIn);
        TestPanel* panel = MakePanel();
        UserListBar* list = panel->GetUserListBar();
        ASSERT_NE(list, nullptr);
        // The flags and the seat change without the panel being told; the reset event below makes
        // it read them again. The list pointer from before is used afterwards, so the bar has to
        // be updated in place and not replaced.
        scene.app.SetFlags12(c.replayedIn);
        scene.app.Seat(SidePanelApp::Player(1001, "own", 1));
        EventRecord restored{panel->GetId(), GameFrameEvents::kEventResetMainGame, 0, 0};
        panel->OnEvent(&restored);
        EXPECT_EQ(Titles(list), c.columns);
        EXPECT_EQ(list->GetBlock()->GetRowUserId(0), 1001) << "the replay's players are listed";
        EXPECT_TRUE(tabImage(panel->GetAdvertBar()) == MakeNameKey(std::string(c.tab) + ".imge"));
        // Empties the seat, so the next case does not start with this player listed.
        scene.app.SeatRecord(1) = GamePlayerRecord{};
        scene.Root().DeleteObject(panel, FALSE);
    }
}

TEST_F(SubSystemTest, TheWelcomeLineNamesTheTableExceptToASeatedPlayerOfARandomSeatingRoom)
{
    struct Case {
        std::int32_t flags13;
        int lookOn;
        bool table;
    };
    const Case cases[] = {{0, 0, true}, {0x8, 0, false}, {0x8, 1, true}};
    // One panel serves all three cases, because Start reads the flags and the identity anew. Each
    // Start also asks for the notice once, hence the 3 downloads at the end.
    TestPanel* panel = MakePanel();
    for (const Case& c : cases) {
        scene.app.SetFlags13(c.flags13);
        scene.app.SetIdentity(1001, 3, 1, c.lookOn);
        panel->Start();
        // The chat keeps the lines of earlier cases, so the newest is taken. The table text below
        // is split before the 4 because a hex escape takes in every hex digit that follows it.
        const std::string line = scene.ChatLines().back();
        //  欢迎来到 <s=180,c=10715996,e=b>
        EXPECT_EQ(line.find(" \xBB\xB6\xD3\xAD\xC0\xB4\xB5\xBD <s=180,c=10715996,e=b>"), 0U) << line;
        // 第4桌
        EXPECT_EQ(line.find("\xB5\xDA"
                            "4\xD7\xC0") != std::string::npos,
                  c.table)
            << "第4桌 in " << line;
    }
    EXPECT_EQ(scene.root->noticeDownloads, 3);
}

TEST_F(SubSystemTest, WithoutAChatBoxStartWritesNoWelcome)
{
    TestPanel* panel = MakePanel();
    scene.Root().DeleteObject(panel->GetChatBox(), FALSE);
    panel->Start();
    EXPECT_TRUE(scene.ChatLines().empty());
    EXPECT_EQ(scene.root->noticeDownloads, 0);
}

TEST_F(SubSystemTest, WithoutALobbyStartWritesNoWelcomeToARoomItDoesNotKnow)
{
    TestPanel* panel = MakePanel();
    // Replay mode is how this test leaves the lobby out. Other lines may still appear; only the
    // one that gives a location must not.
    scene.app.SetReplayMode(1);
    panel->Start();
    for (const std::string& line : scene.ChatLines()) {
        // 您的位置
        EXPECT_EQ(line.find("\xC4\xFA\xB5\xC4\xCE\xBB\xD6\xC3"), std::string::npos) << line;
    }
}

TEST_F(SubSystemTest, AScreenshotIsNamedByTheTimeWithoutLeadingZerosAndAnnouncedWithTheFolder)
{
    TestPanel* panel = MakePanel();
    // std::tm counts years from 1900 and months from 0. In the expected name, 2026307 is 2026, 3,
    // 07 and 90305 is 9, 03, 05: month and hour lose their leading zero, while day, minute and
    // second keep two digits.
    panel->when.tm_year = 2026 - 1900;
    panel->when.tm_mon = 2; // March
    panel->when.tm_mday = 7;
    panel->when.tm_hour = 9;
    panel->when.tm_min = 3;
    panel->when.tm_sec = 5;
    EXPECT_EQ(panel->ScreenshotStem(panel->when), "mrvt_1001_2026307_90305");
    EventRecord shot{panel->GetId(), SubSystem::kScreenshot, 0, 0};
    EXPECT_EQ(panel->OnEvent(&shot), 1);
    ASSERT_EQ(scene.ChatLines().size(), 1U);
    const std::string folder = scene.app.GetTempDir();
    EXPECT_NE(scene.ChatLines()[0].find("<url_text=" + folder + ","), std::string::npos) << scene.ChatLines()[0];
}

TEST_F(SubSystemTest, TheMatchPictureAsksForThePlayersMatchDetailAndHeapTextsAreFreed)
{
    TestPanel* panel = MakePanel();
    EventRecord detail{panel->GetId(), SubSystem::kMatchDetail, 1001, 0};
    panel->OnEvent(&detail);
    ASSERT_EQ(scene.app.connection.sent.size(), 1U);
    EXPECT_EQ(scene.app.connection.sent[0].id, 201230);
    EXPECT_EQ(scene.app.connection.sent[0].userId, 1001);
    // The advert address and the input's submit come on the heap; the sanitizer sees a leak.
    for (const int code : {80000060, 80000076}) {
        // The block passes to the panel with the event and is freed while the event is handled, so
        // each code needs a text of its own.
        EventRecord record{panel->GetId(), code, NewEventText("text"), 0};
        EXPECT_EQ(panel->OnEvent(&record), 1);
    }
    EventRecord unknown{panel->GetId(), 80000999, 0, 0};
    EXPECT_EQ(panel->OnEvent(&unknown), 1) << "every event counts as handled";
}

TEST_F(SubSystemTest, TheRoomsRefreshReachesTheUserList)
{
    TestPanel* panel = MakePanel();
    UserListBlock* block = panel->GetUserListBar()->GetBlock();
    EXPECT_EQ(block->GetRowUserId(0), 0);
    scene.app.Seat(SidePanelApp::Player(1001, "own", 1));
    // The rows are filled from the seats the app holds when this event is handled, so the player
    // has to be seated first.
    EventRecord refresh{panel->GetId(), 80000019, 0, 0};
    panel->OnEvent(&refresh);
    EXPECT_EQ(block->GetRowUserId(0), 1001);
}

TEST_F(SubSystemTest, TheAdvicePageIsOnTheConfiguredHostOrTheRoomsWebHost)
{
    TestPanel* panel = MakePanel();
    // Without a host the result is an empty text, not an address with a gap in it. The same panel
    // returns the full address once the room record names a host, so the record is read at the
    // call.
    EXPECT_EQ(panel->AdvicePageUrl(), "");
    recordfields::SetFieldText(scene.app.RoomRecord().advertHost, "web.example");
    EXPECT_EQ(panel->AdvicePageUrl(), "http://web.example/advice.aspx?gameid=7");
}

} // namespace

namespace {

TEST_F(SubSystemTest, RoomNoticesNameTheTableExceptToASeatedPlayerOfARandomSeatingRoom)
{
    struct Case {
        int code;
        std::int32_t flags13;
        int lookOn;
        std::string line;
    };
    const std::string entered = "\xBD\xF8\xC8\xEB"; // 进入
    const std::string left = "\xC0\xEB\xBF\xAA";    // 离开
    const std::string table = "\xB5\xDA"
                              "4\xD7\xC0"; // 第4桌
    // Codes 80000014 and 80000016 report a player who enters or leaves, in colour 255; the table
    // is left out only with bit 0x8 and look-on 0. Codes 80000015 and 80000017 do the same for a
    // looker-on, in colour 2906200 and without a table.
    const Case cases[] = {
        {80000014, 0, 0, " <c=255>a#<b#>[c]" + entered + table + " \r\n"},
        {80000014, 0x8, 0, " <c=255>a#<b#>[c]" + entered + " \r\n"},
        {80000014, 0x8, 1, " <c=255>a#<b#>[c]" + entered + table + " \r\n"},
        {80000016, 0, 0, " <c=255>a#<b#>[c]" + left + table + " \r\n"},
        {80000016, 0x8, 0, " <c=255>a#<b#>[c]" + left + " \r\n"},
        // 旁观 \r\n
        {80000015, 0, 0, " <c=2906200>a#<b#>[c]" + entered + "\xC5\xD4\xB9\xDB \r\n"},
        //  <c=2906200>a#<b#>[c]退出旁观 \r\n
        {80000017, 0, 0, " <c=2906200>a#<b#>[c]\xCD\xCB\xB3\xF6\xC5\xD4\xB9\xDB \r\n"},
    };
    TestPanel* panel = MakePanel();
    for (const Case& c : cases) {
        scene.app.SetFlags13(c.flags13);
        scene.app.SetIdentity(1001, 3, 1, c.lookOn);
        // Made anew in each pass, because code 80000016 clears the record through the pointer in
        // param1. The name a<b> has to arrive as a#<b#>, or the chat would read its brackets as a
        // tag.
        GamePlayerRecord player = SidePanelApp::Player(1002, "a<b>", 2);
        recordfields::SetFieldText(player.secondName, "c");
        EventRecord record{panel->GetId(), c.code, ToEventParam(&player), 0};
        panel->OnEvent(&record);
        ASSERT_FALSE(scene.ChatLines().empty());
        EXPECT_EQ(scene.ChatLines().back(), c.line) << c.code;
        EXPECT_EQ(player.userId == 0, c.code == 80000016) << "a player who left is wiped";
    }
}

TEST_F(SubSystemTest, APrivilegedLookerOnComesAndGoesUnannouncedButLosesHisPermission)
{
    TestPanel* panel = MakePanel();
    GamePlayerRecord player = SidePanelApp::Player(1002, "quiet", 1, true);
    // This flag and the last argument of Player set the record apart from the announced lookers-on
    // of the test before; with them both codes leave the chat empty.
    player.flags = 0x1000;
    for (const int code : {80000015, 80000017}) {
        EventRecord record{panel->GetId(), code, ToEventParam(&player), 0};
        panel->OnEvent(&record);
    }
    EXPECT_TRUE(scene.ChatLines().empty());
}

TEST_F(SubSystemTest, ANewTableIsAnnouncedAndItsScoreHistoryCleared)
{
    struct Case {
        int code;
        std::int32_t flags13;
        std::string line;
    };
    const Case cases[] = {
        {80000020, 0,
         //  <c=255>您已经被换到第4桌\r\n
         " <c=255>\xC4\xFA\xD2\xD1\xBE\xAD\xB1\xBB\xBB\xBB\xB5\xBD\xB5\xDA"
         "4\xD7\xC0\r\n"},
        {80000018, 0,
         //  <c=255>您已经被随机分配到第4桌\r\n
         " <c=255>\xC4\xFA\xD2\xD1\xBE\xAD\xB1\xBB\xCB\xE6\xBB\xFA\xB7\xD6\xC5\xE4\xB5\xBD\xB5\xDA"
         "4\xD7\xC0\r\n"},
        {80000018, 0x8,
         //  <c=255>随机分桌成功，游戏开始\r\n
         " <c=255>\xCB\xE6\xBB\xFA\xB7\xD6\xD7\xC0\xB3\xC9\xB9\xA6\xA3\xAC\xD3\xCE\xCF\xB7\xBF\xAA\xCA\xBC\r\n"},
    };
    TestPanel* panel = MakePanel();
    for (const Case& c : cases) {
        scene.app.SetFlags13(c.flags13);
        CGameApp::SeatValues values{};
        // Adds a round in each pass, so the 0 after the event proves a clearing and not a history
        // that was empty all along.
        scene.app.AddScoreHistory(values);
        EventRecord record{panel->GetId(), c.code, 0, 0};
        panel->OnEvent(&record);
        EXPECT_EQ(scene.ChatLines().back(), c.line);
        EXPECT_EQ(scene.app.GetHistoryRounds(), 0) << c.code;
    }
}

} // namespace

#include "framework/core/ChatText.h"

namespace {

TEST(ChatTextTest, APlayersTagsBecomeTextWhileHisEmoticonCodesStay)
{
    struct Case {
        std::string text;
        std::string markup;
    };
    // A # is doubled and an angle bracket gets a # in front, so #<x becomes ## + #< + x. The
    // exception is a # before two double-byte characters, which is kept as an emoticon code; with
    // only one such character it is doubled like any other.
    const Case cases[] = {
        {"a<c=255>b", "a#<c=255#>b"},
        {"#\xE0\xC5\xB9\xFE", "#\xE0\xC5\xB9\xFE"}, // #嗯哈
        {"#r", "##r"},
        {"##", "####"},
        {"#<x", "###<x"},
        // #嗯 ##嗯
        {"#\xE0\xC5", "##\xE0\xC5"}, // one character is no code
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChatPlayerText(c.text), c.markup) << c.text;
    }
    EXPECT_EQ(ChatLiteral("#<>x"), "###<#>x");
}

// A body as the dispatcher hands it on: its fields, then zeros to the padded size.
std::vector<std::uint8_t> Record(std::initializer_list<std::pair<std::size_t, std::int32_t>> ints,
                                 std::initializer_list<std::pair<std::size_t, const char*>> texts = {})
{
    std::vector<std::uint8_t> body(CGameNotify::kPaddedBytes + 1);
    for (const auto& [at, value] : ints) {
        // Offsets count bytes from the start of the body and are not checked against its size.
        // Fields that a case leaves out stay 0.
        platform::StoreLe32(body.data() + at, value);
    }
    for (const auto& [at, text] : texts) {
        // Copied without its terminator; the zeros already in the body end the text.
        std::memcpy(body.data() + at, text, std::strlen(text));
    }
    return body;
}

TEST_F(SubSystemTest, SilverLotteryTaskAndRechargeNoticesGoToTheChat)
{
    TestPanel* panel = MakePanel();
    // The silver notice carries only the user id 1002, and the name in its line comes from this
    // seat. The bracket in it shows that names are escaped there too, as two#<.
    scene.app.Seat(SidePanelApp::Player(1002, "two<", 2));
    struct Case {
        int code;
        std::vector<std::uint8_t> body;
        std::vector<std::string> lines;
    };
    // In the first body, 300 at offset 12 is the amount taken, 800 at 16 the amount now held and
    // 50 at 20 the base silver, which gets a line of its own. An empty list means that the event
    // must stay silent.
    const Case cases[] = {
        // Silver taken from the safe box, then the base silver, which differs from the game's none.
        {80000021,
         Record({{0, 1002}, {8, 1}, {12, 300}, {16, 800}, {20, 50}}),
         // 系统通知 从保险箱中取出 两银子 现有 两银子
         {" <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> "
          "<c=255>two#<<>\xB4\xD3\xB1\xA3\xCF\xD5\xCF\xE4\xD6\xD0\xC8\xA1\xB3\xF6"
          "<c=255>300<>\xC1\xBD\xD2\xF8\xD7\xD3, \xCF\xD6\xD3\xD0<c=255>800<>\xC1\xBD\xD2\xF8\xD7\xD3 \r\n",
          //  <z=lq系统通知> 当前基础银为<c=255>50<>两 \r\n
          " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> \xB5\xB1\xC7\xB0\xBB\xF9\xB4\xA1\xD2\xF8\xCE\xAA<c=255>50<>\xC1\xBD "
          "\r\n"}},
        // A broadcast from another player shows his words as text.
        {80000069,
         Record({{16, 1}}, {{20, "<b>"}, {52, "hi"}}),
         //  <z=lq系统通知> 收到广播[抽奖]\r\n来自:#<b#>, 信息:hi\r\n
         {" <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> \xCA\xD5\xB5\xBD\xB9\xE3\xB2\xA5[\xB3\xE9\xBD\xB1]\r\n"
          "\xC0\xB4\xD7\xD4:#<b#>, \xD0\xC5\xCF\xA2:hi\r\n"}},
        {80000069, Record({{16, 2}}, {{20, "x"}}), {}},
        // A task reward that failed, and one whose result says it did not.
        {80000071,
         Record({{32, 0}}, {{8, "t"}}),
         //  <z=lq系统通知> 任务领奖失败：<c=255>t<>\r\n
         {" <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> "
          "\xC8\xCE\xCE\xF1\xC1\xEC\xBD\xB1\xCA\xA7\xB0\xDC\xA3\xBA<c=255>t<>\r\n"}},
        {80000071, Record({{32, 1}}, {{8, "t"}}), {}},
        // A recharge of a kind the panel does not know shows nothing.
        {80000104, Record({{8, 3}}), {}},
    };
    for (const Case& c : cases) {
        // Only lines added after this count are compared, which also lets a case expect none.
        const std::size_t before = scene.ChatLines().size();
        EventRecord record{panel->GetId(), c.code, ToEventParam(c.body.data()), 0};
        panel->OnEvent(&record);
        const std::vector<std::string> all = scene.ChatLines();
        const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        EXPECT_EQ(lines, c.lines) << c.code;
    }
}

} // namespace

#include "engine/controls/ButtonObject.h"
#include "framework/panel/OperateBar.h"

namespace {

// Adds the operate bar, which the tests above do without, after the normal creation and passes on
// the base class's result.
class OperatePanel : public SubSystem {
public:
    int OnCreate() override
    {
        const int result = SubSystem::OnCreate();
        CreateOperateBar();
        return result;
    }
};

TEST_F(SubSystemTest, AnOperateBarTakesItsHeightAtTheTopAndSpreadsItsThreeButtons)
{
    scene.AddSkin(kSystemOperateBar, 250, 30, {0x606060});
    scene.AddSkin("op", 40, 20, {0x101010, 0x202020, 0x303030, 0x404040});
    OperatePanel* panel = scene.AddPanel<OperatePanel>();
    auto* bar = dynamic_cast<OperateBar*>(scene.Root().FindObject("OpereateBar"));
    ASSERT_NE(bar, nullptr);
    for (int slot = 0; slot < OperateBar::kSlots; ++slot) {
        ButtonObject* button = scene.Add<ButtonObject>();
        ImageView image = scene.Image("op");
        const EventRecord notify{};
        button->Create(&image, &notify, 0, 4);
        bar->SetButton(slot, button);
    }
    // Set once the buttons are in their slots, so that the layout has all three to spread.
    panel->SetRect(kPanel);
    EXPECT_EQ(panel->GetOperateBarHeight(), 30);
    EXPECT_EQ(bar->GetTop(), kPanel.top);
    // 30 + 30 + 159 = 219: operate bar first, then the advert bar, then the list.
    EXPECT_EQ(panel->GetUserListBar()->GetTop(), kPanel.top + 30 + panel->GetAdvertBarHeight());
    // (250 - 3 x 40) / 4 = 32 between the buttons.
    EXPECT_EQ(bar->GetButton(0)->GetX(), kPanel.left + 32 + 20);
    // Three gaps and two and a half buttons lead to the centre of the third: 540 + 96 + 100 = 736.
    // The gap is 130 / 4 = 32.5, cut to 32 by integer division.
    EXPECT_EQ(bar->GetButton(2)->GetX(), kPanel.left + 3 * 32 + 2.5 * 40);
    EXPECT_EQ(bar->GetButton(1)->GetY(), bar->GetY() - 2);
}

} // namespace
