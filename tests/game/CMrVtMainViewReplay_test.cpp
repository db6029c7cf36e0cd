#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cardgame/CCardPlayerBoard.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/GamePlayerRecord.h"
#include "framework/shell/ReplayFile.h"
#include "framework/shell/ReplayPanel.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "tests/game/GameScene.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace {

constexpr int kW = 1280;
constexpr int kH = 700;

// A replay of one step that nothing answers, written for the application's game.
std::string WriteReplay(const testsupport::TempFolder& folder, const std::string& appName)
{
    ReplayFile replay(ReplayLayout::Table);
    ReplayHeader1 header;
    header.SetAppName(appName);
    header.userId = 1001;
    replay.Begin(header);
    ReplayTableBlock1 table;
    table.playerCount = 5;
    replay.AppendTable(table);
    for (int seat = 0; seat < 5; ++seat) {
        GamePlayerRecord player;
        player.userId = 1001 + seat;
        player.seat = seat;
        replay.AppendPlayer(ReplayPlayerBlock1::FromPlayer(player));
    }
    EXPECT_TRUE(replay.AppendStep(0, 1, std::vector<std::uint8_t>(16, 0)));
    const auto bytes = replay.MakeFileBytes(20260101, 120000);
    const std::string path = (folder.Path() / "one-step.lqrep").string();
    EXPECT_TRUE(bytes && testsupport::WriteTestFile(path, *bytes));
    return path;
}

// Only a replay gets the panel; a live table keeps its view as it was. While no replay was opened
// the panel stands below the undealt cards' piles in the middle; once one plays it stands across
// the middle of the table, clear of every seat's thrown cards: below the top seats' row, above the
// side seats'.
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
        double piles = 0;
        for (int i = 0; i < view->GetCardSpriteCount(); ++i) {
            if (SpriteObject* card = view->GetCard(i)->GetMainSprite(); card != nullptr && card->IsShown() != 0) {
                piles = std::max(piles, card->GetBottom());
            }
        }
        EXPECT_GT(piles, 0) << "the undealt cards lie in the middle";
        EXPECT_GE(panel->GetTop(), piles) << "nothing plays: below the piles";

        testsupport::TempFolder folder;
        ASSERT_EQ(panel->OpenFile(WriteReplay(folder, scene.App().GetAppName())), 1);
        view->PlaceReplayPanel();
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
