/*
 * Builds the recurring pieces of the skin's pictures as in-memory frames: nothing here writes a
 * file or keeps state between calls. A function that returns a frame makes it, opens a Painter on
 * it and paints from back to front, so a later fill covers an earlier one. Texts are taken as GBK
 * bytes, and SplitCharacters is the one place that cuts them into characters; the strips and the
 * badge rely on it. The strips put one character in a frame, so a frame's index is the character's
 * position in the string.
 */
#include "ArtKit.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Theme.h"

using namespace theme;

void DrawPanel(Painter& p, float left, float top, float right, float bottom, const PanelLook& look)
{
    const Shape body = RoundRect(left + 0.5f, top + 0.5f, right - 0.5f, bottom - 0.5f, look.radius);
    // A colour of 0 means the part is left out, so a fillTo of 0 gives a flat body and a gradient
    // can't end in fully clear black.
    if (look.fill != 0) {
        const Argb to = look.fillTo != 0 ? look.fillTo : look.fill;
        p.Fill(body, Paint::Vertical(look.fill, to, top, bottom));
    }
    if (look.header != 0 && look.headerHeight > 0) {
        // The band is cut with the body's shape so that its upper corners follow the panel's
        // rounding. The border comes after it, or the band would cover the edge.
        p.Fill(
            Intersect(body, RectShape(left, top, right, top + float(look.headerHeight))),
            Paint::Vertical(Shade(look.header, 0.1f), Shade(look.header, -0.08f), top, top + float(look.headerHeight)));
    }
    if (look.border != 0) {
        p.Fill(Outline(body, 1), look.border);
    }
}

Frame PanelFrame(int width, int height, const PanelLook& look, TextRenderer& text)
{
    Frame frame(width, height);
    Painter p(frame, text);
    DrawPanel(p, 0, 0, float(width), float(height), look);
    return frame;
}

Frame TextPill(std::string_view text, const TextLook& look, Argb colour, TextRenderer& renderer, int width, int height)
{
    // A size of 0 or less asks for a fitted one. Without an outline, text of size 16 gets 16
    // pixels more than its measured width and a height of 16 + 8 = 24.
    const int w = width > 0 ? width : Painter::TextWidth(text, look.size) + look.size + 2 * look.outlineWidth;
    const int h = height > 0 ? height : look.size + look.size / 2 + 2 * look.outlineWidth;
    Frame frame(w, h);
    Painter p(frame, renderer);
    const Shape pill = RoundRect(0.5f, 0.5f, float(w) - 0.5f, float(h) - 0.5f, float(h) / 2);
    p.Fill(pill, colour);
    p.Fill(Outline(pill, 1), Shade(colour, -0.3f));
    p.TextCentred(float(w) / 2, float(h) / 2, text, look);
    return frame;
}

Frame Word(std::string_view text, const TextLook& look, TextRenderer& renderer)
{
    // The same margin goes on all four sides, though a shadow falls to one: an outline of 2 and a
    // shadow offset of (0, 1) give 2 + 1 + 1 = 4, so the frame is 8 pixels larger each way than
    // the text.
    const int pad = look.outlineWidth + std::max(std::abs(look.shadowDx), std::abs(look.shadowDy)) + 1;
    Frame frame(Painter::TextWidth(text, look.size) + 2 * pad, look.size + 2 * pad);
    Painter p(frame, renderer);
    p.Text(pad, pad, text, look);
    return frame;
}

std::vector<std::string> SplitCharacters(std::string_view text)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte from 0x81 up leads a two-byte character. The cast matters where char is signed,
        // as such bytes would compare as negative. A lead byte that ends the text has no partner
        // and is kept as a single byte.
        const std::size_t bytes = static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
        out.emplace_back(text.substr(i, bytes));
        i += bytes - 1;
    }
    return out;
}

namespace {

Frame GlyphFrame(const std::string& character, int width, int height, const TextLook& look, TextRenderer& renderer)
{
    Frame frame(width, height);
    Painter p(frame, renderer);
    p.TextCentred(float(width) / 2, float(height) / 2, character, look);
    return frame;
}

// The columns holding ink, as [left, right]; right < left for an empty frame.
std::pair<int, int> InkColumns(const Frame& frame)
{
    int left = frame.width;
    int right = -1;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            // Any pixel that isn't fully clear counts as ink, soft edges and shadows included.
            if ((frame.At(x, y) >> 24) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

// A minus as wide as the plus: the font's hyphen drawn out to the plus's width, its two ends kept
// and its middle column repeated between them. The hyphen alone is a short dash that its cell left
// standing apart from the digits ("- 7" beside "+13").
Frame MinusAsWideAs(const Frame& hyphen, const Frame& plus)
{
    const auto [hl, hr] = InkColumns(hyphen);
    const auto [pl, pr] = InkColumns(plus);
    if (hr < hl || pr < pl || pr - pl <= hr - hl) {
        return hyphen;
    }
    constexpr int kEnd = 2; // the outline and its soft edge
    Frame minus(hyphen.width, hyphen.height);
    const int middle = (hl + hr) / 2;
    for (int x = pl; x <= pr; ++x) {
        // With the hyphen's ink in columns 10 to 15 and the plus's in 6 to 19, columns 6 and 7
        // copy 10 and 11, columns 18 and 19 copy 14 and 15, and those between repeat column 12.
        // Both frames must have the same size, as the plus's columns index the hyphen's frame.
        const int from = x - pl < kEnd ? hl + (x - pl) : pr - x < kEnd ? hr - (pr - x) : middle;
        for (int y = 0; y < hyphen.height; ++y) {
            minus.At(x, y) = hyphen.At(from, y);
        }
    }
    return minus;
}

} // namespace

Picture GlyphStrip(std::string_view characters, int width, int height, const TextLook& look, TextRenderer& renderer)
{
    Picture strip;
    for (const std::string& c : SplitCharacters(characters)) {
        strip.Add(GlyphFrame(c, width, height, look, renderer));
    }
    return strip;
}

Picture DigitStrip(int width, int height, const TextLook& look, TextRenderer& renderer, std::string_view extra)
{
    const std::string characters = std::string("0123456789") + std::string(extra);
    // A byte search is enough: the second byte of a GBK character is 0x40 or more, so it can't be
    // mistaken for either sign.
    const bool bothSigns = extra.find('+') != std::string_view::npos && extra.find('-') != std::string_view::npos;
    if (!bothSigns) {
        return GlyphStrip(characters, width, height, look, renderer);
    }
    // This plus only lends its width to the minus; the strip's own is drawn in the loop, at its
    // place in the extra characters.
    const Frame plus = GlyphFrame("+", width, height, look, renderer);
    Picture strip;
    for (const std::string& c : SplitCharacters(characters)) {
        Frame frame = GlyphFrame(c, width, height, look, renderer);
        strip.Add(c == "-" ? MinusAsWideAs(frame, plus) : std::move(frame));
    }
    return strip;
}

Frame Badge(int size, Argb colour, std::string_view text, Argb ink, TextRenderer& renderer)
{
    Frame frame(size, size);
    Painter p(frame, renderer);
    const float r = float(size) / 2;
    p.Fill(Circle(r, r, r - 0.5f), Paint::Radial(Shade(colour, 0.3f), Shade(colour, -0.15f), r * 0.8f, r * 0.7f, r));
    p.Fill(Outline(Circle(r, r, r - 1), 1.2f), Shade(colour, -0.4f));
    const int chars = static_cast<int>(SplitCharacters(text).size());
    // At size 24 one character gets 14 pixels and two get 10. The floor of 9 takes over for two
    // characters on badges of 21 pixels or less.
    const int textSize = std::max(9, int(float(size) * (chars > 1 ? 0.42f : 0.62f)));
    p.TextCentred(r, r, text, TextLook{kLabelFace, textSize, 700, Paint::Solid(ink)});
    return frame;
}

Picture WaitingText(std::string_view text, int width, int height, const TextLook& look, Argb colour,
                    TextRenderer& renderer)
{
    Picture picture;
    picture.SetAnimated(true);
    // Room for all three dots is kept in every frame, so the text stands still while they come and
    // go: a text of 100 and dots of 12 in a width of 200 start at x 44. One round of the four
    // frames takes 1.4 seconds.
    const int dotsWidth = Painter::TextWidth("...", look.size);
    for (int dots = 0; dots < 4; ++dots) {
        Frame frame(width, height);
        Painter p(frame, renderer);
        const Shape pill = RoundRect(0.5f, 0.5f, float(width) - 0.5f, float(height) - 0.5f, float(height) / 2);
        p.Fill(pill, colour);
        p.Fill(Outline(pill, 1), WithAlpha(kGold, 0xA0));
        const int textWidth = Painter::TextWidth(text, look.size);
        const int x = (width - textWidth - dotsWidth) / 2;
        const int y = (height - look.size) / 2;
        p.Text(x, y, text, look);
        p.Text(x + textWidth, y, std::string(std::size_t(dots), '.'), look);
        picture.Add(std::move(frame), 350);
    }
    return picture;
}
