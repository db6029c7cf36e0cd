/*
 * Keeps one ratio and shows it through the fill and the thumb. Program calls, animation ticks,
 * thumb drags and bar presses each set ratio_ and then call Redraw, which limits it, cuts the fill
 * picture to it and moves the thumb. Create comes first, since Redraw needs the fill it makes, and
 * SetInteractive must follow SetThumb, because without a thumb it returns at once. User input
 * arrives in OnEvent, which also tells the listener; SetRatio and AnimateTo do not, and an
 * animation reports its end through its own record instead.
 */
#include "engine/controls/SliderObject.h"

#include <algorithm>
#include <cmath>

#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventCodes.h"
#include "engine/core/GameCore.h"
#include "engine/core/InputState.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"

namespace {

constexpr int kCaptionWeight = 400;
constexpr double kDefaultStep = 0.01;
constexpr std::uint64_t kLow32 = 0xFFFFFFFFu;

} // namespace

void SliderObject::Create(ImageView background, ImageView fillImage, double ratio)
{
    SpriteObject* bg = CreateSprite(&background);
    if (bg == nullptr) {
        return;
    }
    SetMainElement(bg, LinkFlags::kDecoration);
    // Must be set before SetRatio below, because Redraw takes the picture and its full width from
    // it. If the fill canvas could not be made, the ratio is still stored but nothing is drawn.
    fillImage_ = fillImage;
    CanvasObject* fill = CreateCanvas(fillImage.width, fillImage.height, CanvasObject::kColourKey);
    if (fill != nullptr) {
        fill->SetPos(bg->GetX(), bg->GetY());
        fill->SetZ(bg->GetZAbove());
        bg->AddChild(fill, LinkFlags::kDecoration);
        fillId_ = fill->GetId();
    }
    SetRatio(ratio);
}

void SliderObject::SetThumb(ImageView thumbImage, int listener)
{
    SpriteObject* thumb = Thumb();
    if (thumb == nullptr) {
        thumb = CreateSprite(&thumbImage);
        if (thumb == nullptr) {
            return;
        }
        thumbId_ = thumb->GetId();
    } else {
        thumb->SetImage(&thumbImage, true);
    }
    // The thumb is a child of the background, but the fill lies in front of that background, so
    // the thumb's depth is taken from the fill to keep it on top of both.
    if (CanvasObject* fill = Fill()) {
        thumb->SetZ(fill->GetZ() + 0.01);
    }
    // On a hidden slider the frames wait for Show, which starts them itself.
    if (IsShown() != 0) {
        thumb->Show();
        StartThumbFrames();
    }
    thumb->Invalidate();
    if (SpriteObject* bg = Background()) {
        bg->AddChild(thumb, LinkFlags::kDecoration);
    }
    listener_ = listener;
    Redraw();
}

void SliderObject::SetRatio(double r)
{
    // The user's drag wins over the program. The return also comes before the reset below, so a
    // call ignored here leaves the end record of a running animation in place.
    if (dragging_ != 0) {
        return;
    }
    // Only the upper limit is applied here; a negative or not-a-number r passes through and
    // becomes 0 in Redraw.
    ratio_ = std::min(r, 1.0);
    Redraw();
    endRecord_ = EventRecord{};
}

void SliderObject::AnimateTo(double target, double step, int interval, const EventRecord* end)
{
    endRecord_ = end != nullptr ? *end : EventRecord{};
    step_ = std::fabs(step);
    if (step_ == 0) {
        step_ = kDefaultStep;
    }
    // Redraw holds the ratio to [0, 1]: a target outside it would never be reached, and the ticks
    // would run for ever without sending the end record.
    target_ = std::clamp(target, 0.0, 1.0);
    interval_ = std::max(interval, 0);
    // Makes the pending tick of an older chain stale. With that tick numbered 7, the sequence
    // becomes 107: tick 7 no longer matches, and the new chain runs on as 107, 108 and so forth.
    // Nothing moves yet; the first step waits for one interval.
    sequence_ += 100;
    PostTick();
}

void SliderObject::Redraw()
{
    // Not-a-number counts as 0 too.
    ratio_ = ratio_ >= 0.0 ? std::min(ratio_, 1.0) : 0.0;
    CanvasObject* fill = Fill();
    if (fill == nullptr) {
        return;
    }
    fill->Clear();
    // Truncated to whole pixels: a picture 200 wide at ratio 0.333 gives 66, and the thumb goes 66
    // to the right of the fill's left edge.
    const int w = static_cast<int>(fillImage_.width * ratio_);
    if (w > 0) {
        ImageView part = fillImage_;
        part.width = w;
        fill->DrawImage(&part, 0, 0, w, 0, 0, 0, 1.0);
    }
    // A fill that became empty has changed too.
    fill->Invalidate();
    if (SpriteObject* thumb = Thumb()) {
        thumb->SetPos(fill->GetLeft() + w, fill->GetY());
        thumb->Invalidate();
    }
}

CanvasObject* SliderObject::GetCaptionCanvas()
{
    if (Caption() == nullptr) {
        CreateCaptionCanvas();
    }
    return Caption();
}

void SliderObject::SetCaption(const char* text, COLORREF colour, int size)
{
    CanvasObject* canvas = GetCaptionCanvas();
    if (canvas == nullptr) {
        return;
    }
    TextStyle style;
    // Read before SetFont replaces it, and put back after drawing, so a size given here lasts for
    // one text: a caption of size 12 drawn once at 20 is back at 12 for a later call with size 0.
    const int keep = canvas->GetTextStyle(&style)->size;
    if (size != 0) {
        canvas->SetFont(size, kCaptionWeight, kSongTi);
    }
    canvas->SetTextColour(colour, 1.0);
    canvas->Clear();
    canvas->DrawTextCentred(static_cast<int>(canvas->GetWidth() / 2), static_cast<int>(canvas->GetHeight() / 2), text);
    canvas->SetFont(keep, kCaptionWeight, kSongTi);
    canvas->Invalidate();
}

void SliderObject::SetInteractive(bool enable)
{
    SpriteObject* thumb = Thumb();
    if (thumb == nullptr) {
        return;
    }
    CanvasObject* fill = Fill();
    SpriteObject* bg = Background();
    const int id = GetId();
    if (!enable) {
        thumb->Unsubscribe(VELORIN_EVENT_DRAG);
        thumb->Unsubscribe(VELORIN_EVENT_LBUTTON_UP);
        if (fill != nullptr) {
            fill->Unsubscribe(VELORIN_EVENT_LBUTTON_DOWN);
        }
        if (bg != nullptr) {
            bg->Unsubscribe(VELORIN_EVENT_LBUTTON_DOWN);
        }
        return;
    }
    thumb->SubscribeTo(VELORIN_EVENT_DRAG, id, kThumbDragged, 0, 0);
    // The button coming up ends the drag wherever the pointer is; a click would come only with the
    // pointer still over the thumb, and a drag released beside it would never end.
    thumb->SubscribeTo(VELORIN_EVENT_LBUTTON_UP, id, kThumbReleased, 0, 0);
    // The fill covers part of the background, so both report presses under the same code and the
    // bar reacts wherever it is hit.
    if (fill != nullptr) {
        fill->SubscribeTo(VELORIN_EVENT_LBUTTON_DOWN, id, kBarPressed, 0, 0);
    }
    if (bg != nullptr) {
        bg->SubscribeTo(VELORIN_EVENT_LBUTTON_DOWN, id, kBarPressed, 0, 0);
    }
}

void SliderObject::CreateCaptionCanvas()
{
    CanvasObject* fill = Fill();
    if (fill == nullptr) {
        return;
    }
    CanvasObject* caption = CreateCanvas(fill->GetCanvasWidth(), fill->GetCanvasHeight(), CanvasObject::kColourKey);
    if (caption == nullptr) {
        return;
    }
    captionId_ = caption->GetId();
    caption->SetSize(fill->GetWidth(), fill->GetHeight());
    caption->SetZ(fill->GetZAbove());
    caption->SetPos(GetX(), GetY());
    int size = GetIntSetting(GameCore::kSettingFontSize);
    // The font may take at most two thirds of the caption's height, so that the text fits: with a
    // height of 18 and a setting of 16, the size becomes 12.
    const double most = 2 * caption->GetHeight() / 3;
    if (most < size) {
        size = static_cast<int>(most);
    }
    caption->SetFont(size, kCaptionWeight, kSongTi);
    if (fill->IsShown() != 0) {
        caption->Show();
    }
    fill->AddChild(caption, LinkFlags::kDecoration);
}

void SliderObject::Show()
{
    CompositeObject::Show();
    if (Thumb() != nullptr) {
        StartThumbFrames();
    }
}

void SliderObject::Hide()
{
    CompositeObject::Hide();
    if (thumbId_ != 0) {
        EndObjectTasks(thumbId_);
    }
}

int SliderObject::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return 1;
    }
    const InputState* input = EventParamAs<const InputState>(record->param2);
    switch (record->code) {
    case kThumbDragged: {
        SpriteObject* thumb = Thumb();
        CanvasObject* fill = Fill();
        if (thumb == nullptr || fill == nullptr || input == nullptr) {
            return 1;
        }
        dragging_ = 1;
        // The step is added to where the thumb stands now, and Redraw then moves the thumb for the
        // next step. With a fill from 100 to 300, a thumb at 150 and dx 10, x is 160, the ratio
        // 0.3, and the listener gets {60, 0, 200}.
        ratio_ = RatioAt(thumb->GetX() + input->dx);
        Redraw();
        const double scroll[3] = {ratio_ * fill->GetWidth(), 0.0, fill->GetWidth()};
        Notify(VELORIN_EVENT_SCROLL, scroll);
        return 1;
    }
    case kAnimationTick:
        Tick(record->param1);
        return 1;
    case kThumbReleased:
        // Cleared before the listener is told, so that it may call SetRatio from its handler
        // without being ignored. A release with no drag before it is reported as well.
        dragging_ = 0;
        Notify(VELORIN_EVENT_VALUE_SET, &ratio_);
        return 1;
    case kBarPressed: {
        if (input == nullptr) {
            return 1;
        }
        RECT view{};
        GetViewRect(&view);
        // The pointer's x is relative to the view, while the fill's edges are scene positions, so
        // the view's left edge is added first.
        ratio_ = RatioAt(input->x + view.left);
        Redraw();
        Notify(VELORIN_EVENT_VALUE_SET, &ratio_);
        return 1;
    }
    default:
        CompositeObject::OnEvent(record);
        return 1;
    }
}

SpriteObject* SliderObject::Background()
{
    BaseObject* main = GetMainElement();
    // When the main element is the slider itself, there is no background picture to return.
    return main != this ? dynamic_cast<SpriteObject*>(main) : nullptr;
}

CanvasObject* SliderObject::Fill()
{
    return FindPart<CanvasObject>(*this, fillId_);
}

SpriteObject* SliderObject::Thumb()
{
    return FindPart<SpriteObject>(*this, thumbId_);
}

CanvasObject* SliderObject::Caption()
{
    return FindPart<CanvasObject>(*this, captionId_);
}

void SliderObject::StartThumbFrames()
{
    // One loop at a time: a second Show or SetThumb ends the loop before.
    EndObjectTasks(thumbId_);
    AddFrameTask(Thumb(), 0, -1, 0, 0, nullptr);
}

void SliderObject::PostTick()
{
    EventRecord tick;
    InitEventRecord(&tick, GetId(), kAnimationTick, static_cast<EventParam>(sequence_ & kLow32), 0);
    AddTimeoutTask(static_cast<unsigned>(interval_), &tick);
}

void SliderObject::Tick(EventParam number)
{
    if ((sequence_ >> 32) != 0 || static_cast<std::uint64_t>(number) != (sequence_ & kLow32)) {
        return; // a tick of an older animation
    }
    // Steps only while at least a whole step is left, so the ratio cannot jump past the target.
    // From 0 to 0.25 by 0.1 the ticks give 0.1 and 0.2; the third finds 0.05 left, sets 0.25
    // exactly and ends the chain.
    if (std::fabs(ratio_ - target_) >= step_) {
        ratio_ += ratio_ < target_ ? step_ : -step_;
        Redraw();
        ++sequence_;
        PostTick();
        return;
    }
    ratio_ = target_;
    Redraw();
    // Copied and cleared before sending, so a receiver that starts a new animation from its
    // handler keeps the end record it passes in.
    const EventRecord end = endRecord_;
    endRecord_ = EventRecord{};
    if (end.target != 0 && end.code != 0) {
        SendEvent(&end);
    }
}

double SliderObject::RatioAt(double x)
{
    CanvasObject* fill = Fill();
    // A fill without width shows nothing and has no ratio but 0.
    if (fill == nullptr || !(fill->GetWidth() > 0)) {
        return 0.0;
    }
    const double left = fill->GetLeft();
    // Positions beyond the ends count as the ends: with a fill from 100 to 300, x 350 is held to
    // 300 and gives 1.
    return (std::clamp(x, left, fill->GetRight()) - left) / fill->GetWidth();
}

void SliderObject::Notify(int code, const void* payload)
{
    EventRecord record;
    InitEventRecord(&record, listener_, code, ToEventParam(payload), 0);
    SendEvent(&record);
}
