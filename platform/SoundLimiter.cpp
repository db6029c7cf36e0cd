#include "platform/SoundLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace platform {

SoundLimiter::SoundLimiter(int sampleRate)
    : release_(1.0 - std::exp(-1.0 / (kReleaseSeconds * std::max(sampleRate, 1))))
{
    Reset();
}

void SoundLimiter::Reset()
{
    needed_.assign(kLookAheadFrames, 1.0);
    gains_.assign(kLookAheadFrames, 1.0);
    delayed_.assign(2 * kLookAheadFrames, 0);
    at_ = 0;
    gain_ = 1.0;
    limited_ = 0;
    unity_ = kLookAheadFrames;
}

void SoundLimiter::Process(const std::int32_t* mix, std::int16_t* out, std::size_t frames)
{
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const std::int32_t left = mix[2 * frame];
        const std::int32_t right = mix[2 * frame + 1];
        const double peak = std::max(std::abs(static_cast<double>(left)), std::abs(static_cast<double>(right)));
        // The newest frame takes the place of the oldest of the rings.
        delayed_[2 * at_] = left;
        delayed_[2 * at_ + 1] = right;
        limited_ -= needed_[at_] < 1.0 ? 1 : 0;
        needed_[at_] = peak > kCeiling ? kCeiling / peak : 1.0;
        limited_ += needed_[at_] < 1.0 ? 1 : 0;
        // The frame that leaves now is the oldest left, Latency() frames back. The least gain of
        // the ring is one that every frame from it to the newest may take: it is the gain of the
        // frame at the ring's head, unless the release (the way back to 1) is not that far yet.
        const double least = limited_ == 0 ? 1.0 : *std::min_element(needed_.begin(), needed_.end());
        gain_ = std::min(least, gain_ + (1.0 - gain_) * release_);
        if (gain_ > 1.0 - 1e-3) {
            gain_ = 1.0; // the release's last step (a thousandth, eased in), which it would never take
        }
        gains_[at_] = gain_;
        unity_ = gain_ == 1.0 ? std::min(unity_ + 1, kLookAheadFrames) : 0;
        // The frame that leaves lies within the look-ahead of each of the ring's gains, so their
        // mean holds it below the ceiling too, and eases each change in over the ring's length.
        double eased = 1.0;
        if (unity_ < kLookAheadFrames) {
            double sum = 0;
            for (const double gain : gains_) {
                sum += gain;
            }
            eased = sum / static_cast<double>(kLookAheadFrames);
        }
        at_ = (at_ + 1) % kLookAheadFrames;
        // Within the ceiling but for rounding; held to 16 bits only so as never to wrap round.
        const auto limit = [eased](std::int32_t sample) {
            const long scaled = std::lround(sample * eased);
            return static_cast<std::int16_t>(std::clamp<long>(scaled, INT16_MIN, INT16_MAX));
        };
        out[2 * frame] = limit(delayed_[2 * at_]);
        out[2 * frame + 1] = limit(delayed_[2 * at_ + 1]);
    }
}

} // namespace platform
