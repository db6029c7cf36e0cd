/*
 * Draws one menu row in its normal, hover, pressed and disabled looks. DrawState paints the
 * background and caption for the state, then lays the separator and icon over them. The canvas
 * keeps its settings between calls: hover and pressed use the font and spacing set earlier.
 * Setters for the caption colour, icon and separator redraw in the normal look, while the others
 * wait for the next DrawState.
 */
#include "framework/panel/PopMenuItem.h"

#include "engine/scene/CanvasObject.h"
#include "framework/panel/PanelHelpers.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kBoldWeight = 600;
constexpr int kLargestIcon = 24;
constexpr double kDisabledAlpha = 0.3;

} // namespace

CanvasObject* PopMenuItem::Create(const char* text, int width, int height, int fontSize, COLORREF background,
                                  COLORREF frameColour, const EventRecord* notify)
{
    // A null notify is kept as an empty record, so the row still has one to compare.
    notify_ = notify != nullptr ? *notify : EventRecord{};
    return TextButtonObject::Create(text, width, height, fontSize, background, frameColour, notify);
}

void PopMenuItem::DrawState(int state)
{
    CanvasObject* canvas = GetCanvas();
    if (canvas == nullptr) {
        return;
    }
    const int weight = bold_ ? kBoldWeight : 400;
    switch (state) {
    case kStateNormal:
        canvas->SetBackground(normalBack_);
        canvas->Clear();
        canvas->SetAlpha(1.0);
        canvas->SetTextColour(caption_, 1.0);
        canvas->SetSpacing(bold_ ? 1 : 0, -1);
        canvas->SetFont(FontSize(), weight, kSongTi);
        DrawCaption(canvas);
        break;
    case kStateHover:
        canvas->SetBackground(hoverBack_);
        canvas->Clear();
        canvas->SetTextColour(caption_, 1.0);
        DrawCaption(canvas);
        break;
    case kStatePressed:
        canvas->SetAlpha(1.0);
        // Pressed colour 0 selects inversion, so black cannot serve as a pressed background.
        if (pressedBack_ != 0) {
            canvas->SetBackground(pressedBack_);
            canvas->Clear();
            canvas->SetTextColour(kWhite, 1.0);
            DrawCaption(canvas);
        } else {
            // What the item showed (normally its hover picture), inverted; the caption is in it.
            canvas->InvertRect(0, 0, canvas->GetCanvasWidth(), canvas->GetCanvasHeight());
        }
        break;
    case kStateDisabled:
        // No background or text colour is set here, so those of the last drawn state remain. The
        // alpha of 0.3 also stays on the canvas until the normal or pressed state sets it back to
        // 1.0.
        canvas->Clear();
        canvas->SetFont(FontSize(), 400, kSongTi);
        canvas->SetAlpha(kDisabledAlpha);
        DrawCaption(canvas);
        break;
    default:
        return;
    }
    DrawSeparatorAndIcon(canvas);
    canvas->Invalidate();
}

void PopMenuItem::DrawCaption(CanvasObject* canvas)
{
    // Half the font size is taken off the middle to centre the text vertically: a row 24 high with
    // size 12 starts it at y = 6.
    canvas->DrawText(indent_, canvas->GetCanvasHeight() / 2 - FontSize() / 2, Text().c_str());
}

void PopMenuItem::DrawSeparatorAndIcon(CanvasObject* canvas)
{
    const int width = canvas->GetCanvasWidth();
    const int height = canvas->GetCanvasHeight();
    if (separator_) {
        // Lines are drawn in the canvas's text colour, so the caption's colour is saved and put
        // back afterwards. Without that, the disabled state, which sets none, would write its
        // caption in the separator's light colour.
        const COLORREF colour = canvas->GetTextColour();
        canvas->SetTextColour(separatorDark_, 1.0);
        canvas->DrawLine(separatorMargin_, height - 2, width - separatorMargin_, height - 2);
        canvas->SetTextColour(separatorLight_, 1.0);
        canvas->DrawLine(separatorMargin_, height - 1, width - separatorMargin_, height - 1);
        canvas->SetTextColour(colour, 1.0);
    }
    if (icon_.record != nullptr && icon_.height > 0) {
        const int s = GetIconSize();
        // The icon is centred in the space left of the caption: indent 30 and size 16 put it at x
        // = 7, and a row 24 high at y = 4. An indent smaller than the icon pushes it past the left
        // edge.
        canvas->DrawImage(&icon_, (indent_ - s) / 2, (height - s) / 2, s, s, 0, 0, 1.0);
    }
}

void PopMenuItem::SetTextColour(COLORREF colour)
{
    caption_ = colour;
    DrawState(kStateNormal);
}

void PopMenuItem::SetIcon(ImageView icon)
{
    icon_ = icon;
    DrawState(kStateNormal);
}

void PopMenuItem::SetSeparator(bool on)
{
    separator_ = on;
    DrawState(kStateNormal);
}

int PopMenuItem::SetTextIndent(int x)
{
    // Zero or a negative value changes nothing, so such a call just reads the current indent.
    if (x > 0) {
        indent_ = x;
    }
    return indent_;
}

void PopMenuItem::SetBold(bool bold)
{
    bold_ = bold;
}

void PopMenuItem::SetBackColours(COLORREF normal, COLORREF hover, COLORREF pressed)
{
    normalBack_ = normal;
    hoverBack_ = hover;
    pressedBack_ = pressed;
}

void PopMenuItem::SetSeparatorColours(COLORREF dark, COLORREF light)
{
    separatorDark_ = dark;
    separatorLight_ = light;
}

void PopMenuItem::SetSeparatorMargin(int pixels)
{
    separatorMargin_ = pixels;
}

int PopMenuItem::GetIconSize()
{
    // The size serves as both width and height, so the icon is drawn square. Height 16 stays 16,
    // while 32 is reduced to 24; a height below 1 also gives 24.
    return icon_.height >= 1 && icon_.height < kLargestIcon ? icon_.height : kLargestIcon;
}
