// The per-pixel rules of the blit routines, one functor per source kind, shared by the unrotated and
// the rotated walks. Each is specialised on whether a matte is in use and whether the global alpha
// is full, so the inner loops carry no per-pixel mode tests. Every functor leaves the destination
// untouched where the drawing weight is 0.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/render/blit/BlitJob.h"
#include "engine/render/blit/KeyColourWord.h"
#include "engine/render/blit/PixelMath.h"

struct BlendInputs {
    GlobalAlpha ga;
    bool matte = false;
    DWORD matteColour = 0;
    DWORD threshold = 0;
    const DWORD* palette = nullptr;
    std::uint32_t keyIndex = 256;

    static BlendInputs From(const BlitJob& job)
    {
        BlendInputs in;
        in.ga = GlobalAlpha::From(job.alpha);
        in.matte = HasMatte(job.keyWord);
        in.matteColour = MatteColour(job.keyWord);
        in.threshold = MatteThreshold(job.keyWord);
        in.palette = job.palette;
        in.keyIndex = job.keyIndex;
        return in;
    }
};

// Colour over a destination pixel with weight a: onto transparent destination pixels the colour is
// copied with alpha a, elsewhere mixed, keeping the larger alpha.
inline void BlendOver(DWORD& d, DWORD colour, DWORD a)
{
    if (a == 0) {
        return;
    }
    const DWORD da = AlphaOf(d);
    if (da == 0) {
        d = WithAlpha(colour, a);
        return;
    }
    d = MixColour(colour, d, a) | (std::max(a, da) << 24);
}

// A visible pixel of an alpha source, its alpha weighted by the global alpha: mixed over the matte
// colour and made opaque, or blended over the destination.
template <bool kMatte, bool kFull> void DrawWeighted(DWORD& d, DWORD colour, DWORD alpha, const BlendInputs& in)
{
    const DWORD a = kFull ? alpha : (alpha * in.ga.g) >> 8;
    if constexpr (kMatte) {
        d = MixColour(colour, in.matteColour, a) | kAlphaMask;
    } else {
        BlendOver(d, colour, a);
    }
}

// The same onto an opaque destination pixel: mixed with the matte colour or the destination.
template <bool kMatte, bool kFull> void DrawWeightedOnOpaque(DWORD& d, DWORD colour, DWORD alpha, const BlendInputs& in)
{
    const DWORD a = kFull ? alpha : (alpha * in.ga.g) >> 8;
    if (!kMatte && a == 0) {
        return;
    }
    d = MixColour(colour, kMatte ? in.matteColour : d, a) | kAlphaMask;
}

// 32-bit source without meaningful alpha: pixels of alpha 0 are the colour key.
template <bool kMatte, bool kFull> struct RgbOp {
    static constexpr int kBytes = 4;
    BlendInputs in;
    void operator()(DWORD& d, const std::uint8_t* p) const
    {
        const DWORD s = LoadPixel(p);
        const DWORD sa = AlphaOf(s);
        if (sa == 0) {
            return;
        }
        if constexpr (kFull) {
            d = s;
        } else if constexpr (kMatte) {
            if (sa > in.threshold) {
                d = MixColour(s, in.matteColour, in.ga.g) | kAlphaMask;
            }
        } else if (in.ga.g != 0) {
            d = MixColour(s, d, in.ga.g) | kAlphaMask;
        }
    }
};

// 32-bit source with per-pixel alpha.
template <bool kMatte, bool kFull> struct RgbAlphaOp {
    static constexpr int kBytes = 4;
    BlendInputs in;
    void operator()(DWORD& d, const std::uint8_t* p) const
    {
        const DWORD s = LoadPixel(p);
        const DWORD sa = AlphaOf(s);
        if (sa == 0 || (kMatte && sa <= in.threshold)) {
            return;
        }
        DrawWeighted<kMatte, kFull>(d, s, sa, in);
    }
};

// 32-bit source with alpha, drawn only onto opaque destination pixels, whose alpha stays.
template <bool kMatte, bool kFull> struct RgbAlphaOnOpaqueOp {
    static constexpr int kBytes = 4;
    BlendInputs in;
    void operator()(DWORD& d, const std::uint8_t* p) const
    {
        if (AlphaOf(d) != 255) {
            return;
        }
        const DWORD s = LoadPixel(p);
        const DWORD sa = AlphaOf(s);
        if (sa == 0 || (kMatte && sa <= in.threshold)) {
            return;
        }
        DrawWeightedOnOpaque<kMatte, kFull>(d, s, sa, in);
    }
};

// 8-bit source of palette indices; the key index is not drawn.
template <bool kMatte, bool kFull> struct IndexedOp {
    static constexpr int kBytes = 1;
    BlendInputs in;
    void operator()(DWORD& d, const std::uint8_t* p) const
    {
        const std::uint32_t index = p[0];
        if (index == in.keyIndex) {
            return;
        }
        const DWORD c = in.palette[index];
        if constexpr (kFull) {
            d = c;
        } else if constexpr (kMatte) {
            d = MixColour(c, in.matteColour, in.ga.g) | kAlphaMask;
        } else if (in.ga.g != 0) {
            d = MixColour(c, d, in.ga.g) | kAlphaMask;
        }
    }
};

// 8-bit source of index/alpha pairs. Over a matte the pair alpha must reach the threshold.
template <bool kMatte, bool kFull> struct IndexedAlphaOp {
    static constexpr int kBytes = 2;
    BlendInputs in;
    void operator()(DWORD& d, const std::uint8_t* p) const
    {
        const std::uint32_t index = p[0];
        const DWORD pa = p[1];
        if (index == in.keyIndex || (kMatte ? pa < in.threshold : pa == 0)) {
            return;
        }
        DrawWeighted<kMatte, kFull>(d, in.palette[index], pa, in);
    }
};

template <bool kMatte, bool kFull> struct IndexedAlphaOnOpaqueOp {
    static constexpr int kBytes = 2;
    BlendInputs in;
    void operator()(DWORD& d, const std::uint8_t* p) const
    {
        if (AlphaOf(d) != 255) {
            return;
        }
        const std::uint32_t index = p[0];
        const DWORD pa = p[1];
        if (index == in.keyIndex || (kMatte ? pa < in.threshold : pa == 0)) {
            return;
        }
        DrawWeightedOnOpaque<kMatte, kFull>(d, in.palette[index], pa, in);
    }
};

// Calls walk(op) with the specialisation of Op that fits the job; nothing at global alpha 0 or below.
template <template <bool, bool> class Op, class Walk> void RunWithOp(const BlitJob& job, const Walk& walk)
{
    const BlendInputs in = BlendInputs::From(job);
    if (!in.ga.visible) {
        return;
    }
    if (in.matte) {
        if (in.ga.full) {
            walk(Op<true, true>{in});
        } else {
            walk(Op<true, false>{in});
        }
    } else if (in.ga.full) {
        walk(Op<false, true>{in});
    } else {
        walk(Op<false, false>{in});
    }
}
