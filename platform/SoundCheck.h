// SoundCheck: what a sound's bytes must be before a sound library sees them. Sounds come from packs
// that may not be ours, and a library that sniffs every format it knows will spend seconds and
// gigabytes on a few hostile bytes. Only the formats the client plays pass: RIFF WAVE, Ogg (Vorbis
// or Opus) and MPEG layer III; every header's sizes must fit the bytes there, and what the sound
// decodes to (at the output's rate, 16-bit stereo, or in the library's own working format, the
// larger) is held to a cap. Free functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The most a sound may decode to: a little over three minutes at 44.1 kHz, 16-bit stereo.
constexpr std::uint64_t kMaxDecodedSoundBytes = std::uint64_t{32} << 20;

struct SoundCheck {
    bool ok = false;
    const char* format = ""; // "WAV", "Ogg Vorbis", "Ogg Opus", "MP3"; "" when refused
    std::uint64_t decodedBytes = 0;
    std::string why; // what is wrong, when refused
    // The bytes to hand the library: the whole file, but for an MP3 its frames alone. The library
    // parses an MP3's tags for their texts, which the client never shows, and loses memory on some.
    std::size_t soundOffset = 0;
    std::size_t soundLength = 0;
};

// Checks the bytes of one sound for an output at outputRate Hz.
SoundCheck CheckSoundBytes(const void* data, std::size_t length, int outputRate);

} // namespace platform
