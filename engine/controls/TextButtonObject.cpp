/*
 * Draws a framed text button on a single canvas and sends a stored record when it is clicked.
 * Create makes the canvas, installs it as the main element and subscribes the button to its input;
 * OnEvent passes incoming records to RouteButtonEvent. The handlers pick a look, and DrawState
 * repaints the whole canvas for it from the stored text, font size and frame colour, so no look
 * depends on the one before.
 */
#include "engine/controls/TextButtonObject.h"

#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/scene/CanvasObject.h"

namespace {

// The frame colour with each colour byte replaced by 255 minus itself.
COLORREF Inverse(COLORREF colour)
{
    // For example, 0x102030 becomes 0xEFDFCF; the mask keeps the top byte at 0.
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
    SubscribeToFace(*canvas, GetId());
    if (notify != nullptr) {
        notify_ = *notify;
    }
    // Has to follow SetMainElement, since DrawState finds the canvas through the main element and
    // draws nothing without it.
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
    // Drawn before the record goes out, so that a look set by the receiver is not painted over
    // afterwards.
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
        // The tint comes before the frame here, so the frame keeps its full colour. The disabled
        // look below uses the opposite order, and its tint covers the frame too.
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
    // Null keeps the present record. To stop a button from sending, pass a record whose code is 0,
    // which OnClick skips.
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
    // The colour is kept by the canvas alone, so a call before Create has no effect. SetText
    // differs: it stores the text here, although a later Create replaces it with its own.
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
    return RouteButtonEvent(*this, record);
}

// This and the two methods below give the reaction code the same canvas, hit test and drawing that
// the button itself uses, so both agree on its area and looks.
BaseObject* TextButtonObject::ReactionFace()
{
    return GetCanvas();
}

bool TextButtonObject::ReactionFaceHit(int x, int y)
{
    return FaceHitTest(x, y);
}

void TextButtonObject::ShowReactionState(int state)
{
    DrawState(state);
}
