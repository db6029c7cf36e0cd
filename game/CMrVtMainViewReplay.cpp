// The game's table view in replay mode: the replay panel that plays a file named on the command line,
// and where it stands; the view's delayed steps, which a replay that jumps runs at once.
#include <algorithm>
#include <utility>

#include "cardgame/CCardPlayerBoard.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameApp.h"
#include "framework/shell/ReplayPanel.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtPlayerBoard.h"
#include "net/ZekLog.h"

namespace {

// The seats whose rows of thrown cards the panel keeps clear of.
constexpr int kLeftSeat = 1;
constexpr int kTopLeftSeat = 2;
// A delayed step may post another (the start of play posts its clock's): so many rounds at most.
constexpr int kMostPostedRounds = 8;
// The gap between the undealt cards' piles and the panel below them.
constexpr double kBelowPiles = 6;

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
    // half way between the top seats' row of thrown cards and the side seats'. While nothing plays
    // (no replay was opened) the undealt cards stand there in their two piles: it stands below them.
    RECT rect{};
    GetRect(&rect);
    POINT above{};
    POINT beside{};
    top->GetThrowAnchor(&above, 1);
    side->GetThrowAnchor(&beside, 1);
    double y = (above.y + beside.y) / 2.0;
    if (panel->GetReplay().IsEmpty()) {
        y = std::max(y, PilesBottom() + kBelowPiles + panel->GetHeight() / 2);
    }
    panel->SetPos(rect.left + (rect.right - rect.left) / 2, y);
    panel->Invalidate();
}

double CMrVtMainView::PilesBottom()
{
    double bottom = 0;
    for (int i = 0; i < GetCardSpriteCount(); ++i) {
        CMrVtCard* card = GetCard(i);
        SpriteObject* sprite = card != nullptr ? card->GetMainSprite() : nullptr;
        if (sprite != nullptr && sprite->IsShown() != 0) {
            bottom = std::max(bottom, sprite->GetBottom());
        }
    }
    return bottom;
}

// --- The view's delayed steps ---

void CMrVtMainView::PostLater(unsigned ms, std::int32_t code)
{
    const EventParam ticket = ++lastTicket_;
    const EventRecord record{GetId(), code, 0, ticket};
    const std::uint64_t task = AddDelayTask(ms, &record);
    if (task != 0) {
        posted_.push_back({task, code, GetTime() + ms, ticket});
    }
}

bool CMrVtMainView::TakePosted(const EventRecord& record)
{
    const auto step = std::find_if(posted_.begin(), posted_.end(), [&](const PostedStep& s) {
        return s.code == record.code && s.ticket == record.param2;
    });
    if (step == posted_.end()) {
        return false;
    }
    posted_.erase(step);
    return true;
}

void CMrVtMainView::RunPosted(std::int32_t code)
{
    std::vector<PostedStep> due;
    for (auto it = posted_.begin(); it != posted_.end();) {
        if (it->code == code) {
            due.push_back(*it);
            it = posted_.erase(it);
        } else {
            ++it;
        }
    }
    for (const PostedStep& step : due) {
        EndTask(step.task);
        EventRecord record{GetId(), step.code, 0, 0};
        OnEvent(&record);
    }
}

void CMrVtMainView::DropPosted()
{
    for (const PostedStep& step : posted_) {
        EndTask(step.task);
    }
    posted_.clear();
}

void CMrVtMainView::StartPendingPlay()
{
    RunPosted(kEventPlayStart);
    RunPosted(kEventPlayStartTimer);
}

void CMrVtMainView::HideChatBubbles()
{
    for (int seat = 0; seat < GetBoardCount(); ++seat) {
        if (CMrVtPlayerBoard* board = GetGameBoard(seat)) {
            board->HideChatBubble();
        }
    }
}

void CMrVtMainView::FinishReplayedSteps()
{
    CCardMainView::FinishReplayedSteps();
    if (dealing_ != 0) {
        FinishDeal();
    }
    for (int round = 0; round < kMostPostedRounds && !posted_.empty(); ++round) {
        std::vector<PostedStep> due = std::exchange(posted_, {});
        std::stable_sort(due.begin(), due.end(),
                         [](const PostedStep& a, const PostedStep& b) { return a.due < b.due; });
        for (const PostedStep& step : due) {
            EndTask(step.task);
            EventRecord record{GetId(), step.code, 0, 0};
            OnEvent(&record);
        }
    }
    HideChatBubbles();
}
