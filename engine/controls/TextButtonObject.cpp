#include "engine/controls/TextButtonObject.h"

#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/scene/CanvasObject.h"

namespace {

constexpr int kInputCodes[] = {VELORIN_EVENT_MOUSE_ENTER, VELORIN_EVENT_MOUSE_LEAVE, VELORIN_EVENT_LBUTTON_DOWN,
                               VELORIN_EVENT_CLICK};

// The frame colour with each colour byte replaced by 255 minus itself.
COLORREF Inverse(COLORREF colour)
{
    return (colour ^ 0xFFFFFFu) & 0xFFFFFFu;
}

} // namespace

CanvasObject* TextButtonObject::Create(const char* text, int width, int height, int fontSize, COLORREF background,
                                       COLORREF frameColour, const EventRecord* notify)
{
    background_ = background;
    frameColour_ = frameColour;
    text_ = text != nullptr ? text : "";
    fontSize_ = fontSize;
    CanvasObject* canvas = CreateCanvas(width, height, background);
    if (canvas == nullptr) {
        return nullptr;
    }
    canvas->DrawBorder(frameColour, 1);
    canvas->SetTopmost();
    canvas->SetEnabled(true);
    canvas->Invalidate();
    SetMainElement(canvas, LinkFlags::kDecoration);
    for (const int code : kInputCodes) {
        canvas->SubscribeTo(code, GetId(), code, 0, 0);
    }
    if (notify != nullptr) {
        notify_ = *notify;
    }
    DrawState(kStateNormal);
    return canvas;
}

CanvasObject* TextButtonObject::GetCanvas()
{
    return dynamic_cast<CanvasObject*>(GetMainElement());
}

void TextButtonObject::OnEnter()
{
    if (!IsEnabled()) {
        return;
    }
    DrawState(kStateHover);
    if (handCursor_ != 0) {
        SetHandCursor();
    }
}

void TextButtonObject::OnLeave()
{
    if (!IsEnabled()) {
        return;
    }
    DrawState(kStateNormal);
    if (handCursor_ != 0) {
        SetArrowCursor();
    }
}

void TextButtonObject::OnDown()
{
    if (IsEnabled()) {
        DrawState(kStatePressed);
    }
}

void TextButtonObject::OnClick()
{
    DrawState(kStateHover);
    if (notify_.code != 0) {
        SendEvent(&notify_);
    }
}

void TextButtonObject::DrawState(int state)
{
    CanvasObject* canvas = GetCanvas();
    if (canvas == nullptr) {
        return;
    }
    const auto text = [&] { canvas->DrawFittedText(text_.c_str(), fontSize_, 0, 0); };
    switch (state) {
    case kStateNormal:
        canvas->Clear();
        canvas->DrawBorder(frameColour_, 1);
        text();
        break;
    case kStateHover:
        canvas->Clear();
        canvas->DrawBorder(Inverse(frameColour_), 1);
        text();
        break;
    case kStatePressed:
        canvas->Clear();
        text();
        canvas->Tint(0, 0.5);
        canvas->DrawBorder(Inverse(frameColour_), 1);
        break;
    case kStateDisabled:
        canvas->Clear();
        text();
        canvas->DrawBorder(frameColour_, 1);
        canvas->Tint(0, 0.2);
        break;
    default:
        break;
    }
    canvas->Invalidate();
}

void TextButtonObject::SetNotify(const EventRecord* notify)
{
    if (notify != nullptr) {
        notify_ = *notify;
    }
}

bool TextButtonObject::FaceHitTest(int x, int y)
{
    CanvasObject* canvas = GetCanvas();
    return canvas != nullptr && canvas->HitTest(x, y);
}

void TextButtonObject::SetTextColour(COLORREF colour)
{
    if (CanvasObject* canvas = GetCanvas()) {
        canvas->SetTextColour(colour, 1.0);
    }
    DrawState(kStateNormal);
}

void TextButtonObject::SetText(const char* text)
{
    text_ = text != nullptr ? text : "";
    DrawState(kStateNormal);
}

void TextButtonObject::SetHandCursor()
{
    RequestHandCursor(*this);
}

void TextButtonObject::SetArrowCursor()
{
    RequestArrowCursor(*this);
}

int TextButtonObject::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return CompositeObject::OnEvent(record);
    }
    switch (record->code) {
    case VELORIN_EVENT_MOUSE_ENTER:
        OnEnter();
        return 0;
    case VELORIN_EVENT_MOUSE_LEAVE:
        OnLeave();
        return 0;
    case VELORIN_EVENT_LBUTTON_DOWN:
        OnDown();
        return 0;
    case VELORIN_EVENT_CLICK: {
        const auto* input = EventParamAs<const InputState>(record->param2);
        if (input != nullptr && FaceHitTest(input->x, input->y) && IsEnabled()) {
            OnClick();
        }
        return 0;
    }
    case VELORIN_EVENT_ENABLED: {
        CanvasObject* canvas = GetCanvas();
        if (canvas == nullptr) {
            return 0;
        }
        InputState state;
        GetInputState(&state);
        DrawState(state.pointed == canvas->GetId() ? kStateHover : kStateNormal);
        canvas->SetEnabled(true);
        canvas->Invalidate();
        return 0;
    }
    case VELORIN_EVENT_DISABLED:
        if (CanvasObject* canvas = GetCanvas()) {
            canvas->SetEnabled(false);
            DrawState(kStateDisabled);
            canvas->Invalidate();
        }
        return 0;
    default:
        return CompositeObject::OnEvent(record);
    }
}
