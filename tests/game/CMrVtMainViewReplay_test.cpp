#include <gtest/gtest.h>

#include "cardgame/CCardPlayerBoard.h"
#include "framework/shell/ReplayPanel.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "tests/game/GameScene.h"

namespace {

constexpr int kW = 1280;
constexpr int kH = 700;

// Only a replay gets the panel; a live table keeps its view as it was. The panel stands across the
// middle of the table, clear of every seat's thrown cards: below the top seats' row, above the side
// seats'.
TEST(CMrVtMainViewReplay, InReplayModeTheViewMakesTheReplayPanelClearOfTheThrownCards)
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
        const double halfCard = view->GetCard(0)->GetHeight() / 2;
        for (int seat = 1; seat <= 4; ++seat) {
            SCOPED_TRACE(seat);
            POINT row{};
            view->GetBoard(seat)->GetThrowAnchor(&row, 1);
            const bool top = seat == 2 || seat == 3;
            if (top) {
                EXPECT_GE(panel->GetTop(), row.y + halfCard) << "below the top seats' cards";
            } else {
                EXPECT_LE(panel->GetBottom(), row.y - halfCard) << "above the side seats' cards";
            }
        }
        // A resize keeps it there.
        view->SetRect(RECT{CardScene::kLeft, CardScene::kTop, CardScene::kLeft + 1000, CardScene::kTop + 640});
        view->Layout();
        EXPECT_EQ(panel->GetX(), CardScene::kLeft + 500);
        scene.App().gameData = nullptr;
    }
}

} // namespace
