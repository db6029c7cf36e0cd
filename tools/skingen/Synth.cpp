/*
 * Generates sound samples by arithmetic and packs them as a WAV file. Tone and Noise add their
 * samples to the shared buffer, so pieces may overlap in any order, and Bell is built from several
 * Tones. What would fall past the end of the buffer is dropped, which makes the length given to
 * the constructor final. The sum may exceed full scale while mixing, because Wav finds the loudest
 * sample and scales the whole buffer once.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ByteOrder.h"

namespace synth {
namespace {

// Rises in a straight line, then decays exponentially: with attack 0.002 and decay 0.1 the level
// is 1 at 0.002 s and about 0.37 at 0.102 s. An attack of 0 skips the division, but the decay must
// be above 0.
double Level(double t, const Envelope& e)
{
    if (t < e.attack) {
        return t / e.attack;
    }
    return std::exp(-(t - e.attack) / e.decay);
}

// The phase counts in cycles and only its fraction matters. The square wave swings to 0.7, the
// others to 1.
double Oscillator(Wave wave, double phase)
{
    const double x = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine:
        return std::sin(2 * std::numbers::pi * x);
    case Wave::Triangle:
        return x < 0.5 ? 4 * x - 1 : 3 - 4 * x;
    case Wave::Square:
        return x < 0.5 ? 0.7 : -0.7;
    case Wave::Saw:
        return 2 * x - 1;
    }
    return 0;
}

} // namespace

void Mix::Tone(double start, double length, double from, double to, Wave wave, double volume, Envelope envelope)
{
    const std::size_t first = static_cast<std::size_t>(start * kRate);
    const std::size_t count = static_cast<std::size_t>(length * kRate);
    double phase = 0;
    for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
        const double t = double(i) / kRate;
        const double hz = from + (to - from) * (t / length);
        // Summing the phase step by step lets the pitch glide smoothly. Multiplying the current
        // pitch by the time instead would bend it twice as far: a glide from 160 to 90 Hz would
        // end sounding like 20 Hz.
        phase += hz / kRate;
        // The last 5 ms fade so that a cut-off tone does not click.
        const double tail = std::min(1.0, (length - t) / 0.005);
        samples_[first + i] += float(Oscillator(wave, phase) * volume * Level(t, envelope) * tail);
    }
}

void Mix::Bell(double start, double length, double hz, double volume, double decay)
{
    struct Partial {
        double ratio;
        double level;
        double decay;
    };
    const Partial partials[] = {{1.0, 1.0, 1.0}, {2.4, 0.5, 0.6}, {3.9, 0.3, 0.4}, {5.4, 0.18, 0.25}, {6.8, 0.1, 0.15}};
    for (const Partial& p : partials) {
        // For 220 Hz with decay 0.9 the second partial sounds at 528 Hz, half as loud, with decay
        // 0.54.
        Tone(start, length, hz * p.ratio, Wave::Sine, volume * p.level, {0.001, decay * p.decay});
    }
}

void Mix::Noise(double start, double length, double from, double to, double volume, Envelope envelope, unsigned seed)
{
    const std::size_t first = static_cast<std::size_t>(start * kRate);
    const std::size_t count = static_cast<std::size_t>(length * kRate);
    // The xorshift steps below would stay at zero for ever from a zero state; the added constant
    // keeps seed 0 away from that.
    std::uint32_t state = seed * 2654435761u + 12345;
    double low = 0;
    for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double white = double(state % 20001) / 10000 - 1;
        const double t = double(i) / kRate;
        const double corner = from + (to - from) * (t / length);
        // A one-pole low-pass filter with its corner at `corner` Hz.
        const double k = 1 - std::exp(-2 * std::numbers::pi * corner / kRate);
        // Moves part of the way to the new sample: about 0.57 of it at 3000 Hz, but only 0.03 at
        // 120 Hz, which leaves just the slow rumble.
        low += k * (white - low);
        const double tail = std::min(1.0, (length - t) / 0.005);
        samples_[first + i] += float(low * volume * Level(t, envelope) * tail);
    }
}

std::vector<std::uint8_t> Mix::Wav(double peak) const
{
    float loudest = 0;
    for (float s : samples_) {
        loudest = std::max(loudest, std::abs(s));
    }
    // A silent buffer gets gain 0 instead of a division by zero.
    const double gain = loudest > 0 ? peak / loudest : 0;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples_.size() * 2);
    std::vector<std::uint8_t> wav(44 + dataBytes, 0);
    std::uint8_t* p = wav.data();
    std::copy_n("RIFF", 4, p);
    // The RIFF size leaves out the first 8 bytes of the file: 44 + data - 8.
    platform::StoreLe32(p + 4, 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, p + 8);
    platform::StoreLe32(p + 16, std::uint32_t(16));
    platform::StoreLe16(p + 20, 1); // PCM
    platform::StoreLe16(p + 22, 1); // mono
    platform::StoreLe32(p + 24, std::uint32_t(kRate));
    platform::StoreLe32(p + 28, std::uint32_t(kRate * 2));
    platform::StoreLe16(p + 32, 2);  // bytes a frame
    platform::StoreLe16(p + 34, 16); // bits a sample
    std::copy_n("data", 4, p + 36);
    platform::StoreLe32(p + 40, dataBytes);
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        const double v = std::clamp(double(samples_[i]) * gain, -1.0, 1.0);
        platform::StoreLe16(p + 44 + i * 2,
                            static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))));
    }
    return wav;
}

} // namespace synth
