// The game's table view in replay mode: the replay panel that plays a file named on the command line,
// and where it stands.
#include "cardgame/CCardPlayerBoard.h"
#include "engine/controls/ControlHelpers.h"
#include "framework/core/CGameApp.h"
#include "framework/shell/ReplayPanel.h"
#include "game/CMrVtMainView.h"
#include "net/ZekLog.h"

namespace {

// The seats whose rows of thrown cards the panel keeps clear of.
constexpr int kLeftSeat = 1;
constexpr int kTopLeftSeat = 2;

} // namespace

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

void CMrVtMainView::PlaceReplayPanel()
{
    CGameApp* app = ::GetApp();
    auto* panel = FindPart<ReplayPanel>(*this, GetTableChildId());
    CCardPlayerBoard* top = GetBoard(kTopLeftSeat);
    CCardPlayerBoard* side = GetBoard(kLeftSeat);
    if (app == nullptr || app->IsReplayMode() == 0 || panel == nullptr || top == nullptr || side == nullptr) {
        CCardMainView::PlaceReplayPanel();
        return;
    }
    // In the middle of the table the panel would lie on the side seats' thrown cards: it stands
    // half way between the top seats' row of thrown cards and the side seats'.
    RECT rect{};
    GetRect(&rect);
    POINT above{};
    POINT beside{};
    top->GetThrowAnchor(&above, 1);
    side->GetThrowAnchor(&beside, 1);
    panel->SetPos(rect.left + (rect.right - rect.left) / 2, (above.y + beside.y) / 2);
    panel->Invalidate();
}
