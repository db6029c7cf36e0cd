// ArtKit: the pieces most drawings of the skin are made of: framed panels, pills of text, words
// cut to their size, digit strips and glyph strips (one frame a character), badges, and
// animations of a text with dots that come and go.
#pragma once

#include <string_view>

#include "Painter.h"
#include "Picture.h"

class TextRenderer;

struct PanelLook {
    Argb fill = 0;    // the body; 0: none
    Argb fillTo = 0;  // with fill: the body's bottom colour (a vertical gradient); 0: flat
    Argb border = 0;  // a one-pixel edge; 0: none
    float radius = 6; // of the corners
    Argb header = 0;  // a band across the top of headerHeight pixels; 0: none
    int headerHeight = 0;
};

// A panel over the rectangle.
void DrawPanel(Painter& p, float left, float top, float right, float bottom, const PanelLook& look);
// A w x h frame holding a panel over its whole area.
Frame PanelFrame(int width, int height, const PanelLook& look, TextRenderer& text);

// A rounded pill of the colour with the GBK text centred on it, sized to the text unless a width
// or a height is given.
Frame TextPill(std::string_view text, const TextLook& look, Argb colour, TextRenderer& renderer, int width = 0,
               int height = 0);
// The text alone on a transparent frame just large enough for it and its outline.
Frame Word(std::string_view text, const TextLook& look, TextRenderer& renderer);
// A frame per digit 0-9 (then the extra characters), each character centred in width x height.
Picture DigitStrip(int width, int height, const TextLook& look, TextRenderer& renderer, std::string_view extra = {});
// A frame per character of the GBK text, each centred in width x height.
Picture GlyphStrip(std::string_view characters, int width, int height, const TextLook& look, TextRenderer& renderer);
// A round badge of the colour with a GBK character (or two) in the middle.
Frame Badge(int size, Argb colour, std::string_view text, Argb ink, TextRenderer& renderer);
// An animation of a pill with the text and 0 to 3 dots after it, 350 ms a frame, looping.
Picture WaitingText(std::string_view text, int width, int height, const TextLook& look, Argb colour,
                    TextRenderer& renderer);
// The characters of GBK text, each as its own string.
std::vector<std::string> SplitCharacters(std::string_view text);
