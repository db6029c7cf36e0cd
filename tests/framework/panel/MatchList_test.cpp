/*
 * Feeds a rank list in its binary form to the application and checks what the match list bar makes
 * of it: rows, counters, clock and menu. Tests that need players call SetRanks() first, since
 * RefreshList() builds the rows from the list held by the application. Rows() then finds those
 * rows and Send() hands events to the list, while the wheel test goes through real pointer input.
 * Counters and clock move with the scene's time, which the tests push on by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/controls/ImageNumberObject.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/GameMatchPlayer.h"
#include "framework/core/RecordFields.h"
#include "framework/panel/MatchList.h"
#include "framework/panel/MatchListBar.h"
#include "framework/panel/MatchListBlock.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/ByteOrder.h"
#include "tests/framework/panel/SidePanelScene.h"
#include "tests/support/FakeClipboard.h"

namespace {

constexpr int kLeft = 540;
constexpr int kTop = 30;
constexpr int kWidth = 250;

// One player as SetRanks() writes him. The own player is 1001 throughout, which is what gives his
// row and the counters their special treatment.
struct Entry {
    std::int32_t userId;
    std::int32_t value;
    std::int32_t rank;
    std::int32_t status;
    std::int32_t out;
    const char* name;
};

class MatchListTest : public ::testing::Test {
protected:
    // Runs before each test's body, so the images and the match mode are in place before a bar is
    // made.
    MatchListTest()
    {
        scene.AddSkin(kMatchListBlock, 40, 24, {0x111111, 0x222222, 0x333333, 0x444444, 0x555555});
        scene.AddSkin(kDigitUserRank, 8, 12, std::vector<std::uint32_t>(10, 0x00FF00));
        scene.AddSkin(kDigitUserRest, 8, 12, std::vector<std::uint32_t>(10, 0x0000FF));
        scene.AddSkin(kBitDivision, 4, 12, {0xFFFFFF});
        scene.app.SetMatchMode(true);
    }

    // Builds a header of 24 bytes and 64 bytes for each entry, with the fields not named here left
    // at zero. For two entries that is 152 bytes, the second starting at 88 with its name at 120.
    // The ASSERT at the end leaves this helper only, so after a failed read the test's body still
    // goes on.
    void SetRanks(const std::vector<Entry>& entries, std::int32_t remainder, std::int32_t favourCount = 0,
                  std::int32_t favourFlag = 0)
    {
        std::vector<std::uint8_t> body(24 + 64 * entries.size());
        platform::StoreLe32(body.data() + 4, static_cast<std::int32_t>(entries.size()));
        platform::StoreLe32(body.data() + 8, favourCount);
        platform::StoreLe32(body.data() + 12, remainder);
        platform::StoreLe32(body.data() + 20, favourFlag);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::uint8_t* e = body.data() + 24 + 64 * i;
            platform::StoreLe32(e, entries[i].userId);
            platform::StoreLe32(e + 4, entries[i].value);
            platform::StoreLe32(e + 12, entries[i].rank);
            platform::StoreLe32(e + 16, entries[i].status);
            platform::StoreLe32(e + 20, entries[i].out);
            // Copies at most 31 bytes into the last 32 of the entry, so a long name still ends in
            // the zero the vector put there.
            std::strncpy(reinterpret_cast<char*>(e + 32), entries[i].name, 31);
        }
        std::string error;
        ASSERT_TRUE(scene.app.RankList().Read(body.data(), body.size(), &error)) << error;
    }

    // SetPos() takes the centre, hence the half sizes: the left edge at 540 becomes 540 + 125 =
    // 665. The bar has no rows until RefreshList() is called.
    MatchListBar* MakeBar()
    {
        MatchListBar* bar = scene.Add<MatchListBar>();
        bar->SetSize(kWidth, SidePanelScene::kMatchBarHeight);
        bar->SetPos(kLeft + kWidth / 2, kTop + SidePanelScene::kMatchBarHeight / 2);
        bar->Show();
        bar->Arrange();
        return bar;
    }

    // Tries the ids one by one and keeps the objects that are rows; the cast gives null for a
    // missing id and for other kinds. The result is in order of id, and the tests rely on this
    // matching the order of the entries.
    std::vector<MatchListBlock*> Rows(MatchListBar* bar)
    {
        std::vector<MatchListBlock*> rows;
        for (int id = 1; id < 100000; ++id) {
            if (auto* row = dynamic_cast<MatchListBlock*>(bar->GetObject(id))) {
                rows.push_back(row);
            }
        }
        return rows;
    }

    // Calls the handler directly, without pointer or focus. For a press or a leave p1 is the row's
    // id; the menu commands pass none and act on the row pressed before.
    void Send(BaseObject* target, int code, EventParam p1 = 0)
    {
        EventRecord record{target->GetId(), code, p1, 0};
        target->OnEvent(&record);
    }

    SidePanelScene scene;
};

// 13 and 14 bytes stand on either side of the limit at this width: 13 still get the full size of
// 32, and 14 drop to 30. The function needs no scene, so this is a plain TEST.
TEST(MatchListBarName, TheNameShrinksToFitTheCanvas)
{
    struct Case {
        int width;
        int bytes;
        int size;
    };
    const Case cases[] = {{250, 20, 22}, {250, 5, 32}, {250, 13, 32}, {250, 14, 30}};
    for (const Case& c : cases) {
        EXPECT_EQ(MatchListBar::NameFontSize(c.width, c.bytes), c.size) << c.bytes << " bytes";
    }
}

TEST_F(MatchListTest, TheClockShowsTheRoundAndTheTimeTheMatchHasRun)
{
    GameMatchPlayer own;
    own.userId = 1001;
    // The round shown is one more than the rounds played, so 0 gives " 01 ".
    own.playerPlayed = 0;
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5. The expected texts are GBK bytes, and their literals
    // are split because a hex escape swallows the hex digits after it: "\xB1" directly followed by
    // "02" would be read as one number.
    const std::string line = MatchListBar::ClockText(&own, 3725);
    EXPECT_NE(line.find("<rgb=198,255,10> 01 "), std::string::npos) << line;
    // 小时 分 秒
    EXPECT_NE(line.find("01\xD0\xA1\xCA\xB1"
                        "02\xB7\xD6"
                        "05\xC3\xEB"),
              std::string::npos)
        << "01小时02分05秒";
    const std::string plain = MatchListBar::ClockText(nullptr, 59);
    // 总第
    EXPECT_EQ(plain.find("\xD7\xDC\xB5\xDA"), std::string::npos) << "no round without the own match player";
    // 小时 分 秒
    EXPECT_NE(plain.find("00\xD0\xA1\xCA\xB1"
                         "00\xB7\xD6"
                         "59\xC3\xEB"),
              std::string::npos);
}

// The first three places are favoured. The own row is one of them but takes style 5, the next two
// take 2 and 1, and the ordinary rows take 4 and 3. The style within a pair alternates with the
// row's place.
TEST_F(MatchListTest, RowsTakeTheOwnBoldStyleThenFavouredThenOrdinaryStyles)
{
    SetRanks({{1001, 90, 1, 0, 0, "own"},
              {1002, 80, 2, 0, 0, "b"},
              {1003, 70, 3, 0, 0, "c"},
              {1004, 60, 4, 0, 0, "d"},
              {1005, 50, 5, 0, 0, "e"}},
             5, 3, 1);
    MatchListBar* bar = MakeBar();
    bar->RefreshList();
    std::vector<int> styles;
    for (MatchListBlock* row : Rows(bar)) {
        styles.push_back(row->GetStyle());
    }
    EXPECT_EQ(styles, (std::vector<int>{5, 2, 1, 4, 3}));
}

TEST_F(MatchListTest, TheCountersStandByTheOwnStatus)
{
    struct Case {
        std::int32_t status;
        bool rest;
        double rankDx; // from where the rank stands beside the rest
    };
    // Status 0 has to come first, because its pass stores the position from which the others are
    // measured. Without the rest and the division sign beside it, the rank stands 10 further
    // right.
    const Case cases[] = {{0, true, 0}, {-1, false, 10}, {-4, false, 10}, {-2, false, 10}};
    double besideRest = 0;
    for (const Case& c : cases) {
        SetRanks({{1001, 90, 3, c.status, 0, "own"}}, 7);
        MatchListBar* bar = MakeBar();
        bar->RefreshList();
        EXPECT_TRUE(bar->GetRankCounter()->IsShown());
        if (c.rest) {
            besideRest = bar->GetRankCounter()->GetX();
        }
        EXPECT_EQ(bar->GetRankCounter()->GetX() - besideRest, c.rankDx) << "status " << c.status;
        EXPECT_EQ(bar->GetRestCounter()->IsShown() != 0, c.rest);
        EXPECT_EQ(bar->GetDivision()->IsShown() != 0, c.rest);
        // Takes the bar away so that the next status is checked on a new one.
        scene.Root().DeleteObject(bar, FALSE);
    }
}

// The step is fixed at the start as a fifth of the whole distance: 50 / 5 = 10 and 20 / 5 = 4. A
// fifth of what is left would give 10 and then 18, which the check for multiples of 10 rejects.
// The first update may run more than one step, so the values are tested by range and divisor.
TEST_F(MatchListTest, TheCountersMoveAFifthOfTheWayEachStep)
{
    SetRanks({{1001, 90, 50, 0, 0, "own"}}, 20);
    MatchListBar* bar = MakeBar();
    bar->RefreshList();
    scene.NextUpdate();
    // A step of 10 for the rank (50 away) and of 4 for the rest (20 away).
    const int rank = bar->GetRankCounter()->GetValue();
    const int rest = bar->GetRestCounter()->GetValue();
    EXPECT_TRUE(rank > 0 && rank < 50 && rank % 10 == 0) << rank;
    EXPECT_TRUE(rest > 0 && rest < 20 && rest % 4 == 0) << rest;
    // One second is enough for both counters to arrive, and they stop exactly on their targets.
    scene.AdvanceMs(1000);
    scene.NextUpdate();
    EXPECT_EQ(bar->GetRankCounter()->GetValue(), 50);
    EXPECT_EQ(bar->GetRestCounter()->GetValue(), 20);
}

// No ranks are read here, so the refresh finds neither an own player to count for nor entries to
// make rows of.
TEST_F(MatchListTest, AnEmptyRankListHidesTheCounters)
{
    MatchListBar* bar = MakeBar();
    bar->RefreshList();
    EXPECT_FALSE(bar->GetRankCounter()->IsShown());
    EXPECT_FALSE(bar->GetRestCounter()->IsShown());
    EXPECT_TRUE(Rows(bar).empty());
}

// Two players carry the out flag. The one with status 0 is marked as out, and the one with -4 has
// to keep that status in his row despite the flag.
TEST_F(MatchListTest, AnOutPlayerShowsOutUnlessHisStatusIsMinusFour)
{
    SetRanks({{1001, 90, 1, 0, 0, "own"}, {1002, 80, 2, 0, 1, "out"}, {1003, 70, 3, -4, 1, "kept"}}, 3);
    MatchListBar* bar = MakeBar();
    bar->RefreshList();
    const std::vector<MatchListBlock*> rows = Rows(bar);
    // Stops the test before the indexing below if a row is missing.
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_TRUE(rows[1]->IsOut());
    EXPECT_EQ(rows[1]->GetName(), "out");
    EXPECT_EQ(rows[2]->GetStatus(), -4);
}

// Selection and highlight are separate states: a press sets both, and leaving the row clears the
// highlight while GetSelectedRow() still returns it. The detail is asked for with the user id from
// the entry, 1002, not with the row's id.
TEST_F(MatchListTest, SelectingAskForTheDetailAndLeavingTheSelectedRowOnlyDropsItsHighlight)
{
    SetRanks({{1001, 90, 1, 0, 0, "own"}, {1002, 80, 2, 0, 0, "b"}}, 2);
    MatchListBar* bar = MakeBar();
    bar->RefreshList();
    MatchList* list = bar->GetList();
    MatchListBlock* second = Rows(bar)[1];
    Send(list, MatchList::kLeftPress, second->GetId());
    EXPECT_EQ(list->GetSelectedRow(), second);
    EXPECT_TRUE(second->IsHighlighted());
    ASSERT_EQ(scene.app.connection.sent.size(), 1U);
    EXPECT_EQ(scene.app.connection.sent[0].id, 201230);
    EXPECT_EQ(scene.app.connection.sent[0].userId, 1002);
    Send(list, MatchList::kLeave, second->GetId());
    EXPECT_FALSE(second->IsHighlighted());
    EXPECT_EQ(list->GetSelectedRow(), second);
    // Checked last, so that it also covers the leave event: one sound for the press and none for
    // leaving.
    EXPECT_EQ(scene.SoundsPlayed(), (std::vector<std::string>{kSndSelectBlock}));
}

// The wheel turns what has the keyboard's focus, not what lies under the pointer: once the player
// has pressed a row of the list, the wheel scrolls the list.
TEST_F(MatchListTest, TheWheelScrollsTheListOnceARowWasPressed)
{
    std::vector<Entry> entries;
    // Sixteen rows are more than the list can show at once; with fewer there might be nothing to
    // scroll.
    for (int i = 0; i < 16; ++i) {
        entries.push_back({1001 + i, 100 - i, i + 1, 0, 0, "p"});
    }
    SetRanks(entries, 16);
    MatchListBar* bar = MakeBar();
    bar->RefreshList();
    MatchList* list = bar->GetList();
    ASSERT_EQ(list->GetScrollY(), 0);
    MatchListBlock* row = Rows(bar)[2];
    const int x = static_cast<int>(row->GetX());
    const int y = static_cast<int>(row->GetY());
    scene.User().Move(x, y);
    // A real click is needed here, since an event sent straight to the list would not go through
    // the input code that moves the focus.
    scene.User().Click(x, y);
    scene.NextUpdate();
    // 120 is one notch of the wheel, and a negative value turns it down.
    scene.User().Wheel(x, y, -120);
    scene.NextUpdate();
    EXPECT_GT(list->GetScrollY(), 0) << "the wheel down over a row does not scroll the list";
    const int down = list->GetScrollY();
    scene.User().Wheel(x, y, 120);
    scene.NextUpdate();
    EXPECT_LT(list->GetScrollY(), down) << "nor does the wheel up";
}

// Goes through three states: a player at no table, a seated one, and the seated one again with the
// room flag set. The command is sent even while its item is disabled, so the list has to check the
// condition itself and not rely on the menu.
TEST_F(MatchListTest, ThePlayerIsCalledOnlyAtATableAndNotInARandomSeatingRoom)
{
    SetRanks({{1001, 90, 1, 0, 0, "own"}, {1002, 80, 2, 0, 0, "seated"}, {1003, 70, 3, 0, 0, "away"}}, 3);
    scene.app.Seat(SidePanelApp::Player(1002, "seated", 2));
    MatchListBar* bar = MakeBar();
    bar->RefreshList();
    MatchList* list = bar->GetList();
    const std::vector<MatchListBlock*> rows = Rows(bar);
    Send(list, MatchList::kRightPress, rows[2]->GetId());
    EXPECT_TRUE(list->GetMenu()->IsShown());
    auto* call = dynamic_cast<CompositeObject*>(list->FindObject(MatchList::kCallItemName));
    ASSERT_NE(call, nullptr);
    EXPECT_FALSE(call->IsEnabled());
    Send(list, MatchList::kCall);
    EXPECT_TRUE(scene.app.connection.sent.empty());
    EXPECT_TRUE(list->GetMenu()->IsShown()) << "the menu stays";

    Send(list, MatchList::kRightPress, rows[1]->GetId());
    EXPECT_TRUE(call->IsEnabled());
    Send(list, MatchList::kCall);
    // One call sends one message and notifies once, and unlike the refused call it closes the
    // menu.
    ASSERT_EQ(scene.app.connection.sent.size(), 1U);
    EXPECT_EQ(scene.app.connection.sent[0].id, 201200);
    EXPECT_EQ(scene.app.notify.calls.size(), 1U);
    EXPECT_FALSE(list->GetMenu()->IsShown());

    scene.app.SetFlags13(0x8);
    Send(list, MatchList::kRightPress, rows[1]->GetId());
    Send(list, MatchList::kCall);
    // The count is still 1 from the earlier call, so with bit 0x8 set nothing was sent for the
    // same seated player.
    EXPECT_EQ(scene.app.connection.sent.size(), 1U);
}

TEST_F(MatchListTest, CopyingTheNamePutsItOnTheClipboard)
{
    // Stands in for the system's clipboard until the test ends, so it has to exist before the copy
    // command is sent.
    testsupport::FakeClipboard clipboard;
    SetRanks({{1001, 90, 1, 0, 0, "own"}, {1002, 80, 2, 0, 0, "b"}}, 2);
    MatchListBar* bar = MakeBar();
    bar->RefreshList();
    Send(bar->GetList(), MatchList::kRightPress, Rows(bar)[1]->GetId());
    Send(bar->GetList(), MatchList::kCopyName);
    EXPECT_EQ(clipboard.Held(), std::optional<std::string>("b"));
}

// The elapsed time counts whole seconds, so 3000 ms give 3, even when they pass in a single
// update. After StopClock() the value is kept, not reset.
TEST_F(MatchListTest, TheClockTicksEverySecondUntilItIsStopped)
{
    MatchListBar* bar = MakeBar();
    bar->StartClock();
    scene.NextUpdate();
    scene.AdvanceMs(3000);
    scene.NextUpdate();
    EXPECT_EQ(bar->GetElapsed(), 3U);
    bar->StopClock();
    scene.AdvanceMs(3000);
    scene.NextUpdate();
    EXPECT_EQ(bar->GetElapsed(), 3U);
}

} // namespace
