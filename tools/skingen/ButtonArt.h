// ButtonArt: every image button of the skin, in the four frames an image button shows (normal,
// hover, pressed, disabled): the table's action and sort buttons, the frame's window buttons, the
// panels' tool buttons, tabs and arrows, the dialogs' and boxes' buttons.
#pragma once

#include <optional>
#include <string_view>

#include "Icons.h"
#include "Picture.h"

class SkinWriter;
class TextRenderer;

void DrawButtonArt(SkinWriter& skin, TextRenderer& text);

struct ButtonLook {
    int width = 72;
    int height = 30;
    Argb colour = 0;       // the face; alpha 0: a bare button that shows a face only under the pointer
    Argb ink = 0xFFFFFFFF; // label and icon
    int labelSize = 14;
    std::optional<Icon> icon;
    bool round = false; // a circle instead of a rounded rectangle
    // A tab over a panel: rounded above, square below; held (pressed) it takes the panel's light
    // colour and dark ink, so that the active tab of a strip stands out from the others.
    bool tab = false;
};

// The four frames of a button with the label (GBK, may be empty) and the look's icon.
Picture DrawButton(const ButtonLook& look, std::string_view label, TextRenderer& text);
