#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/SoundLimiter.h"

namespace {

using platform::SoundLimiter;

constexpr int kRate = 44100;

// One channel's sample at frame n of a sine of that amplitude and frequency.
double Sine(double amplitude, double hz, std::size_t n)
{
    return amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(n) / kRate);
}

// Whether frame n lies in [from, to) seconds.
bool Within(std::size_t n, double from, double to)
{
    return n >= static_cast<std::size_t>(from * kRate) && n < static_cast<std::size_t>(to * kRate);
}

// Sums of sounds as the output adds them up: a song under effects that come and go, each case a
// mix whose quiet parts must come out as they went in and whose loud parts must stay below the
// ceiling, without a step that the mix itself does not take (a click).
TEST(SoundLimiter, ALoudMixStaysBelowTheCeilingAndAQuietOneIsLeftAsItIs)
{
    struct Case {
        const char* what;
        std::function<double(std::size_t)> mix; // frame n's sample, both channels
        double seconds;
        double quietFrom; // the mix is below the ceiling from here to the end...
        double loudUntil; // ...and past it somewhere before here
    };
    const Case cases[] = {
        {"a lone effect just below the ceiling", [](std::size_t n) { return Sine(32000, 440, n); }, 0.5, 0, 0},
        {"two effects at full scale together", [](std::size_t n) { return Sine(32767, 440, n) + Sine(32767, 660, n); },
         0.5, 1e9, 0.5},
        {"a song, an explosion over it, then the song alone",
         [](std::size_t n) {
             const double song = Sine(18000, 220, n) + Sine(6000, 330, n);
             return song + (Within(n, 0.5, 0.8) ? Sine(29000, 60, n) : 0.0);
         },
         3.0, 2.2, 0.8},
        {"one sample of a click twenty times full scale",
         [](std::size_t n) { return n == 1000 ? 655340.0 : Sine(20000, 300, n); }, 2.0, 1.5, 0.1},
        {"a square of ten times full scale", [](std::size_t n) { return (n / 100) % 2 == 0 ? 327670.0 : -327670.0; },
         0.5, 1e9, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t frames = static_cast<std::size_t>(c.seconds * kRate);
        std::vector<std::int32_t> in(2 * frames);
        for (std::size_t n = 0; n < frames; ++n) {
            in[2 * n] = static_cast<std::int32_t>(std::lround(c.mix(n)));
            in[2 * n + 1] = -in[2 * n];
        }
        // In buffers of the device's size and of odd ones: the limiter keeps its state between calls.
        SoundLimiter limiter(kRate);
        std::vector<std::int16_t> out(2 * frames);
        for (std::size_t at = 0, step = 1024; at < frames; at += step, step = step == 1024 ? 333 : 1024) {
            const std::size_t count = std::min(step, frames - at);
            limiter.Process(in.data() + 2 * at, out.data() + 2 * at, count);
        }
        const std::size_t late = SoundLimiter::Latency();
        int loudest = 0;
        int largestInputStep = 0;
        for (std::size_t n = 1; n < frames; ++n) {
            largestInputStep = std::max(largestInputStep, std::abs(std::clamp(in[2 * n], -32767, 32767) -
                                                                   std::clamp(in[2 * n - 2], -32767, 32767)));
        }
        for (std::size_t n = 0; n < frames; ++n) {
            loudest = std::max({loudest, std::abs(int{out[2 * n]}), std::abs(int{out[2 * n + 1]})});
            ASSERT_EQ(out[2 * n], -out[2 * n + 1]) << "the channels were limited apart at frame " << n;
            if (n > 0) {
                const int step = std::abs(out[2 * n] - out[2 * n - 2]);
                ASSERT_LE(step, largestInputStep + SoundLimiter::kCeiling / 16) << "a click at frame " << n;
            }
            const std::size_t source = n - late;
            if (n >= late && Within(source, c.quietFrom, c.seconds)) {
                ASSERT_EQ(out[2 * n], in[2 * source]) << "a quiet frame " << source << " was changed";
            }
        }
        EXPECT_LE(loudest, SoundLimiter::kCeiling);
        if (c.loudUntil > 0) {
            // The mix is lowered only as far as it must be.
            EXPECT_GE(loudest, SoundLimiter::kCeiling * 9 / 10);
        }
        // The output stands behind the input by its latency and no more.
        EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 2 * late),
                  std::vector<std::int16_t>(2 * late, 0));
    }
}

// After a stop the device opens again with a fresh limiter state: no gain of the last mix is left.
TEST(SoundLimiter, AResetForgetsTheMixSoFar)
{
    SoundLimiter limiter(kRate);
    std::vector<std::int32_t> loud(2 * 4096, 400000);
    std::vector<std::int16_t> out(loud.size());
    limiter.Process(loud.data(), out.data(), 4096);
    limiter.Reset();
    std::vector<std::int32_t> quiet(2 * 4096);
    for (std::size_t n = 0; n < 4096; ++n) {
        quiet[2 * n] = quiet[2 * n + 1] = static_cast<std::int32_t>(std::lround(Sine(10000, 440, n)));
    }
    limiter.Process(quiet.data(), out.data(), 4096);
    for (std::size_t n = SoundLimiter::Latency(); n < 4096; ++n) {
        ASSERT_EQ(out[2 * n], quiet[2 * (n - SoundLimiter::Latency())]) << n;
    }
}

} // namespace
