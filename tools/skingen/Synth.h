// Synth: the few sound-making pieces the skin's effects are mixed from (tones with pitch sweeps,
// bells of several partials, filtered noise), each shaped by an attack and an exponential decay,
// added into a mono buffer that becomes a 16-bit PCM WAV file. One thread.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

constexpr int kRate = 22050;

enum class Wave { Sine, Triangle, Square, Saw };

struct Envelope {
    double attack = 0.002; // seconds to full level
    double decay = 0.1;    // seconds for the level to fall to 1/e after the attack
};

class Mix {
public:
    explicit Mix(double seconds) : samples_(static_cast<std::size_t>(seconds * kRate), 0.0f) {}

    // A tone from `start` for `length` seconds, its pitch gliding from `from` to `to` Hz.
    void Tone(double start, double length, double from, double to, Wave wave, double volume, Envelope envelope);
    void Tone(double start, double length, double hz, Wave wave, double volume, Envelope envelope)
    {
        Tone(start, length, hz, hz, wave, volume, envelope);
    }
    // A struck bell: partials of the fundamental at inharmonic ratios, the higher ones fading sooner.
    void Bell(double start, double length, double hz, double volume, double decay);
    // Noise through a low-pass filter whose corner moves from `from` to `to` Hz.
    void Noise(double start, double length, double from, double to, double volume, Envelope envelope,
               unsigned seed = 1);

    // The buffer as a WAV file, scaled so that its loudest sample reaches `peak` (0 to 1).
    std::vector<std::uint8_t> Wav(double peak = 0.8) const;

private:
    std::vector<float> samples_;
};

} // namespace synth
