/*
 * Paints a button's canvas for the state it is given. The normal and hover pictures are drawn from
 * scratch, while the pressed one is made from whatever the canvas already holds, so the order of
 * the states matters.
 */
#include "game/CMrVtVoiceMenuItem.h"

#include <cmath>

#include "engine/scene/CanvasObject.h"
#include "framework/panel/PanelHelpers.h"

namespace {

constexpr COLORREF kHoverTint = 0xFF0000;
constexpr COLORREF kHoverFrame = 0xBB5B6C;
constexpr int kCaptionX = 0;
constexpr int kCaptionY = 3;

} // namespace

void CMrVtVoiceMenuItem::DrawState(int state)
{
    CanvasObject* canvas = GetCanvas();
    if (canvas == nullptr) {
        return;
    }
    switch (state) {
    case kStateNormal:
    case kStateDisabled:
        canvas->Clear();
        canvas->SetAlpha(1.0);
        canvas->SetFont(FontSize(), 400, kSongTi);
        canvas->DrawText(kCaptionX, kCaptionY, Text().c_str());
        break;
    case kStateHover:
        canvas->SetFont(FontSize(), 700, kSongTi);
        canvas->Clear();
        canvas->SetAlpha(1.0);
        canvas->DrawText(kCaptionX, kCaptionY, Text().c_str());
        // The tint comes after the text, so it colours caption and face alike; the border comes
        // last and keeps its own colour.
        canvas->Tint(kHoverTint, 0.2);
        canvas->DrawBorder(kHoverFrame, 1);
        break;
    case kStatePressed: {
        // Over what the state before drew: a press after a hover inverts the hover picture.
        canvas->SetAlpha(1.0);
        const int width = static_cast<int>(std::trunc(canvas->GetWidth()));
        const int height = static_cast<int>(std::trunc(canvas->GetHeight()));
        // A second inversion with no other state drawn between would bring back the unpressed
        // picture.
        canvas->InvertRect(0, 0, width, height);
        break;
    }
    default:
        break;
    }
    canvas->Invalidate();
}
