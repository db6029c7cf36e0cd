// The root object's layout numbers, frame drawing and frame buttons, its settings, its boxes and
// their depths, the player detail box and the fan-out of room events, on the real frame window
// over the null display.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/core/EventCodes.h"
#include "engine/core/ModuleIds.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectModule.h"
#include "framework/core/GameMatchPlayer.h"
#include "framework/core/GamePlayerRecord.h"
#include "framework/core/LobbyMessages.h"
#include "framework/core/RecordFields.h"
#include "framework/frame/GameFrame.h"
#include "framework/frame/MatchDetailRecord.h"
#include "framework/frame/PlayerDetailText.h"
#include "framework/panel/SplitterBar.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/ByteOrder.h"
#include "platform/HostWindow.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/WindowDisplay.h"
#include "platform/null/NullHostWindow.h"
#include "tests/engine/controls/ControlScene.h"
#include "tests/framework/frame/FrameWindowScene.h"
#include "tests/support/TestImageFiles.h"
#include "tests/support/WaitUntil.h"

namespace {

ObjectModule& Objects(FrameWindowScene& scene)
{
    return *dynamic_cast<ObjectModule*>(scene.window->GetCore().FindModule(kObjectModuleId));
}

// The button whose body lies under the point, or null.
ButtonObject* ButtonAt(FrameWindowScene& scene, int x, int y)
{
    BaseObject* picked = Objects(scene).PickObject(x, y);
    return picked != nullptr ? dynamic_cast<ButtonObject*>(picked->GetParent()) : nullptr;
}

TEST(GameFrameLayoutTest, TheSidePanelsWidthFollowsTheWorkArea)
{
    struct Case {
        int workWidth;
        int panel;
    };
    // 2 x 1024 / 9 = 227 is below 250; 2 x 1200 / 9 = 266.
    for (const Case c : {Case{900, 250}, Case{1024, 250}, Case{1200, 266}, Case{1280, 282}, Case{1600, 282}}) {
        FrameWindowScene scene;
        scene.Open(RECT{0, 0, c.workWidth, 700});
        GameFrame& frame = scene.Frame();
        EXPECT_EQ(frame.GetSidePanelWidth(), c.panel) << c.workWidth;
        EXPECT_EQ(frame.GetSidePanelNormalWidth(), c.panel) << c.workWidth;
        // The panel to the right, 4 from the edge; the table up to the splitter (8 wide) before it.
        const int x = c.workWidth - c.panel - 4;
        EXPECT_EQ(scene.SubSystemRect(), (RECT{x, 25, x + c.panel, 696})) << c.workWidth;
        EXPECT_EQ(scene.MainGameRect(), (RECT{4, 25, x - 8, 696})) << c.workWidth;
        EXPECT_EQ(GetMainGameRect(), scene.MainGameRect());
        EXPECT_EQ(GetSubSystemRect(), scene.SubSystemRect());
        // A window of the default size has the narrow panel.
        frame.ToggleFit();
        EXPECT_EQ(frame.GetSidePanelWidth(), 250) << c.workWidth;
    }
}

TEST(GameFrameLayoutTest, TheDefaultWindowIsNarrowerOnASmallWorkArea)
{
    struct Case {
        int workWidth;
        RECT window;
        int panelLeft; // a default window of 800 hides the panel
    };
    for (const Case& c : {Case{1024, RECT{100, 100, 900, 700}, 800}, Case{1280, RECT{100, 100, 1150, 700}, 796}}) {
        FrameWindowScene scene;
        scene.Open(RECT{0, 0, c.workWidth, 768});
        GameFrame& frame = scene.Frame();
        RECT window{};
        GetWindowRect(scene.Hwnd(), &window);
        EXPECT_EQ(window, (RECT{0, 0, c.workWidth, 768})) << "the window starts over the work area";
        EXPECT_TRUE(frame.IsFit());
        frame.ToggleFit();
        GetWindowRect(scene.Hwnd(), &window);
        EXPECT_EQ(window, c.window) << c.workWidth;
        EXPECT_FALSE(frame.IsFit());
        EXPECT_FALSE(frame.IsFullWorkArea());
        // The window's new size laid the children out again.
        EXPECT_EQ(scene.SubSystemRect().left, c.panelLeft) << c.workWidth;
        frame.ToggleFit();
        GetWindowRect(scene.Hwnd(), &window);
        EXPECT_EQ(window, (RECT{0, 0, c.workWidth, 768}));
        EXPECT_TRUE(frame.IsFullWorkArea());
    }
}

TEST(GameFrameLayoutTest, ANarrowWorkAreaStartsWithTheSidePanelHidden)
{
    FrameWindowScene scene;
    scene.Open(RECT{0, 0, 800, 600});
    GameFrame& frame = scene.Frame();
    ASSERT_NE(frame.GetSplitter(), nullptr);
    EXPECT_TRUE(frame.GetSplitter()->IsCollapsed());
    EXPECT_EQ(frame.GetSidePanelShownWidth(), 0);
    // The panel lies just outside the view, and the table reaches to W - 4 - splitter width.
    EXPECT_EQ(scene.SubSystemRect(), (RECT{800, 25, 800 + 250, 596}));
    EXPECT_EQ(scene.MainGameRect(), (RECT{4, 25, 800 - 4 - 8, 596}));

    // The splitter's arrow brings it back, at the width the panel has now.
    EventRecord press{frame.GetSplitter()->GetId(), SplitterBar::kArrowPressed, 0, 0};
    frame.GetSplitter()->OnEvent(&press);
    EXPECT_TRUE(frame.GetSplitter()->IsExpanded());
    EXPECT_EQ(frame.GetSidePanelShownWidth(), 250);
    EXPECT_EQ(scene.SubSystemRect(), (RECT{800 - 250 - 4, 25, 800 - 4, 596}));
    frame.GetSplitter()->OnEvent(&press);
    EXPECT_EQ(scene.SubSystemRect().left, 800);
}

TEST(GameFrameLayoutTest, TheSplitterStandsBetweenTableAndPanel)
{
    FrameWindowScene scene;
    scene.Open();
    SplitterBar* splitter = scene.Frame().GetSplitter();
    ASSERT_NE(splitter, nullptr);
    const RECT table = scene.MainGameRect();
    const int height = table.bottom - table.top;
    EXPECT_EQ(splitter->GetWidth(), 8);
    EXPECT_EQ(splitter->GetHeight(), height);
    EXPECT_EQ(splitter->GetX(), table.right + 4);
    EXPECT_EQ(splitter->GetY(), table.top + (height + 1) / 2);
}

TEST(GameFrameLayoutTest, AMissingTopImageGivesAPlainBarOf25Pixels)
{
    {
        FrameWindowScene scene;
        scene.Open(FrameWindowScene::kWideArea, TestShellSkinWithout({kFrameTop}));
        scene.Run(50);
        auto& host = static_cast<platform::NullHostWindow&>(*scene.window->GetHostWindow());
        // 0x4CB122 as the picture holds it (0xRRGGBB).
        EXPECT_EQ(host.Picture().PixelAt(400, 24) & 0xFFFFFF, 0x22B14Cu) << "the plain bar";
        EXPECT_NE(host.Picture().PixelAt(400, 26) & 0xFFFFFF, 0x22B14Cu) << "below it the table";
        // The buttons sit on the 25-pixel bar's centre line.
        EXPECT_NE(ButtonAt(scene, 1264, 13), nullptr);
    }
    {
        FrameWindowScene scene;
        scene.Open();
        scene.Run(50);
        auto& host = static_cast<platform::NullHostWindow&>(*scene.window->GetHostWindow());
        EXPECT_NE(host.Picture().PixelAt(400, 24) & 0xFFFFFF, 0x22B14Cu) << "the skin's bar is drawn instead";
    }
}

// Writes down, each time the felt is drawn, how many frames the window had shown by then. With
// drawnAtCreation it also draws the felt where the creation once did, just before its children.
class FeltCountingFrame : public TestGameFrame {
public:
    FeltCountingFrame(const platform::NullPresenter* picture, bool drawnAtCreation)
        : TestGameFrame(TestShellSkin(), std::make_shared<ViewLog>(), std::make_shared<ViewLog>(), nullptr),
          picture_(picture), drawnAtCreation_(drawnAtCreation)
    {
    }
    void DrawTableBackground() override
    {
        framesBefore->push_back(picture_ != nullptr ? picture_->PresentCount() : -1);
        TestGameFrame::DrawTableBackground();
    }
    void CreateChildren() override
    {
        if (drawnAtCreation_) {
            DrawTableBackground();
        }
        TestGameFrame::CreateChildren();
    }

    // Kept by the test: the engine deletes the frame.
    std::shared_ptr<std::vector<int>> framesBefore = std::make_shared<std::vector<int>>();

private:
    const platform::NullPresenter* picture_;
    bool drawnAtCreation_;
};

TEST(GameFrameLayoutTest, TheFeltIsDrawnOnceBeforeTheFirstFrameAndThatFrameIsAsWhenTheCreationDrewItToo)
{
    struct Case {
        const char* what;
        bool drawnAtCreation;
        std::vector<int> framesBefore; // at each drawing up to the first frame and a while after
    };
    const Case cases[] = {
        {"the frame as it is", false, {0}},
        {"the felt also drawn at the creation", true, {0, 0}},
    };
    std::vector<std::vector<std::uint8_t>> firstFrames;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameWindowScene scene;
        scene.CreateOnly();
        auto& host = static_cast<platform::NullHostWindow&>(*scene.window->GetHostWindow());
        auto root = std::make_unique<FeltCountingFrame>(&host.Picture(), c.drawnAtCreation);
        const std::shared_ptr<std::vector<int>> framesBefore = root->framesBefore;
        ASSERT_NE(scene.window->StartEngine(std::move(root), nullptr), 0u);
        // The window shows the frame the start built when it is first painted.
        for (int ms = 0; ms < 100 && host.Picture().PresentCount() == 0; ++ms) {
            scene.Run(1);
        }
        ASSERT_EQ(host.Picture().PresentCount(), 1);
        firstFrames.push_back(host.Picture().Picture());
        // The engine's next updates draw nothing more of it.
        scene.Run(50);
        EXPECT_EQ(*framesBefore, c.framesBefore);
    }
    ASSERT_EQ(firstFrames.size(), 2u);
    EXPECT_FALSE(firstFrames[0].empty());
    EXPECT_TRUE(firstFrames[0] == firstFrames[1]) << "the first frames differ";
}

// A frame that no layout follows (made inside another object) still shows its felt from the first
// frame on.
TEST(GameFrameLayoutTest, WithoutALayoutTheFeltIsDrawnAtTheNextUpdate)
{
    ControlScene scene{640, 480};
    auto owned = std::make_unique<FeltCountingFrame>(nullptr, false);
    const std::shared_ptr<std::vector<int>> framesBefore = owned->framesBefore;
    scene.Root().AddObject(std::move(owned));
    EXPECT_TRUE(framesBefore->empty()) << "the creation leaves it to a layout";
    scene.NextUpdate();
    EXPECT_EQ(framesBefore->size(), 1u);
    // The test skin's pictures are all 0x336699; nothing else covers the middle of the view.
    EXPECT_EQ(scene.PixelAt(320, 240), 0x336699u);
    scene.NextUpdate();
    EXPECT_EQ(framesBefore->size(), 1u) << "drawn once";
}

TEST(GameFrameLayoutTest, TheFrameButtonsStandFromRightToLeftOnTheTopBar)
{
    FrameWindowScene scene;
    scene.Open();
    struct Case {
        const char* name;
        int x;
        std::int32_t code;
    };
    // Widths: close 24, fit 22, minimise 21, help 31, settings 30, shop 32; the top bar is 30 high.
    // R = 1280 - 24 - 22 - 21 - 4 = 1209.
    const Case cases[] = {
        {"close", 1280 - 12 - 4, GameFrame::kEventClose},
        {"fit", (1280 - 24) - 11 - 4, GameFrame::kEventToggleFit},
        {"minimise", (1280 - 24 - 22) - 10 - 4, GameFrame::kEventMinimise},
        {"help", 1209 - 15, GameFrame::kEventHelp},
        {"settings", (1209 - 31) - 15, GameFrame::kEventSettings},
        {"shop", (1209 - 31 - 30) - 16, GameFrame::kEventShop},
    };
    for (const Case& c : cases) {
        ButtonObject* button = ButtonAt(scene, c.x, 15);
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->GetX(), c.x) << c.name;
        EXPECT_EQ(button->GetY(), 15) << c.name;
        scene.frameCodes->clear();
        if (c.code == GameFrame::kEventToggleFit || c.code == GameFrame::kEventMinimise) {
            continue; // their effects are tested on their own
        }
        button->Notify();
        ASSERT_FALSE(scene.frameCodes->empty()) << c.name;
        EXPECT_EQ(scene.frameCodes->back(), c.code) << c.name;
    }
    // Settings go to the table view.
    EXPECT_EQ(scene.mainGame->Codes().back(), GameFrame::kEventOpenSettings);
}

// The chat lines the side panel got (80000057), in order.
std::vector<std::string> ChatLines(const FrameWindowScene& scene)
{
    std::vector<std::string> lines;
    for (const ViewLog::Event& e : scene.subSystem->events) {
        if (e.code == 80000057) {
            lines.push_back(e.text);
        }
    }
    return lines;
}

bool Says(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// 没能打开网页：
constexpr char kNotOpened[] = "\xC3\xBB\xC4\xDC\xB4\xF2\xBF\xAA\xCD\xF8\xD2\xB3\xA3\xBA";

// The help and shop buttons answer visibly: help says there is no help page; the shop, without a
// shop host of its own, is the room's web host, which the lobby is asked to open, and the chat says
// when the lobby could not show it or there is no host at all.
TEST(GameFrameButtonsTest, HelpSaysThereIsNoHelpPageAndTheShopIsOpenedByTheLobbyOrSaysWhyNot)
{
    FrameWindowScene scene;
    scene.Open();
    GameFrame& frame = scene.Frame();
    frame.OpenHelp();
    // 本游戏没有帮助页面。
    EXPECT_TRUE(Says(ChatLines(scene), "\xB1\xBE\xD3\xCE\xCF\xB7\xC3\xBB\xD3\xD0\xB0\xEF\xD6\xFA\xD2\xB3\xC3\xE6"));

    scene.subSystem->events.clear();
    frame.OpenShop();
    // 没能打开网页：没有设置它的网址。
    EXPECT_TRUE(Says(ChatLines(scene), std::string(kNotOpened) + "\xC3\xBB\xD3\xD0\xC9\xE8\xD6\xC3"))
        << "no shop host and no room web host";

    recordfields::SetFieldText(scene.app.RoomRecord().advertHost, "web.example:8080");
    scene.subSystem->events.clear();
    frame.OpenShop();
    ASSERT_FALSE(scene.lobby.received.empty());
    EXPECT_EQ(scene.lobby.received.back().copyType, kLobbyOpenUrl);
    EXPECT_TRUE(ChatLines(scene).empty()) << "the lobby showed it";

    scene.lobby.copyAnswer = 0;
    frame.OpenShop();
    EXPECT_TRUE(Says(ChatLines(scene), std::string(kNotOpened) + "http://web.example:8080"));
}

// A page or a folder that the desktop's opener could not show is told in the chat, a page without
// its query (a signed one carries the signature there).
TEST(GameFrameButtonsTest, APageOrAFolderNothingCouldShowIsToldInTheChat)
{
    FrameWindowScene scene;
    scene.Open();
    platform::SetUrlOpenerForTesting("/bin/false");
    struct Restore {
        ~Restore() { platform::SetUrlOpenerForTesting({}); }
    } restore;
    const std::filesystem::path folder = std::filesystem::path(scene.folders.Program()).lexically_normal();
    scene.app.OpenWebPage("http://example.com/page?uid=1&sign=secret", 0);
    scene.app.OpenFolder(folder.string());
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        platform::PumpUntilIdle();
        return ChatLines(scene).size() >= 2;
    }));
    const std::vector<std::string> lines = ChatLines(scene);
    EXPECT_TRUE(Says(lines, std::string(kNotOpened) + "http://example.com/page\r\n"));
    EXPECT_FALSE(Says(lines, "secret"));
    // 没能打开文件夹：
    EXPECT_TRUE(Says(lines, "\xC3\xBB\xC4\xDC\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xBA" + folder.string()));

    // What the opener shows is not told.
    platform::SetUrlOpenerForTesting("/bin/true");
    scene.subSystem->events.clear();
    scene.app.OpenWebPage("http://example.com/shown", 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        platform::PumpUntilIdle();
        return scene.app.ReapPageOpeners() == 0;
    }));
    platform::PumpUntilIdle();
    EXPECT_TRUE(ChatLines(scene).empty());
}

TEST(GameFrameLayoutTest, InitMetricsWritesTheSharedSettings)
{
    FrameWindowScene scene;
    scene.Open();
    GameFrame& frame = scene.Frame();
    EXPECT_EQ(frame.GetIntSetting(50007), 28);
    EXPECT_EQ(frame.GetIntSetting(50008), 22);
    EXPECT_EQ(frame.GetIntSetting(50009), 26);
    EXPECT_EQ(frame.GetIntSetting(50010), 70);
    EXPECT_EQ(frame.GetIntSetting(50011), 13) << "the height of the horizontal scroll track";
    EXPECT_EQ(frame.GetIntSetting(50012), 1);
    EXPECT_EQ(frame.GetName(), std::string("GameFrame"));
    EXPECT_EQ(frame.GetType(), 1);
}

TEST(GameFrameLayoutTest, DraggingAFittedWindowFirstRestoresTheDefaultSize)
{
    FrameWindowScene scene;
    scene.Open(RECT{0, 0, 1280, 1024});
    GameFrame& frame = scene.Frame();
    frame.BeginDrag(640, 10);
    frame.DragMove(640, 12);
    RECT window{};
    GetWindowRect(scene.Hwnd(), &window);
    // The origin keeps the pointer's share of the window: (1280 - 1050) x 640 / 1280 = 115.
    EXPECT_EQ(window, (RECT{115, 0, 115 + 1050, 600}));
    EXPECT_FALSE(frame.IsFit());

    // A window of the default size follows the pointer.
    frame.BeginDrag(300, 10);
    frame.DragMove(320, 5);
    GetWindowRect(scene.Hwnd(), &window);
    EXPECT_EQ(window, (RECT{135, -5, 135 + 1050, 595}));
    frame.EndDrag();
    frame.DragMove(400, 40);
    GetWindowRect(scene.Hwnd(), &window);
    EXPECT_EQ(window.left, 135) << "no drag after the button came up";
}

TEST(GameFrameLayoutTest, MinimiseMinimisesTheMainWindow)
{
    FrameWindowScene scene;
    scene.Open();
    scene.Frame().Minimise();
    EXPECT_TRUE(IsIconic(scene.Hwnd()));
}

TEST(GameFrameLayoutTest, ACharacterWithoutAPictureFallsBackToCharacterZero)
{
    FrameWindowScene scene;
    scene.folders.SetPlatformProgram();
    scene.Open();
    GameFrame& frame = scene.Frame();
    EXPECT_EQ(frame.GetCharacterImage(5, 2), "") << "no picture at all";

    const testimages::Picture picture{2, 2, std::vector<std::uint32_t>(4, 0xFF00FF00)};
    const auto write = [&](int id, const char* file) {
        SettingsFolders::WriteFile(
            platform::NativePath(scene.folders.Platform() + "Share/Image/Character/" + std::to_string(id) + "/" + file),
            std::string(reinterpret_cast<const char*>(testimages::EncodePngRgba(picture).data()),
                        testimages::EncodePngRgba(picture).size()));
    };
    write(0, kCharacterFile48);
    EXPECT_EQ(frame.GetCharacterImage(5, 2), "Character0Type2");
    EXPECT_EQ(frame.GetCharacterImage(5, 1), "") << "character 0 has no 32 x 32 picture";
    write(5, kCharacterFile135);
    EXPECT_EQ(frame.GetCharacterImage(5, 3), "Character5Type3");
    EXPECT_EQ(frame.GetCharacterImage(5, 7), "Character5Type7") << "any other size type is 135 x 270";
    EXPECT_EQ(scene.Image("Character5Type3").width, 2);
    EXPECT_EQ(GetCharacterImagePath(5, 3), "Character5Type3");
}

// --- Boxes ---

TEST(GameFrameBoxesTest, EachBoxLiesAboveTheOneBefore)
{
    FrameWindowScene scene;
    FakeShellBoxes boxes;
    scene.Open();
    GameFrame& frame = scene.Frame();
    const EventRecord ok{7, 80000123, 0, 0};
    frame.ShowInfoBox("first", &ok, nullptr, 5, 0x35, kIconQuestion);
    frame.ShowInfoBox("second", nullptr, nullptr, 0, 0, "");
    ASSERT_EQ(FakeShellBoxes::Boxes().size(), 2u);
    BaseObject* first = frame.GetObject(FakeShellBoxes::Boxes()[0].id);
    BaseObject* second = frame.GetObject(FakeShellBoxes::Boxes()[1].id);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetZ(), 90000 + 2 * 2);
    EXPECT_EQ(second->GetZ(), first->GetZ() + 2);
    EXPECT_EQ(first->GetX(), 640);
    EXPECT_EQ(first->GetY(), 512);
    EXPECT_TRUE(first->IsShown());
    const InfoBoxSpec& spec = FakeShellBoxes::Boxes()[0].info;
    EXPECT_EQ(spec.text, "first");
    EXPECT_EQ(spec.ok, ok);
    EXPECT_FALSE(spec.cancel.has_value());
    EXPECT_EQ(spec.seconds, 5);
    EXPECT_EQ(spec.style, 0x35);
    EXPECT_EQ(spec.icon, kIconQuestion);

    // A notice answers OK with the leave steps and cancel with a close.
    frame.ShowNotice("gone", 30, 0x31, kIconCry);
    const InfoBoxSpec& notice = FakeShellBoxes::Boxes()[2].info;
    EXPECT_EQ(notice.ok, (EventRecord{frame.GetId(), GameFrame::kEventQuitConfirmed, 0, 0}));
    EXPECT_EQ(notice.cancel, (EventRecord{frame.GetId(), GameFrame::kEventCloseWindow, 0, 0}));
    EXPECT_EQ(frame.GetObject(FakeShellBoxes::Boxes()[2].id)->GetZ(), 90000 + 2 * 4);

    // A popped-up box takes ten steps of depth and slides into the corner, and the window flashes
    // while another is in front.
    auto& host = static_cast<platform::NullHostWindow&>(*scene.window->GetHostWindow());
    BaseObject* popped = frame.CreateCanvas(100, 60, 0);
    frame.PopUpBox(popped);
    EXPECT_EQ(host.FlashCount(), 1);
    EXPECT_EQ(popped->GetZ(), 90000 + 10 * 5);
    EXPECT_EQ(popped->GetX(), 1280 - 50 - 4);
    EXPECT_EQ(popped->GetY(), 1024 + 30);
    scene.Run(3000);
    EXPECT_EQ(popped->GetX(), 1280 - 50 - 4);
    EXPECT_EQ(popped->GetY(), 1024 - 30 - 4);
}

TEST(GameFrameBoxesTest, TheSystemBoardIsMadeOnceAndShownOnTheTable)
{
    FrameWindowScene scene;
    scene.Open();
    GameFrame& frame = scene.Frame();
    frame.ShowSystemBoard("one", 0xFFFFFF, 16);
    const RECT table = scene.MainGameRect();
    const int cx = table.left + (table.right - table.left) / 2;
    const int cy = table.top + (table.bottom - table.top) / 3;
    BaseObject* picked = frame.GetSystemBoard();
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->GetWidth(), 300);
    EXPECT_EQ(picked->GetX(), cx);
    EXPECT_EQ(picked->GetY(), cy);
    // Its OK button hides it.
    ButtonObject* ok =
        ButtonAt(scene, static_cast<int>(picked->GetLeft()) + 135, static_cast<int>(picked->GetTop()) + 163);
    ASSERT_NE(ok, nullptr);
    ok->Notify();
    EXPECT_FALSE(picked->IsShown());
    frame.ShowSystemBoard("two", 0xFFFFFF, 16);
    EXPECT_TRUE(picked->IsShown()) << "the same board again";
}

// --- Player detail ---

GamePlayerRecord DetailPlayer(std::int32_t userId, int won, int lost, int drawn, int breaks)
{
    GamePlayerRecord p;
    p.userId = userId;
    p.character = 3;
    p.silver = 1200;
    p.score = 88;
    p.won = won;
    p.lost = lost;
    p.drawn = drawn;
    p.disconnections = breaks;
    recordfields::SetFieldText(p.name, "name");
    recordfields::SetFieldText(p.levelTitle, "lv");
    return p;
}

TEST(PlayerDetailTextTest, RatesAndTheLobbyFormsLines)
{
    EXPECT_EQ(WinRateText(3, 1, 0), "75.00%");
    EXPECT_EQ(WinRateText(0, 0, 0), "100%");
    EXPECT_EQ(BreakRateText(0, 0, 0, 0), "0.00%");
    EXPECT_EQ(BreakRateText(1, 2, 1, 1), "25.00%");
    // Counts from outside do not overflow when summed.
    EXPECT_EQ(WinRateText(0x7FFFFFFF, 0x7FFFFFFF, 0), "50.00%");

    const GamePlayerRecord p = DetailPlayer(1, 3, 1, 0, 0);
    const std::vector<std::string> silver = LobbyDetailLines(p, true);
    const std::vector<std::string> plain = LobbyDetailLines(p, false);
    ASSERT_EQ(silver.size(), 11u);
    ASSERT_EQ(plain.size(), 11u);
    //    银 子 ： 1200 两
    EXPECT_EQ(silver[0], "   \xD2\xF8 \xD7\xD3 \xA3\xBA 1200 \xC1\xBD") << "a silver room shows the silver first";
    //    积 分 ： 88
    EXPECT_EQ(plain[0], "   \xBB\xFD \xB7\xD6 \xA3\xBA 88");
    EXPECT_EQ(plain[2], silver[0]);
    //    级 别 ： lv
    EXPECT_EQ(plain[1], "   \xBC\xB6 \xB1\xF0 \xA3\xBA lv");
    // 断 线 率 ： 0.00%
    EXPECT_EQ(silver[5], "\xB6\xCF \xCF\xDF \xC2\xCA \xA3\xBA 0.00%");
    //    胜 率 ： 75.00%
    EXPECT_EQ(silver[10], "   \xCA\xA4 \xC2\xCA \xA3\xBA 75.00%");
}

TEST(MatchDetailRecordTest, IsBuiltFromAMatchPlayerAndReadFromABody)
{
    GameMatchPlayer player;
    player.userId = 9;
    player.character = 4;
    player.rankLevel = 6;
    player.rankPoints = 120;
    player.nextLevelPoints = 200;
    player.won = 3;
    player.playerWon = 2;
    player.playerLost = 1;
    player.disconnections = 7;
    recordfields::SetFieldText(player.name, "m");
    const MatchDetailRecord built = MatchDetailRecord::FromMatchPlayer(player);
    std::uint8_t bytes[MatchDetailRecord::kBytes] = {};
    built.Write(bytes);
    EXPECT_EQ(recordfields::GetInt(bytes, 16), 4);
    EXPECT_EQ(recordfields::GetInt(bytes, 68), 6);
    EXPECT_EQ(recordfields::GetInt(bytes, 76), 200);
    EXPECT_EQ(recordfields::GetInt(bytes, 116), 2);
    EXPECT_EQ(recordfields::GetInt(bytes, 132), 7);
    const auto read = MatchDetailRecord::FromBody(bytes, sizeof bytes);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Name(), "m");
    EXPECT_EQ(read->matchLost, 1);
    EXPECT_FALSE(MatchDetailRecord::FromBody(bytes, sizeof bytes - 1).has_value()) << "a short body";
    EXPECT_FALSE(MatchDetailRecord::FromBody(nullptr, 0).has_value());
}

class PlayerDetailTest : public ::testing::Test {
protected:
    void Open(std::int32_t flags13 = 0)
    {
        scene.CommandLine(0, flags13);
        scene.app.SetStandalone(1); // details come from the records, not from the lobby
        scene.Open();
    }
    GameFrame& Frame() { return scene.Frame(); }

    FrameWindowScene scene;
};

TEST_F(PlayerDetailTest, OnlyTheOwnPlayersDetailInARoomThatHidesTheOthers)
{
    Open(0x8);
    Frame().ShowPlayerDetail(1002, 300, 300);
    EXPECT_EQ(Frame().GetDetailBox(), nullptr) << "another player shows nothing";
    Frame().ShowPlayerDetail(1001, 300, 300);
    ASSERT_NE(Frame().GetDetailBox(), nullptr);
    EXPECT_TRUE(Frame().GetDetailBox()->IsShown());
    EXPECT_EQ(Frame().GetDetailUserId(), 1001);
}

TEST_F(PlayerDetailTest, TheSmallBoardStandsBesideThePointInsideTheTable)
{
    Open();
    Frame().ShowPlayerDetail(1002, 100, 100);
    CanvasObject* box = Frame().GetDetailBox();
    ASSERT_NE(box, nullptr);
    // 360 x 310; the table (4, 25)-(986, 1020), its centre (495, 522); m = 50.
    struct Case {
        int x, y;
        double cx, cy;
    };
    const Case cases[] = {
        {600, 700, 600 - 180, 700 - 155},      // right of and below the centre: left and above the point
        {10, 10, 4 + 180 + 50, 25 + 155 + 50}, // raised into the table
        {300, 1000, 300 + 180, 1020 - 155 - 50},
    };
    for (const Case& c : cases) {
        Frame().ShowSmallBoardAt(1002, c.x, c.y);
        EXPECT_EQ(box->GetX(), c.cx) << c.x << "," << c.y;
        EXPECT_EQ(box->GetY(), c.cy) << c.x << "," << c.y;
        EXPECT_EQ(box->GetZ(), 70000);
        EXPECT_EQ(box->GetAlpha(), 1.0);
    }
    // Without a user list the placed box stands at a third of the table's height.
    Frame().PlaceDetailBox(1002, true);
    EXPECT_EQ(box->GetX(), 986 - 180);
    EXPECT_EQ(box->GetY(), 25 + (1020 - 25) / 3);
}

TEST_F(PlayerDetailTest, APinnedBoxStaysWhenThePointerLeavesItAndTheCloseButtonUnpinsIt)
{
    Open();
    std::uint8_t body[MatchDetailRecord::kBytes] = {};
    MatchDetailRecord record;
    record.userId = 1002;
    record.won = 3;
    record.lost = 1;
    record.Write(body);
    Frame().ShowDetailBoxFor(body, sizeof body);
    CanvasObject* box = Frame().GetDetailBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(Frame().IsDetailPinned());
    EXPECT_TRUE(box->IsShown());
    EventRecord leave{Frame().GetId(), GameFrame::kEventDetailLeave, 0, 0};
    Frame().OnEvent(&leave);
    scene.Run(500);
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(box->GetAlpha(), 1.0) << "a pinned box does not fade";

    EventRecord close{Frame().GetId(), GameFrame::kEventDetailClose, 0, 0};
    Frame().OnEvent(&close);
    EXPECT_FALSE(Frame().IsDetailPinned());
    EXPECT_FALSE(box->IsShown());

    // Unpinned, the box fades out and hides when its player's board loses the pointer.
    Frame().ShowSmallBoardAt(1002, 300, 300);
    EventRecord unhover{Frame().GetId(), GameFrame::kEventPlayerUnhover, 1002, 0};
    Frame().OnEvent(&unhover);
    scene.Run(1000);
    EXPECT_FALSE(box->IsShown());
    // A short match detail is dropped.
    Frame().ShowDetailBoxFor(body, 100);
    EXPECT_FALSE(box->IsShown());
}

// --- Room events ---

TEST(GameFrameRoomEventsTest, EventsGoToTheTableAndThePanelInTheirOrder)
{
    FrameWindowScene scene;
    scene.Open();
    GameFrame& frame = scene.Frame();
    GamePlayerRecord player = DetailPlayer(1002, 0, 0, 0, 0);
    const std::uint8_t body[8] = {};
    struct Case {
        const char* name;
        void (*raise)(GameFrame&, const GamePlayerRecord&, const std::uint8_t*);
        std::vector<std::int32_t> mainGame;
        std::vector<std::int32_t> subSystem;
    };
    const std::vector<Case> cases = {
        {"enter 1",
         [](GameFrame& f, const GamePlayerRecord&, const std::uint8_t*) { f.OnEnterReply1(); },
         {80000011},
         {80000011}},
        {"enter 2",
         [](GameFrame& f, const GamePlayerRecord&, const std::uint8_t*) { f.OnEnterReply2(); },
         {80000012},
         {80000012}},
        {"enter 3",
         [](GameFrame& f, const GamePlayerRecord&, const std::uint8_t*) { f.OnEnterReply3(); },
         {80000013},
         {80000013}},
        {"random table",
         [](GameFrame& f, const GamePlayerRecord&, const std::uint8_t*) { f.OnRandomTableAssigned(); },
         {80000018},
         {80000018, 80000019}},
        {"user entered",
         [](GameFrame& f, const GamePlayerRecord& p, const std::uint8_t*) { f.OnUserEntered(p); },
         {80000014},
         {80000014, 80000019}},
        {"user left",
         [](GameFrame& f, const GamePlayerRecord& p, const std::uint8_t*) { f.OnUserLeft(p); },
         {80000016},
         {80000016, 80000019}},
        {"looker-on entered",
         [](GameFrame& f, const GamePlayerRecord& p, const std::uint8_t*) { f.OnLookerOnEntered(p); },
         {80000015},
         {80000015, 80000019}},
        {"table changed",
         [](GameFrame& f, const GamePlayerRecord&, const std::uint8_t*) { f.OnTableChanged(); },
         {80000020},
         {80000020, 80000019}},
        {"silver",
         [](GameFrame& f, const GamePlayerRecord&, const std::uint8_t* b) { f.OnSilverNotice(b, 8); },
         {80000021},
         {80000021}},
        {"recharge",
         [](GameFrame& f, const GamePlayerRecord&, const std::uint8_t* b) { f.OnRecharge(b, 8); },
         {},
         {80000104}},
        {"seat names",
         [](GameFrame& f, const GamePlayerRecord&, const std::uint8_t* b) { f.BroadcastEvent62(b, 8); },
         {80000062},
         {80000062}},
    };
    for (const Case& c : cases) {
        scene.mainGame->events.clear();
        scene.subSystem->events.clear();
        c.raise(frame, player, body);
        EXPECT_EQ(scene.mainGame->Codes(), c.mainGame) << c.name;
        EXPECT_EQ(scene.subSystem->Codes(), c.subSystem) << c.name;
    }
    // The table view has read the room's idle-kick time before it hears of the entry.
    platform::StoreLe32(scene.app.enterReply.data() + 56, 45);
    scene.mainGame->events.clear();
    frame.OnEnterReply1();
    ASSERT_EQ(scene.mainGame->Codes(), (std::vector<std::int32_t>{80000011}));
    EXPECT_EQ(scene.mainGame->events[0].idleKickSeconds, 45);
    // The player's record goes along with the player events.
    frame.OnUserEntered(player);
    EXPECT_EQ(scene.mainGame->events.back().param1, ToEventParam(&player));
}

TEST(GameFrameRoomEventsTest, ALookerOnWhoLeftFreesHisPlace)
{
    FrameWindowScene scene;
    scene.Open();
    GamePlayerRecord& place = scene.app.LookOnRecords()[5];
    place = DetailPlayer(1009, 0, 0, 0, 0);
    scene.Frame().OnLookerOnLeft(place);
    EXPECT_TRUE(place.IsEmpty());
    EXPECT_EQ(scene.subSystem->Codes(), (std::vector<std::int32_t>{80000017, 80000019}));
}

} // namespace
