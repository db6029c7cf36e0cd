/*
 * Decides from a sound's bytes alone whether they may go on to the library that decodes them, and
 * how much memory the decoded sound could take. CheckSoundBytes picks the WAV, Ogg or MP3 walker
 * by the leading bytes, and the walker steps through the data by the lengths it finds there,
 * testing ranges with Bytes. Its count of frames becomes bytes in DecodedBytes, and Accept holds
 * those against kMaxDecodedSoundBytes. Nothing is decoded here; a refusal carries its reason in
 * why.
 */
#include "platform/SoundCheck.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/ByteOrder.h"

namespace platform {

namespace {

constexpr std::uint32_t kMaxChannels = 8;
constexpr std::uint32_t kMaxRate = 384000;
// Far above any sound's file, and low enough that no bound below overflows 64 bits.
constexpr std::uint64_t kMaxSoundFileBytes = std::uint64_t{1} << 30;

struct Bytes {
    const std::uint8_t* data;
    std::uint64_t length;

    // The subtraction runs only once at <= length holds, so it cannot wrap, whereas at + count
    // could wrap to a small number. With length 100, Has(96, 4) is true and Has(96, 5) is false.
    bool Has(std::uint64_t at, std::uint64_t count) const { return at <= length && count <= length - at; }
    bool Tag(std::uint64_t at, const char* tag) const
    {
        const std::size_t n = std::strlen(tag);
        return Has(at, n) && std::memcmp(data + at, tag, n) == 0;
    }
};

SoundCheck Refuse(std::string why)
{
    SoundCheck check;
    check.why = std::move(why);
    return check;
}

// What frames of sound at rate with that many channels decode to: the output's 16-bit stereo at its
// rate, or the library's working copy (up to 32 bits a sample in the source's channels), the larger.
std::uint64_t DecodedBytes(std::uint64_t frames, std::uint32_t channels, std::uint32_t rate, int outputRate)
{
    const std::uint64_t out = std::max(outputRate, 1);
    // The frame count is bounded by the bytes there, so neither product can overflow.
    const std::uint64_t converted = (frames * out + rate - 1) / rate * 4;
    const std::uint64_t working = frames * channels * 4;
    // For 1001 stereo frames at 44100 Hz and a 22050 Hz output, converted is 501 frames (500.5
    // rounded up) times 4, 2004 bytes; working is 1001 * 2 * 4, 8008 bytes, and that is the
    // answer.
    return std::max(converted, working);
}

// The only way to an ok check, so the cap holds for all three formats. soundOffset and soundLength
// are left to the caller: Whole or CheckMp3 fills them in.
SoundCheck Accept(const char* format, std::uint64_t decoded)
{
    if (decoded > kMaxDecodedSoundBytes) {
        return Refuse("it would decode to " + std::to_string(decoded) + " bytes, above the cap of " +
                      std::to_string(kMaxDecodedSoundBytes));
    }
    SoundCheck check;
    check.ok = true;
    check.format = format;
    check.decodedBytes = decoded;
    return check;
}

// --- RIFF WAVE ---

struct WavFormat {
    std::uint32_t tag = 0;
    std::uint32_t channels = 0;
    std::uint32_t rate = 0;
    std::uint32_t blockAlign = 0;
    std::uint32_t bits = 0;
};

bool KnownWavEncoding(const WavFormat& f)
{
    switch (f.tag) {
    case 1: // PCM
        return f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32;
    case 3: // IEEE float
        return f.bits == 32 || f.bits == 64;
    case 2:    // Microsoft ADPCM
    case 0x11: // IMA ADPCM
        return f.bits == 4;
    case 6: // A-law
    case 7: // mu-law
        return f.bits == 8;
    case 0xFFFE: // extensible: the sub-format is PCM or float at these sizes
        return f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32 || f.bits == 64;
    default:
        return false;
    }
}

// Frames the data chunk holds, at most: ADPCM packs two samples a byte plus a header sample or two.
std::uint64_t WavFrames(const WavFormat& f, std::uint64_t dataBytes)
{
    // A last block cut short counts as a whole one, which keeps the ADPCM figure an upper bound:
    // 1000 bytes of mono in 256-byte blocks are 4 blocks of 256 * 2 + 2 = 514 frames, 2056 in all.
    // The other encodings round down, so a partial frame is not counted.
    const std::uint64_t blocks = (dataBytes + f.blockAlign - 1) / f.blockAlign;
    if (f.tag == 2 || f.tag == 0x11) {
        return blocks * (std::uint64_t{f.blockAlign} * 2 / f.channels + 2);
    }
    return dataBytes / f.blockAlign;
}

SoundCheck CheckWav(const Bytes& b, int outputRate)
{
    // The size field leaves out the tag and itself, 8 bytes. CheckSoundBytes has matched "WAVE" at
    // offset 8, so the first 12 bytes are there to read.
    const std::uint64_t riffEnd = std::uint64_t{LoadLe32(b.data + 4)} + 8;
    if (riffEnd > b.length) {
        return Refuse("the RIFF size runs past the file's end");
    }
    WavFormat format;
    bool haveFormat = false;
    std::uint64_t at = 12;
    while (at + 8 <= riffEnd) {
        const std::uint64_t size = LoadLe32(b.data + at + 4);
        const std::uint64_t body = at + 8;
        if (!b.Has(body, size) || body + size > riffEnd) {
            return Refuse("a chunk runs past the file's end");
        }
        if (b.Tag(at, "fmt ")) {
            if (size < 16) {
                return Refuse("the format chunk is short");
            }
            format.tag = LoadLe16(b.data + body);
            format.channels = LoadLe16(b.data + body + 2);
            format.rate = LoadLe32(b.data + body + 4);
            format.blockAlign = LoadLe16(b.data + body + 12);
            format.bits = LoadLe16(b.data + body + 14);
            if (!KnownWavEncoding(format)) {
                return Refuse("an encoding the client does not play");
            }
            if (format.channels == 0 || format.channels > kMaxChannels || format.rate == 0 || format.rate > kMaxRate ||
                format.blockAlign == 0) {
                return Refuse("the format's channels, rate or block size are out of range");
            }
            haveFormat = true;
        } else if (b.Tag(at, "data")) {
            // WavFrames and DecodedBytes divide by the block size, channels and rate, which are
            // zero until a format chunk has passed the checks above. The first data chunk settles
            // the answer; chunks after it are not walked.
            if (!haveFormat) {
                return Refuse("the data comes before the format");
            }
            return Accept("WAV", DecodedBytes(WavFrames(format, size), format.channels, format.rate, outputRate));
        }
        // Chunks start on even offsets: a body of 5 bytes is followed by one pad byte that its
        // size leaves out.
        at = body + size + (size & 1);
    }
    return Refuse("no data chunk");
}

// --- Ogg ---

// The decoded frames of a stream at most: each packet gives at most maxFrames.
SoundCheck CheckOgg(const Bytes& b, int outputRate)
{
    std::uint64_t at = 0;
    std::uint64_t packets = 0;
    const char* format = nullptr;
    std::uint32_t channels = 0;
    std::uint32_t rate = 0;
    std::uint64_t maxFrames = 0;
    while (at < b.length) {
        if (!b.Tag(at, "OggS") || !b.Has(at, 27)) {
            return Refuse("bytes that are not an Ogg page");
        }
        if (b.data[at + 4] != 0) {
            return Refuse("an Ogg version the client does not read");
        }
        const std::uint32_t segments = b.data[at + 26];
        if (!b.Has(at + 27, segments)) {
            return Refuse("an Ogg segment table runs past the file's end");
        }
        std::uint64_t bodyBytes = 0;
        for (std::uint32_t i = 0; i < segments; ++i) {
            const std::uint8_t lacing = b.data[at + 27 + i];
            bodyBytes += lacing;
            // A packet ends at its first segment shorter than 255 bytes: 600 bytes are 255, 255,
            // 90 and count once, 510 bytes are 255, 255, 0. One that runs on into the next page is
            // counted where it ends. Header packets count too, which only raises the bound.
            packets += lacing < 255 ? 1 : 0;
        }
        const std::uint64_t body = at + 27 + segments;
        if (!b.Has(body, bodyBytes)) {
            return Refuse("an Ogg page runs past the file's end");
        }
        if (format == nullptr) {
            // The first page starts with the stream's identification header.
            if (bodyBytes >= 30 && b.Tag(body, "\x01vorbis")) {
                format = "Ogg Vorbis";
                channels = b.data[body + 11];
                rate = LoadLe32(b.data + body + 12);
                // The upper four bits hold the long block's size as a power of two, 6 to 13 for 64
                // to 8192 samples. A packet yields at most half a long block: 11 means 2048
                // samples, so maxFrames is 1024.
                const std::uint32_t longBlock = b.data[body + 28] >> 4;
                if (longBlock < 6 || longBlock > 13) {
                    return Refuse("a Vorbis block size out of range");
                }
                maxFrames = (std::uint64_t{1} << longBlock) / 2;
            } else if (bodyBytes >= 19 && b.Tag(body, "OpusHead")) {
                format = "Ogg Opus";
                channels = b.data[body + 9];
                rate = 48000;     // Opus always decodes at 48 kHz
                maxFrames = 5760; // 120 ms, the longest packet
            } else {
                return Refuse("an Ogg stream that is neither Vorbis nor Opus");
            }
            if (channels == 0 || channels > kMaxChannels || rate == 0 || rate > kMaxRate) {
                return Refuse("the stream's channels or rate are out of range");
            }
        }
        at = body + bodyBytes;
    }
    if (format == nullptr) {
        return Refuse("an empty Ogg file");
    }
    return Accept(format, DecodedBytes(packets * maxFrames, channels, rate, outputRate));
}

// --- MPEG layer III ---

struct Mp3Frame {
    std::uint32_t bytes = 0;
    std::uint32_t samples = 0;
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
};

bool ReadMp3Frame(const Bytes& b, std::uint64_t at, Mp3Frame* frame)
{
    if (!b.Has(at, 4) || b.data[at] != 0xFF || (b.data[at + 1] & 0xE0) != 0xE0) {
        return false;
    }
    const std::uint32_t version = (b.data[at + 1] >> 3) & 3; // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
    const std::uint32_t layer = (b.data[at + 1] >> 1) & 3;   // 1 layer III
    const std::uint32_t bitrateIndex = b.data[at + 2] >> 4;
    const std::uint32_t rateIndex = (b.data[at + 2] >> 2) & 3;
    const std::uint32_t padding = (b.data[at + 2] >> 1) & 1;
    // Refuses the reserved version and sample rate, and the bit rate indexes 0 (free format, which
    // gives no length) and 15 (invalid). This also keeps the lookups below inside their tables of
    // 15 and 3 entries.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
        return false;
    }
    static constexpr std::uint32_t kMpeg1Rates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr std::uint32_t kMpeg2Rates[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr std::uint32_t kSampleRates[] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const std::uint32_t bitrate = (mpeg1 ? kMpeg1Rates : kMpeg2Rates)[bitrateIndex] * 1000;
    frame->rate = kSampleRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    frame->samples = mpeg1 ? 1152 : 576;
    // An MPEG 1 frame is 1152 samples, hence the factor 1152 / 8 = 144: at 128 kbit/s and 44100
    // Hz, 144 * 128000 / 44100 is 417 bytes, or 418 with padding.
    frame->bytes = (mpeg1 ? 144 : 72) * bitrate / frame->rate + padding;
    frame->channels = (b.data[at + 3] >> 6) == 3 ? 1 : 2;
    // A frame cut short by the end of the data is no frame: the walk in CheckMp3 stops before it,
    // and its bytes are then judged as what follows the sound.
    return b.Has(at, frame->bytes);
}

// Whether the frames [start, end) end in bytes that the sound library looks for at an MP3's end and
// reads as a tag (ID3v1, APE, Lyrics3, MusicMatch): a frame's payload is free to hold them, and the
// library, which sets a tag's texts before it finds the tag broken, loses them then.
bool EndsInATag(const Bytes& b, std::uint64_t start, std::uint64_t end)
{
    const std::uint64_t length = end - start;
    // The length test keeps a match from reaching back before start, into an ID3 tag in front of
    // the frames.
    const auto tailIs = [&](std::uint64_t back, const char* tag) { return length >= back && b.Tag(end - back, tag); };
    if (tailIs(128, "TAG") || tailIs(32, "APETAGEX") || tailIs(9, "LYRICSEND") || tailIs(9, "LYRICS200")) {
        return true;
    }
    constexpr std::string_view kMusicMatch = "Brava Software Inc.";
    const std::uint64_t from = length >= 48 ? end - 48 : start;
    const std::string_view footer(reinterpret_cast<const char*>(b.data + from), static_cast<std::size_t>(end - from));
    return footer.find(kMusicMatch) != std::string_view::npos;
}

SoundCheck CheckMp3(const Bytes& b, int outputRate)
{
    std::uint64_t at = 0;
    if (b.Tag(0, "ID3")) {
        if (!b.Has(0, 10)) {
            return Refuse("a short ID3 tag");
        }
        std::uint64_t size = 0;
        for (int i = 6; i < 10; ++i) {
            if ((b.data[i] & 0x80) != 0) {
                return Refuse("an ID3 tag size that is not syncsafe");
            }
            // Seven bits a byte: 0, 0, 2, 1 gives 2 * 128 + 1 = 257, so the frames start at 267,
            // or at 277 when flag 0x10 announces a 10-byte footer.
            size = (size << 7) | b.data[i];
        }
        at = 10 + size + ((b.data[5] & 0x10) != 0 ? 10 : 0);
        if (at > b.length) {
            return Refuse("the ID3 tag runs past the file's end");
        }
    }
    const std::uint64_t start = at;
    std::uint64_t frames = 0;
    std::uint64_t samples = 0;
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    Mp3Frame frame;
    while (ReadMp3Frame(b, at, &frame)) {
        if (frames == 0) {
            rate = frame.rate;
            channels = frame.channels;
        }
        ++frames;
        samples += frame.samples;
        at += frame.bytes;
    }
    if (frames == 0) {
        return Refuse("no MPEG layer III frame where the sound starts");
    }
    if (EndsInATag(b, start, at)) {
        return Refuse("its last frame ends in what reads as a tag");
    }
    // After the frames only an ID3v1 tag may follow.
    const std::uint64_t rest = b.length - at;
    if (rest != 0 && !(rest == 128 && b.Tag(at, "TAG"))) {
        return Refuse("bytes after the last frame that are not a tag");
    }
    // Offset and length cover the frames only, without the tags on either side. Both are set even
    // when Accept refused the decoded size, so ok has to be read first.
    SoundCheck check = Accept("MP3", DecodedBytes(samples, channels, rate, outputRate));
    check.soundOffset = static_cast<std::size_t>(start);
    check.soundLength = static_cast<std::size_t>(at - start);
    return check;
}

// A sound that the library takes as a whole file.
SoundCheck Whole(SoundCheck check, std::size_t length)
{
    if (check.ok) {
        check.soundLength = length;
    }
    return check;
}

} // namespace

SoundCheck CheckSoundBytes(const void* data, std::size_t length, int outputRate)
{
    if (data == nullptr || length == 0) {
        return Refuse("no bytes");
    }
    if (length > kMaxSoundFileBytes) {
        return Refuse("larger than any sound the client plays");
    }
    const Bytes b{static_cast<const std::uint8_t*>(data), length};
    // Both tags are needed: CheckWav reads the size at offset 4 without a test of its own. A RIFF
    // file of another form falls through to the last refusal.
    if (b.Tag(0, "RIFF") && b.Tag(8, "WAVE")) {
        return Whole(CheckWav(b, outputRate), length);
    }
    if (b.Tag(0, "OggS")) {
        return Whole(CheckOgg(b, outputRate), length);
    }
    if (b.Tag(0, "ID3") || (length >= 2 && b.data[0] == 0xFF && (b.data[1] & 0xE0) == 0xE0)) {
        return CheckMp3(b, outputRate);
    }
    return Refuse("not a format the client plays (WAV, Ogg or MP3)");
}

} // namespace platform
