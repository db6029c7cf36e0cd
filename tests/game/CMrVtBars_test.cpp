/*
 * Builds the game's side panel in a panel scene and checks its chat side: the input bar takes the
 * panel's width and holds nine phrases, stored as GBK bytes. The quick chat menu's event is then
 * played into the panel, and the phrase must turn up in the connection's chat.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/LinkButtonObject.h"
#include "engine/controls/PopupMenuObject.h"
#include "framework/panel/InputBar.h"
#include "game/CMrVtBars.h"
#include "tests/framework/panel/SidePanelScene.h"

namespace {

TEST(CMrVtBarsTest, TheGamesPanelOffersItsNinePhrasesAndAnInputBarAsWideAsThePanel)
{
    SidePanelScene scene;
    // 790 - 540 makes the panel 250 wide, the width expected of the bar.
    CMrVtBars* panel = scene.AddPanel<CMrVtBars>(RECT{540, 30, 790, 590});
    InputBar* bar = panel->GetInputBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetWidth(), 250);
    EXPECT_EQ(bar->GetMainElement()->GetWidth(), 250);
    const std::vector<std::string> phrases(bar->GetPhrases().begin(), bar->GetPhrases().end());
    ASSERT_EQ(phrases.size(), 9U);
    EXPECT_EQ(phrases[0],
              // 快点吧，我等到花儿也谢了!
              "\xBF\xEC\xB5\xE3\xB0\xC9\xA3\xAC\xCE\xD2\xB5\xC8\xB5\xBD\xBB\xA8\xB6\xF9\xD2\xB2\xD0\xBB\xC1\xCB!");
    // 呜呜呜~~~你们都欺负我!
    EXPECT_EQ(phrases[4], "\xCE\xD8\xCE\xD8\xCE\xD8~~~\xC4\xE3\xC3\xC7\xB6\xBC\xC6\xDB\xB8\xBA\xCE\xD2!");
    EXPECT_EQ(bar->GetQuickChatMenu()->Items().size(), 9U);
    // Choosing one sends it.
    EventRecord chosen{panel->GetId(), 80000078, ToEventParam(bar->GetPhrases().back().c_str()),
                       ToEventParam(static_cast<BaseObject*>(bar->GetQuickChatMenu()))};
    // The event carries a bare character pointer, so the bar's list must keep the phrase alive
    // until this returns.
    panel->OnEvent(&chosen);
    ASSERT_EQ(scene.app.connection.chat.size(), 1U);
    EXPECT_EQ(scene.app.connection.chat[0], phrases.back());
}

} // namespace
