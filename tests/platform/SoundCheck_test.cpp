// What a sound's bytes must be before the sound library sees them: the client's three formats with
// their sizes checked against the bytes there and a cap on what they decode to; the pack files
// that cost a library seconds and gigabytes are refused at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/SoundCheck.h"
#include "tests/support/TestFiles.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::CheckSoundBytes;

constexpr int kRate = 44100;

void Text(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// The defaults describe a file that passes: 4410 frames at 44100 Hz, 0.1 s of 16-bit mono. A case
// changes only the fields it is about, so a refusal can be put down to them.
struct WavSpec {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    std::uint32_t frames = 4410;
    std::int64_t dataSizeDelta = 0; // added to the data chunk's declared size
    // Both the declared size of the format chunk and the size it is given: 18 adds two zero bytes,
    // 14 cuts off the bits per sample.
    std::uint32_t fmtSize = 16;
    bool dataFirst = false;
};

Bytes Wav(const WavSpec& s)
{
    // One frame's size in bytes, 1 * 16 / 8 = 2 by default. A product of 0 becomes 1, so a file
    // with no channels still carries 4410 bytes of data.
    const std::uint16_t align = static_cast<std::uint16_t>(s.channels * s.bits / 8 == 0 ? 1 : s.channels * s.bits / 8);
    Bytes fmt;
    Text(fmt, "fmt ");
    platform::AppendLe32(fmt, s.fmtSize);
    platform::AppendLe16(fmt, s.tag);
    platform::AppendLe16(fmt, s.channels);
    platform::AppendLe32(fmt, s.rate);
    platform::AppendLe32(fmt, s.rate * align);
    platform::AppendLe16(fmt, align);
    platform::AppendLe16(fmt, s.bits);
    fmt.resize(8 + s.fmtSize, 0);
    Bytes data;
    Text(data, "data");
    const std::uint32_t dataBytes = s.frames * align;
    // Only the declared size moves by the delta; the bytes that follow stay dataBytes. With 8820
    // bytes there, a delta of 1 declares 8821, one more than the file holds.
    platform::AppendLe32(data, static_cast<std::uint32_t>(dataBytes + s.dataSizeDelta));
    data.resize(8 + dataBytes, 0x11);
    Bytes file;
    Text(file, "RIFF");
    platform::AppendLe32(file, static_cast<std::uint32_t>(4 + fmt.size() + data.size()));
    Text(file, "WAVE");
    const Bytes& first = s.dataFirst ? data : fmt;
    const Bytes& second = s.dataFirst ? fmt : data;
    file.insert(file.end(), first.begin(), first.end());
    file.insert(file.end(), second.begin(), second.end());
    return file;
}

// One Ogg page holding these lacing values and a body of their sum.
void OggPage(Bytes& out, const std::vector<std::uint8_t>& lacing, const Bytes& bodyStart = {})
{
    Text(out, "OggS");
    out.push_back(0); // version
    out.push_back(0); // header type
    // Granule position, stream serial, page number and checksum, all zero. Files built from these
    // pages are expected to pass, so the check must not insist on a matching checksum.
    out.insert(out.end(), 8 + 4 + 4 + 4, 0);
    out.push_back(static_cast<std::uint8_t>(lacing.size()));
    out.insert(out.end(), lacing.begin(), lacing.end());
    std::size_t body = 0;
    for (const std::uint8_t l : lacing) {
        body += l;
    }
    Bytes bytes = bodyStart;
    bytes.resize(body, 0);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

Bytes VorbisHead(std::uint8_t channels = 2, std::uint32_t rate = 44100)
{
    Bytes head{1};
    Text(head, "vorbis");
    platform::AppendLe32(head, 0);
    head.push_back(channels);
    platform::AppendLe32(head, rate);
    // Three bitrates left at zero. With the two bytes after them the packet comes to 1 + 6 + 4 + 1
    // + 4 + 12 + 2 = 30 bytes, the length that Ogg gives its first packet.
    head.insert(head.end(), 12, 0);
    head.push_back(0xB8); // blocks of 256 and 2048
    head.push_back(1);
    return head;
}

// A Vorbis stream: its identification page, then pages of packets.
Bytes Ogg(int pages, int packetsPerPage, const std::string& head = "vorbis")
{
    Bytes file;
    Bytes first = head == "vorbis" ? VorbisHead() : Bytes(head.begin(), head.end());
    first.resize(30, 0);
    OggPage(file, {30}, first);
    for (int i = 0; i < pages; ++i) {
        // A lacing value below 255 ends a packet, so each zero is a whole packet of no bytes. A
        // page of 255 of them takes only 27 + 255 = 282 bytes, yet each packet counts towards the
        // decoded size.
        OggPage(file, std::vector<std::uint8_t>(static_cast<std::size_t>(packetsPerPage), 0));
    }
    return file;
}

// MPEG 1 layer III frames at 128 kbit/s, 44.1 kHz, stereo: 417 bytes each.
Bytes Mp3(int frames, bool id3 = false)
{
    Bytes file;
    if (id3) {
        Text(file, "ID3");
        file.insert(file.end(), {3, 0, 0, 0, 0, 0, 20});
        file.insert(file.end(), 20, 0);
    }
    for (int i = 0; i < frames; ++i) {
        file.insert(file.end(), {0xFF, 0xFB, 0x90, 0x00});
        // 144 * 128000 / 44100 is 417.9, cut to 417 because the header asks for no padding byte.
        file.insert(file.end(), 417 - 4, 0);
    }
    return file;
}

Bytes Fixture(const std::string& name)
{
    return testsupport::ReadTestFileBytes(std::string(MRVT_SOURCE_DIR) + "/tests/platform/data/hostile-sounds/" + name);
}

TEST(SoundCheckTest, TheClientsFormatsPassWithWhatTheyDecodeTo)
{
    struct Case {
        const char* what;
        Bytes bytes;
        const char* format;
        std::uint64_t decoded;
    };
    // The WAV cases all come to 4410 frames at the output rate, four bytes each; the 2205 frames
    // at 22050 Hz double to get there. Ogg(2, 10) holds 1 + 2 * 10 = 21 packets, each counted as
    // 1024 frames of two 4-byte samples. An Opus packet counts as 5760 frames, which is 120 ms at
    // 48 kHz, and an MP3 frame as 1152.
    const Case cases[] = {
        {"0.1 s of 16-bit mono", Wav({}), "WAV", 4410 * 4},
        {"8-bit stereo at 22 kHz", Wav({.channels = 2, .rate = 22050, .bits = 8, .frames = 2205}), "WAV", 4410 * 4},
        {"float", Wav({.tag = 3, .bits = 32}), "WAV", 4410 * 4},
        {"an odd chunk before the data", Wav({.fmtSize = 18}), "WAV", 4410 * 4},
        // Every packet counts at the longest it can decode to, the identification header's too.
        {"Vorbis", Ogg(2, 10), "Ogg Vorbis", 21 * 1024 * 2 * 4},
        {"Opus", Ogg(1, 10, "OpusHead\x01\x02"), "Ogg Opus", 11 * 5760 * 2 * 4},
        {"MP3", Mp3(10), "MP3", 10 * 1152 * 2 * 4},
        {"MP3 with an ID3 tag", Mp3(10, true), "MP3", 10 * 1152 * 2 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::SoundCheck check = CheckSoundBytes(c.bytes.data(), c.bytes.size(), kRate);
        EXPECT_TRUE(check.ok) << check.why;
        EXPECT_STREQ(check.format, c.format);
        EXPECT_EQ(check.decodedBytes, c.decoded);
    }
}

// The sound library reads an MP3's tags for texts the client never shows: it is handed the frames
// alone, while the other formats go to it whole.
TEST(SoundCheckTest, TheLibraryIsHandedAnMp3sFramesWithoutItsTags)
{
    const Bytes plain = Mp3(3);
    const Bytes front = Mp3(3, true);
    Bytes back = Mp3(3);
    Text(back, "TAG");
    back.resize(back.size() + 125, 'x');
    Bytes both = front;
    // The last 128 bytes of back are its tag alone, TAG and 125 bytes more. The file is then 30 +
    // 1251 + 128 = 1409 bytes, of which the middle 1251 are expected back.
    both.insert(both.end(), back.end() - 128, back.end());
    struct Case {
        const char* what;
        Bytes bytes;
        std::size_t offset;
        std::size_t length;
    };
    const Case cases[] = {
        {"no tag", plain, 0, 3 * 417},
        {"an ID3v2 tag before the frames", front, 30, 3 * 417},
        {"an ID3v1 tag after them", back, 0, 3 * 417},
        {"both", both, 30, 3 * 417},
        {"a WAV file", Wav({}), 0, Wav({}).size()},
        {"an Ogg file", Ogg(2, 10), 0, Ogg(2, 10).size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::SoundCheck check = CheckSoundBytes(c.bytes.data(), c.bytes.size(), kRate);
        ASSERT_TRUE(check.ok) << check.why;
        EXPECT_EQ(check.soundOffset, c.offset);
        EXPECT_EQ(check.soundLength, c.length);
    }
}

TEST(SoundCheckTest, OtherFormatsSizesPastTheBytesAndHugeDecodesAreRefused)
{
    Bytes id3PastEnd = Mp3(2, true);
    id3PastEnd[9] = 0x7F;
    Bytes junkAfterFrames = Mp3(3);
    Text(junkAfterFrames, "junk");
    Bytes tagged = Mp3(3);
    Text(tagged, "TAG");
    tagged.resize(tagged.size() + 125, 0);
    // Frames whose last bytes read as a tag that a library looks for at an MP3's end.
    const auto endingIn = [](std::size_t back, const std::string& tag) {
        Bytes file = Mp3(3, true);
        // Overwrites bytes inside the third frame, so the file keeps its 30 + 3 * 417 = 1281 bytes
        // and the frames still add up; only the tag text can be the reason for a refusal. back
        // counts from the file's end and must be at least the tag's length, or the copy would run
        // past the buffer.
        std::copy(tag.begin(), tag.end(), file.end() - static_cast<std::ptrdiff_t>(back));
        return file;
    };
    Bytes oggCut = Ogg(2, 10);
    // The last page has ten lacing values and no body, so the missing byte is its last lacing
    // value.
    oggCut.resize(oggCut.size() - 1);
    Bytes aiff{'F', 'O', 'R', 'M', 0, 0, 0, 0x20, 'A', 'I', 'F', 'F'};
    aiff.resize(40, 0);
    struct Case {
        const char* what;
        Bytes bytes;
        bool ok;
    };
    // At 1000 Hz a frame becomes 44.1 output frames, so at four bytes each 200000 frames decode to
    // 35280000 bytes and 190000 to 33516000; the cap has to lie between the two. The empty Ogg
    // packets number 1 + 40 * 255 = 10201, about 83 million bytes by the Vorbis count above, from
    // a file of some 11 KB.
    const Case cases[] = {
        {"a VOC file that costs a library 1 GB", Fixture("voc-35-bytes-1gb.voc"), false},
        {"a VOC file that asks a library for 4 GB", Fixture("voc-33-bytes-4gb-alloc.voc"), false},
        {"AIFF", aiff, false},
        {"FLAC", Bytes{'f', 'L', 'a', 'C', 0, 0, 0, 34}, false},
        {"a data chunk past the end", Wav({.dataSizeDelta = 1}), false},
        {"a data chunk of 4 GB", Wav({.dataSizeDelta = 0xFFFF0000LL}), false},
        {"a short format chunk", Wav({.fmtSize = 14}), false},
        {"MP3 inside WAV", Wav({.tag = 0x55}), false},
        {"no channels", Wav({.channels = 0}), false},
        {"the data before the format", Wav({.dataFirst = true}), false},
        {"a low rate that decodes past the cap", Wav({.rate = 1000, .bits = 8, .frames = 200000}), false},
        {"just under the cap at that rate", Wav({.rate = 1000, .bits = 8, .frames = 190000}), true},
        {"Ogg pages of empty packets past the cap", Ogg(40, 255), false},
        {"an Ogg page past the end", oggCut, false},
        {"an Ogg stream of another codec", Ogg(1, 1, "\x80theora"), false},
        {"an ID3 tag past the end", id3PastEnd, false},
        {"bytes after the last frame", junkAfterFrames, false},
        {"an ID3v1 tag after the last frame", tagged, true},
        {"frames ending in a Lyrics3 footer", endingIn(15, "999999LYRICS200"), false},
        {"frames ending in a Lyrics3v1 end", endingIn(9, "LYRICSEND"), false},
        {"frames ending in an APE footer", endingIn(32, "APETAGEX"), false},
        {"frames ending in an ID3v1 tag", endingIn(128, "TAG"), false},
        {"frames ending in a MusicMatch footer", endingIn(40, "Brava Software Inc."), false},
        {"nothing", Bytes{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::SoundCheck check = CheckSoundBytes(c.bytes.data(), c.bytes.size(), kRate);
        EXPECT_EQ(check.ok, c.ok) << check.why;
        // A reason is given exactly when the sound is refused.
        EXPECT_EQ(check.why.empty(), c.ok);
    }
}

TEST(SoundCheckTest, TruncatedAndBitFlippedSoundsAreReadWithinTheirBytes)
{
    for (const Bytes& good : {Wav({.frames = 64}), Ogg(2, 4), Mp3(3, true)}) {
        for (std::size_t n = 0; n <= good.size(); ++n) {
            // A copy of its own for each length, not a shorter length over the same buffer: a read
            // past the end then leaves the vector, where a memory checker can notice it, and does
            // not land on good bytes.
            const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
            const auto check = CheckSoundBytes(cut.data(), cut.size(), kRate);
            // Whether a cut file passes is left open; the bound has to hold for refused files too.
            EXPECT_LE(check.decodedBytes, platform::kMaxDecodedSoundBytes);
        }
        // The first 64 bytes take in the WAV headers, the first Ogg page and the ID3 tag with the
        // first MP3 frame header.
        for (std::size_t at = 0; at < std::min<std::size_t>(good.size(), 64); ++at) {
            for (int bit = 0; bit < 8; ++bit) {
                Bytes flipped = good;
                flipped[at] ^= static_cast<std::uint8_t>(1 << bit);
                const auto check = CheckSoundBytes(flipped.data(), flipped.size(), kRate);
                EXPECT_LE(check.decodedBytes, platform::kMaxDecodedSoundBytes);
            }
        }
    }
}

} // namespace
