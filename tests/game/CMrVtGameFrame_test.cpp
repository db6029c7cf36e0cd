// The game's root object and main frame: the skin loaded in its order from the program folder,
// the halo at its own size 3/7 of the way down the table, the side panel and the table view made
// as the root object's children at the side panel's width, and the main frame's dialog bar.
#include "game/CMrVtGameFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineFiles.h"
#include "engine/render/ImageView.h"
#include "framework/panel/InputBar.h"
#include "framework/shell/ShellResourceNames.h"
#include "game/CMainFrame.h"
#include "game/CMrVtBars.h"
#include "game/CMrVtMainView.h"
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
        return FALSE;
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
        "pack|" + MakeModulePath("skins\\\xC1\xC4\xCC\xEC\xBF\xF2\xD7\xCA\xD4\xB4\xB0\xFC.qvr"),
        "pack|" + MakeModulePath("skins\\qvface_suisui.qvr"),
        "pack|" + MakeModulePath("skins\\qvfaces_suisui.qvr"),
        "pack|" + MakeModulePath("skins\\sound.qvr"),
    };
    EXPECT_EQ(frame.loaded, expected);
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
    // The game's own side panel: its nine phrases, not the framework's ten.
    auto* panel = dynamic_cast<CMrVtBars*>(frame->GetSubSystem());
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetName(), "SubSystem");
    ASSERT_NE(panel->GetInputBar(), nullptr);
    EXPECT_EQ(panel->GetInputBar()->GetPhrases().size(), 9U);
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

} // namespace
