/*
 * Paints playing cards out of shapes and short texts and hands them to the skin writer as finished
 * images. DrawCardArt runs through the size classes, adding a back and a 54-frame face image for
 * each, and then adds the small corners, the digits and the guard mark. A card number is split the
 * same way throughout: the jokers are tested first, then frame / 13 gives the suit and frame % 13
 * the rank index. DrawCardFace layers the white ground, the corner, its turned copy, the centre
 * and the edge in that order. Suit symbols all come from SuitShape, which code outside the card
 * art can use too.
 */
#include "CardArt.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Painter.h"
#include "SkinWriter.h"
#include "Theme.h"
#include "cardgame/CardResourceNames.h"
#include "game/GameResourceNames.h"

namespace {

using namespace theme;

// One size of card: the resource names of its back and face images and the size in pixels that
// both share.
struct CardClass {
    const char* back;
    const char* face;
    int width;
    int height;
};

// A new row here is enough for another size, since the drawing code derives its measures from
// width and height. Check the branch for widths under 60 in DrawCentre when adding a small one.
constexpr CardClass kClasses[] = {
    {kCardBack50x68, kCardFace50x68, 50, 68},       {kCardBack71x96, kCardFace71x96, 71, 96},
    {kCardBack82x110, kCardFace82x110, 82, 110},    {kCardBack98x132, kCardFace98x132, 98, 132},
    {kCardBack118x160, kCardFace118x160, 118, 160},
};

// The jokers follow the 4 * 13 = 52 suit cards. Code that takes a card number must test for them
// before dividing, because 52 / 13 gives 4, which is no suit.
constexpr int kSmallJoker = 52;
constexpr int kBigJoker = 53;

// The rank texts by value 1-13.
constexpr const char* kRanks[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
// These words are GBK bytes written as escapes, so they stay the same whatever encoding the source
// file is read in.
constexpr char kJokerSmall[] = "\xD0\xA1"; // 小
constexpr char kJokerBig[] = "\xB4\xF3";   // 大
constexpr char kJokerKing[] = "\xCD\xF5";  // 王
constexpr char kStarWord[] = "\xD0\xC7";   // 星
// Latin letters keep inside their half-width cells in the serif face, not in the sans.
constexpr const char* kRankFace = kTextFace;

bool IsRed(int suit)
{
    // The suits are numbered so that the even ones, diamond and heart, are red.
    return suit == 0 || suit == 2;
}

// Pip places of the values "2" to "10" in a unit box: column 0, 0.5 or 1, row 0 to 1.
struct Pip {
    float x;
    float y;
};
const std::vector<Pip>& PipLayout(int count)
{
    // Built once on the first call, so the returned reference stays valid for later callers. The
    // entry for a count sits at count - 2, for example seven pips at index 5.
    static const std::vector<Pip> layouts[] = {
        {{0.5f, 0}, {0.5f, 1}},
        {{0.5f, 0}, {0.5f, 0.5f}, {0.5f, 1}},
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
        {{0, 0}, {1, 0}, {0.5f, 0.5f}, {0, 1}, {1, 1}},
        {{0, 0}, {1, 0}, {0, 0.5f}, {1, 0.5f}, {0, 1}, {1, 1}},
        {{0, 0}, {1, 0}, {0.5f, 0.25f}, {0, 0.5f}, {1, 0.5f}, {0, 1}, {1, 1}},
        {{0, 0}, {1, 0}, {0.5f, 0.25f}, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.75f}, {0, 1}, {1, 1}},
        {{0, 0}, {1, 0}, {0, 1.0f / 3}, {1, 1.0f / 3}, {0.5f, 0.5f}, {0, 2.0f / 3}, {1, 2.0f / 3}, {0, 1}, {1, 1}},
        {{0, 0},
         {1, 0},
         {0.5f, 1.0f / 6},
         {0, 1.0f / 3},
         {1, 1.0f / 3},
         {0, 2.0f / 3},
         {1, 2.0f / 3},
         {0.5f, 5.0f / 6},
         {0, 1},
         {1, 1}},
    };
    // The clamp keeps a count outside 2 to 10 inside the nine layouts instead of reading past
    // them.
    return layouts[std::clamp(count, 2, 10) - 2];
}

void DrawPip(Painter& p, int suit, float cx, float cy, float size, bool upsideDown)
{
    // The symbol is flipped about its own middle, so an upside-down pip keeps its place.
    Shape pip = SuitShape(suit, cx, cy, size);
    if (upsideDown) {
        pip = FlipVertical(pip, cy);
    }
    p.Fill(pip, IsRed(suit) ? kCardRed : kCardBlack);
}

// Rank and suit in the top-left corner; the caller turns a copy for the bottom-right one.
void DrawCorner(Painter& p, int frame, int width, int height)
{
    // The measures follow the card size. At 71x96 the column's middle is 10.94, the rank size is
    // lround(18.24) = 18 and the top is 4.36.
    const float column = float(width) * 0.14f + 1;
    const int rankSize = std::max(12, int(std::lround(float(height) * 0.19f)));
    const float top = float(height) * 0.035f + 1;
    if (frame >= kSmallJoker) {
        const Argb colour = frame == kBigJoker ? kCardRed : kCardBlack;
        // Two characters must fit where a suit card has rank and pip, so they are smaller. At
        // 50x68 the rank size 13 gives 9, which the lower limit raises to 10.
        const int size = std::max(10, rankSize * 3 / 4);
        TextLook look{kLabelFace, size, 700, Paint::Solid(colour)};
        p.TextCentred(column, top + float(size) / 2, frame == kBigJoker ? kJokerBig : kJokerSmall, look);
        // The second character's middle lies size + 1 below the first one's, which leaves one
        // pixel between their cells.
        p.TextCentred(column, top + float(size) * 1.5f + 1, kJokerKing, look);
        return;
    }
    const int suit = frame / 13;
    const int value = frame % 13;
    const std::string rank = kRanks[value];
    // "10" is squeezed to the width of one wide digit.
    const int size = rank.size() > 1 ? rankSize * 4 / 5 : rankSize;
    TextLook look{kRankFace, size, 700, Paint::Solid(IsRed(suit) ? kCardRed : kCardBlack)};
    // The middle is taken from rankSize and not from the reduced size, so that "10" stands on the
    // same line as the other ranks.
    p.TextCentred(column, top + float(rankSize) / 2, rank, look);
    const float pip = float(rankSize) * 0.7f;
    DrawPip(p, suit, column, top + float(rankSize) + pip / 2 + 1, pip, false);
}

// Fills the middle by kind of card, each kind returning when done: joker, ace, court card, a
// single pip on narrow cards, and last the rows of pips. The ace must be tested before the court
// cards because its value 12 also passes value >= 9.
void DrawCentre(Painter& p, int frame, int width, int height)
{
    const float w = float(width);
    const float h = float(height);
    // The middle box leaves about a third of the width on either side for the corner columns; at
    // width 71 it runs from about 22 to 49.
    const float left = w * 0.31f;
    const float right = w * 0.69f;
    const float top = h * 0.17f;
    const float bottom = h * 0.83f;
    if (frame >= kSmallJoker) {
        const bool big = frame == kBigJoker;
        const float r = w * 0.3f;
        p.Fill(Circle(w / 2, h / 2, r), big ? Rgb(0xFCE9D9) : Rgb(0xE6E9EE));
        p.Fill(Outline(Circle(w / 2, h / 2, r), std::max(1.5f, w * 0.03f)), big ? kGold : kCardEdge);
        p.Fill(Star(w / 2, h / 2, r * 0.8f, r * 0.36f, 5), big ? kCardRed : kSlate);
        return;
    }
    const int suit = frame / 13;
    const int value = frame % 13;
    const Argb colour = IsRed(suit) ? kCardRed : kCardBlack;
    if (value == 12) { // the ace
        // The ace of spades gets a larger symbol than the other three aces.
        DrawPip(p, suit, w / 2, h / 2, (right - left) * (suit == 3 ? 1.05f : 0.9f), false);
        return;
    }
    if (value >= 9) { // J, Q, K: a framed panel with the letter and the suit
        const Shape panel = RoundRect(left - w * 0.04f, top, right + w * 0.04f, bottom, w * 0.05f);
        p.Fill(panel, WithAlpha(colour, 0x18));
        p.Fill(Outline(panel, std::max(1.0f, w * 0.02f)), kGoldDark);
        const int size = int(std::lround((bottom - top) * 0.36f));
        TextLook look{kRankFace, size, 700, Paint::Solid(colour)};
        p.TextCentred(w / 2, top + (bottom - top) * 0.42f, kRanks[value], look);
        // Ornament, letter and suit are stacked at 0.12, 0.42 and 0.78 of the panel's height. cw
        // is half the crown's width and also scales the jewel and the star.
        const float crownY = top + (bottom - top) * 0.12f;
        const float cw = (right - left) * 0.32f;
        if (value == 11) { // a crown for the king
            p.Fill(Polygon({{w / 2 - cw, crownY + cw * 0.6f},
                            {w / 2 - cw, crownY - cw * 0.2f},
                            {w / 2 - cw * 0.5f, crownY + cw * 0.2f},
                            {w / 2, crownY - cw * 0.45f},
                            {w / 2 + cw * 0.5f, crownY + cw * 0.2f},
                            {w / 2 + cw, crownY - cw * 0.2f},
                            {w / 2 + cw, crownY + cw * 0.6f}}),
                   kGoldDark);
        } else if (value == 10) { // a jewel for the queen
            p.Fill(Outline(Circle(w / 2, crownY + cw * 0.1f, cw * 0.45f), std::max(1.0f, cw * 0.18f)), kGoldDark);
        } else { // a small star for the jack
            p.Fill(Star(w / 2, crownY + cw * 0.1f, cw * 0.55f, cw * 0.24f, 5), kGoldDark);
        }
        DrawPip(p, suit, w / 2, top + (bottom - top) * 0.78f, (bottom - top) * 0.26f, false);
        return;
    }
    // Value 0 is the "2", so the number of pips is the value plus 2.
    const int count = value + 2;
    if (width < 60) { // too small for a row of pips: one large pip
        DrawPip(p, suit, w / 2, h / 2, (right - left) * 0.85f, false);
        return;
    }
    // The tighter of two limits wins, so that neither the columns nor the rows crowd. At 71x96 the
    // width allows 12.95 and the height 13.3, so the pip is 12.95.
    const float pip = std::min((right - left) * 0.48f, (bottom - top) * 0.21f);
    // From here on the unit box stands for the pips' middles, not their edges, so it is drawn in
    // by part of a pip on each side.
    const float x0 = left + pip * 0.4f;
    const float x1 = right - pip * 0.4f;
    const float y0 = top + pip / 2;
    const float y1 = bottom - pip / 2;
    for (const Pip& place : PipLayout(count)) {
        // Pips below the middle row stand on their heads, as the turned corner does; a row at
        // exactly 0.5 stays upright.
        DrawPip(p, suit, x0 + (x1 - x0) * place.x, y0 + (y1 - y0) * place.y, pip, place.y > 0.5f);
    }
}

Frame DrawCardBack(int width, int height, TextRenderer& text)
{
    const float w = float(width);
    const float h = float(height);
    Frame frame(width, height);
    Painter p(frame, text);
    const float radius = std::max(3.0f, w * 0.07f);
    const Shape card = RoundRect(0.5f, 0.5f, w - 0.5f, h - 0.5f, radius);
    p.Fill(card, kWhite);
    const float inset = std::max(3.0f, w * 0.06f);
    const Shape inner = RoundRect(inset, inset, w - inset, h - inset, radius * 0.6f);
    p.Fill(inner, Paint::Vertical(Shade(kCardBack, 0.12f), Shade(kCardBack, -0.15f), inset, h - inset));
    // A lattice of thin diagonal lines over the inner field.
    const float step = std::max(5.0f, w * 0.09f);
    // The lattice is a distance function: the distance to the nearest diagonal less 0.5, which is
    // below zero within half a pixel of a line and so makes lines one pixel thick.
    Shape lattice{[step](float x, float y) {
                      auto line = [step](float t) {
                          // The second fmod brings negative values into 0 to step, as x - y is
                          // negative in half of the card. With step 6, t = -2 gives m = 4 and a
                          // distance of 2 before the division. That division by the square root of
                          // 2 is needed because x + y grows faster than the distance across the
                          // line.
                          const float m = std::fmod(std::fmod(t, step) + step, step);
                          return std::min(m, step - m) / 1.41421356f;
                      };
                      return std::min(line(x + y), line(x - y)) - 0.5f;
                  },
                  0, 0, w, h};
    // The lattice is cut to slightly less than the inner field, so that its lines end short of the
    // gold border.
    p.Fill(Intersect(lattice, Grow(inner, -1.5f)), WithAlpha(kWhite, 0x30));
    p.Fill(Outline(inner, 1.2f), WithAlpha(kGold, 0xC0));
    const float r = w * 0.22f;
    p.Fill(Circle(w / 2, h / 2, r), Shade(kCardBack, -0.2f));
    p.Fill(Outline(Circle(w / 2, h / 2, r), std::max(1.2f, w * 0.025f)), kGold);
    TextLook look{kLabelFace, std::max(12, int(r * 1.15f)), 700, Paint::Solid(kGold)};
    p.TextCentred(w / 2, h / 2, kStarWord, look);
    p.Fill(Outline(card, 1), kCardEdge);
    return frame;
}

// The small corner that a chat line or an information box shows for a card.
Frame DrawCardCorner(int frame, TextRenderer& text)
{
    // There is a single corner size, so the positions below are plain pixels and must be moved by
    // hand if it changes.
    constexpr int kWidth = 22;
    constexpr int kHeight = 30;
    Frame out(kWidth, kHeight);
    Painter p(out, text);
    const Shape box = RoundRect(0.5f, 0.5f, kWidth - 0.5f, kHeight - 0.5f, 3);
    p.Fill(box, kWhite);
    p.Fill(Outline(box, 1), kCardEdge);
    if (frame >= kSmallJoker) {
        const Argb colour = frame == kBigJoker ? kCardRed : kCardBlack;
        TextLook look{kLabelFace, 12, 700, Paint::Solid(colour)};
        p.TextCentred(11, 8, frame == kBigJoker ? kJokerBig : kJokerSmall, look);
        p.TextCentred(11, 21, kJokerKing, look);
        return out;
    }
    const int suit = frame / 13;
    const std::string rank = kRanks[frame % 13];
    // The two-character rank "10" gets a smaller size so that it fits the same width.
    TextLook look{kRankFace, rank.size() > 1 ? 11 : 13, 700, Paint::Solid(IsRed(suit) ? kCardRed : kCardBlack)};
    p.TextCentred(11, 9, rank, look);
    DrawPip(p, suit, 11, 22, 10, false);
    return out;
}

Picture DrawDigits(int width, int height, Argb colour, TextRenderer& text)
{
    Picture digits;
    // Frame d shows digit d, so a digit can serve directly as the frame index.
    for (int d = 0; d < 10; ++d) {
        Frame frame(width, height);
        Painter p(frame, text);
        TextLook look{kLabelFace, height, 700, Paint::Solid(colour), kWhite, 1};
        p.TextCentred(float(width) / 2, float(height) / 2, std::to_string(d), look);
        // The painter works on this frame, so nothing may be painted through it after the move.
        digits.Add(std::move(frame));
    }
    return digits;
}

Frame DrawGuardMark(TextRenderer& text)
{
    Frame frame(20, 20);
    Painter p(frame, text);
    // The gradient's middle lies up and left of the disc's, which makes the mark look lit from
    // that side.
    p.Fill(Circle(10, 10, 9.5f), Paint::Radial(Shade(kGold, 0.35f), kGoldDark, 8, 7, 11));
    p.Fill(Outline(Circle(10, 10, 9), 1), Shade(kGoldDark, -0.3f));
    TextLook look{kLabelFace, 12, 700, Paint::Solid(kCardRed)};
    p.TextCentred(10, 10, "\xB1\xA3", look); // 保
    return frame;
}

} // namespace

Shape SuitShape(int suit, float cx, float cy, float size)
{
    // The shapes are written in units of half the size around the middle, with y growing downward:
    // (0, -1) is the top.
    const float s = size / 2;
    auto at = [&](float x, float y) { return PointF{cx + x * s, cy + y * s}; };
    switch (suit) {
    case 0: // diamond
        return Polygon({at(0, -1), at(0.74f, 0), at(0, 1), at(-0.74f, 0)});
    case 2: { // heart
        Shape lobes =
            Union(Circle(cx - 0.47f * s, cy - 0.36f * s, 0.52f * s), Circle(cx + 0.47f * s, cy - 0.36f * s, 0.52f * s));
        // The triangle's upper corners lie within the outer reach of the two lobes (0.97 against
        // 0.99), so the outline runs on down to the tip.
        return Union(lobes, Polygon({at(-0.97f, -0.18f), at(0.97f, -0.18f), at(0, 0.98f)}));
    }
    case 3: { // spade
        Shape lobes =
            Union(Circle(cx - 0.46f * s, cy + 0.2f * s, 0.46f * s), Circle(cx + 0.46f * s, cy + 0.2f * s, 0.46f * s));
        Shape body = Union(lobes, Polygon({at(-0.9f, 0.1f), at(0.9f, 0.1f), at(0, -1)}));
        return Union(body, Polygon({at(0, 0.3f), at(0.3f, 1), at(-0.3f, 1)}));
    }
    // Any number other than 0, 2 and 3 ends up here, not just the club's 1.
    default: { // club
        const float r = 0.4f * s;
        Shape leaves = Union(Circle(cx, cy - 0.52f * s, r),
                             Union(Circle(cx - 0.5f * s, cy + 0.12f * s, r), Circle(cx + 0.5f * s, cy + 0.12f * s, r)));
        // The small disc closes the gap left between the three leaves.
        Shape body = Union(leaves, Circle(cx, cy, 0.28f * s));
        return Union(body, Polygon({at(0, 0.1f), at(0.3f, 1), at(-0.3f, 1)}));
    }
    }
}

Frame DrawCardFace(int frame, int width, int height, TextRenderer& text)
{
    const float w = float(width);
    const float h = float(height);
    Frame face(width, height);
    Painter p(face, text);
    const Shape card = RoundRect(0.5f, 0.5f, w - 0.5f, h - 0.5f, std::max(3.0f, w * 0.07f));
    p.Fill(card, kWhite);
    // The corner gets a layer of its own, so that it can be turned pixel by pixel without the
    // card's ground.
    Frame corner(width, height);
    Painter cornerPainter(corner, text);
    DrawCorner(cornerPainter, frame, width, height);
    p.Draw(corner, 0, 0);
    Frame turned(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A half turn: on a 71x96 card the pixel (5, 4) goes to (65, 91).
            turned.At(width - 1 - x, height - 1 - y) = corner.At(x, y);
        }
    }
    p.Draw(turned, 0, 0);
    DrawCentre(p, frame, width, height);
    // The edge comes last so that no corner or centre drawing covers it.
    p.Fill(Outline(card, 1), kCardEdge);
    return face;
}

void DrawCardArt(SkinWriter& skin, TextRenderer& text)
{
    for (const CardClass& c : kClasses) {
        skin.AddImage(SkinPack::Common, c.back, Picture(DrawCardBack(c.width, c.height, text)));
        Picture faces;
        for (int frame = 0; frame < 54; ++frame) {
            // The faces are added in card number order, so the frame index in the image is the
            // card number itself.
            faces.Add(DrawCardFace(frame, c.width, c.height, text));
        }
        skin.AddImage(SkinPack::Common, c.face, std::move(faces));
    }
    Picture corners;
    for (int frame = 0; frame < 54; ++frame) {
        corners.Add(DrawCardCorner(frame, text));
    }
    skin.AddImage(SkinPack::Chat, kCardCorner, std::move(corners));
    skin.AddImage(SkinPack::Common, kDigitRed, DrawDigits(10, 14, kCardRed, text));
    skin.AddImage(SkinPack::Common, kGuardMark, Picture(DrawGuardMark(text)));
}
