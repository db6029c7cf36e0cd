// SoundLimiter: the last stage of the sound output's mix. The sounds that play together (a song,
// effects, voices) are added up in 32 bits and can pass the 16-bit range, where they would clip
// (a hard, crackling distortion); the limiter lowers the whole mix just enough that no sample
// passes kCeiling, and lets a mix that stays below it through unchanged (only delayed).
//
// A look-ahead peak limiter: the gain for each frame is the least that any frame within the next
// kLookAheadFrames needs, eased in over that many frames (so it is already down when the peak
// comes, without a step) and back out over kReleaseSeconds. Its output stands kLookAheadFrames - 1
// frames behind its input, about 1.5 ms at 44.1 kHz.
// One thread at a time (the device's thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class SoundLimiter {
public:
    // The highest magnitude a sample leaves the limiter with: about 0.2 dB below full scale.
    static constexpr int kCeiling = 32112;
    static constexpr std::size_t kLookAheadFrames = 64;
    static constexpr double kReleaseSeconds = 0.15;

    explicit SoundLimiter(int sampleRate);

    // Limits `frames` stereo frames of the mix (left, right, in any 32-bit range) into `out`;
    // the mix before the first call is silence.
    void Process(const std::int32_t* mix, std::int16_t* out, std::size_t frames);
    // Forgets the mix so far: the next call begins after silence.
    void Reset();
    // The frames the output stands behind the input.
    static constexpr std::size_t Latency() { return kLookAheadFrames - 1; }

private:
    double release_ = 0;                // the share of the way back to 1 a frame's gain goes
    std::vector<double> needed_;        // the gain each of the last frames needs, a ring
    std::vector<double> gains_;         // the gains of the last frames, a ring
    std::vector<std::int32_t> delayed_; // the last frames of the input, a ring of left, right
    std::size_t at_ = 0;                // the rings' oldest entry, which the next frame replaces
    double gain_ = 1.0;                 // the last frame's gain before easing
    std::size_t limited_ = 0;           // entries of needed_ below 1
    std::size_t unity_ = 0;             // the last gains in a row that are 1, up to the ring's length
};

} // namespace platform
