#include <gtest/gtest.h>

#include "framework/shell/ReplayPanel.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "tests/game/GameScene.h"

namespace {

constexpr int kW = 1280;
constexpr int kH = 700;

// Only a replay gets the panel; a live table keeps its view as it was.
TEST(CMrVtMainViewReplay, InReplayModeTheViewMakesTheReplayPanelInTheMiddleOfTheTable)
{
    for (bool replay : {false, true}) {
        SCOPED_TRACE(replay);
        GameScene scene;
        CMrVtGameData data;
        scene.App().gameData = &data;
        scene.App().SetIdentity(1001, 0, 0, 0);
        scene.App().SetReplayMode(replay ? 1 : 0);
        auto* view = scene.AddView<CMrVtMainView>(kW, kH);
        if (!replay) {
            EXPECT_EQ(view->GetTableChildId(), 0);
            scene.App().gameData = nullptr;
            continue;
        }
        auto* panel = dynamic_cast<ReplayPanel*>(scene.Scene().Root().GetObject(view->GetTableChildId()));
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(panel->IsShown(), 0);
        view->Start();
        EXPECT_EQ(panel->GetX(), CardScene::kLeft + kW / 2);
        EXPECT_EQ(panel->GetY(), CardScene::kTop + kH / 2);
        scene.App().gameData = nullptr;
    }
}

} // namespace
