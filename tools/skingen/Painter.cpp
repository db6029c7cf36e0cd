/*
 * Draws into the frame by working out a colour and a coverage for each pixel and blending them in.
 * Shapes, pictures and text all end in Blend, which clips to the frame and leaves the alpha
 * arithmetic to Over. Text first becomes a coverage mask, which can be grown for an outline and
 * reused for a shadow. Clear and Grain bypass this path and change the stored pixels directly, so
 * what they do depends on when they are called among the other drawing.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Theme.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/CanvasObject.h"

namespace {

// Interpolates the four channels separately, alpha included, rounding to nearest. Clamping t gives
// points beyond a gradient's ends the end colours.
Argb Mix(Argb a, Argb b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    Argb out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = float((a >> shift) & 0xFF);
        const float cb = float((b >> shift) & 0xFF);
        out |= Argb(ca + (cb - ca) * t + 0.5f) << shift;
    }
    return out;
}

// Straight-alpha "over": the source with its alpha scaled by coverage, over the destination.
Argb Over(Argb dst, Argb src, float coverage)
{
    const float sa = float(src >> 24) / 255 * coverage;
    // Besides saving work, this keeps oa above zero for the division below.
    if (sa <= 0) {
        return dst;
    }
    const float da = float(dst >> 24) / 255;
    const float oa = sa + da * (1 - sa);
    auto channel = [&](int shift) {
        const float s = float((src >> shift) & 0xFF);
        const float d = float((dst >> shift) & 0xFF);
        // Dividing by oa returns to straight alpha. Over an opaque 100, a source of 200 at half
        // coverage gives 150; over a clear pixel the source colour stays unchanged.
        return Argb(std::clamp((s * sa + d * da * (1 - sa)) / oa, 0.0f, 255.0f) + 0.5f) << shift;
    };
    return Argb(oa * 255 + 0.5f) << 24 | channel(16) | channel(8) | channel(0);
}

// Each pixel the largest value within the radius: the mask grown by it.
std::vector<std::uint8_t> Dilate(const std::vector<std::uint8_t>& mask, int w, int h, int radius)
{
    std::vector<std::uint8_t> out(mask.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t best = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x + dx;
                    const int sy = y + dy;
                    // The extra radius in the limit rounds the disc outwards: radius 1 takes in
                    // the diagonals, while radius 2 has limit 6, keeping (2, 1) and dropping (2,
                    // 2).
                    if (dx * dx + dy * dy > radius * radius + radius || sx < 0 || sy < 0 || sx >= w || sy >= h) {
                        continue;
                    }
                    best = std::max(best, mask[std::size_t(sy) * std::size_t(w) + std::size_t(sx)]);
                }
            }
            out[std::size_t(y) * std::size_t(w) + std::size_t(x)] = best;
        }
    }
    return out;
}

} // namespace

Argb Paint::At(float x, float y) const
{
    switch (kind) {
    case Kind::Solid:
        return from;
    case Kind::Vertical:
        // A gradient of no length takes its first colour instead of dividing by zero.
        return Mix(from, to, end == start ? 0 : (y - start) / (end - start));
    case Kind::Horizontal:
        return Mix(from, to, end == start ? 0 : (x - start) / (end - start));
    case Kind::Radial:
        return Mix(from, to, std::sqrt((x - start) * (x - start) + (y - end) * (y - end)) / radius);
    }
    return from;
}

void Painter::Clear(Argb colour)
{
    std::fill(frame_.pixels.begin(), frame_.pixels.end(), colour);
}

void Painter::Blend(int x, int y, Argb colour, float coverage)
{
    if (x < 0 || y < 0 || x >= frame_.width || y >= frame_.height || coverage <= 0) {
        return;
    }
    Argb& p = frame_.At(x, y);
    p = Over(p, colour, std::min(coverage, 1.0f));
}

void Painter::Fill(const Shape& shape, const Paint& paint, float opacity)
{
    // One pixel of margin keeps the soft edge that falls outside the shape's bounds.
    const int x0 = std::max(0, int(std::floor(shape.left)) - 1);
    const int y0 = std::max(0, int(std::floor(shape.top)) - 1);
    const int x1 = std::min(frame_.width, int(std::ceil(shape.right)) + 1);
    const int y1 = std::min(frame_.height, int(std::ceil(shape.bottom)) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float px = float(x) + 0.5f;
            const float py = float(y) + 0.5f;
            // The distance is negative inside the shape, so an edge through the pixel's centre
            // gives 0.5, and full or no coverage is reached half a pixel to either side.
            const float coverage = std::clamp(0.5f - shape.distance(px, py), 0.0f, 1.0f);
            if (coverage > 0) {
                Blend(x, y, paint.At(px, py), coverage * opacity);
            }
        }
    }
}

void Painter::Draw(const Frame& source, int x, int y, float opacity)
{
    for (int sy = 0; sy < source.height; ++sy) {
        for (int sx = 0; sx < source.width; ++sx) {
            Blend(x + sx, y + sy, source.At(sx, sy), opacity);
        }
    }
}

void Painter::DrawScaled(const Frame& source, float x, float y, float w, float h)
{
    if (source.width == 0 || source.height == 0 || w <= 0 || h <= 0) {
        return;
    }
    const int x0 = std::max(0, int(std::floor(x)));
    const int y0 = std::max(0, int(std::floor(y)));
    const int x1 = std::min(frame_.width, int(std::ceil(x + w)));
    const int y1 = std::min(frame_.height, int(std::ceil(y + h)));
    for (int dy = y0; dy < y1; ++dy) {
        for (int dx = x0; dx < x1; ++dx) {
            // Maps pixel centre to pixel centre. A source 2 wide drawn 4 wide at x = 0 gives u =
            // 0.25 for the second pixel, a quarter of the way between the two; the clamp repeats
            // the border pixels.
            const float u =
                std::clamp((float(dx) + 0.5f - x) / w * float(source.width) - 0.5f, 0.0f, float(source.width - 1));
            const float v =
                std::clamp((float(dy) + 0.5f - y) / h * float(source.height) - 0.5f, 0.0f, float(source.height - 1));
            const int u0 = int(u);
            const int v0 = int(v);
            const int u1 = std::min(u0 + 1, source.width - 1);
            const int v1 = std::min(v0 + 1, source.height - 1);
            const Argb top = Mix(source.At(u0, v0), source.At(u1, v0), u - float(u0));
            const Argb bottom = Mix(source.At(u0, v1), source.At(u1, v1), u - float(u0));
            Blend(dx, dy, Mix(top, bottom, v - float(v0)), 1);
        }
    }
}

void Painter::Grain(unsigned seed, float amount)
{
    // The added 1 starts seed 0 at a nonzero state; xorshift would stay at zero forever.
    std::uint32_t state = seed * 2654435761u + 1;
    for (Argb& p : frame_.pixels) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Tested after the state has moved on, so a pixel's grain depends on its position and not
        // on how many clear pixels precede it.
        if ((p >> 24) == 0) {
            continue;
        }
        // The remainder 0 to 2000 becomes -1 to 1 before scaling: 1500 gives half the amount.
        const float r = (float(state % 2001) / 1000 - 1) * amount;
        p = theme::Shade(p, r);
    }
}

int Painter::TextWidth(std::string_view text, int size)
{
    int width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lead byte takes the next byte with it; one at the very end of the text counts as a
        // single-byte character. At size 13, one of each kind measures 7 + 13 = 20.
        if (static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size()) {
            width += size;
            ++i;
        } else {
            width += (size + 1) / 2;
        }
    }
    return width;
}

void Painter::Text(int x, int y, std::string_view text, const TextLook& look)
{
    // The renderer draws the text in white on a canvas just large enough; its alpha is the mask.
    const int pad = look.outlineWidth + 2;
    const int w = TextWidth(text, look.size) + 2 * pad + 4;
    const int h = look.size + 2 * pad + 2;
    CanvasObject canvas;
    canvas.Create(w, h, CanvasObject::kColourKey, &text_);
    canvas.SetFont(look.size, look.weight, look.face != nullptr ? look.face : theme::kLabelFace);
    canvas.SetTextColour(0xFFFFFF, 1.0);
    // The view need not end in a null, which c_str() supplies.
    const std::string copy(text);
    canvas.DrawText(pad, pad, copy.c_str());
    const DWORD* pixels = canvas.GetPixels();
    if (pixels == nullptr) {
        return;
    }
    std::vector<std::uint8_t> mask(std::size_t(w) * std::size_t(h));
    for (std::size_t i = 0; i < mask.size(); ++i) {
        mask[i] = static_cast<std::uint8_t>(pixels[i] >> 24);
    }
    // Takes the padding back off, so the text and not the canvas starts at (x, y).
    const int left = x - pad;
    const int top = y - pad;
    auto blendMask = [&](const std::vector<std::uint8_t>& m, int dx, int dy, auto colourAt) {
        for (int my = 0; my < h; ++my) {
            for (int mx = 0; mx < w; ++mx) {
                const std::uint8_t c = m[std::size_t(my) * std::size_t(w) + std::size_t(mx)];
                if (c != 0) {
                    const int fx = left + mx + dx;
                    const int fy = top + my + dy;
                    // The paint is sampled in frame coordinates, so a gradient's start and end are
                    // positions in the frame, not within the text.
                    Blend(fx, fy, colourAt(float(fx) + 0.5f, float(fy) + 0.5f), float(c) / 255);
                }
            }
        }
    };
    const std::vector<std::uint8_t> grown = look.outlineWidth > 0 ? Dilate(mask, w, h, look.outlineWidth) : mask;
    // Back to front: shadow, outline, fill. The shadow uses the grown mask so that it matches the
    // outlined text. The outline is laid down as a solid shape under the letters, so a translucent
    // fill lets it show through.
    if ((look.shadow >> 24) != 0) {
        blendMask(grown, look.shadowDx, look.shadowDy, [&](float, float) { return look.shadow; });
    }
    if (look.outlineWidth > 0) {
        blendMask(grown, 0, 0, [&](float, float) { return look.outline; });
    }
    blendMask(mask, 0, 0, [&](float fx, float fy) { return look.fill.At(fx, fy); });
}

void Painter::TextCentred(float cx, float cy, std::string_view text, const TextLook& look)
{
    // Centres by the computed width and the nominal size, not by the drawn pixels: 48 wide about
    // 178 starts at 154.
    const int x = int(std::lround(cx - float(TextWidth(text, look.size)) / 2));
    const int y = int(std::lround(cy - float(look.size) / 2));
    Text(x, y, text, look);
}
