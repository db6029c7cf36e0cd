// The game's root object and main frame: the skin loaded in its order from the program folder,
// the halo at its own size 3/7 of the way down the table, the side panel and the table view made
// as the root object's children at the side panel's width, and the main frame's dialog bar. With
// the skin the build generated, the frame's gear and the settings board answer the pointer through
// the engine's input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "cardgame/CCardSprite.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/CheckBoxObject.h"
#include "engine/core/EngineFiles.h"
#include "engine/core/EngineMessageBox.h"
#include "engine/core/MusicModule.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/panel/AdvertBar.h"
#include "framework/panel/InputBar.h"
#include "framework/panel/ListScrollBar.h"
#include "framework/panel/UserListBar.h"
#include "framework/shell/ShellResourceNames.h"
#include "game/CMainFrame.h"
#include "game/CMrVtBars.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtGameFrame.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtNotify.h"
#include "game/CMrVtSetBoard.h"
#include "game/CMrVtTable.h"
#include "game/GameRecords.h"
#include "game/GameResourceNames.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/WindowDisplay.h"
#include "tests/engine/controls/ControlScene.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/game/MrVtTestFrame.h"
#include "tests/support/PrivateRuntimeFolder.h"

namespace {

struct Drawn {
    int x, y, w, h;
    bool operator==(const Drawn&) const = default;
};

// The root object with what it loads and draws written down instead of reaching the engine's files.
class ProbeGameFrame : public CMrVtGameFrame {
public:
    std::uint32_t RegisterResourceFile(const char* path, const char* name) override
    {
        loaded.push_back(std::string("file|") + path + "|" + (name == nullptr ? "-" : name));
        return 1;
    }
    BOOL LoadResourcePack(const char* path) override
    {
        loaded.push_back(std::string("pack|") + path);
        return std::string(path).find(refused) != std::string::npos ? FALSE : TRUE;
    }
    void DrawToBackground(const ImageView* view, int x, int y, int w, int h, double angle) override
    {
        (void)angle;
        if (view != nullptr && view->width == kHaloWidth && view->height == kHaloHeight) {
            halos.push_back({x, y, w, h});
        }
    }
    void CreateChildren() override {}

    static constexpr int kHaloWidth = 100;
    static constexpr int kHaloHeight = 80;
    std::string refused = "\\"; // the packs whose path holds this do not load: all by default
    std::vector<std::string> loaded;
    std::vector<Drawn> halos;
};

TEST(CMrVtGameFrame, TheSkinIsLoadedFromTheProgramFolderInItsOrder)
{
    ControlScene scene;
    ProbeGameFrame frame;
    frame.LoadResources();
    const std::vector<std::string> expected = {
        "file|" + MakeModulePath("skins\\advertback.bmp") + "|-",
        "pack|" + MakeModulePath("skins\\frame.qvr"),
        "pack|" + MakeModulePath("skins\\common.qvr"),
        // skins\聊天框资源包.qvr
        "pack|" + MakeModulePath("skins\\\xC1\xC4\xCC\xEC\xBF\xF2\xD7\xCA\xD4\xB4\xB0\xFC.qvr"),
        "pack|" + MakeModulePath("skins\\qvface_suisui.qvr"),
        "pack|" + MakeModulePath("skins\\qvfaces_suisui.qvr"),
        "pack|" + MakeModulePath("skins\\sound.qvr"),
    };
    EXPECT_EQ(frame.loaded, expected);
}

TEST(CMrVtGameFrame, APackThatDoesNotLoadIsNamedToTheUserAsItStandsOnDiskOnceTheTableIsEntered)
{
    ControlScene scene;
    std::vector<std::string> boxes;
    SetEngineMessageBoxHandler([&](const std::string& text, const std::string&) { boxes.push_back(text); });
    ProbeGameFrame frame;
    frame.refused = "common";
    frame.LoadResources();
    EXPECT_TRUE(boxes.empty()) << "the box waits until the table is entered";
    frame.Start();
    frame.refused = "nothing";
    frame.LoadResources();
    frame.Start();
    SetEngineMessageBoxHandler({});
    ASSERT_EQ(boxes.size(), 1u) << "one box for the pack that did not load, none when all did";
    const std::string common = platform::SystemPath(platform::NativePath(MakeModulePath("skins\\common.qvr")));
    EXPECT_NE(boxes[0].find("\n" + common + "\n"), std::string::npos) << platform::GbkToUtf8(boxes[0]);
    EXPECT_EQ(boxes[0].find('\\'), std::string::npos) << "a backslash path: " << platform::GbkToUtf8(boxes[0]);
    EXPECT_EQ(boxes[0].find("frame.qvr"), std::string::npos) << "only what failed is named";
}

TEST(CMrVtGameFrame, TheHaloKeepsItsSizeAndSitsThreeSeventhsDownTheTable)
{
    ControlScene scene;
    ProbeGameFrame* frame = scene.Add<ProbeGameFrame>();
    scene.AddSkin(kTableHalo, ProbeGameFrame::kHaloWidth, ProbeGameFrame::kHaloHeight, {0x123456});
    struct Case {
        RECT table;
        Drawn halo;
    };
    const Case cases[] = {
        // 700 high: the centre 300 below the top; 1000 wide: the centre at 500.
        {{10, 20, 1010, 720}, {10 + 500 - 50, 20 + 300 - 40, 100, 80}},
        // Integer arithmetic: 3 * 101 / 7 = 43, 51 / 2 = 25.
        {{0, 0, 51, 101}, {25 - 50, 43 - 40, 100, 80}},
        {{0, 0, 700, 700}, {300, 300 - 40, 100, 80}},
    };
    for (const Case& c : cases) {
        frame->halos.clear();
        frame->DrawTableHalo(c.table);
        EXPECT_EQ(frame->halos, std::vector<Drawn>{c.halo});
    }
}

TEST(CMrVtGameFrame, WithoutAHaloImageNothingIsDrawnForIt)
{
    ControlScene scene;
    ProbeGameFrame* frame = scene.Add<ProbeGameFrame>();
    frame->halos.clear();
    frame->DrawTableHalo(RECT{0, 0, 700, 700});
    EXPECT_TRUE(frame->halos.empty());
}

// Its children: the side panel at the root object's side panel width and the table view.
TEST(CMrVtGameFrame, TheSidePanelAndTheTableViewAreItsChildren)
{
    SettingsFolders folders;
    MrVtTestApp app;
    app.SetGameFrame(nullptr);
    ControlScene scene;
    // Its creation makes them.
    auto* frame = scene.Add<CMrVtGameFrame>();
    ASSERT_NE(dynamic_cast<CMrVtMainView*>(frame->GetMainGame()), nullptr);
    EXPECT_STREQ(frame->GetMainGame()->GetName(), "MainGame");
    // The game's own side panel with the game's phrases, not the framework's.
    auto* panel = dynamic_cast<CMrVtBars*>(frame->GetSubSystem());
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetName(), "SubSystem");
    ASSERT_NE(panel->GetInputBar(), nullptr);
    const std::list<std::string>& phrases = panel->GetInputBar()->GetPhrases();
    EXPECT_TRUE(std::equal(phrases.begin(), phrases.end(), CMrVtBars::QuickChatPhrases().begin(),
                           CMrVtBars::QuickChatPhrases().end()));
    panel->SetRect(RECT{540, 30, 790, 590});
    EXPECT_EQ(panel->GetInputBar()->GetWidth(), 250) << "the input bar as wide as the panel";
    EXPECT_EQ(frame->GetSidePanelNormalWidth(), frame->GetSidePanelWidth());
    EXPECT_EQ(frame->GetSidePanelShownWidth(), frame->GetSidePanelWidth());
}

TEST(CMainFrame, TheWindowHasItsDialogBarWhileItExists)
{
    testsupport::PrivateRuntimeFolder runtime;
    CMainFrame frame;
    EXPECT_EQ(frame.GetDialogBar(), nullptr);
    ASSERT_TRUE(frame.Create("mrvt", 0, 0, RECT{0, 0, 10, 10}, nullptr));
    platform::Window* bar = frame.GetDialogBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->GetSafeHwnd(), frame.GetSafeHwnd());
    frame.Destroy();
    EXPECT_EQ(frame.GetDialogBar(), nullptr);
}

// The root object as the program shows it in a 1280 x 800 window, over the skin packs the build
// generated beside the test program (loaded before the frame is made: the scene's program folder is
// a fresh one), with the game's settings at their defaults but the music on.
struct FramedTable {
    explicit FramedTable(bool effects = false)
    {
        app.SetGameFrame(nullptr);
        app.Settings().music = 1;
        app.Settings().soundEffect = effects ? 1 : 0;
        for (const char* pack : kGamePacks) {
            EXPECT_GT(scene.Resources().LoadPackFile(bin + pack), 0) << pack << " in " << bin;
        }
        frame = scene.Add<CMrVtGameFrame>();
        frame->Layout();
        view = dynamic_cast<CMrVtMainView*>(frame->GetMainGame());
    }
    void Click(int x, int y)
    {
        scene.User().Move(x, y);
        scene.User().Click(x, y);
        scene.NextUpdate();
        scene.NextUpdate();
    }
    bool BoardShown()
    {
        CMrVtSetBoard* board = view != nullptr ? view->GetSetBoard() : nullptr;
        return board != nullptr && board->IsShown() != 0;
    }

    // The top bar's buttons from the right: close, fit and minimise (24 pixels each) 5 pixels in
    // from the edge, then help and the gear, on the bar's middle line.
    static constexpr int kGearX = 1280 - 5 - 3 * 24 - 24 - 12;
    static constexpr int kGearY = 13;

    const std::string bin = platform::ProgramFolder();
    SettingsFolders folders;
    MrVtTestApp app;
    ControlScene scene{1280, 800};
    CMrVtGameFrame* frame = nullptr;
    CMrVtMainView* view = nullptr;
};

class GameFrameInput : public ::testing::Test {
protected:
    void Click(int x, int y) { table.Click(x, y); }
    bool BoardShown() { return table.BoardShown(); }

    static constexpr int kGearX = FramedTable::kGearX;
    static constexpr int kGearY = FramedTable::kGearY;

    FramedTable table;
    MrVtTestApp& app = table.app;
    ControlScene& scene = table.scene;
    CMrVtMainView*& view = table.view;
};

TEST_F(GameFrameInput, TheGearOpensAndClosesTheSettingsBoardAtEachPressAnywhereOnIt)
{
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(BoardShown());
    // Its middle lies between the gear's strokes; its corners are clear of them.
    const struct {
        const char* where;
        int dx, dy;
    } presses[] = {{"middle", 0, 0}, {"top left", -8, -6}, {"bottom right", 8, 6}, {"middle again", 0, 0}};
    bool shown = false;
    for (const auto& press : presses) {
        SCOPED_TRACE(press.where);
        // The pointer comes from the table, as a player's does.
        scene.User().Move(kGearX, 200);
        scene.NextUpdate();
        Click(kGearX + press.dx, kGearY + press.dy);
        shown = !shown;
        EXPECT_EQ(BoardShown(), shown);
    }
}

// The table's mark lies on the felt from the first frame on, as it does after the window's size
// changed: without it the same part of the screen looks otherwise.
TEST_F(GameFrameInput, TheTablesMarkIsOnTheFirstFrame)
{
    ASSERT_NE(view, nullptr);
    SpriteObject* mark = view->GetTablePattern();
    ASSERT_NE(mark, nullptr);
    ASSERT_GT(mark->GetWidth(), 0);
    scene.NextUpdate();
    const auto area = [&] {
        return scene
            .Capture(static_cast<int>(mark->GetLeft()), static_cast<int>(mark->GetTop()),
                     static_cast<int>(mark->GetWidth()), static_cast<int>(mark->GetHeight()))
            .argb;
    };
    const std::vector<std::uint32_t> first = area();
    mark->Hide();
    mark->Invalidate();
    scene.NextUpdate();
    EXPECT_NE(first, area()) << "the first frame does not show the mark";
}

TEST_F(GameFrameInput, OkOnTheSettingsBoardLeavesThePlayingSongWhereItIs)
{
    ASSERT_NE(view, nullptr);
    MidiStreamPlayer* song = scene.Music().GetMidiPlayer();
    ASSERT_NE(song, nullptr) << "the view starts the song when the music is on";
    ASSERT_NE(scene.Music().IsChannelActive(0), 0);
    Click(kGearX, kGearY);
    ASSERT_TRUE(BoardShown());
    CMrVtSetBoard* board = view->GetSetBoard();
    // OK lies 84 pixels in from the board's left edge, 187 down from its top.
    Click(static_cast<int>(board->GetLeft()) + 84, static_cast<int>(board->GetTop()) + 187);
    ASSERT_FALSE(BoardShown()) << "OK closes the board";
    EXPECT_EQ(scene.Music().GetMidiPlayer(), song) << "the song was not loaded again";
    EXPECT_NE(scene.Music().IsChannelActive(0), 0);
    // With the music switched off there, OK stops it.
    Click(kGearX, kGearY);
    ASSERT_TRUE(BoardShown());
    CheckBoxObject* music = board->GetCheckBox(CMrVtSetBoard::kMusic);
    ASSERT_NE(music, nullptr);
    Click(static_cast<int>(music->GetX()), static_cast<int>(music->GetY()));
    Click(static_cast<int>(board->GetLeft()) + 84, static_cast<int>(board->GetTop()) + 187);
    EXPECT_EQ(app.Settings().music, 0);
    EXPECT_EQ(scene.Music().IsChannelActive(0), 0);
}

// Whether each channel of two pixels (0x00RRGGBB) lies within tolerance of the other's.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) {
            return false;
        }
    }
    return true;
}

// The user list's two scroll bars as the skin draws them: the track and the thumb keep their
// rounded ends and are filled all the way between them, however long the page makes the thumb.
TEST_F(GameFrameInput, TheUserListsScrollBarsAreFilledBetweenTheirEnds)
{
    auto* panel = dynamic_cast<SubSystem*>(table.frame->GetSubSystem());
    ASSERT_NE(panel, nullptr);
    UserListBar* list = panel->GetUserListBar();
    ASSERT_NE(list, nullptr);
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        ListScrollBar* bar = vertical ? list->GetVerticalBar() : list->GetHorizontalBar();
        ASSERT_NE(bar, nullptr);
        CanvasObject* track = bar->GetTrack();
        CanvasObject* thumb = bar->GetThumb();
        ASSERT_NE(track, nullptr);
        ASSERT_NE(thumb, nullptr);
        // A point on the part's middle line, `along` pixels from its start edge.
        const auto pixel = [&](CanvasObject& part, double along) {
            const double x = vertical ? part.GetX() : part.GetLeft() + along;
            const double y = vertical ? part.GetTop() + along : part.GetY();
            return scene.PixelAt(static_cast<int>(x), static_cast<int>(y));
        };
        const double thumbLength = vertical ? thumb->GetHeight() : thumb->GetWidth();
        ASSERT_GT(thumbLength, 60) << "a thumb long enough to show its middle";
        if (SpriteObject* grip = bar->GetGrip()) {
            grip->Hide(); // the grip's stripes lie on the thumb's centre
        }
        scene.Redraw();
        // Just past the rounded end, and a third of the way along.
        EXPECT_PRED3(Near, pixel(*thumb, 10), pixel(*thumb, thumbLength / 3), 12) << "the thumb's middle is not filled";
        thumb->Hide();
        thumb->Invalidate();
        scene.Redraw();
        const double trackLength = vertical ? track->GetHeight() : track->GetWidth();
        EXPECT_PRED3(Near, pixel(*track, trackLength - 12), pixel(*track, trackLength / 2), 8)
            << "the track's middle is not filled";
    }
}

// With the music and the effects on, the song plays at the table, goes on when 开始 is pressed and
// through the round's deal, which unloads its own sound before each play, and into the next round.
TEST(GameFrameSong, TheSongPlaysOnThroughTheRoundsThatStartIsPressedFor)
{
    for (const bool effects : {true, false}) {
        SCOPED_TRACE(effects ? "the effects on" : "the effects off");
        FramedTable table(effects);
        CMrVtMainView* view = table.view;
        ASSERT_NE(view, nullptr);
        MusicModule& music = table.scene.Music();
        ASSERT_NE(music.IsChannelActive(0), 0) << "the view starts the song when the music is on";
        // The framework tells the view of the seated players once the seat is entered: 开始 shows.
        EventRecord seated{view->GetId(), 80000011, 0, 0};
        view->OnEvent(&seated);
        ButtonObject* start = view->GetStartButton();
        ASSERT_NE(start, nullptr);
        ASSERT_NE(start->IsShown(), 0);
        table.Click(static_cast<int>(start->GetX()), static_cast<int>(start->GetY()));
        EXPECT_EQ(start->IsShown(), 0) << "the click did not reach 开始";
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            // The server starts the round: the deal runs its hundred cards.
            StartRecord record = InitialTableRecord().start;
            record.nBanker = 0;
            record.nBout = round;
            record.nEmperorCardID = 40;
            record.nEmperorCardPosition = 17;
            std::vector<std::uint8_t> body(StartRecord::kBytes);
            record.Write(body.data());
            table.app.GetNotify()->DispatchNotify(CMrVtNotify::kGameStart, body.data(), body.size());
            table.scene.AdvanceMs(30 * 110);
            ASSERT_EQ(music.CachedCount() > 0, effects) << "the deal's sound follows the effects' switch";
            ASSERT_NE(music.GetMidiPlayer(), nullptr) << "the song was discarded";
            EXPECT_NE(music.IsChannelActive(0), 0) << "the song stopped";
        }
    }
}

// The brightness of a pixel (0x00RRGGBB), 0 to 255.
int Brightness(std::uint32_t rgb)
{
    return static_cast<int>((((rgb >> 16) & 0xFF) * 299 + ((rgb >> 8) & 0xFF) * 587 + (rgb & 0xFF) * 114) / 1000);
}

// The advert bar's two tabs say which one is shown: at the start the score table's (the advert's
// comes back by itself later), after a click on the advert tab that one; the active tab's face
// stands out clearly from the other's.
TEST_F(GameFrameInput, TheActiveTabOfTheAdvertBarStandsOutFromTheOther)
{
    auto* panel = dynamic_cast<SubSystem*>(table.frame->GetSubSystem());
    ASSERT_NE(panel, nullptr);
    AdvertBar* bar = panel->GetAdvertBar();
    ASSERT_NE(bar, nullptr);
    ButtonObject* advert = bar->GetAdvertTab();
    ButtonObject* score = bar->GetSecondTab();
    ASSERT_NE(advert, nullptr);
    ASSERT_NE(score, nullptr);
    // The face beside the label, left of its text.
    const auto face = [&](ButtonObject* tab) {
        return Brightness(scene.PixelAt(static_cast<int>(tab->GetLeft()) + 8, static_cast<int>(tab->GetY())));
    };
    scene.User().Move(640, 400);
    scene.NextUpdate();
    scene.Redraw();
    const int active = face(score);
    const int other = face(advert);
    EXPECT_GE(std::abs(active - other), 80) << "the score tab, shown at the start, does not stand out";
    Click(static_cast<int>(advert->GetX()), static_cast<int>(advert->GetY()));
    scene.User().Move(640, 400);
    scene.NextUpdate();
    scene.Redraw();
    EXPECT_NEAR(face(advert), active, 8) << "the advert tab, clicked, does not look active";
    EXPECT_NEAR(face(score), other, 8) << "the score tab does not look left";
}

// Card ids of the first deck: suit s, value v (1 the "2", 2 the "3" ... 13 the "A").
constexpr int CardId(int suit, int value)
{
    return suit * 13 + value - 1;
}

// With the setting CardSelect on, a press on a lowered card of the own hand while the cards are
// being played marks its like with it, and the click raises them all: every card of its value on a
// free lead (the 3s and the 4s count as one value), and as many as the standing throw has cards,
// the nearest first, when following. Cards of other values are lowered. Without the setting, or
// outside the play, or following a single card, the click raises only the card pressed.
TEST_F(GameFrameInput, APressedCardRaisesItsLikeWhenCardSelectIsOn)
{
    ASSERT_NE(view, nullptr);
    const int s5 = CardId(0, 4), h5 = CardId(1, 4), c5 = CardId(2, 4), d5 = CardId(3, 4);
    const int s7 = CardId(0, 6), s9 = CardId(0, 8);
    const int s2 = CardId(0, 1), s3 = CardId(0, 2), h4 = CardId(1, 3), c4 = CardId(2, 3);
    const struct {
        const char* what;
        std::vector<int> hand; // left to right
        std::vector<int> raised;
        std::vector<int> standing; // the last throw, by another chair; none: a free lead
        int pressed;
        bool cardSelect;
        std::uint32_t status;
        std::vector<int> expected;
    } cases[] = {
        {"a free lead: every 5, the raised 7 lowered", {s5, h5, c5, s7, s9}, {s7}, {}, h5, true, 0x101, {s5, h5, c5}},
        {"the 3s and the 4s are one value, the 2 another", {s2, s3, h4, c4, s9}, {}, {}, h4, true, 0x101, {s3, h4, c4}},
        {"following a pair: one more, the nearer on the left",
         {s5, h5, c5, d5, s9},
         {},
         {s9, CardId(1, 8)},
         c5,
         true,
         0x101,
         {h5, c5}},
        {"following three: two more, left then right",
         {s5, h5, c5, d5, s9},
         {},
         {s7, CardId(1, 6), CardId(2, 6)},
         h5,
         true,
         0x101,
         {s5, h5, c5}},
        {"following a single: the card alone", {s5, h5, c5}, {}, {s9}, h5, true, 0x101, {h5}},
        {"CardSelect off", {s5, h5, c5}, {}, {}, h5, false, 0x101, {h5}},
        {"no cards are being played", {s5, h5, c5}, {}, {}, h5, true, 0x1, {h5}},
    };
    CMrVtGameData& data = app.GameData();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app.Settings().cardSelect = c.cardSelect ? 1 : 0;
        data.SetStatus(c.status);
        data.SetCurrentChair(app.GetSeatNo());
        view->ResetTable();
        PlayState& play = data.GetTableRecord().play;
        play.lastThrow.Clear();
        play.nLastThrowChair = -1;
        if (!c.standing.empty()) {
            // Analysed as the throw check does, with the game's combination type 2.
            CMrVtTable rules;
            UniteDetails details;
            details.Clear();
            ASSERT_TRUE(rules.GetUniteDetails(4, c.standing.data(), static_cast<int>(c.standing.size()), details, 2));
            play.nLastThrowChair = (app.GetSeatNo() + 4) % 5;
            play.lastThrow = details.records[0];
        }
        const int own = app.GetSeatNo();
        std::vector<CMrVtCard*> cards;
        for (std::size_t k = 0; k < c.hand.size(); ++k) {
            CMrVtCard* card = view->GetCard(static_cast<int>(k));
            card->SetChair(own);
            card->SetSeat(0);
            card->SetCardState(CCardSprite::kStateInHand);
            card->SetCardId(c.hand[k]);
            card->SetFaceUp(true);
            card->SetPositionIndex(static_cast<int>(k));
            card->Refresh();
            cards.push_back(card);
        }
        // In the order given: the group's size places each card by its position.
        view->ArrangeChairCards(own);
        for (CMrVtCard* card : cards) {
            card->Refresh();
        }
        view->EnableOwnInput();
        for (CMrVtCard* card : cards) {
            if (std::find(c.raised.begin(), c.raised.end(), card->GetCardId()) != c.raised.end()) {
                card->Select();
            }
        }
        CMrVtCard* pressed =
            *std::find_if(cards.begin(), cards.end(), [&](CMrVtCard* card) { return card->GetCardId() == c.pressed; });
        // Its uncovered left part.
        Click(static_cast<int>(pressed->GetLeft()) + 4, static_cast<int>(pressed->GetY()));
        std::vector<int> raised;
        for (CMrVtCard* card : cards) {
            if (card->IsSelected()) {
                raised.push_back(card->GetCardId());
            }
        }
        std::vector<int> expected = c.expected;
        std::sort(raised.begin(), raised.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(raised, expected);
    }
}

// The board the gear opens, and what its music box and OK do: the same whether a caller asked for
// the board right after the frame was made, which makes it then, or nobody did until the gear was
// pressed, which makes it on opening.
TEST(GameFrameSettingsBoard, TheGearOpensTheSameBoardWhetherItWasMadeAtTheStartOrOnOpening)
{
    struct Opened {
        testimages::Picture picture;
        std::size_t madeOnOpening = 0;
        std::vector<int> boxes;
        int musicAfterOk = -1;
        bool shownAfterOk = true;
    };
    const auto open = [](bool askedAtTheStart) {
        FramedTable table;
        Opened opened;
        if (table.view == nullptr) {
            ADD_FAILURE() << "no view";
            return opened;
        }
        if (askedAtTheStart) {
            (void)table.view->GetSetBoard();
        }
        const std::size_t before = table.scene.Objects().GetEntryCount();
        // The pointer comes from the table, as a player's does.
        table.scene.User().Move(FramedTable::kGearX, 200);
        table.scene.NextUpdate();
        table.Click(FramedTable::kGearX, FramedTable::kGearY);
        opened.madeOnOpening = table.scene.Objects().GetEntryCount() - before;
        CMrVtSetBoard* board = table.view->GetSetBoard();
        EXPECT_TRUE(table.BoardShown());
        table.scene.Redraw();
        opened.picture = table.scene.Capture(static_cast<int>(board->GetLeft()), static_cast<int>(board->GetTop()),
                                             static_cast<int>(board->GetWidth()), static_cast<int>(board->GetHeight()));
        for (int row = 0; row < CMrVtSetBoard::kRows; ++row) {
            CheckBoxObject* box = board->GetCheckBox(row);
            opened.boxes.push_back(box != nullptr ? box->GetState() : -1);
        }
        CheckBoxObject* music = board->GetCheckBox(CMrVtSetBoard::kMusic);
        if (music == nullptr) {
            ADD_FAILURE() << "no music box";
            return opened;
        }
        table.Click(static_cast<int>(music->GetX()), static_cast<int>(music->GetY()));
        // OK lies 84 pixels in from the board's left edge, 187 down from its top.
        table.Click(static_cast<int>(board->GetLeft()) + 84, static_cast<int>(board->GetTop()) + 187);
        opened.musicAfterOk = table.app.Settings().music;
        opened.shownAfterOk = table.BoardShown();
        return opened;
    };
    const Opened early = open(true);
    const Opened late = open(false);
    EXPECT_EQ(early.madeOnOpening, 0U);
    EXPECT_GT(late.madeOnOpening, 0U) << "the board and its parts, made on opening";
    ASSERT_GT(early.picture.width, 0);
    EXPECT_EQ(late.picture.width, early.picture.width);
    EXPECT_EQ(late.picture.height, early.picture.height);
    EXPECT_TRUE(late.picture.argb == early.picture.argb) << "the opened board's pixels";
    EXPECT_EQ(late.boxes, early.boxes);
    EXPECT_EQ(late.musicAfterOk, 0) << "the music switched off there";
    EXPECT_EQ(early.musicAfterOk, 0);
    EXPECT_FALSE(late.shownAfterOk);
    EXPECT_FALSE(early.shownAfterOk);
}

} // namespace
