#include "BlitReference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

namespace blit_test {
namespace {

using i64 = std::int64_t;

// One source pixel as the rules see it: colour bytes blue, green, red, and an alpha; for 8-bit
// images the index too.
struct Src {
    int b = 0, g = 0, r = 0, a = 0;
    int index = -1; // 8-bit only
};

struct Dst {
    int b, g, r, a;
};

Dst Unpack(DWORD p)
{
    return Dst{int(p & 255), int((p >> 8) & 255), int((p >> 16) & 255), int(p >> 24)};
}
DWORD Pack(const Dst& d)
{
    return DWORD(d.b) | DWORD(d.g) << 8 | DWORD(d.r) << 16 | DWORD(d.a) << 24;
}

int Mix(int s, int d, int a)
{
    if (a == 255) {
        return s;
    }
    if (a == 0) {
        return d;
    }
    return (s * a + d * (255 - a)) >> 8;
}

i64 FloorDiv(i64 a, i64 b)
{
    i64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

struct Setup {
    const ImageRecord* image = nullptr;
    bool eightBit = false;
    bool pairs = false;
    i64 stacked = 0;
    i64 sx = 0, sy = 0, cw = 0, ch = 0; // clipped source rectangle
    bool scaled = false;
    int w = 0, h = 0; // draw size
    bool smoothScale = false;
};

Src ImagePixel(const Setup& st, i64 x, i64 y)
{
    const ImageRecord& im = *st.image;
    Src s;
    if (!st.eightBit) {
        const std::uint8_t* p = im.pixels.get() + (y * im.width + x) * 4;
        s.b = p[0];
        s.g = p[1];
        s.r = p[2];
        s.a = p[3];
        return s;
    }
    const int bpp = st.pairs ? 2 : 1;
    const std::uint8_t* p = im.pixels.get() + (y * im.width + x) * bpp;
    s.index = p[0];
    s.a = st.pairs ? p[1] : 255;
    s.r = im.palette[3 * s.index];
    s.g = im.palette[3 * s.index + 1];
    s.b = im.palette[3 * s.index + 2];
    return s;
}

// Bilinear sample of the image (32-bit) at 16.16 (x, y), each byte summed with its weight.
Src Bilinear(const std::function<Src(i64, i64)>& at, i64 x, i64 y)
{
    const i64 X = x >> 16, Y = y >> 16;
    const int u = int((x >> 8) & 255), v = int((y >> 8) & 255);
    const int w11 = (u * v) >> 8, w10 = u - w11, w01 = v - w11, w00 = 256 - w10 - w01 - w11;
    const Src p[4] = {at(X, Y), at(X + 1, Y), at(X, Y + 1), at(X + 1, Y + 1)};
    const int wt[4] = {w00, w10, w01, w11};
    Src out;
    for (int k = 0; k < 4; ++k) {
        out.b += p[k].b * wt[k];
        out.g += p[k].g * wt[k];
        out.r += p[k].r * wt[k];
        out.a += p[k].a * wt[k];
    }
    out.b >>= 8;
    out.g >>= 8;
    out.r >>= 8;
    out.a >>= 8;
    return out;
}

Src Clamped(const std::function<Src(i64, i64)>& at, i64 width, i64 height, i64 x, i64 y)
{
    i64 ix = x >> 16, iy = y >> 16;
    const i64 cx = std::clamp<i64>(ix, 0, width - 1), cy = std::clamp<i64>(iy, 0, height - 1);
    Src s = at(cx, cy);
    if (cx != ix || cy != iy) {
        s.a = 0;
    }
    return s;
}

// The source pixel at draw coordinates (x, y), 0 <= x < w, 0 <= y < h.
Src DrawSource(const Setup& st, i64 x, i64 y)
{
    if (!st.scaled) {
        return ImagePixel(st, st.sx + x, st.sy + y);
    }
    if (st.eightBit) {
        const i64 stepX = (st.cw * 1024) / st.w, stepY = (st.ch * 1024) / st.h;
        return ImagePixel(st, st.sx + std::min((x * stepX) >> 10, st.cw - 1),
                          st.sy + std::min((y * stepY) >> 10, st.ch - 1));
    }
    if (st.cw == st.w && st.ch == st.h) {
        return ImagePixel(st, st.sx + x, st.sy + y);
    }
    if (!st.smoothScale) {
        const i64 stepX = (st.cw >= 2 && st.w >= 2) ? ((st.cw - 1) * 1024) / (st.w - 1) : 0;
        const i64 stepY = (st.ch >= 2 && st.h >= 2) ? ((st.ch - 1) * 1024) / (st.h - 1) : 0;
        return ImagePixel(st, st.sx + std::min((x * stepX + 512) >> 10, st.cw - 1),
                          st.sy + std::min((y * stepY + 512) >> 10, st.ch - 1));
    }
    const i64 stepX = (st.cw >= 2 && st.w >= 2) ? ((st.cw - 1) * 65536) / (st.w - 1) : 0;
    const i64 stepY = (st.ch >= 2 && st.h >= 2) ? ((st.ch - 1) * 65536) / (st.h - 1) : 0;
    const i64 fx = x * stepX, fy = y * stepY;
    const i64 ix = std::clamp<i64>(fx >> 16, 0, st.cw - 1), iy = std::clamp<i64>(fy >> 16, 0, st.ch - 1);
    const auto at = [&st](i64 px, i64 py) { return ImagePixel(st, px, py); };
    const i64 px = fx + st.sx * 65536, py = fy + st.sy * 65536;
    if (ix == 0 || ix == st.cw - 1 || iy == 0 || iy == st.ch - 1) {
        return Clamped(at, st.image->width, st.stacked, px, py);
    }
    return Bilinear(at, px, py);
}

enum class Rule { Opaque, Rgb, RgbAlpha, RgbAlphaOnOpaque, Indexed, IndexedAlpha, IndexedAlphaOnOpaque, Invert };

struct Blend {
    bool full = false;
    int G = 0;
    bool matte = false;
    int T = 0;
    Dst matteColour{};
    int keyIndex = 256;
};

int Weight(const Blend& bl, int a)
{
    return bl.full ? a : (a * bl.G) >> 8;
}

void SetColour(Dst& d, const Src& s)
{
    d.b = s.b;
    d.g = s.g;
    d.r = s.r;
}

void MixInto(Dst& d, const Src& s, const Dst& base, int a)
{
    d.b = Mix(s.b, base.b, a);
    d.g = Mix(s.g, base.g, a);
    d.r = Mix(s.r, base.r, a);
}

// Colour over the destination with weight a (alpha formats without matte).
void Over(Dst& d, const Src& s, int a)
{
    if (a == 0) {
        return;
    }
    if (d.a == 0) {
        SetColour(d, s);
        d.a = a;
        return;
    }
    MixInto(d, s, d, a);
    d.a = std::max(a, d.a);
}

// A visible pixel of an alpha format: its alpha, weighted by G, mixes it over the matte colour, the
// opaque destination, or the destination by the alpha rule.
void DrawWeighted(const Blend& bl, Dst& d, const Src& s, bool onOpaque)
{
    const int a = Weight(bl, s.a);
    if (bl.matte) {
        MixInto(d, s, bl.matteColour, a);
        d.a = 255;
    } else if (onOpaque) {
        if (a != 0) {
            MixInto(d, s, d, a);
        }
    } else {
        Over(d, s, a);
    }
}

void Apply(Rule rule, const Blend& bl, Dst& d, const Src& s)
{
    switch (rule) {
    case Rule::Opaque:
        SetColour(d, s);
        d.a = s.a;
        return;
    case Rule::Rgb:
        if (s.a == 0) {
            return;
        }
        if (bl.full) {
            SetColour(d, s);
            d.a = s.a;
        } else if (bl.matte) {
            if (s.a > bl.T) {
                MixInto(d, s, bl.matteColour, bl.G);
                d.a = 255;
            }
        } else if (bl.G != 0) {
            MixInto(d, s, d, bl.G);
            d.a = 255;
        }
        return;
    case Rule::RgbAlpha:
    case Rule::RgbAlphaOnOpaque: {
        const bool onOpaque = rule == Rule::RgbAlphaOnOpaque;
        if (onOpaque && d.a != 255) {
            return;
        }
        if (s.a == 0 || (bl.matte && s.a <= bl.T)) {
            return;
        }
        DrawWeighted(bl, d, s, onOpaque);
        return;
    }
    case Rule::Indexed:
        if (s.index == bl.keyIndex) {
            return;
        }
        if (bl.full) {
            SetColour(d, s);
            d.a = 255;
        } else if (bl.matte) {
            MixInto(d, s, bl.matteColour, bl.G);
            d.a = 255;
        } else if (bl.G != 0) {
            MixInto(d, s, d, bl.G);
            d.a = 255;
        }
        return;
    case Rule::IndexedAlpha:
    case Rule::IndexedAlphaOnOpaque: {
        const bool onOpaque = rule == Rule::IndexedAlphaOnOpaque;
        if (onOpaque && d.a != 255) {
            return;
        }
        if (s.index == bl.keyIndex || (bl.matte ? s.a < bl.T : s.a == 0)) {
            return;
        }
        DrawWeighted(bl, d, s, onOpaque);
        return;
    }
    case Rule::Invert: {
        const bool visible = s.index >= 0 ? (s.index != bl.keyIndex && s.a != 0) : s.a != 0;
        if (visible) {
            d.b = 255 - d.b;
            d.g = 255 - d.g;
            d.r = 255 - d.r;
            d.a = 255;
        }
        return;
    }
    }
}

std::pair<i64, i64> Coefficients(double angle, i64 factor)
{
    if (angle == 0.0) {
        return {factor, 0};
    }
    if (angle == 90.0) {
        return {0, factor};
    }
    if (angle == 180.0) {
        return {-factor, 0};
    }
    if (angle == 270.0) {
        return {0, -factor};
    }
    const double t = angle * 3.14159 / 180.0;
    return {i64(std::cos(t) * double(factor)), i64(std::sin(t) * double(factor))};
}

int Radius(int w, int h)
{
    if (w <= 0 || h <= 0) {
        return 0;
    }
    return int(std::sqrt((w / 2.0) * (w / 2.0) + (h / 2.0) * (h / 2.0)));
}

} // namespace

void ReferenceBlitImage(std::vector<DWORD>& dest, int destWidth, int destHeight, BlitParams params,
                        const ImageRecord& image, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                        double alpha, KeyColourWord keyWord, int* storedRadius)
{
    if (params.angle != 0.0 && params.radius < 1) {
        params.radius = Radius(params.width, params.height);
    }
    if (storedRadius != nullptr) {
        *storedRadius = params.radius;
    }
    if (!(alpha > 0.0) || !image.pixels || !std::isfinite(params.angle)) {
        return;
    }
    Setup st;
    st.image = &image;
    st.eightBit = (image.flags & 0x6) != 0;
    st.pairs = st.eightBit && (image.flags & 0x8) != 0;
    const i64 bpp = st.eightBit ? (st.pairs ? 2 : 1) : 4;
    if (image.width == 0) {
        return;
    }
    const i64 frames = image.frameCount > 1 ? image.frameCount : 1;
    st.stacked = std::min<i64>(i64(image.height) * frames, i64(image.dataSize) / (image.width * bpp));
    st.sx = std::max(sourceX, 0);
    st.sy = std::max(sourceY, 0);
    st.cw = std::min<i64>(sourceWidth, image.width - st.sx);
    st.ch = std::min<i64>(sourceHeight, st.stacked - st.sy);
    if (st.cw <= 0 || st.ch <= 0) {
        return;
    }
    if (st.eightBit && !image.palette) {
        return;
    }
    st.scaled = params.width != sourceWidth || params.height != sourceHeight;
    st.w = st.scaled ? params.width : int(st.cw);
    st.h = st.scaled ? params.height : int(st.ch);
    st.smoothScale = (params.flags & 0x4000) != 0;
    if (st.w <= 0 || st.h <= 0) {
        return;
    }

    // Destination clip.
    i64 cl = 0, ct = 0, cr = destWidth, cb = destHeight;
    if (params.flags & 0x2) {
        const i64 dx = i64(params.centreX) - params.sceneX, dy = i64(params.centreY) - params.sceneY;
        cl = std::max<i64>(cl, params.clip.left + dx);
        ct = std::max<i64>(ct, params.clip.top + dy);
        cr = std::min<i64>(cr, params.clip.right + dx);
        cb = std::min<i64>(cb, params.clip.bottom + dy);
    }

    Blend bl;
    bl.full = alpha >= 1.0;
    bl.G = bl.full ? 255 : int(alpha * 255.0);
    bl.matte = keyWord != 0xFF00FF;
    bl.T = int(keyWord >> 24);
    bl.matteColour = Dst{int((keyWord >> 16) & 255), int((keyWord >> 8) & 255), int(keyWord & 255), 0};
    bl.keyIndex = int(image.colourKey);

    // Which drawing applies.
    const bool hasAlpha = (image.flags & 0x8) != 0;
    const bool keyed = (image.flags & 0x1) != 0;
    const bool invert = (params.flags & 0x800) && keyed;
    const bool smoothRotate = (params.flags & 0x20) != 0;
    const bool intZero = std::trunc(params.angle) == 0.0;
    bool rotated;
    Rule rule = Rule::Opaque;
    if (invert) {
        rotated = true;
        rule = Rule::Invert;
    } else if (st.eightBit) {
        rotated = hasAlpha ? params.angle != 0.0 : !intZero;
        rule = hasAlpha ? ((params.flags & 0x8) ? Rule::IndexedAlphaOnOpaque : Rule::IndexedAlpha) : Rule::Indexed;
        if (rotated && hasAlpha) {
            rule = Rule::IndexedAlpha;
        }
    } else if (hasAlpha) {
        rotated = params.angle != 0.0;
        rule = rotated ? Rule::RgbAlpha : ((params.flags & 0x8) ? Rule::RgbAlphaOnOpaque : Rule::RgbAlpha);
    } else {
        rotated = !intZero;
        rule = (rotated || keyed || alpha < 1.0) ? Rule::Rgb : Rule::Opaque;
    }
    const bool smooth = rotated && !invert && smoothRotate;

    const int radius = params.radius >= 1 ? params.radius : Radius(params.width, params.height);
    const i64 boxLeft = i64(params.centreX) - radius, boxTop = i64(params.centreY) - radius;
    const i64 left = i64(params.centreX) - (i64(params.width) + 1) / 2;
    const i64 top = i64(params.centreY) - (i64(params.height) + 1) / 2;
    const int R = Radius(st.w, st.h);
    const auto drawAt = [&st](i64 x, i64 y) { return DrawSource(st, x, y); };

    for (i64 Y = ct; Y < cb; ++Y) {
        for (i64 X = cl; X < cr; ++X) {
            Dst d = Unpack(dest[Y * destWidth + X]);
            if (!rotated) {
                const i64 x = X - left, y = Y - top;
                if (x < 0 || y < 0 || x >= st.w || y >= st.h) {
                    continue;
                }
                Apply(rule, bl, d, DrawSource(st, x, y));
            } else {
                const i64 i = X - boxLeft, j = Y - boxTop;
                if (i < 0 || j < 0 || i >= 2 * R || j >= 2 * R) {
                    continue;
                }
                const i64 dx = i - R, dy = R - j;
                if (!smooth) {
                    const auto [c, s] = Coefficients(params.angle, 1024);
                    const i64 sx = (st.w + 1) / 2 + FloorDiv(dx * c + dy * s, 1024);
                    const i64 sy = (st.h + 1) / 2 - FloorDiv(dy * c - dx * s, 1024);
                    if (sx < 0 || sy < 0 || sx >= st.w || sy >= st.h) {
                        continue;
                    }
                    Apply(rule, bl, d, DrawSource(st, sx, sy));
                } else {
                    const auto [c, s] = Coefficients(params.angle, 65536);
                    const i64 fx = (st.w + 1) * 32768 + dx * c + dy * s;
                    const i64 fy = (st.h + 1) * 32768 - (dy * c - dx * s);
                    const i64 ix = fx >> 16, iy = fy >> 16;
                    if (ix < 0 || iy < 0 || ix >= st.w || iy >= st.h) {
                        continue;
                    }
                    // Palette samples: the key index counts as alpha 0.
                    const auto sampled = [&](i64 px, i64 py) {
                        Src s = drawAt(px, py);
                        if (s.index >= 0 && s.index == bl.keyIndex) {
                            s.a = 0;
                        }
                        return s;
                    };
                    Src sample = (ix == 0 || iy == 0 || ix == st.w - 1 || iy == st.h - 1)
                                     ? Clamped(sampled, st.w, st.h, fx, fy)
                                     : Bilinear(sampled, fx, fy);
                    Over(d, sample, Weight(bl, sample.a));
                }
            }
            dest[Y * destWidth + X] = Pack(d);
        }
    }
}

} // namespace blit_test
