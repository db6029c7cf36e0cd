// Replay files someone handed over, played through the game's own side panel and dispatcher: steps
// shorter than the records their receivers read must stay inside the bytes there (run under the
// sanitizers and valgrind).
#include <gtest/gtest.h>

#include <string>

#include "framework/panel/ChatBox.h"
#include "framework/shell/ReplayRecorder1.h"
#include "game/CMrVtBars.h"
#include "tests/framework/panel/SidePanelScene.h"

namespace {

TEST(HostileReplayTest, ShortChatStepsPlayThroughTheSidePanelWithinTheirBytes)
{
    const std::string data = std::string(MRVT_SOURCE_DIR) + "/tests/framework/shell/data/hostile-replays/";
    for (const char* name : {"chat-step-40-bytes.lqrep", "notice-step-40-bytes.lqrep"}) {
        SCOPED_TRACE(name);
        SidePanelScene scene;
        scene.app.Seat(SidePanelApp::Player(1001, "me", 2));
        CMrVtBars* panel = scene.AddPanel<CMrVtBars>(RECT{540, 30, 790, 590});
        ASSERT_NE(panel->GetChatBox(), nullptr);
        scene.app.link.subSystem = panel;
        ReplayRecorder1* replay = scene.Add<ReplayRecorder1>();
        EXPECT_EQ(replay->OpenFile(data + name), 1);
        EXPECT_EQ(replay->GetStepIndex(), 1) << "the step played";
    }
}

} // namespace
