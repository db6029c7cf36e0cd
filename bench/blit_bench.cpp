// Blit throughput in Mpixel/s for every drawing mode at three sizes (a card, a panel, a screen),
// side by side with the limit of a plain copy (memcpy), pixman and SDL's software blits, and at the
// end one table with the ratios. Goals: the opaque copy at 70% of memcpy or better, per-pixel alpha
// at least as fast as pixman's OVER, and every nearest and smooth scaling by 2 and by 0.5 at 256x256
// and 1024x768 at least as fast as pixman's.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "GoalLine.h"
#include "engine/render/blit/Blitter.h"
#include "engine/render/blit/RotatedBlits.h"

namespace {

// Times one draw per run, with a run for each mode, size and implementation, and turns the rates
// into a table and goal lines. Each run function builds its own Setup, repeats the draw in the
// timed loop and gives the pixel count to SetRate; RateReporter keeps the rate under the run's
// name. PrintTable finds the rates again by that name alone, so registration and lookup both build
// it with Name. The runs must be registered before the library runs them, and the table can only
// be printed afterwards.
struct Size {
    int w;
    int h;
    const char* name;
};
// The names are part of the run names, and the scaling goals in PrintTable spell two of them out
// again: a size renamed here alone leaves those goals not measured.
constexpr Size kSizes[] = {{71, 96, "71x96"}, {256, 256, "256x256"}, {1024, 768, "1024x768"}};

// The order matters: Scaled takes everything from Nearest2x to SmoothHalf as a scaling mode, so a
// mode that does not scale must stay outside that range.
enum class Mode {
    Opaque,
    ColourKey,
    PixelAlpha,
    GlobalAlpha,
    Nearest2x,
    NearestHalf,
    Smooth2x,
    SmoothHalf,
    NearestRotate30,
    SmoothRotate30,
    Invert,
};

struct ModeInfo {
    Mode mode;
    const char* name;
};
// Gives the order of the runs and of the table's rows. A mode missing here is neither run nor
// printed, and PrintTable's goals repeat some of these names as plain text.
constexpr ModeInfo kModes[] = {
    {Mode::Opaque, "opaque_copy"},          {Mode::ColourKey, "colour_key"},   {Mode::PixelAlpha, "pixel_alpha"},
    {Mode::GlobalAlpha, "global_alpha"},    {Mode::Nearest2x, "nearest_2x"},   {Mode::NearestHalf, "nearest_0.5x"},
    {Mode::Smooth2x, "smooth_2x"},          {Mode::SmoothHalf, "smooth_0.5x"}, {Mode::NearestRotate30, "nearest_rot30"},
    {Mode::SmoothRotate30, "smooth_rot30"}, {Mode::Invert, "invert"},
};

bool Scaled(Mode m)
{
    return m >= Mode::Nearest2x && m <= Mode::SmoothHalf;
}
// Invert belongs here because it is drawn turned by 30 degrees too, and so needs the rotation box
// as its destination.
bool Rotated(Mode m)
{
    return m == Mode::NearestRotate30 || m == Mode::SmoothRotate30 || m == Mode::Invert;
}
bool Doubling(Mode m)
{
    return m == Mode::Nearest2x || m == Mode::Smooth2x;
}
bool Smooth(Mode m)
{
    return m == Mode::Smooth2x || m == Mode::SmoothHalf || m == Mode::SmoothRotate30;
}
bool KeyedSource(Mode m)
{
    return m == Mode::ColourKey || m == Mode::Invert;
}
bool AlphaSource(Mode m)
{
    return m == Mode::PixelAlpha || m == Mode::NearestRotate30 || m == Mode::SmoothRotate30;
}

// One mode at one size: the source in the blitter's record, the destination, and the draw size.
struct Setup {
    int w = 0, h = 0;   // source
    int dw = 0, dh = 0; // destination (draw size, or the rotation box)
    // The size the sprite is drawn at before any rotation; for the rotated modes it is the
    // source's own size, while dw and dh are the larger box.
    int drawW = 0, drawH = 0;
    std::uint64_t pixels = 0; // pixels drawn per call
    std::vector<DWORD> source;
    std::vector<DWORD> dest;
    ImageRecord image;

    Setup(Mode mode, const Size& size) : w(size.w), h(size.h)
    {
        // Halving drops the remainder: 71x96 is drawn at 35x48, and doubled at 142x192.
        drawW = Scaled(mode) ? (Doubling(mode) ? 2 * w : w / 2) : w;
        drawH = Scaled(mode) ? (Doubling(mode) ? 2 * h : h / 2) : h;
        if (Rotated(mode)) {
            // A square box of twice the radius, its centre being where the sprite's centre goes.
            dw = dh = 2 * RotationRadius(w, h);
        } else {
            dw = drawW;
            dh = drawH;
        }
        // A rotated draw counts the sprite's own pixels, not the box's, so the empty corners do
        // not raise the rate. The cast comes before the product, which is then made in 64 bits.
        pixels = Rotated(mode) ? std::uint64_t(w) * h : std::uint64_t(drawW) * drawH;
        // A fixed seed gives every implementation the same colours for a given mode and size, and
        // the same again on the next start of the program.
        std::mt19937 rng(7);
        source.resize(std::size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                DWORD colour = rng() & 0xFFFFFF;
                DWORD alpha = 255;
                if (AlphaSource(mode)) {
                    // 7 is odd, so 256 neighbours in a row take 256 different values; at x = 40, y
                    // = 0 it is 280 & 255 = 24.
                    alpha = (x * 7 + y * 13) & 255; // every alpha value, evenly
                } else if (KeyedSource(mode) && (x + y) % 8 == 0) {
                    // One pixel in eight, along diagonals, so that in each row seven drawn pixels
                    // stand between two keyed ones.
                    colour = 0xFF00FF; // the key, as alpha 0
                    alpha = 0;
                }
                source[std::size_t(y) * w + x] = colour | alpha << 24;
            }
        }
        // Filled once and not between iterations: the blending modes go on drawing over their own
        // earlier result.
        dest.assign(std::size_t(dw) * dh, 0xFF404040u);
        image.width = static_cast<std::uint16_t>(w);
        image.height = static_cast<std::uint16_t>(h);
        image.frameCount = 1;
        image.dataSize = static_cast<std::uint32_t>(source.size() * 4);
        // The record gets its own copy of the pixels, so RunPixman can premultiply source in place
        // without changing what the record holds.
        image.pixels = std::make_unique<std::uint8_t[]>(image.dataSize);
        std::memcpy(image.pixels.get(), source.data(), image.dataSize);
        image.flags = AlphaSource(mode) ? kImageAlpha : KeyedSource(mode) ? kImageColourKey : 0u;
    }
};

// Hands over the total of all iterations; the library divides it by the run's time into the
// counter "items_per_second", which RateReporter reads. Call it after the timed loop, when the
// iteration count is final.
void SetRate(benchmark::State& state, std::uint64_t pixels)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pixels));
}

void RunBlitter(benchmark::State& state, Mode mode, Size size)
{
    Setup s(mode, size);
    PixelSurface surface{s.dest.data(), s.dw, s.dh, 4, 0xFF00FF};
    BlitParams params;
    // Rounded up when the destination is odd: 71 wide gives 36, 256 gives 128. The rotation box is
    // always even, so its centre is exact.
    params.centreX = params.sceneX = (s.dw + 1) / 2;
    params.centreY = params.sceneY = (s.dh + 1) / 2;
    params.width = s.drawW;
    params.height = s.drawH;
    // Comes to 30 degrees for all three rotated modes, Invert included, and 0 for the rest.
    params.angle = Rotated(mode) && mode != Mode::Invert ? 30.0 : (mode == Mode::Invert ? 30.0 : 0.0);
    if (Smooth(mode)) {
        // Smoothing has a flag for rotation and another for scaling; a mode gets the one that fits
        // its draw.
        params.flags |= Rotated(mode) ? kBlitSmoothRotation : kBlitSmoothScaling;
    }
    if (mode == Mode::Invert) {
        params.flags |= kBlitInvert;
    }
    const double alpha = mode == Mode::GlobalAlpha ? 0.5 : 1.0;
    for (auto _ : state) {
        BlitImage(&surface, &params, s.image, 0, 0, s.w, s.h, alpha, kNoMatte);
        // Makes the compiler take the pixels written as used, so that it cannot drop or merge the
        // draws of several iterations.
        benchmark::ClobberMemory();
    }
    SetRate(state, s.pixels);
}

// The mode is there only to give the function the same parameters as the other runs.
void RunMemcpy(benchmark::State& state, Mode mode, Size size)
{
    // Always the opaque setup, whose destination is as large as its source, so rows of s.w pixels
    // fit rows of s.dw.
    Setup s(Mode::Opaque, size);
    (void)mode;
    for (auto _ : state) {
        for (int y = 0; y < s.h; ++y) {
            // From the record's pixels, as the blitter copies: the same buffers, the same alignment.
            std::memcpy(s.dest.data() + std::size_t(y) * s.dw, s.image.pixels.get() + std::size_t(y) * s.w * 4,
                        std::size_t(s.w) * 4);
        }
        benchmark::ClobberMemory();
    }
    SetRate(state, s.pixels);
}

void RunPixman(benchmark::State& state, Mode mode, Size size)
{
    Setup s(mode, size);
    // pixman wants premultiplied colour; the timing does not depend on it but the data stays valid.
    for (DWORD& p : s.source) {
        const DWORD a = p >> 24;
        DWORD out = a << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            // Each channel is scaled by alpha and rounded down: 200 at alpha 24 becomes 4800 / 255
            // = 18. A keyed pixel has alpha 0 and becomes 0 altogether, which OVER leaves undrawn.
            out |= ((((p >> shift) & 255) * a) / 255) << shift;
        }
        p = out;
    }
    // The x8 format ignores the alpha byte and suits the modes whose source is opaque; colour key,
    // pixel alpha and the rotated modes need the alpha read.
    const pixman_format_code_t srcFormat =
        mode == Mode::Opaque || Scaled(mode) || mode == Mode::GlobalAlpha ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8;
    // pixman works on the vectors' memory itself and does not free it, so s must outlive both
    // images and its vectors must not be resized.
    pixman_image_t* src = pixman_image_create_bits(srcFormat, s.w, s.h, s.source.data(), s.w * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, s.dw, s.dh, s.dest.data(), s.dw * 4);
    pixman_image_t* mask = nullptr;
    pixman_image_t* solid = nullptr;
    pixman_op_t op = PIXMAN_OP_OVER;
    if (mode == Mode::Opaque || Scaled(mode)) {
        op = PIXMAN_OP_SRC;
    }
    if (mode == Mode::GlobalAlpha) {
        // 0x8000 of 0xFFFF is about one half: as a mask it scales the source as the blitter's
        // alpha of 0.5 does.
        const pixman_color_t half{0x8000, 0x8000, 0x8000, 0x8000};
        mask = pixman_image_create_solid_fill(&half);
    }
    if (Scaled(mode) || Rotated(mode)) {
        pixman_f_transform ft;
        pixman_f_transform_init_identity(&ft);
        if (Scaled(mode)) {
            // The factor comes from the rounded size, 35 / 71 = 0.493 rather than 0.5, so the
            // whole source is spread over the whole destination.
            pixman_f_transform_scale(&ft, nullptr, double(s.drawW) / s.w, double(s.drawH) / s.h);
        } else {
            // destination = rotate(source - source centre) + box centre; pixman wants the inverse.
            const double t = 30.0 * 3.14159 / 180.0;
            // Each call is applied after the ones before it: the sprite's centre to the origin,
            // the turn, then the origin to the box's centre. In another order the sprite would
            // turn about another point and land off the centre.
            pixman_f_transform_translate(&ft, nullptr, -s.w / 2.0, -s.h / 2.0);
            pixman_f_transform_rotate(&ft, nullptr, std::cos(t), -std::sin(t));
            pixman_f_transform_translate(&ft, nullptr, s.dw / 2.0, s.dh / 2.0);
        }
        pixman_f_transform inverse;
        pixman_f_transform_invert(&inverse, &ft);
        pixman_transform fixed;
        pixman_transform_from_pixman_f_transform(&fixed, &inverse);
        pixman_image_set_transform(src, &fixed);
        // No repeat is set, so pixman reads transparent pixels outside the source, and the corners
        // of a rotation box stay as they were.
        pixman_image_set_filter(src, Smooth(mode) ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    if (mode == Mode::Invert) {
        // Inversion under the sprite: white by DIFFERENCE, the sprite as the mask.
        const pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        solid = pixman_image_create_solid_fill(&white);
        // The transform and filter set on src above go with it, so the mask is the turned sprite.
        mask = src;
        op = PIXMAN_OP_DIFFERENCE;
    }
    for (auto _ : state) {
        pixman_image_composite32(op, solid != nullptr ? solid : src, mask, dst, 0, 0, 0, 0, 0, 0, s.dw, s.dh);
        benchmark::ClobberMemory();
    }
    // For Invert the mask is src itself, which is released below; releasing it here as well would
    // drop one reference too many.
    if (mask != nullptr && mask != src) {
        pixman_image_unref(mask);
    }
    if (solid != nullptr) {
        pixman_image_unref(solid);
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetRate(state, s.pixels);
}

void RunSdl(benchmark::State& state, Mode mode, Size size)
{
    Setup s(mode, size);
    SDL_Surface* src =
        SDL_CreateRGBSurfaceWithFormatFrom(s.source.data(), s.w, s.h, 32, s.w * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst =
        SDL_CreateRGBSurfaceWithFormatFrom(s.dest.data(), s.dw, s.dh, 32, s.dw * 4, SDL_PIXELFORMAT_ARGB8888);
    // SDL gives a surface with an alpha channel the blend mode by default; without this line the
    // opaque copy would be timed as a blend.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    if (mode == Mode::ColourKey) {
        // The keyed pixels are stored with alpha 0, so this is their full 32-bit value.
        SDL_SetColorKey(src, SDL_TRUE, 0x00FF00FF);
    } else if (mode == Mode::PixelAlpha) {
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    } else if (mode == Mode::GlobalAlpha) {
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
        // 127 of 255 is 0.498, the step just below one half.
        SDL_SetSurfaceAlphaMod(src, 127);
    }
    SDL_Rect to{0, 0, s.drawW, s.drawH};
    for (auto _ : state) {
        if (mode == Mode::Smooth2x || mode == Mode::SmoothHalf) {
            SDL_SoftStretchLinear(src, nullptr, dst, &to);
        } else if (Scaled(mode)) {
            SDL_BlitScaled(src, nullptr, dst, &to);
        } else {
            // Made anew for each draw because SDL_BlitSurface writes the clipped rectangle back
            // into it.
            SDL_Rect at{0, 0, s.w, s.h};
            SDL_BlitSurface(src, nullptr, dst, &at);
        }
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    SetRate(state, s.pixels);
}

bool HasPixman(Mode)
{
    return true;
}
// SDL's surface blits do not rotate, so the rotated modes get no SDL run; their table rows show
// -1.0 for the rate and 0.00 for the ratio.
bool HasSdl(Mode m)
{
    return !Rotated(m);
}

// Collects every run's rate for the closing table and reports it as the console does.
class RateReporter : public benchmark::ConsoleReporter {
public:
    // A run without the rate counter leaves no entry, which PrintTable shows as missing; a later
    // run of the same name replaces the earlier one. The call to the base class at the end keeps
    // the usual console output.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it != run.counters.end()) {
                rates[run.benchmark_name()] = it->second.value / 1e6;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

// Builds the key that ties a run to its rate, such as "smooth_2x/256x256/pixman"; the copy limit
// has "memcpy" in place of the mode as well.
std::string Name(const char* mode, const char* size, const char* impl)
{
    return std::string(mode) + "/" + size + "/" + impl;
}

void PrintTable(const RateReporter& reporter)
{
    // Uses -1 for a run that was filtered out or failed, the value bench::Ratio and the ratio
    // below take as missing.
    const auto rate = [&reporter](const std::string& name) {
        const auto it = reporter.rates.find(name);
        return it == reporter.rates.end() ? -1.0 : it->second;
    };
    std::printf("\n%-15s %-9s %10s %10s %10s %10s %9s %9s %9s\n", "mode", "size", "blitter", "memcpy", "pixman", "SDL",
                "/memcpy", "/pixman", "/SDL");
    for (const ModeInfo& m : kModes) {
        for (const Size& size : kSizes) {
            const double ours = rate(Name(m.name, size.name, "blitter"));
            // The copy limit is run once a size, so the rows of all modes at that size share this
            // figure.
            const double copy = rate(Name("memcpy", size.name, "memcpy"));
            const double pix = rate(Name(m.name, size.name, "pixman"));
            const double sdl = rate(Name(m.name, size.name, "sdl"));
            // 0.00 stands for a ratio that cannot be formed. With 900 against 1200 Mpixel/s it
            // gives 0.75.
            const auto ratio = [ours](double other) { return other > 0 && ours > 0 ? ours / other : 0.0; };
            std::printf("%-15s %-9s %10.1f %10.1f %10.1f %10.1f %9.2f %9.2f %9.2f\n", m.name, size.name, ours, copy,
                        pix, sdl, ratio(copy), ratio(pix), ratio(sdl));
        }
    }
    std::printf("\n");
    // One line per goal, each ratio taken from the two rates of this run.
    const auto goal = [&rate](const std::string& name, const std::string& ours, const std::string& other,
                              double target) {
        // Ratio gives nothing when either rate is missing, and the goal then prints as not
        // measured. The value is judged before it is rounded: 0.698 against 0.70 prints as 0.70
        // and is still not met.
        bench::PrintGoal({name, bench::Comparison::kAtLeast, target, "x", 2, 2}, bench::Ratio(rate(ours), rate(other)));
    };
    for (const Size& size : kSizes) {
        goal(std::string("opaque_copy_vs_memcpy_") + size.name, Name("opaque_copy", size.name, "blitter"),
             Name("memcpy", size.name, "memcpy"), 0.70);
        goal(std::string("pixel_alpha_vs_pixman_over_") + size.name, Name("pixel_alpha", size.name, "blitter"),
             Name("pixel_alpha", size.name, "pixman"), 1.0);
    }
    // The card size has no scaling goal. These names must match kModes and kSizes letter for
    // letter, or the lookup finds nothing and the goal reads as not measured.
    for (const char* mode : {"nearest_2x", "nearest_0.5x", "smooth_2x", "smooth_0.5x"}) {
        for (const char* size : {"256x256", "1024x768"}) {
            goal(std::string(mode) + "_vs_pixman_" + size, Name(mode, size, "blitter"), Name(mode, size, "pixman"),
                 1.0);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (const ModeInfo& m : kModes) {
        for (const Size& size : kSizes) {
            // Once a size only; registered under every mode it would repeat the same copy under
            // the same name.
            if (m.mode == Mode::Opaque) {
                // The copy limit runs right beside the opaque copy, on equal terms.
                benchmark::RegisterBenchmark(Name("memcpy", size.name, "memcpy").c_str(), RunMemcpy, Mode::Opaque,
                                             size);
            }
            benchmark::RegisterBenchmark(Name(m.name, size.name, "blitter").c_str(), RunBlitter, m.mode, size);
            if (HasPixman(m.mode)) {
                benchmark::RegisterBenchmark(Name(m.name, size.name, "pixman").c_str(), RunPixman, m.mode, size);
            }
            if (HasSdl(m.mode)) {
                benchmark::RegisterBenchmark(Name(m.name, size.name, "sdl").c_str(), RunSdl, m.mode, size);
            }
        }
    }
    // Takes the library's own options, such as a filter, out of the arguments; runs it filters out
    // never reach the reporter.
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter);
    benchmark::Shutdown();
    return 0;
}
