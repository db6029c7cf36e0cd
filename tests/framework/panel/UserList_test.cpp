/*
 * Drives a player list panel in a test scene and checks its rows, row menu, outgoing messages,
 * chat lines and scrolling. Players and lookers-on go into the scene's app first, then the bar is
 * built and yields the block that holds the rows. Input arrives either as pointer actions at
 * screen points worked out from a row number, or as event records handed straight to the bar or
 * the block. Results are read back from the block, the recorded connection and notify calls, the
 * chat and canvas pixels. A right click selects the row that a later menu command acts on, so it
 * comes first.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/EventCodes.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/GameFrameEvents.h"
#include "framework/core/RecordFields.h"
#include "framework/panel/ListScrollBar.h"
#include "framework/panel/PopMenu.h"
#include "framework/panel/PopMenuItem.h"
#include "framework/panel/UserListBar.h"
#include "framework/panel/UserListBlock.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/ByteOrder.h"
#include "tests/framework/panel/SidePanelScene.h"

namespace {

constexpr int kLeft = 300;
constexpr int kTop = 100;
constexpr int kWidth = 240;
// The header, six rows and the horizontal bar: eight rows need scrolling.
constexpr int kHeight = SidePanelScene::kHeaderHeight + 6 * SidePanelScene::kRowHeight + SidePanelScene::kBarThickness;

// Both captions are GBK bytes and are compared byte for byte with the menu's text. They differ
// only in their first four bytes. The caption names what the next click will do, so a looker-on
// who is already allowed shows kForbid.
const char kAllow[] = "\xD4\xCA\xD0\xED\xC5\xD4\xB9\xDB\xBF\xB4\xC5\xC6";  // 允许旁观看牌
const char kForbid[] = "\xBD\xFB\xD6\xB9\xC5\xD4\xB9\xDB\xBF\xB4\xC5\xC6"; // 禁止旁观看牌

UserListBar* MakeBarIn(SidePanelScene& on)
{
    UserListBar* bar = on.Add<UserListBar>();
    // The columns start at 0, 138, 198 and 258 and end at 338. The pixel checks at x = 300
    // therefore fall inside the last column of the block's canvas.
    bar->AddColumn(0, 138, "name");
    bar->AddColumn(1, 60, "score");
    bar->AddColumn(2, 60, "silver");
    bar->AddColumn(5, 80, "watched");
    bar->SetSize(kWidth, kHeight);
    // SetPos takes the middle of the control, hence the half sizes: 300 + 120 = 420 puts the left
    // edge at kLeft, which the pointer positions and the scrolling test count on.
    bar->SetPos(kLeft + kWidth / 2, kTop + kHeight / 2);
    bar->Show();
    bar->Layout();
    return bar;
}

// Three seated (the own player in seat 1) and one looker-on of seat 3.
void SeatThreeAndOneLookerIn(SidePanelScene& on)
{
    // Rows 0 to 3 become 1001, 1002, 1003 and 1010, seated players before lookers-on. Tests
    // address people by these row numbers, and a looker-on added afterwards at index 1 lands in
    // row 4.
    on.app.Seat(SidePanelApp::Player(1001, "own", 1));
    on.app.Seat(SidePanelApp::Player(1002, "two", 2));
    on.app.Seat(SidePanelApp::Player(1003, "three", 3));
    on.app.AddLooker(0, SidePanelApp::Player(1010, "looker", 3, true));
}

// Screen y of the middle of a row while the list is not scrolled: with rows of 32 the 16 is half a
// row. Only rows 0 to 5 are in view; row 6 would give 6 * 32 + 16 = 208, past the 192 visible
// pixels.
int RowY(int row)
{
    return kTop + SidePanelScene::kHeaderHeight + row * SidePanelScene::kRowHeight + 16;
}

// Goes through the scene's pointer, so the hit test, the selection and the opening of the menu all
// take part. The move comes first to put the pointer on the row, and the update at the end lets
// the scene act on the click before anything is checked.
void RightClickRowIn(SidePanelScene& on, int row)
{
    on.User().Move(kLeft + 50, RowY(row));
    on.User().RightDown(kLeft + 50, RowY(row));
    on.User().RightUp(kLeft + 50, RowY(row));
    on.NextUpdate();
}

class UserListTest : public ::testing::Test {
protected:
    UserListBar* MakeBar() { return MakeBarIn(scene); }
    void SeatThreeAndOneLooker() { SeatThreeAndOneLookerIn(scene); }
    void RightClickRow(int row) { RightClickRowIn(scene, row); }

    // Hands a menu command to the block as an event record, without a click on the menu item. The
    // record carries no row, so the command acts on the row selected by the last right click.
    void Command(UserListBlock* block, int code)
    {
        EventRecord record{block->GetId(), code, 0, 0};
        block->OnEvent(&record);
    }

    // Lists the user ids from top to bottom, with 0 standing for an empty row, so one comparison
    // covers order, content and row count.
    std::vector<std::int32_t> RowIds(UserListBlock* block)
    {
        std::vector<std::int32_t> ids;
        for (int i = 0; i < block->GetRowCount(); ++i) {
            ids.push_back(block->GetRowUserId(i));
        }
        return ids;
    }

    SidePanelScene scene;
};

TEST_F(UserListTest, SeatedPlayersThenLookersOnThenEmptyRowsUpToTheSeatsAndThreeInAlternatingShades)
{
    SeatThreeAndOneLooker();
    UserListBar* bar = MakeBar();
    UserListBlock* block = bar->GetBlock();
    ASSERT_NE(block, nullptr);
    // Four people fill the first four rows and the rest are padding, which brings the list to
    // eight.
    EXPECT_EQ(RowIds(block), (std::vector<std::int32_t>{1001, 1002, 1003, 1010, 0, 0, 0, 0}));
    for (int i = 0; i < block->GetRowCount(); ++i) {
        EXPECT_EQ(block->GetRow(i)->shade, i % 2 + 1) << "row " << i;
    }
    EXPECT_EQ(block->GetHeight(), 8 * SidePanelScene::kRowHeight);
    // The rows are drawn with the band of their shade: frame 2 for shade 1, frame 1 for shade 2.
    CanvasObject* rows = block->GetCanvas();
    // Canvas coordinates, not screen ones: y = 1 is just inside row 0 and y = 33 just inside row
    // 1. With i % 2 + 1 row 0 has shade 1 and row 1 has shade 2.
    EXPECT_EQ(rows->GetPixel(300, 1), RGB(0x30, 0x40, 0x50));
    EXPECT_EQ(rows->GetPixel(300, SidePanelScene::kRowHeight + 1), RGB(0x20, 0x30, 0x40));
    EXPECT_EQ(bar->GetRowCount(), 8) << "occupied seats and lookers-on, at least the seats and three";
}

TEST_F(UserListTest, InARandomSeatingRoomASeatedPlayerSeesOnlyHimselfAmongTheSeatedButALookerOnSeesAll)
{
    // Each case gives the own player's looking-on state and the ids expected from the top. Hiding
    // the other seated players does not shorten the list: it is padded to eight rows either way.
    struct Case {
        int lookOn;
        std::vector<std::int32_t> rows;
    };
    const Case cases[] = {
        {0, {1001, 1010, 0, 0, 0, 0, 0, 0}},
        {1, {1001, 1002, 1003, 1010, 0, 0, 0, 0}},
    };
    SeatThreeAndOneLooker();
    // This flag makes the room a random seating one. It is set before the bar is built, and both
    // cases run under it.
    scene.app.SetFlags13(0x8);
    UserListBar* bar = MakeBar();
    for (const Case& c : cases) {
        // Switches the own identity between seated player 1001 in seat 1 and looker-on 1010 of
        // seat 3. The bar is kept, so the refresh event has to rebuild the rows; the second case
        // must bring back 1002 and 1003, which the first one hid.
        scene.app.SetIdentity(c.lookOn != 0 ? 1010 : 1001, 3, c.lookOn != 0 ? 3 : 1, c.lookOn);
        EventRecord refresh{bar->GetId(), GameFrameEvents::kEventUserListRefresh, 0, 0};
        bar->OnEvent(&refresh);
        EXPECT_EQ(RowIds(bar->GetBlock()), c.rows) << "looking on: " << c.lookOn;
    }
}

TEST_F(UserListTest, TheMenuOffersTheCallAndThePermissionOnlyWhereTheyMakeSense)
{
    SeatThreeAndOneLooker();
    // Looks on at seat 1, the own player's, and lands in row 4. He is the only one in this list
    // whose permission the own player may change.
    scene.app.AddLooker(1, SidePanelApp::Player(1011, "mine", 1, true));
    scene.app.SetGamePlaying();
    UserListBar* bar = MakeBar();
    UserListBlock* block = bar->GetBlock();
    struct Case {
        int row;
        bool call;
        bool permission;
    };
    const Case cases[] = {
        {0, false, false}, // himself
        {1, true, false},  // another seated player
        {3, true, false},  // a looker-on of another seat
        {4, true, true},   // a looker-on of the own seat while a game runs
    };
    for (const Case& c : cases) {
        RightClickRow(c.row);
        // The menu's state depends on the selection, so a missed click stops the test here instead
        // of producing misleading item failures.
        ASSERT_EQ(block->GetSelected(), c.row);
        // Nothing here closes the menu between the cases, so each further right click has to aim
        // it at the new row and set its items afresh.
        PopMenu* menu = block->GetMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->IsShown());
        EXPECT_EQ(menu->GetItem(UserListBlock::kItemCall)->IsEnabled(), c.call) << "row " << c.row;
        EXPECT_EQ(menu->GetItem(UserListBlock::kItemPermission)->IsEnabled(), c.permission) << "row " << c.row;
        EXPECT_EQ(menu->GetItem(UserListBlock::kItemTitle)->GetText(), block->GetRowName(c.row));
    }
    // 银子：10110两
    EXPECT_EQ(block->GetMenu()->GetItem(UserListBlock::kItemSilver)->GetText(), "\xD2\xF8\xD7\xD3\xA3\xBA"
                                                                                "10110\xC1\xBD")
        << "银子：%d两 of the last one";
}

// The menu a right click on a row opens, and what a click on its call row does: the same whether a
// caller asked for the menu right after the list was made, which makes its rows then, or nobody did
// until the right click, which makes them on opening.
TEST(UserListMenuTest, TheRowMenuLooksAndActsTheSameWhetherItsRowsWereMadeAtTheStartOrOnOpening)
{
    // Holds copies of everything to compare, since the scene and its menu end with the lambda that
    // fills it. The flag for the menu still being shown starts as true, so the final checks pass
    // only if the click really closed it.
    struct Opened {
        testimages::Picture picture;
        std::vector<std::string> captions;
        std::vector<bool> bold;
        std::vector<bool> separators;
        std::size_t rowsMadeOnOpening = 0;
        std::vector<std::int32_t> calls;
        bool shownAfterTheCall = true;
    };
    // Each run has a scene of its own, so the object counts and the sent messages of one cannot
    // reach the other.
    const auto open = [](bool askedAtTheStart) {
        SidePanelScene on;
        SeatThreeAndOneLookerIn(on);
        UserListBlock* block = MakeBarIn(on)->GetBlock();
        // Asking for the items is what makes the rows early. It has to happen before the object
        // count is taken, or they would be counted as made on opening.
        if (askedAtTheStart) {
            (void)block->GetMenu()->Items().size();
        }
        Opened opened;
        const std::size_t before = on.Objects().GetEntryCount();
        RightClickRowIn(on, 2);
        opened.rowsMadeOnOpening = on.Objects().GetEntryCount() - before;
        // The test fetches the menu only after the count, so in the late run the rows counted come
        // from the right click alone.
        PopMenu* menu = block->GetMenu();
        EXPECT_EQ(menu->IsShown(), 1);
        // The picture and the rows' texts are taken before the click below, which closes the menu.
        opened.picture = on.CaptureObject(*menu);
        for (PopMenuItem* row : menu->Rows()) {
            opened.captions.push_back(row->GetText());
            opened.bold.push_back(row->IsBold());
            opened.separators.push_back(row->HasSeparator());
        }
        // A real click on the item, unlike Command, so the way from the pointer to the sent call
        // is covered as well.
        on.ClickOn(menu->GetItem(UserListBlock::kItemCall));
        opened.shownAfterTheCall = menu->IsShown() != 0;
        for (const PanelConnection::Sent& sent : on.app.connection.sent) {
            opened.calls.push_back(sent.userId);
        }
        return opened;
    };
    const Opened early = open(true);
    const Opened late = open(false);
    EXPECT_EQ(early.rowsMadeOnOpening, 0U);
    ASSERT_EQ(late.captions.size(), 8U);
    // Eight rows with a face each make at least 16 new objects; the bound leaves room for others
    // made on opening.
    EXPECT_GE(late.rowsMadeOnOpening, 2 * late.captions.size()) << "each row and its face, made on opening";
    // Guards the comparison below: two empty or single-coloured pictures would also be equal.
    ASSERT_GT(early.picture.width, 0);
    const std::set<std::uint32_t> colours(early.picture.argb.begin(), early.picture.argb.end());
    EXPECT_GT(colours.size(), 2U) << "the frame, the rows and their captions";
    EXPECT_EQ(late.picture.width, early.picture.width);
    EXPECT_EQ(late.picture.height, early.picture.height);
    EXPECT_TRUE(late.picture.argb == early.picture.argb) << "the opened menu's pixels";
    EXPECT_EQ(late.captions, early.captions);
    EXPECT_EQ(late.captions[UserListBlock::kItemTitle], "three") << "filled for the row clicked";
    EXPECT_EQ(late.bold, early.bold);
    EXPECT_EQ(late.separators, early.separators);
    EXPECT_EQ(late.calls, early.calls);
    EXPECT_EQ(late.calls, (std::vector<std::int32_t>{1003})) << "the player of the row is called";
    EXPECT_FALSE(late.shownAfterTheCall);
    EXPECT_FALSE(early.shownAfterTheCall);
}

TEST_F(UserListTest, AllowingAndThenForbiddingALookerOnPostsTwoLinesAndLeavesNobodyAllowed)
{
    SeatThreeAndOneLooker();
    // The name holds both characters that need escaping. In the chat > becomes #> and # becomes
    // ##, so <c=255>#x is expected as <c=255#>##x.
    scene.app.AddLooker(1, SidePanelApp::Player(1011, "<c=255>#x", 1, true));
    scene.app.SetGamePlaying();
    UserListBar* bar = MakeBar();
    UserListBlock* block = bar->GetBlock();

    // The menu is opened again before each command and each caption check, because its texts are
    // set for the clicked row on opening. The same command code both allows and forbids; the
    // looker-on's present state decides which.
    RightClickRow(4);
    Command(block, UserListBlock::kLookOnPermission);
    EXPECT_TRUE(block->IsLookOnAllowed(1011));
    RightClickRow(4);
    EXPECT_EQ(block->GetMenu()->GetItem(UserListBlock::kItemPermission)->GetText(), kForbid);
    Command(block, UserListBlock::kLookOnPermission);
    EXPECT_FALSE(block->IsLookOnAllowed(1011));
    RightClickRow(4);
    EXPECT_EQ(block->GetMenu()->GetItem(UserListBlock::kItemPermission)->GetText(), kAllow);

    ASSERT_EQ(scene.app.connection.sent.size(), 2U);
    EXPECT_EQ(scene.app.connection.sent[0].id, 229560);
    // The answer carries the new state, 1 for allowed and 0 for forbidden, in the order of the two
    // commands.
    EXPECT_EQ(scene.app.connection.sent[0].answer, 1);
    EXPECT_EQ(scene.app.connection.sent[1].answer, 0);
    // The looker's name is his own words: it reaches the chat as text, not as markup.
    EXPECT_EQ(scene.ChatLines(), (std::vector<std::string>{
                                     //  <c=2906200>own允许#<c=255#>##x看牌 \r\n
                                     " <c=2906200>own\xD4\xCA\xD0\xED#<c=255#>##x\xBF\xB4\xC5\xC6 \r\n",
                                     //  <c=2906200>own禁止#<c=255#>##x看牌 \r\n
                                     " <c=2906200>own\xBD\xFB\xD6\xB9#<c=255#>##x\xBF\xB4\xC5\xC6 \r\n",
                                 }));
}

TEST_F(UserListTest, AFailedPermissionMessageChangesNeitherTheSetNorTheChat)
{
    SeatThreeAndOneLooker();
    scene.app.AddLooker(1, SidePanelApp::Player(1011, "mine", 1, true));
    scene.app.SetGamePlaying();
    // Makes sending fail. The permission and the chat line may change only after a successful
    // send, otherwise the list would show a permission that was never passed on.
    scene.app.connection.result = CGameConnection::kResultNotConnected;
    UserListBar* bar = MakeBar();
    RightClickRow(4);
    Command(bar->GetBlock(), UserListBlock::kLookOnPermission);
    EXPECT_FALSE(bar->GetBlock()->IsLookOnAllowed(1011));
    EXPECT_TRUE(scene.ChatLines().empty());
}

TEST_F(UserListTest, TheApplicationsForgetAndALookerLeavingEmptyThePermissions)
{
    SeatThreeAndOneLooker();
    scene.app.AddLooker(1, SidePanelApp::Player(1011, "mine", 1, true));
    scene.app.SetGamePlaying();
    UserListBar* bar = MakeBar();
    UserListBlock* block = bar->GetBlock();
    RightClickRow(4);
    Command(block, UserListBlock::kLookOnPermission);
    // Without this the last check would also pass if the permission had never been given.
    ASSERT_TRUE(block->IsLookOnAllowed(1011));
    // The event is addressed to the bar, which has to pass it on: the permissions are held by the
    // block.
    EventRecord forget{bar->GetId(), GameFrameEvents::kEventUserListForgetPermissions, 0, 0};
    bar->OnEvent(&forget);
    EXPECT_FALSE(block->IsLookOnAllowed(1011));
}

TEST_F(UserListTest, CallingAPlayerSendsTheCallAndShowsItAtOnceButNotInARandomSeatingRoom)
{
    SeatThreeAndOneLooker();
    UserListBar* bar = MakeBar();
    RightClickRow(2);
    Command(bar->GetBlock(), UserListBlock::kCall);
    ASSERT_EQ(scene.app.connection.sent.size(), 1U);
    EXPECT_EQ(scene.app.connection.sent[0].id, 201200);
    EXPECT_EQ(scene.app.connection.sent[0].userId, 1003);
    ASSERT_EQ(scene.app.notify.calls.size(), 1U);
    const std::vector<std::uint8_t>& call = scene.app.notify.calls[0];
    ASSERT_EQ(call.size(), 40U);
    // The record is ten little-endian 32-bit words, 40 bytes in all. Word 0 is the caller's id and
    // word 4, at byte 16, the id of the player called.
    const std::int32_t expected[] = {1001, 31, 3, 1, 1003, 3, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(platform::LoadLe32Signed(call.data() + 4 * i), expected[i]) << "word " << i;
    }
    EXPECT_FALSE(bar->GetBlock()->GetMenu()->IsShown());

    // The same row and command once more, now with the random seating flag set; the count staying
    // at 1 shows that no second call went out.
    scene.app.SetFlags13(0x8);
    RightClickRow(2);
    Command(bar->GetBlock(), UserListBlock::kCall);
    EXPECT_EQ(scene.app.connection.sent.size(), 1U);
}

TEST_F(UserListTest, ALeftPressOnAPlayerAsksForHisDetailsAndOnAnEmptyRowDoesNothing)
{
    SeatThreeAndOneLooker();
    MakeBar();
    // Row 1 holds player 1002. Row 5 is padding, because only rows 0 to 3 are taken, so it must
    // add no entry, not even one with id 0.
    for (int row : {1, 5}) {
        scene.User().Move(kLeft + 50, RowY(row));
        scene.User().Click(kLeft + 50, RowY(row));
        scene.NextUpdate();
    }
    EXPECT_EQ(scene.root->details, (std::vector<std::int32_t>{1002}));
}

TEST_F(UserListTest, ARefreshForgetsTheHoverAndMovingThePointerHighlightsAgain)
{
    SeatThreeAndOneLooker();
    UserListBar* bar = MakeBar();
    UserListBlock* block = bar->GetBlock();
    scene.User().Move(kLeft + 50, RowY(1));
    scene.NextUpdate();
    EXPECT_EQ(block->GetHovered(), 1);
    EXPECT_EQ(block->GetCanvas()->GetPixel(300, SidePanelScene::kRowHeight + 1), RGB(0x10, 0x20, 0x30))
        << "frame 0 under the pointer";
    scene.User().Move(kLeft + 50, RowY(5));
    scene.NextUpdate();
    EXPECT_EQ(block->GetHovered(), 1) << "an empty row takes no hover";

    // The pointer rests on an empty row, so the refresh finds nothing to highlight: the hover goes
    // to -1 and row 1 gets back the band of its shade.
    bar->Refresh();
    EXPECT_EQ(block->GetHovered(), -1);
    EXPECT_EQ(block->GetCanvas()->GetPixel(300, SidePanelScene::kRowHeight + 1), RGB(0x20, 0x30, 0x40));
    scene.User().Move(kLeft + 50, RowY(2));
    scene.NextUpdate();
    EXPECT_EQ(block->GetHovered(), 2);
}

TEST_F(UserListTest, TheWheelScrollsByARowWithinTheListAndTheHeaderFollowsSideways)
{
    SeatThreeAndOneLooker();
    UserListBar* bar = MakeBar();
    UserListBlock* block = bar->GetBlock();
    const double visibleTop = kTop + SidePanelScene::kHeaderHeight;
    EXPECT_EQ(block->GetTop(), visibleTop);
    // Five steps are more than the list can take. Two steps of 32 reach the limit of 64, and the
    // other three must leave the block where it is.
    for (int i = 0; i < 5; ++i) {
        EventRecord down{bar->GetId(), VELORIN_EVENT_STEP_DOWN, 0, 0};
        bar->OnEvent(&down);
    }
    // Eight rows of 32 in a view of 192: at most 64 pixels down.
    const double visible = kHeight - SidePanelScene::kHeaderHeight - SidePanelScene::kBarThickness;
    EXPECT_EQ(block->GetTop(), visibleTop - (8 * SidePanelScene::kRowHeight - visible));
    // One pixel below the view's top is 64 + 1 = 65 pixels into the block, and 65 / 32 gives row
    // 2.
    EXPECT_EQ(block->RowAtPoint(kLeft + 50, static_cast<int>(visibleTop) + 1), 2);
    // The scrolled block does reach up to this point, 59 pixels into it and so in row 1, but the
    // header covers it there and the row must not be hit.
    EXPECT_EQ(block->RowAtPoint(kLeft + 50, static_cast<int>(visibleTop) - 5), -1) << "above the view";

    // The columns (338) are wider than the view (230): a step right moves rows and header by 10.
    EventRecord right{bar->GetId(), VELORIN_EVENT_STEP_RIGHT, 0, 0};
    // At most 338 - 230 = 108 pixels can be scrolled sideways, so a single step is taken in full.
    // The header has to move by the same amount or the titles would no longer stand over their
    // columns.
    bar->OnEvent(&right);
    EXPECT_EQ(block->GetLeft(), kLeft - UserListBar::kHorizontalStep);
    EXPECT_EQ(bar->GetHeader()->GetLeft(), kLeft - UserListBar::kHorizontalStep);
}

// A plain PanelScene offers no row picture, so no block is made. Layout and Refresh must cope with
// the null block, and the bar must still be found in the scene by its name.
TEST(UserListBarWithoutSkin, WithoutTheRowPictureTheBarStaysEmpty)
{
    PanelScene scene;
    UserListBar* bar = scene.Add<UserListBar>();
    EXPECT_EQ(bar->GetBlock(), nullptr);
    bar->Layout();
    bar->Refresh();
    EXPECT_EQ(scene.Root().FindObject("UserListBar"), bar);
}

} // namespace
