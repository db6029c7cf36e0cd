// The game's table view in replay mode: the replay panel that plays a file named on the command line.
#include "game/CMrVtMainView.h"

#include "framework/core/CGameApp.h"
#include "net/ZekLog.h"

void CMrVtMainView::CreateReplayPanel()
{
    CGameApp* app = ::GetApp();
    if (app == nullptr || app->IsReplayMode() == 0) {
        return;
    }
    if (CreateTableChild() == 0) {
        ZekLog("the replay panel cannot be made");
    }
}
