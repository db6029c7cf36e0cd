/*
 * Runs the countdown as a chain of delay tasks: a tick draws the current number, posts the next
 * tick and lowers the count. Start resets the flag and the count and posts the first tick; the
 * view has to pass its events to OnEvent for the chain to go on. A tick that finds the count at
 * zero posts the end event, and that event calls the callback unless the countdown was stopped.
 */
#include "game/CMrVtReadyCountdown.h"

#include <memory>
#include <utility>

#include "cardgame/CardResourceNames.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/RectObject.h"
#include "framework/core/FrameworkUtils.h"
#include "game/GameResourceNames.h"

namespace {

constexpr COLORREF kTransparent = 0xFF00FF;
constexpr int kBoxWidth = 340;
constexpr int kBoxHeight = 30;
constexpr int kDigitSpacing = 18;

} // namespace

CMrVtReadyCountdown::CMrVtReadyCountdown(RectObject& view, SendReady sendReady)
    : view_(view), sendReady_(std::move(sendReady))
{
}

CanvasObject* CMrVtReadyCountdown::GetBox()
{
    return FindPart<CanvasObject>(view_, boxId_);
}

void CMrVtReadyCountdown::Post(unsigned ms, std::int32_t code)
{
    const EventRecord record{view_.GetId(), code, 0, 0};
    view_.AddDelayTask(ms, &record);
}

void CMrVtReadyCountdown::Start()
{
    stopped_ = false;
    seconds_ = kSeconds;
    Post(kFirstTickMs, kEventTick);
}

bool CMrVtReadyCountdown::OnEvent(const EventRecord& record)
{
    if (record.code == kEventTick) {
        OnReadyCountdownTick();
        return true;
    }
    if (record.code == kEventEnd) {
        // The flag is tested again here because Stop may come between the last tick and this
        // event.
        if (!stopped_ && sendReady_) {
            sendReady_();
        }
        // One request per countdown, whatever else posts the end.
        stopped_ = true;
        return true;
    }
    return false;
}

void CMrVtReadyCountdown::HideBox()
{
    if (CanvasObject* box = GetBox()) {
        box->Hide();
        box->Invalidate();
    }
}

void CMrVtReadyCountdown::OnReadyCountdownTick()
{
    // Stop leaves the posted task in place, so this tick still arrives; returning without a new
    // post breaks the chain.
    if (stopped_) {
        HideBox();
        return;
    }
    // Ticks draw 30 down to 1; the one that finds 0 comes about 32 seconds after Start (2 + 30).
    if (seconds_ < 1) {
        HideBox();
        Post(0, kEventEnd);
        return;
    }
    DrawReadyCountdown();
    Post(1000, kEventTick);
    --seconds_;
}

void CMrVtReadyCountdown::DrawReadyCountdown()
{
    if (GetBox() == nullptr) {
        CanvasObject* box = view_.CreateCanvas(kBoxWidth, kBoxHeight, kTransparent);
        if (box == nullptr) {
            return;
        }
        box->SetTopmost();
        box->Invalidate();
        boxId_ = box->GetId();
        auto owned = std::make_unique<ImageNumberObject>();
        ImageNumberObject* digits = owned.get();
        view_.AddObject(std::move(owned));
        if (digits->IsRegistered()) {
            digits->CreateFromImage(kDigitClock, 0);
            digits->SetSpacing(kDigitSpacing);
            // Stays hidden: the object serves as a pen whose glyphs are drawn into the box.
            digits->Hide();
            digits->Invalidate();
            digitsId_ = digits->GetId();
        }
    }
    CanvasObject* box = GetBox();
    box->Clear();
    ImageView picture;
    // The frame follows the seconds: 30 gives 2, 29 gives 1, 28 gives 0, 27 gives 3.
    view_.GetImage(&picture, kWaitReady, seconds_ % 4);
    box->DrawImage(&picture, 0, 0, -1, -1, 0, 0, 1.0);
    if (auto* digits = FindPart<ImageNumberObject>(view_, digitsId_)) {
        digits->DrawGlyphs(box, 300, 7, FormatText("%d", seconds_).c_str(), 0x1);
    }
    // Read at each draw, so the box follows the view's rectangle when that changes.
    RECT area{};
    view_.GetRect(&area);
    box->SetPos((area.left + area.right) / 2.0, (area.top + area.bottom) / 2.0 + 60);
    box->Show();
    box->Invalidate();
}
