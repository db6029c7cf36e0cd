/*
 * Drives the plate board of one card-table seat in a simulated scene and checks where its parts
 * stand, which image or frame they take and when they hide. The fixture builds the table view, the
 * two height settings and a few skins. NewBoard() makes a hidden board for a seat, and Seated()
 * also seats a player, binds the chair and places the board. The tests then call the board's
 * setters or hand it event records, and read positions, pixels and shown flags back. Seat 0 lies
 * at the bottom, 1 at the left, 2 and 3 along the top and 4 at the right.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cardgame/CardResourceNames.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "game/CMrVtPlayerBoard.h"
#include "game/GameResourceNames.h"
#include "tests/game/GameScene.h"

namespace {

constexpr int kL = CardScene::kLeft;
constexpr int kT = CardScene::kTop;
constexpr int kW = 1280;
constexpr int kH = 700;
// The scene's "PlayerBoardSmall" is 150 x 40; W / 6 = 213.
constexpr int kBh = 40;
// The view settings the boards read: the face height and the plate height (S = 200).
constexpr int kFaceHeight = 160;
constexpr int kEmoticonA = 0;  // #嗯哈
constexpr int kEmoticonB = 76; // #猪头

class CMrVtPlayerBoardTest : public ::testing::Test {
protected:
    // Prepares everything a board looks up, before any test makes one: the two heights as scene
    // settings, one character picture and two emoticon skins.
    CMrVtPlayerBoardTest()
    {
        view = scene.AddRecordingView(kW, kH);
        root = scene.Add<RecordingTableView>();
        root->SetName("GameFrame");
        scene.Scene().Root().SetIntSetting(50019, kFaceHeight);
        scene.Scene().Root().SetIntSetting(50016, kBh);
        scene.Scene().AddSkin("Character7Type3", CCardPlayerBoard::kAvatarWidth, CCardPlayerBoard::kAvatarHeight,
                              {0xFF0000});
        // Character 7 is what Seated() uses by default, so a seated player has an avatar unless
        // the test passes another character.
        scene.App().frame.characterImages[{7, 3}] = "Character7Type3";
        for (const int index : {kEmoticonA, kEmoticonB}) {
            // The names in the table start with '#', which the skin names lack: + 1 steps over it
            // before "qvf" is put in front. The skins have two frames, 48 x 48 each.
            scene.Scene().AddSkin(std::string("qvf") + (kEmoticonNames[index] + 1), 48, 48, {0x00FF00, 0x0000FF});
        }
    }

    // The board knows its seat but has no chair and has not been placed. This is enough for tests
    // of values that depend on the seat alone.
    CMrVtPlayerBoard* NewBoard(int seat)
    {
        auto* board = scene.Add<CMrVtPlayerBoard>();
        board->CreateBoard(seat);
        board->Hide();
        return board;
    }
    // The player is put into the scene before SetChair(), so that the board finds someone on the
    // chair it is bound to. The seat number doubles as the chair number, and the user id follows
    // from it: seat 3 gets 1003.
    CMrVtPlayerBoard* Seated(int seat, int character = 7)
    {
        scene.Seat(seat, 1000 + seat, "Player", character);
        CMrVtPlayerBoard* board = NewBoard(seat);
        board->SetChair(seat);
        board->PlaceBoard();
        return board;
    }
    // The casts cut fractions off, so a position of 369.5 compares as 369. Where half pixels
    // matter, as with the avatars' 67.5, the tests compare the doubles instead.
    static POINT At(BaseObject* object)
    {
        return {static_cast<LONG>(object->GetX()), static_cast<LONG>(object->GetY())};
    }
    // Reads one pixel just inside the plate's corner to tell which frame is drawn. GetPixel()
    // gives a COLORREF with red in the low byte, while skin colours are written 0xRRGGBB, so red
    // and blue are swapped: 0x0000FF comes back as 0xFF0000.
    std::uint32_t PlateCorner(CMrVtPlayerBoard* board)
    {
        const COLORREF c = board->GetNamePlate()->GetPixel(1, 1);
        return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }

    // Declared first and so destroyed last: the two pointers below are to objects made through the
    // scene, and the fixture never deletes them.
    GameScene scene;
    RecordingTableView* view = nullptr;
    RecordingTableView* root = nullptr;
};

TEST_F(CMrVtPlayerBoardTest, BoardsAndAvatarsLieAlongTheFiveSeats)
{
    struct Case {
        int seat;
        POINT board;
        double angle;
        double avatarX;
        double avatarY;
    };
    // Seat 0 is centred at 650, and seats 2 and 3 stand W / 6 = 213 to either side of it, at 437
    // and 863. Seat 0's plate centre is half a plate height above the table's bottom edge, 720 -
    // 20 = 700. The plates at the left and right edges stand turned.
    const Case cases[] = {
        {0, {650, 700}, 0, 650, 720 - 40 - 135},
        {1, {kL + 19, 375}, 270, kL + 39 + 67.5, 375},
        {2, {437, kT + 21}, 0, 437, kT + 41 + 135},
        {3, {863, kT + 21}, 0, 863, kT + 41 + 135},
        {4, {kL + kW - 20, 375}, 90, kL + kW - 40 - 67.5, 375},
    };
    for (const Case& c : cases) {
        CMrVtPlayerBoard* board = Seated(c.seat);
        EXPECT_EQ(At(board), c.board) << c.seat;
        EXPECT_DOUBLE_EQ(board->GetAngle(), c.angle) << c.seat;
        EXPECT_DOUBLE_EQ(board->GetAvatarCanvas()->GetX(), c.avatarX) << c.seat;
        EXPECT_DOUBLE_EQ(board->GetAvatarCanvas()->GetY(), c.avatarY) << c.seat;
        EXPECT_NE(board->IsAvatarShown(), 0) << c.seat;
        // Placing must set the angle, not add to it: added twice, seat 4 would stand at 180
        // instead of 90.
        board->PlaceBoard();
        EXPECT_DOUBLE_EQ(board->GetAngle(), c.angle) << c.seat << ": placed twice, turned once";
    }
}

// The anchor is asked of boards that were never bound to a chair or placed, so it has to come from
// the seat, the mode and the look-on flag, not from the board's current position.
TEST_F(CMrVtPlayerBoardTest, TheClockAnchorFollowsTheSeatAndTheLeadMode)
{
    struct Case {
        int seat;
        int mode;
        bool lookOn;
        // Seat 0 shifts sideways: 650 - 80 = 570 in mode 1, 650 - 200 = 450 in mode 0, and back to
        // the middle, 650, when looking on. The other seats stand S + 30 = 230 in from their own
        // edge, for example 1290 - 230 = 1060 at seat 4.
        POINT at;
    };
    // S = 200.
    const Case cases[] = {
        {0, 1, false, {570, 472}}, {0, 0, false, {450, 472}}, {0, 1, true, {650, 472}},   {1, 1, false, {240, 375}},
        {2, 0, false, {437, 250}}, {3, 1, false, {863, 250}}, {4, 0, false, {1060, 375}},
    };
    for (const Case& c : cases) {
        // The identity is set before the board is made and again for each case, since a look-on
        // flag left from the case before would move seat 0's anchor.
        scene.App().SetIdentity(1, 0, 0, c.lookOn ? 1 : 0);
        CMrVtPlayerBoard* board = NewBoard(c.seat);
        POINT at{};
        board->GetThrowAnchor(&at, c.mode);
        EXPECT_EQ(at, c.at) << c.seat << " mode " << c.mode;
    }
}

TEST_F(CMrVtPlayerBoardTest, TheSignStandsBesideTheAvatarOrAtItsSeat)
{
    struct Case {
        int w;
        int seat;
        int character; // 0: no avatar
        // Without an avatar, seats 0, 1 and 4 count d in from their edge: 1290 - 222 = 1068. With
        // one, the sign at seats 0, 2 and 3 stands 127 to the side of the seat's column: 650 + 127
        // = 777, 437 - 127 = 310 and 863 + 127 = 990.
        POINT at;
    };
    // d = 222 for a face height of 160.
    const Case cases[] = {
        {kW, 0, 0, {650, 720 - 222}},
        {kW, 1, 0, {kL + 222, 370}},
        {kW, 2, 0, {437, 250}},
        {kW, 3, 0, {863, 250}},
        {kW, 4, 0, {1068, 370}},
        {kW, 0, 7, {777, 720 - 40 - 135}},
        {kW, 1, 7, {310, 370}},
        {kW, 2, 7, {310, 232}},
        {kW, 3, 7, {990, 232}},
        {kW, 4, 7, {990, 370}},
        {800, 2, 7, {10 + 400 - 133 - 127, 202}},
    };
    for (const Case& c : cases) {
        // Only the width changes between cases. At 800, W / 6 is 133, so seat 2's column is 10 +
        // 400 - 133 = 277 and the sign lands at 150; its height also differs, 202 against 232.
        view->SetRect(RECT{kL, kT, kL + c.w, kT + kH});
        CMrVtPlayerBoard* board = Seated(c.seat, c.character);
        board->ShowReady();
        // An assertion rather than an expectation, because the next line reads through the
        // pointer.
        ASSERT_NE(board->GetSign(), nullptr);
        EXPECT_EQ(At(board->GetSign()), c.at) << c.w << " seat " << c.seat << " character " << c.character;
    }
}

TEST_F(CMrVtPlayerBoardTest, TheRoleWordShowsTheRoleAndHidesWithoutOne)
{
    struct Case {
        int shown;
        int role;
        const char* image; // nullptr: hidden
    };
    // The shown flag and the role must both allow the word: roles 0 and -1 hide it even when it is
    // asked for, and a flag of 0 hides it even for a valid role. Role 4 still shows a word, the
    // unknown one.
    const Case cases[] = {
        {1, 1, kRoleWordEmperor}, {1, 2, kRoleWordGuard}, {1, 3, kRoleWordRebel}, {1, 4, kRoleWordUnknown},
        {1, 0, nullptr},          {1, -1, nullptr},       {0, 1, nullptr},
    };
    CMrVtPlayerBoard* board = Seated(2);
    board->Show();
    for (const Case& c : cases) {
        board->SetRoleWord(c.shown, c.role);
        SpriteObject* word = board->GetRoleWordSprite();
        EXPECT_EQ(word->IsShown() != 0, c.image != nullptr) << c.shown << "/" << c.role;
        if (c.image != nullptr) {
            EXPECT_EQ(scene.ImageName(word), c.image) << c.role;
        }
    }
    // The last case left the word hidden, so it is shown again before the redraw and the reset are
    // tried on it.
    board->SetRoleWord(1, 3);
    board->DrawNamePlate();
    EXPECT_NE(board->GetRoleWordSprite()->IsShown(), 0) << "a redrawn plate keeps the word";
    board->ResetState();
    EXPECT_EQ(board->GetRoleWordSprite()->IsShown(), 0) << "a new round hides it";
    EXPECT_EQ(board->IsRoleShown(), 0);
}

TEST_F(CMrVtPlayerBoardTest, ThePlateFrameFollowsHoverAndTheRoyalFlag)
{
    CMrVtPlayerBoard* board = Seated(0);
    struct Case {
        bool hovered;
        int royal;
        int frame;
    };
    // The frame is the hover state plus twice the royal flag, so hovered and royal together give 1
    // + 2 = 3.
    const Case cases[] = {{false, 0, 0}, {true, 0, 1}, {false, 1, 2}, {true, 1, 3}};
    for (const Case& c : cases) {
        // Hover reaches the board as an event that carries the board's own id, just as a pointer
        // entering or leaving the plate would report it.
        EventRecord hover{board->GetId(),
                          c.hovered ? CCardPlayerBoard::kEventPlateEnter : CCardPlayerBoard::kEventPlateLeave, 0, 0};
        board->SetRoyalPlate(c.royal);
        board->OnEvent(&hover);
        EXPECT_EQ(PlateCorner(board), scene.SkinColour(kPlayerBoardSmall, c.frame)) << c.frame;
    }
    // The loop ended hovered and royal, so frame 3 is the one that has to survive the highlight.
    board->SetHighlight(1);
    EXPECT_EQ(PlateCorner(board), scene.SkinColour(kPlayerBoardSmall, 3)) << "the turn does not change the frame";
    board->SetChair(0);
    EXPECT_EQ(board->IsRoyalPlate(), 0) << "binding a chair clears the royal frames";
}

TEST_F(CMrVtPlayerBoardTest, ThePlaceMarkShowsOnlyPlacesOneToFive)
{
    struct Case {
        int seat;
        POINT at;
    };
    const Case cases[] = {
        {0, {650, 620}}, {1, {kL + 135, 366}}, {2, {437, kT + 100}}, {3, {863, kT + 100}}, {4, {kL + kW - 135, 366}},
    };
    for (const Case& c : cases) {
        CMrVtPlayerBoard* board = Seated(c.seat);
        // The sprite is made by the first valid place, so both bad values are tried before it
        // exists, and 6 once more afterwards, when it must neither change nor hide the mark.
        board->ShowPlace(0);
        board->ShowPlace(6);
        EXPECT_EQ(board->GetPlaceSprite(), nullptr) << "places out of range make nothing";
        board->ShowPlace(3);
        SpriteObject* place = board->GetPlaceSprite();
        ASSERT_NE(place, nullptr);
        // Frames count from 0 and places from 1, so place 3 is frame 2.
        EXPECT_EQ(scene.Frame(place), 2);
        EXPECT_EQ(At(place), c.at) << c.seat;
        board->ShowPlace(6);
        EXPECT_EQ(scene.Frame(place), 2) << "6 leaves the mark as it was";
        EXPECT_NE(place->IsShown(), 0);
        board->HidePlace();
        EXPECT_EQ(place->IsShown(), 0);
    }
}

// HasEmoticon() and SplitChatLine() are run on the same lines and have to agree: a '#' counts only
// where a complete known name follows it. Anything else, a lone '#' included, stays in the
// surrounding text.
TEST_F(CMrVtPlayerBoardTest, AChatLineIsCutIntoEmoticonsAndText)
{
    const std::string a = kEmoticonNames[kEmoticonA];
    const std::string b = kEmoticonNames[kEmoticonB];
    const std::string text = "\xC4\xE3\xBA\xC3"; // 你好
    using Tokens = std::vector<std::pair<bool, std::string>>;
    struct Case {
        const char* what;
        std::string line;
        bool hasEmoticon;
        Tokens tokens;
    };
    // The text is in a double-byte encoding, so names and text are compared as raw bytes. In "#" +
    // a the line starts with two '#': the first becomes text of its own and the second opens the
    // name. An empty line gives no tokens at all.
    const Case cases[] = {
        {"emoticon, text, emoticon", a + text + b, true, {{true, a}, {false, text}, {true, b}}},
        {"a # that names nothing", "#ab" + text, false, {{false, "#ab" + text}}},
        {"a name cut short at the end", text + a.substr(0, 3), false, {{false, text + a.substr(0, 3)}}},
        {"a stray # before a name", "#" + a, true, {{false, "#"}, {true, a}}},
        {"a name inside the text", text + a, true, {{false, text}, {true, a}}},
        {"plain text", "abc", false, {{false, "abc"}}},
        {"empty", "", false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CMrVtPlayerBoard::HasEmoticon(c.line), c.hasEmoticon) << c.what;
        Tokens tokens;
        for (const auto& token : CMrVtPlayerBoard::SplitChatLine(c.line)) {
            tokens.emplace_back(token.emoticon, token.text);
        }
        EXPECT_EQ(tokens, c.tokens) << c.what;
    }
}

TEST_F(CMrVtPlayerBoardTest, TheBubbleShowsTheEmoticonsInOrderAndHidesFiveSecondsAfterTheLastLine)
{
    CMrVtPlayerBoard* board = Seated(3);
    const std::string a = kEmoticonNames[kEmoticonA];
    const std::string b = kEmoticonNames[kEmoticonB];
    // 你好
    board->ShowChatBubble(a + "\xC4\xE3\xBA\xC3" + b);
    // The bubble's contents are read after an update of the scene, here and again after the second
    // line.
    scene.Scene().NextUpdate();
    CanvasObject* bubble = board->GetBubble();
    EXPECT_NE(bubble->IsShown(), 0);
    // These pointers are used before the second line only, as that line drops the emoticons they
    // point to. The bubble canvas itself is kept and is checked to the end through the same
    // pointer.
    std::vector<SpriteObject*> emoticons = board->GetBubbleEmoticons();
    ASSERT_EQ(emoticons.size(), 2u);
    EXPECT_LT(emoticons[0]->GetX(), emoticons[1]->GetX()) << "the first name first";
    // 48 for the first, 2 x 15 for the text.
    EXPECT_DOUBLE_EQ(emoticons[1]->GetX() - emoticons[0]->GetX(), 48 + 30);

    scene.Scene().AdvanceMs(3000);
    board->ShowChatBubble("abc");
    scene.Scene().NextUpdate();
    EXPECT_TRUE(board->GetBubbleEmoticons().empty()) << "the new line drops the old emoticons";
    // Now 6 s after the first line but 3 s after the second: a timer not restarted by the second
    // line would have hidden the bubble already. The next step reaches 5.1 s after the second
    // line.
    scene.Scene().AdvanceMs(3000);
    EXPECT_NE(bubble->IsShown(), 0) << "five seconds count from the second line";
    scene.Scene().AdvanceMs(2100);
    EXPECT_EQ(bubble->IsShown(), 0);
}

TEST_F(CMrVtPlayerBoardTest, TheBombCountShowsBesideTheNameAndHidesAtNone)
{
    CMrVtPlayerBoard* board = Seated(0);
    board->Show();
    board->ShowBombCount(2);
    CanvasObject* bomb = board->GetBombCanvas();
    EXPECT_NE(bomb->IsShown(), 0);
    // The board's left 575 + the anchor (75 + 56) + 10 + 40, then + 10 on a wide table.
    EXPECT_DOUBLE_EQ(bomb->GetX(), 575 + 131 + 10 + 40 + 10);
    EXPECT_DOUBLE_EQ(bomb->GetY(), board->GetY());
    board->ShowBombCount(0);
    EXPECT_EQ(bomb->IsShown(), 0);
    // A negative count is treated like 0 and leaves the mark hidden.
    board->ShowBombCount(-3);
    EXPECT_EQ(bomb->IsShown(), 0);
}

// At every seat the bomb count stays on the table beside its plate, on the plate's own line: the
// side seats' plates stand turned, and their counts turn with them instead of standing off the
// table's edge or across the seat's cards.
TEST_F(CMrVtPlayerBoardTest, TheBombCountStaysOnThePlatesLineInsideTheTableAtEverySeat)
{
    for (int seat = 0; seat < 5; ++seat) {
        SCOPED_TRACE(seat);
        CMrVtPlayerBoard* board = Seated(seat);
        board->Show();
        board->ShowBombCount(2);
        CanvasObject* bomb = board->GetBombCanvas();
        ASSERT_NE(bomb->IsShown(), 0);
        // Seats 1 and 4 have their plates at 270 and 90 degrees. A count turned with them covers
        // its height across and its width down, so the two are swapped before the edges are
        // compared with the table.
        const bool turned = seat == 1 || seat == 4;
        const double halfW = (turned ? bomb->GetHeight() : bomb->GetWidth()) / 2;
        const double halfH = (turned ? bomb->GetWidth() : bomb->GetHeight()) / 2;
        EXPECT_GE(bomb->GetX() - halfW, kL);
        EXPECT_LE(bomb->GetX() + halfW, kL + kW);
        EXPECT_GE(bomb->GetY() - halfH, kT);
        EXPECT_LE(bomb->GetY() + halfH, kT + kH);
        if (turned) {
            EXPECT_NEAR(bomb->GetX(), board->GetX(), 0.01) << "on the turned plate's line";
            EXPECT_NEAR(bomb->GetAngle(), board->GetAngle(), 0.01);
        } else {
            EXPECT_NEAR(bomb->GetY(), board->GetY(), 0.01) << "on the plate's line";
        }
        // Placing again must carry the count along, because it is already showing when the board
        // moves.
        board->PlaceBoard();
        EXPECT_NEAR(turned ? bomb->GetX() - board->GetX() : bomb->GetY() - board->GetY(), 0, 0.01)
            << "placed again, the board keeps its count on its line";
    }
}

TEST_F(CMrVtPlayerBoardTest, ClearingTheChairTakesEveryMarkAway)
{
    // Every mark is switched on first, so that the checks below see ClearChair() take it away and
    // not a mark that was never there. The place and bomb objects outlive the clearing; they are
    // just hidden.
    CMrVtPlayerBoard* board = Seated(1);
    board->SetRoyalPlate(1);
    board->ShowPlace(1);
    board->ShowBombCount(3);
    board->SetCardsLeft(12);
    board->ShowAutoPlay(1);
    board->ClearChair();
    EXPECT_EQ(board->GetChair(), -1);
    EXPECT_EQ(board->IsShown(), 0);
    EXPECT_EQ(board->IsRoyalPlate(), 0);
    EXPECT_EQ(board->GetPlaceSprite()->IsShown(), 0);
    EXPECT_EQ(board->GetBombCanvas()->IsShown(), 0);
    EXPECT_EQ(board->IsAvatarShown(), 0);
    EXPECT_EQ(board->GetStatusMark()->IsShown(), 0) << "no rank badge to fall back to";
}

TEST_F(CMrVtPlayerBoardTest, TheStatusMarkBlinksThreeTimesAndFallsBackToNothingWithoutARank)
{
    CMrVtPlayerBoard* board = Seated(4);
    board->Show();
    // Both states run on one board, one after the other, so the second also shows that the first
    // left nothing behind.
    for (const bool offline : {false, true}) {
        offline ? board->ShowOffline(1) : board->ShowAutoPlay(1);
        SpriteObject* mark = board->GetStatusMark();
        EXPECT_EQ(scene.ImageName(mark), offline ? kAnimationOffline : kAnimationAutoPlay);
        EXPECT_NE(mark->IsShown(), 0);
        // 20 s is far longer than the blinking, so the alpha is read at rest. A blink stopped
        // halfway would leave the mark partly transparent.
        scene.Scene().AdvanceMs(20000);
        EXPECT_NE(mark->IsShown(), 0);
        EXPECT_DOUBLE_EQ(mark->GetAlpha(), 1.0) << "three blinks end at full alpha";
        offline ? board->ShowOffline(0) : board->ShowAutoPlay(0);
        EXPECT_EQ(mark->IsShown(), 0);
        EXPECT_EQ(board->IsOffline(), 0);
    }
}

} // namespace
