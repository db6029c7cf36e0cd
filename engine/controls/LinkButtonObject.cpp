/*
 * Paints a text button's face for each of its states and links the button to the next one in a
 * chain. Normal, hover and disabled redraw the face from an empty canvas, while pressed only
 * changes the pixels already there, so its look depends on the state drawn before it. The link is
 * kept as an id and looked up at each GetNext.
 */
#include "engine/controls/LinkButtonObject.h"

#include <cmath>

#include "engine/controls/ControlHelpers.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"

namespace {

constexpr COLORREF kHoverTint = 0xFF0000; // towards blue
constexpr COLORREF kHoverFrame = 0xBB5B6C;

} // namespace

void LinkButtonObject::DrawState(int state)
{
    CanvasObject* canvas = GetCanvas();
    if (canvas == nullptr) {
        return;
    }
    const int width = static_cast<int>(std::trunc(canvas->GetWidth()));
    const int height = static_cast<int>(std::trunc(canvas->GetHeight()));
    const auto text = [&] { canvas->DrawTextCentred(width / 2, height / 2, Text().c_str()); };
    switch (state) {
    case kStateNormal:
        canvas->Clear();
        canvas->SetAlpha(1.0);
        canvas->SetFont(FontSize(), 400, kSongTi);
        text();
        break;
    case kStateHover:
        // Bold stays in force until the normal or disabled state sets the weight back.
        canvas->SetFont(FontSize(), 700, kSongTi);
        canvas->Clear();
        canvas->SetAlpha(1.0);
        text();
        // The order matters: the tint works on the text already drawn, and the frame follows so
        // that it keeps its own colour.
        canvas->Tint(kHoverTint, 0.2);
        canvas->DrawBorder(kHoverFrame, 1);
        break;
    case kStatePressed:
        // Inverts what is there: a press after a hover inverts the hover picture.
        canvas->SetAlpha(1.0);
        canvas->InvertRect(0, 0, width, height);
        break;
    case kStateDisabled:
        canvas->Clear();
        canvas->SetFont(FontSize(), 400, kSongTi);
        // The other three states set the alpha back to 1.0, so the fading ends with the disabled
        // state.
        canvas->SetAlpha(0.3);
        text();
        break;
    default:
        break;
    }
    canvas->Invalidate();
}

LinkButtonObject* LinkButtonObject::GetNext()
{
    return FindPart<LinkButtonObject>(*this, nextId_);
}

void LinkButtonObject::SetNext(LinkButtonObject* next)
{
    nextId_ = PartId(next);
}
