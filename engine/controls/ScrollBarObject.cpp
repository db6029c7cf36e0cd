/*
 * Turns a value, a page and a total into the length and place of a thumb on a track, and turns
 * drags and presses back into a value. SetScroll does the first and tells nobody; ScrollTo clamps
 * a value, passes it to SetScroll and then notifies the listener, and both OnDrag and OnTrackPress
 * end there. The arrows, which sit outside the track's ends, send their steps straight to the
 * listener, so the bar does not move until it is given a new value. Create comes first, because
 * the other methods work on the canvases it makes.
 */
#include "engine/controls/ScrollBarObject.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/render/pps/ImageRecord.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectModule.h"
#include "engine/scene/SpriteObject.h"

namespace {

constexpr COLORREF kThumbColour = 0x808080;
constexpr COLORREF kTrackColour = 0x808040;
// The decorations' link without scaling: the thumb and the arrows keep their own size when the
// track is resized.
constexpr int kPartLink = 0x1BC0AB;
// The grip follows the thumb in place, depth and visibility.
constexpr int kGripLink = 0x1980A2;

// Thumb and track both report a button press, so each input is given a code of the bar's own and
// OnEvent can tell which part it came from.
constexpr struct {
    int input;
    int code;
} kThumbInputs[] = {
    {VELORIN_EVENT_MOUSE_ENTER, ScrollBarObject::kThumbEntered},
    {VELORIN_EVENT_MOUSE_LEAVE, ScrollBarObject::kThumbLeft},
    {VELORIN_EVENT_LBUTTON_DOWN, ScrollBarObject::kThumbPressed},
    {VELORIN_EVENT_CLICK, ScrollBarObject::kThumbClicked},
    {VELORIN_EVENT_DRAG, ScrollBarObject::kThumbDragged},
};

} // namespace

ScrollBarObject::~ScrollBarObject()
{
    // The grip is not linked as owned (it must not take the thumb's scaling or clip), yet it is the
    // bar's own: left behind, it would stay on screen where the bar was.
    if (ObjectModule* module = GetModule(); module != nullptr && gripId_ != 0) {
        module->DeleteObject(gripId_);
    }
}

CanvasObject* ScrollBarObject::GetTrack()
{
    return dynamic_cast<CanvasObject*>(GetMainElement());
}

CanvasObject* ScrollBarObject::GetThumb()
{
    return FindPart<CanvasObject>(*this, thumbId_);
}

ButtonObject* ScrollBarObject::GetFirstArrow()
{
    return FindPart<ButtonObject>(*this, firstArrowId_);
}

ButtonObject* ScrollBarObject::GetSecondArrow()
{
    return FindPart<ButtonObject>(*this, secondArrowId_);
}

SpriteObject* ScrollBarObject::GetGrip()
{
    return FindPart<SpriteObject>(*this, gripId_);
}

// An absent part has length 0, which lets an arrow that was not added drop out of the sums and be
// passed to the placing step in SetScroll.
double ScrollBarObject::Length(BaseObject* part)
{
    return part == nullptr ? 0 : Vertical() ? part->GetHeight() : part->GetWidth();
}

double ScrollBarObject::Start(BaseObject* part)
{
    return part == nullptr ? 0 : Vertical() ? part->GetTop() : part->GetLeft();
}

double ScrollBarObject::End(BaseObject* part)
{
    return part == nullptr ? 0 : Vertical() ? part->GetBottom() : part->GetRight();
}

void ScrollBarObject::Create(int listener, int width, int height, int orientation, int reserved)
{
    listener_ = listener;
    orientation_ = orientation;
    reserved_ = reserved;
    CanvasObject* thumb = CreateCanvas(width, height, CanvasObject::kColourKey);
    CanvasObject* track = CreateCanvas(width, height, CanvasObject::kColourKey);
    if (thumb == nullptr || track == nullptr) {
        return;
    }
    thumbId_ = thumb->GetId();
    thumb->SetBackground(kThumbColour);
    for (const auto& input : kThumbInputs) {
        thumb->SubscribeTo(input.input, GetId(), input.code, 0, 0);
    }
    track->SetBackground(kTrackColour);
    track->SubscribeTo(VELORIN_EVENT_LBUTTON_DOWN, GetId(), kTrackPressed, 0, 0);
    SetMainElement(track, LinkFlags::kDecoration);
    thumb->SetZ(track->GetZ() + 0.1);
    track->AddChild(thumb, kPartLink);
    Refresh();
}

void ScrollBarObject::SetGripImage(ImageView image)
{
    if (SpriteObject* grip = GetGrip()) {
        grip->SetImage(&image, true);
        return;
    }
    CanvasObject* thumb = GetThumb();
    SpriteObject* grip = thumb != nullptr ? CreateSprite(&image) : nullptr;
    if (grip == nullptr) {
        return;
    }
    gripId_ = grip->GetId();
    grip->SetPos(thumb->GetX(), thumb->GetY());
    grip->SetZ(thumb->GetZ() + 0.5);
    if (thumb->IsShown() != 0) {
        grip->Show();
    }
    grip->Invalidate();
    thumb->AddChild(grip, kGripLink);
}

void ScrollBarObject::AddUpArrow(ImageView image)
{
    AddArrow(image, kVertical, true, VELORIN_EVENT_STEP_UP);
}

void ScrollBarObject::AddDownArrow(ImageView image)
{
    AddArrow(image, kVertical, false, VELORIN_EVENT_STEP_DOWN);
}

void ScrollBarObject::AddLeftArrow(ImageView image)
{
    AddArrow(image, kHorizontal, true, VELORIN_EVENT_STEP_LEFT);
}

void ScrollBarObject::AddRightArrow(ImageView image)
{
    AddArrow(image, kHorizontal, false, VELORIN_EVENT_STEP_RIGHT);
}

void ScrollBarObject::AddArrow(ImageView image, int orientation, bool first, int code)
{
    CanvasObject* track = GetTrack();
    if (orientation != orientation_ || track == nullptr) {
        return;
    }
    auto owned = std::make_unique<ButtonObject>();
    ButtonObject* button = owned.get();
    AddObject(std::move(owned));
    if (!button->IsRegistered()) {
        return;
    }
    (first ? firstArrowId_ : secondArrowId_) = button->GetId();
    // Addressed to the listener and not to the bar: a press on the arrow leaves value_ alone.
    const EventRecord step{listener_, code, 0, 0};
    button->Create(&image, &step, 0, 4);
    button->SetZ(track->GetZ() + 0.1);
    track->AddChild(button, kPartLink);
    // The link shows it with the track from now on; an arrow added to a shown bar shows now.
    if (track->IsShown() != 0) {
        button->Show();
    }
    // Called with the present numbers to put the arrow at the track's end; -1.0 keeps the step.
    // While total_ is 0 SetScroll returns before placing, and the arrow gets its place at the
    // first call with a total.
    SetScroll(value_, page_, total_, -1.0);
}

void ScrollBarObject::SetTrackSkin(ImageView skin)
{
    if (CanvasObject* track = GetTrack()) {
        track->SetBackground(CanvasObject::kColourKey);
    }
    trackSkin_ = skin;
    Refresh();
}

void ScrollBarObject::SetThumbSkin(ImageView skin)
{
    if (CanvasObject* thumb = GetThumb()) {
        thumb->Resample(skin.width, static_cast<int>(std::trunc(thumb->GetHeight())));
        thumb->SetSize(skin.width, thumb->GetHeight());
        thumb->SetBackground(CanvasObject::kColourKey);
    }
    // The current frame is the thumb's state and not part of the skin: a skin changed under the
    // pointer keeps the hovered or pressed look.
    const int state = thumbSkin_.currentFrame;
    thumbSkin_ = skin;
    thumbSkin_.currentFrame = state;
    Refresh();
}

int ScrollBarObject::GetFullLength()
{
    int length = static_cast<int>(Length(GetTrack()));
    for (ButtonObject* arrow : {GetFirstArrow(), GetSecondArrow()}) {
        if (arrow != nullptr) {
            length = static_cast<int>(length + Length(arrow));
        }
    }
    return length;
}

int ScrollBarObject::GetThumbLength()
{
    return static_cast<int>(Length(GetThumb()));
}

void ScrollBarObject::SetStep(double step)
{
    // Zero and negative steps are ignored, and calls from within the bar pass -1.0 to keep the
    // step.
    if (step > 0) {
        step_ = step;
    }
}

void ScrollBarObject::SetScroll(double value, double page, double total, double step)
{
    value_ = value;
    page_ = page;
    total_ = total;
    // The numbers are stored but the thumb stays as it is, since the length below divides by
    // total.
    if (total == 0) {
        return;
    }
    SetStep(step);
    CanvasObject* track = GetTrack();
    CanvasObject* thumb = GetThumb();
    if (track == nullptr || thumb == nullptr) {
        return;
    }
    const double trackLength = Length(track);
    // A track of 200, a page of 250 and a total of 1000 give a thumb of 50, unless minThumb_ is
    // larger.
    double length = std::max(trackLength * page / total, minThumb_);
    // Nothing to scroll (the page shows everything, or the thumb would not fit in the track): the
    // value is 0 and the thumb fills the track, instead of a division by a length of 0 or less.
    const bool nothingToScroll = page >= total || trackLength <= length;
    if (nothingToScroll) {
        value_ = 0;
        length = trackLength;
    }
    const double thickness = Vertical() ? thumb->GetWidth() : thumb->GetHeight();
    const int along = static_cast<int>(std::trunc(length));
    const int across = static_cast<int>(std::trunc(thickness));
    if (Vertical()) {
        thumb->Resample(across, along);
        thumb->SetSize(thickness, length);
    } else {
        thumb->Resample(along, across);
        thumb->SetSize(length, thickness);
    }
    Refresh();

    const double start = Start(track);
    const double end = End(track);
    double centre = start + length / 2;
    if (!nothingToScroll) {
        // The thumb travels over trackLength - length while the value covers total - page. With
        // the numbers above that is 150 pixels for 750, so a value of 165 puts the thumb 33 pixels
        // along. A value beyond total - page is stored as given; only the thumb is held back.
        centre += (trackLength - length) * value_ / (total - page);
        // One pixel off the start edge; the end edge may be touched.
        if (centre - length / 2 < start + 1.0) {
            centre = start + 1.0 + length / 2;
        }
        // Comes after the start edge so that the end wins when there is less than a pixel to
        // spare: a thumb of 99.5 on a track of 100 finishes flush with the end.
        if (end < centre + length / 2) {
            centre = end - length / 2;
        }
    }
    const double across0 = Vertical() ? track->GetX() : track->GetY();
    if (Vertical()) {
        thumb->SetPos(across0, centre);
    } else {
        thumb->SetPos(centre, across0);
    }
    thumb->Invalidate();

    const auto place = [&](ButtonObject* arrow, double along0) {
        if (arrow == nullptr) {
            return;
        }
        if (Vertical()) {
            arrow->SetPos(across0, along0);
        } else {
            arrow->SetPos(along0, across0);
        }
        arrow->Invalidate();
    };
    ButtonObject* first = GetFirstArrow();
    ButtonObject* second = GetSecondArrow();
    // The centre lies half the arrow's own length beyond the track's end, so an arrow touches the
    // track without covering it.
    place(first, start - Length(first) / 2);
    place(second, end + Length(second) / 2);
}

// Sends value, page and total, in that order, as three doubles behind the event's first parameter;
// a listener that needs them later must copy them.
void ScrollBarObject::NotifyScroll()
{
    // Valid only while the listener handles the event.
    double numbers[3] = {value_, page_, total_};
    EventRecord record;
    SendEvent(InitEventRecord(&record, listener_, VELORIN_EVENT_SCROLL, ToEventParam(numbers), 0));
}

void ScrollBarObject::Redraw(CanvasObject* canvas, const ImageView& skin, int frame)
{
    if (canvas == nullptr) {
        return;
    }
    canvas->Clear();
    if (skin.record == nullptr) {
        canvas->DrawBorder(0, 1);
        return;
    }
    // Works on a copy, so the wrapped frame does not replace the stored state. A skin with 2
    // frames shows frame 0 for the pressed state 2, and one with 1 frame looks the same in every
    // state.
    ImageView view = skin;
    view.currentFrame = static_cast<std::int32_t>(static_cast<std::uint32_t>(frame) % FrameCountOrOne(*skin.record));
    if (Vertical()) {
        canvas->DrawSlicedVertical(view);
    } else {
        canvas->DrawSlicedHorizontal(view);
    }
}

void ScrollBarObject::Refresh()
{
    Redraw(GetTrack(), trackSkin_, trackSkin_.currentFrame);
    Redraw(GetThumb(), thumbSkin_, thumbSkin_.currentFrame);
}

void ScrollBarObject::SetSize(double width, double height)
{
    CanvasObject* track = GetTrack();
    if (track == nullptr) {
        return;
    }
    // The size given is that of the whole bar and the track gets what the arrows leave: 200 with
    // two arrows of 16 makes a track of 168. If nothing is left the old size stays.
    int length = static_cast<int>(std::trunc(Vertical() ? height : width));
    for (ButtonObject* arrow : {GetFirstArrow(), GetSecondArrow()}) {
        if (arrow != nullptr) {
            length = static_cast<int>(length - Length(arrow));
        }
    }
    if (length <= 0) {
        return;
    }
    if (Vertical()) {
        track->Resample(static_cast<int>(std::trunc(width)), length);
        track->SetSize(width, length);
    } else {
        track->Resample(length, static_cast<int>(std::trunc(height)));
        track->SetSize(length, height);
    }
    track->Invalidate();
    SetScroll(value_, page_, total_, -1.0);
}

// State 0 is the thumb at rest, 1 under the pointer and again after a click, 2 pressed.
void ScrollBarObject::SetThumbState(int state)
{
    thumbSkin_.currentFrame = state;
    Refresh();
}

void ScrollBarObject::ScrollTo(double value)
{
    // The inner max keeps the upper bound from falling below 0, as std::clamp requires: a page of
    // 300 with a total of 200 allows only 0.
    value = std::clamp(value, 0.0, std::max(total_ - page_, 0.0));
    SetScroll(value, page_, total_, -1.0);
    NotifyScroll();
}

void ScrollBarObject::OnDrag(const InputState& input)
{
    CanvasObject* track = GetTrack();
    CanvasObject* thumb = GetThumb();
    if (track == nullptr || thumb == nullptr) {
        return;
    }
    const double pointer = Vertical() ? input.y : input.x;
    const double moved = Vertical() ? input.dy : input.dx;
    // A pointer off the track's extent moves nothing until it comes back.
    if (pointer < Start(track) || pointer > End(track)) {
        return;
    }
    const double room = Length(track) - Length(thumb);
    const double range = total_ - page_;
    // The reverse of SetScroll's placing, starting from where the thumb is and not from value_.
    // With 150 pixels of room for a range of 750, a thumb 30 pixels along and moved by 3 gives 33
    // * 750 / 150 = 165. With no room or no range the value is 0, which avoids a division by 0.
    const double value = room > 0 && range > 0 ? (Start(thumb) + moved - Start(track)) * range / room : 0.0;
    ScrollTo(value);
}

void ScrollBarObject::OnTrackPress(const InputState& input)
{
    CanvasObject* track = GetTrack();
    if (track == nullptr) {
        return;
    }
    const double pointer = Vertical() ? input.y : input.x;
    const double trackLength = Length(track);
    // The point's share of the whole content, not of the scrollable range.
    double value = trackLength > 0 ? std::trunc((pointer - Start(track)) * total_ / trackLength) : 0.0;
    // A press halfway along a track of 200 with a total of 1000 asks for 500; one 180 pixels along
    // asks for 900 and is cut to 750 when the page is 250. The limit is truncated like the value,
    // so both are whole numbers.
    if (value > total_ - page_) {
        value = std::trunc(total_ - page_);
    }
    ScrollTo(value);
}

int ScrollBarObject::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return CompositeObject::OnEvent(record);
    }
    // Read only in the two cases that need it, and checked there: for codes passed on to the base
    // class the parameter may hold something else.
    const auto* input = EventParamAs<const InputState>(record->param2);
    switch (record->code) {
    case kThumbEntered:
        SetThumbState(1);
        return 1;
    case kThumbLeft:
        SetThumbState(0);
        return 1;
    case kThumbPressed:
        SetThumbState(2);
        return 1;
    case kThumbClicked:
        SetThumbState(1);
        return 1;
    case kThumbDragged:
        if (input != nullptr) {
            OnDrag(*input);
        }
        return 1;
    case kTrackPressed:
        if (input != nullptr) {
            OnTrackPress(*input);
        }
        return 1;
    default:
        return CompositeObject::OnEvent(record);
    }
}
