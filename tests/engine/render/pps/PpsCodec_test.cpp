/*
 * Drives the pps encoder and decoder end to end and checks the bytes between them. Images from
 * MakeImage go through PpsEncode into a byte vector and return through PpsDecode for comparison,
 * while the layout tests read that vector at literal offsets. The decoder tests damage a good file
 * or build one by hand, and a refusal must return 0. The offsets rest on a 32-byte header, an
 * optional palette, then per frame a 20-byte header, colour part and alpha part, and last a 4-byte
 * hotspot word if the image has one. SavePpsFile is tested on the same kind of vector.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/render/pps/PpsCodec.h"
#include "engine/render/pps/PpsParts.h"
#include "platform/ByteOrder.h"
#include "tests/engine/render/pps/PpsTestImages.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using ppsimages::ExpectSameImage;
using ppsimages::MakeImage;
using ppsimages::Shape;

// Labels failures inside the nested loops, where the line alone does not tell which combination
// broke. Codec 3 with an 8-bit keyed shape of two frames gives "codec 3 8-bit key frames 2".
std::string Describe(unsigned codec, const Shape& s)
{
    return "codec " + std::to_string(codec) + (s.eightBit ? " 8-bit" : " 32-bit") + (s.alpha ? " alpha" : "") +
           (s.colourKey ? " key" : "") + " frames " + std::to_string(s.frames);
}

// Does no bounds check: the four bytes from at must exist, so callers first make sure the file is
// long enough or not empty.
std::uint32_t Le32(const std::vector<std::uint8_t>& v, std::size_t at)
{
    return platform::LoadLe32(v.data() + at);
}

// The codec numbers that must round-trip. 2 is left out on purpose: the encoder and the decoder
// are both expected to refuse it.
constexpr unsigned kCodecs[] = {1, 3, 4, 5, 6};

TEST(PpsCodecTest, RoundTripOverEveryCodecDepthAlphaAndFrameCount)
{
    for (unsigned codec : kCodecs) {
        for (bool eightBit : {false, true}) {
            for (bool alpha : {false, true}) {
                // The index packs two choices: odd values switch the colour key on, and the pairs
                // 0-1, 2-3 and 4-5 select 1, 2 and 5 frames. Index 3 is therefore a keyed image of
                // two frames.
                for (int shapeIndex = 0; shapeIndex < 6; ++shapeIndex) {
                    const bool key = shapeIndex % 2 == 1;
                    const std::uint16_t frames = static_cast<std::uint16_t>(shapeIndex < 2   ? 1
                                                                            : shapeIndex < 4 ? 2
                                                                                             : 5);
                    const Shape shape{eightBit, alpha, key, frames};
                    const std::string what = Describe(codec, shape);
                    const ImageRecord image = MakeImage(shape);
                    std::string error;
                    const std::vector<std::uint8_t> file = PpsEncode(image, nullptr, codec, &error);
                    ASSERT_FALSE(file.empty()) << what << ": " << error;
                    // Offset 24 holds the total file size. The decoder compares it with the bytes
                    // it is given, so it has to count the trailing hotspot word too.
                    ASSERT_EQ(Le32(file, 24), file.size()) << what;
                    ImageRecord back;
                    ASSERT_EQ(PpsDecode(file.data(), file.size(), back, &error), image.dataSize)
                        << what << ": " << error;
                    ExpectSameImage(image, back, what);
                }
            }
        }
    }
}

// A 32-bit keyed image marks its transparent pixels by alpha 0 even though kImageAlpha is not set.
// The encoder must therefore keep the alpha bytes when either flag is present, or the keyed column
// would come back opaque.
TEST(PpsCodecTest, ThirtyTwoBitColourKeyWithoutAlphaFlagSurvives)
{
    for (unsigned codec : kCodecs) {
        const Shape shape{false, false, true, 3};
        const ImageRecord image = MakeImage(shape);
        ASSERT_EQ(image.pixels[3], 0); // the keyed column
        const std::vector<std::uint8_t> file = PpsEncode(image, nullptr, codec);
        ImageRecord back;
        ASSERT_EQ(PpsDecode(file.data(), file.size(), back), image.dataSize) << codec;
        ExpectSameImage(image, back, Describe(codec, shape));
    }
}

TEST(PpsCodecTest, OpaqueThirtyTwoBitWithoutAlphaPartDecodesOpaqueWholeOrDelta)
{
    // Alpha bytes of a 32-bit image without alpha or key are not stored by codecs 3 to 6: they come
    // back 255 in every frame, including frames stored as a delta.
    for (unsigned codec : {3u, 4u, 5u, 6u}) {
        ImageRecord image = MakeImage({false, false, false, 3});
        for (std::uint32_t i = 3; i < image.dataSize; i += 4) {
            // The low byte of the index varies from pixel to pixel (3, 7, 11 and so on), so a
            // stored alpha byte would show up as a mismatch with 255 below.
            image.pixels[i] = static_cast<std::uint8_t>(i); // junk the file must not carry
        }
        const std::vector<std::uint8_t> file = PpsEncode(image, nullptr, codec);
        ImageRecord back;
        ASSERT_NE(PpsDecode(file.data(), file.size(), back), 0u);
        bool sawDelta = false;
        // A 32-bit image has no palette, so the first frame header follows the file header
        // directly.
        std::size_t at = kPpsHeaderBytes;
        for (int f = 0; f < 3; ++f) {
            const PpsFrameHeader fh = ReadPpsFrameHeader(file.data() + at);
            EXPECT_EQ(fh.flags & kPpsFrameAlpha, 0) << codec;
            EXPECT_EQ(fh.alphaSize, 0u) << codec;
            sawDelta = sawDelta || (fh.flags & kPpsFrameDelta) != 0;
            // Frames have no index table; the next header is found only by adding the two part
            // sizes of the current one.
            at += kPpsFrameHeaderBytes + fh.colourSize + fh.alphaSize;
        }
        // Without this check the test could pass on whole frames alone and say nothing about alpha
        // in delta frames.
        EXPECT_TRUE(sawDelta) << codec;
        for (std::uint32_t i = 0; i < back.dataSize; ++i) {
            const std::uint8_t expected = i % 4 == 3 ? 0xFF : image.pixels[i];
            ASSERT_EQ(back.pixels[i], expected) << "codec " << codec << " byte " << i;
        }
    }
}

// Pins the byte layout with literal offsets instead of the structs, so that a matching mistake in
// the writer and the reader cannot hide. The 37 x 11 size is what MakeImage gives when no size is
// passed, and colour key 0xFF00FF and first delay 40 come from it as well.
TEST(PpsCodecTest, HeaderAndFrameHeaderLayout)
{
    ImageRecord image = MakeImage({false, true, true, 2});
    image.hotspotX = -1;
    image.hotspotY = 2;
    const std::vector<std::uint8_t> file = PpsEncode(image, nullptr, 1);
    ASSERT_GE(file.size(), 32u + 20);
    EXPECT_EQ(file[0], 'p');
    EXPECT_EQ(file[1], 'p');
    EXPECT_EQ(file[2], 's');
    EXPECT_EQ(file[3], 1);
    EXPECT_EQ(Le32(file, 4), image.flags);
    EXPECT_EQ(platform::LoadLe16(file.data() + 8), 2);
    EXPECT_EQ(platform::LoadLe16(file.data() + 10), 37);
    EXPECT_EQ(platform::LoadLe16(file.data() + 12), 11);
    EXPECT_EQ(Le32(file, 16), 0xFF00FFu);
    EXPECT_EQ(Le32(file, 20), image.dataSize);
    EXPECT_EQ(Le32(file, 24), file.size());
    // Codec 1: the alpha bytes travel in the colour part, the frame is flagged as having alpha.
    const PpsFrameHeader first = ReadPpsFrameHeader(file.data() + 32);
    EXPECT_EQ(first.flags, kPpsFrameAlpha);
    // Codec 1 stores the pixels as they are, so the colour part has the decoded size: 37 * 11 * 4
    // = 1628 bytes.
    EXPECT_EQ(first.colourSize, 37u * 11 * 4);
    EXPECT_EQ(first.alphaSize, 0u);
    EXPECT_EQ(first.decodedSize, 37u * 11 * 4);
    EXPECT_EQ(first.delay, 40u);
    // The hotspot x = -1, y = 2 is the word 0xFFFF0002 at the very end.
    EXPECT_EQ(Le32(file, file.size() - 4), 0xFFFF0002u);
    ImageRecord back;
    ASSERT_NE(PpsDecode(file.data(), file.size(), back), 0u);
    EXPECT_EQ(back.hotspotX, -1);
    EXPECT_EQ(back.hotspotY, 2);
}

// The animated flag is set by hand because MakeImage sets it only for several frames. The flag
// alone makes the decoder build a delay table, and the delay of 500 must be dropped in the file:
// the word at 32 + 4 is the delay field of the first frame header.
TEST(PpsCodecTest, SingleFrameStoresDelayZeroAndDecodesAOneEntryTable)
{
    ImageRecord image = MakeImage({false, false, false, 1});
    image.flags |= kImageAnimated;
    image.delays = std::make_unique<std::uint32_t[]>(1);
    image.delays[0] = 500;
    const std::vector<std::uint8_t> file = PpsEncode(image, nullptr, 6);
    EXPECT_EQ(Le32(file, 32 + 4), 0u);
    ImageRecord back;
    ASSERT_NE(PpsDecode(file.data(), file.size(), back), 0u);
    ASSERT_NE(back.delays, nullptr);
    EXPECT_EQ(back.delays[0], 0u);
}

// With both palette flags set, the 32-byte block is stored and the RGB palette is left out. The
// first frame header thus sits at 32 + 32 = 64 rather than at 32 + 600 = 632.
TEST(PpsCodecTest, PaletteBlockWinsOverRgbPalette)
{
    ImageRecord image = MakeImage({true, false, false, 1});
    image.flags |= kImagePaletteBlock;
    std::uint8_t block[32];
    for (int i = 0; i < 32; ++i) {
        block[i] = static_cast<std::uint8_t>(0xC0 + i);
    }
    const std::vector<std::uint8_t> file = PpsEncode(image, block, 5);
    // 32-byte block, no 200 x 3 palette.
    const PpsFrameHeader fh = ReadPpsFrameHeader(file.data() + 64);
    // The 4 at the end is the hotspot word, which MakeImage requests for its images.
    EXPECT_EQ(file.size(), 64u + 20 + fh.colourSize + fh.alphaSize + 4);
    EXPECT_EQ(0, std::memcmp(file.data() + 32, block, 32));
    ImageRecord back;
    ASSERT_NE(PpsDecode(file.data(), file.size(), back), 0u);
    EXPECT_EQ(0, std::memcmp(back.palette.get(), block, 32));
}

// The key 17 has no kImageColourKey flag to back it, so it must not survive. The decoder reports
// kNoPaletteKey instead, and palette entry 17 stays an ordinary colour.
TEST(PpsCodecTest, EightBitWithoutKeyFlagDecodesWithKey256)
{
    ImageRecord image = MakeImage({true, false, false, 1});
    image.colourKey = 17;
    const std::vector<std::uint8_t> file = PpsEncode(image, nullptr, 3);
    ImageRecord back;
    ASSERT_NE(PpsDecode(file.data(), file.size(), back), 0u);
    EXPECT_EQ(back.colourKey, kNoPaletteKey);
}

TEST(PpsCodecTest, IdenticalFrameBecomesAZeroDelta)
{
    // 200 x 200 at one byte per pixel makes each frame 40000 bytes, long enough to need more than
    // one run of the largest length.
    ImageRecord image = MakeImage({true, false, false, 2}, 200, 200);
    std::memcpy(image.pixels.get() + 40000, image.pixels.get(), 40000);
    const std::vector<std::uint8_t> file = PpsEncode(image, nullptr, 3);
    // The 600 bytes are the palette of 200 three-byte entries.
    std::size_t at = 32 + 600;
    const PpsFrameHeader first = ReadPpsFrameHeader(file.data() + at);
    EXPECT_EQ(first.flags & kPpsFrameDelta, 0);
    at += 20 + first.colourSize;
    const PpsFrameHeader second = ReadPpsFrameHeader(file.data() + at);
    // Exact equality also proves that codec 3 sets neither the run-length nor the zlib flag in the
    // frame header.
    EXPECT_EQ(second.flags, kPpsFrameEightBit | kPpsFrameDelta);
    // 40000 zero bytes: two long runs of 16383 and one of 7234.
    const std::vector<std::uint8_t> expected = {0xFE, 0xFF, 0, 0xFE, 0xFF, 0, (7234 & 63) << 2 | 2, 7234 >> 6, 0};
    ASSERT_EQ(second.colourSize, expected.size());
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + at + 20, file.begin() + at + 20 + 9), expected);
}

TEST(PpsCodecTest, EqualSizesKeepTheWholeFrame)
{
    // Codec 1 stores every frame at its full size, so a delta is never strictly smaller, even for a
    // frame identical to the one before.
    ImageRecord image = MakeImage({false, true, false, 3});
    const std::uint32_t frameSize = image.dataSize / 3;
    std::memcpy(image.pixels.get() + frameSize, image.pixels.get(), frameSize);
    const std::vector<std::uint8_t> file = PpsEncode(image, nullptr, 1);
    std::size_t at = kPpsHeaderBytes;
    for (int f = 0; f < 3; ++f) {
        const PpsFrameHeader fh = ReadPpsFrameHeader(file.data() + at);
        EXPECT_EQ(fh.flags & kPpsFrameDelta, 0) << "frame " << f;
        at += kPpsFrameHeaderBytes + fh.colourSize + fh.alphaSize;
    }
}

TEST(PpsCodecTest, FramesMissingFromThePixelsRepeatTheLastPresent)
{
    for (unsigned codec : kCodecs) {
        ImageRecord image = MakeImage({false, true, false, 4});
        const std::uint32_t frameSize = image.dataSize / 4;
        // Only dataSize shrinks; the buffer still holds four full frames. An encoder that ignored
        // dataSize would read the real frames 2 and 3 and fail the comparison below.
        image.dataSize = frameSize * 2 + frameSize / 2; // two and a half frames present
        const std::vector<std::uint8_t> file = PpsEncode(image, nullptr, codec);
        ImageRecord back;
        ASSERT_EQ(PpsDecode(file.data(), file.size(), back), frameSize * 4) << codec;
        for (std::uint32_t f = 1; f < 4; ++f) {
            // Frame 2 is only half present, so it counts as absent: frames 2 and 3 must both equal
            // frame 1.
            const std::uint32_t source = f < 2 ? f : 1;
            ASSERT_EQ(
                0, std::memcmp(back.pixels.get() + f * frameSize, image.pixels.get() + source * frameSize, frameSize))
                << "codec " << codec << " frame " << f;
        }
    }
}

// Each case spoils one property of an 8-bit image with alpha, or passes a codec number that is not
// supported. A refusal is an empty vector together with an error text.
TEST(PpsCodecTest, EncoderRefusesWhatNoDecoderCouldRead)
{
    struct Case {
        const char* what;
        unsigned codec;
        void (*spoil)(ImageRecord&);
    };
    const Case cases[] = {
        {"codec 2", 2, [](ImageRecord&) {}},
        {"codec 0", 0, [](ImageRecord&) {}},
        {"codec 7", 7, [](ImageRecord&) {}},
        {"no frames", 6, [](ImageRecord& i) { i.frameCount = 0; }},
        {"no width", 6, [](ImageRecord& i) { i.width = 0; }},
        {"pixels short of a frame", 6, [](ImageRecord& i) { i.dataSize = 10; }},
        {"no pixels", 6, [](ImageRecord& i) { i.pixels.reset(); }},
        {"palette of 257", 6, [](ImageRecord& i) { i.paletteCount = 257; }},
        {"no palette", 6, [](ImageRecord& i) { i.palette.reset(); }},
        {"beyond the cap", 6,
         [](ImageRecord& i) {
             // At two bytes per pixel a single frame would take 8,589,672,450 bytes, more than a
             // 32-bit size can express.
             i.width = 65535;
             i.height = 65535;
         }},
    };
    for (const Case& c : cases) {
        ImageRecord image = MakeImage({true, true, false, 2});
        c.spoil(image);
        std::string error;
        EXPECT_TRUE(PpsEncode(image, nullptr, c.codec, &error).empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// A const record does not make the bytes behind its pixel pointer const, so the compiler would not
// stop an encoder that built its deltas in place. The comparison needs copy to own a separate
// buffer.
TEST(PpsCodecTest, SourceRecordIsLeftAsItWas)
{
    for (unsigned codec : kCodecs) {
        const ImageRecord image = MakeImage({false, true, false, 3});
        ImageRecord copy;
        CopyImageRecord(&image, &copy, true);
        (void)PpsEncode(image, nullptr, codec);
        ASSERT_EQ(0, std::memcmp(copy.pixels.get(), image.pixels.get(), image.dataSize)) << codec;
    }
}

// ---- decoder against damaged and hostile files ----

std::vector<std::uint8_t> SampleFile(unsigned codec, const Shape& shape)
{
    return PpsEncode(MakeImage(shape, 9, 5), nullptr, codec);
}

// The serial 77 acts as a marker: a decoder that reset or partly filled the record before finding
// the damage would change it, or leave a width or pixels behind.
void ExpectRefusedAndUntouched(const std::vector<std::uint8_t>& file, const std::string& what)
{
    ImageRecord image;
    image.serial = 77;
    std::string error;
    EXPECT_EQ(PpsDecode(file.data(), file.size(), image, &error), 0u) << what;
    EXPECT_FALSE(error.empty()) << what;
    EXPECT_EQ(image.pixels, nullptr) << what;
    EXPECT_EQ(image.width, 0) << what;
    EXPECT_EQ(image.serial, 77) << what;
}

void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x)
{
    platform::StoreLe32(v.data() + at, x);
}

TEST(PpsDecodeTest, HostileHeadersAndFramesAreRefused)
{
    const std::vector<std::uint8_t> good = SampleFile(3, {true, true, false, 2});
    // Offsets: header 32, palette 600, first frame header at 632.
    const std::size_t frame = 32 + 600;
    struct Case {
        const char* what;
        // A plain function pointer accepts only lambdas without captures. They can still use frame
        // below because it is a constant known at compile time.
        void (*spoil)(std::vector<std::uint8_t>&);
    };
    const Case cases[] = {
        {"bad magic", [](std::vector<std::uint8_t>& f) { f[2] = 'x'; }},
        {"empty", [](std::vector<std::uint8_t>& f) { f.clear(); }},
        {"header only half", [](std::vector<std::uint8_t>& f) { f.resize(20); }},
        {"file size beyond the bytes", [](std::vector<std::uint8_t>& f) { Put32(f, 24, Le32(f, 24) + 1); }},
        {"file size 0xFFFFFFFF", [](std::vector<std::uint8_t>& f) { Put32(f, 24, 0xFFFFFFFFu); }},
        {"codec 2", [](std::vector<std::uint8_t>& f) { f[3] = 2; }},
        {"codec 9", [](std::vector<std::uint8_t>& f) { f[3] = 9; }},
        {"frame count 0", [](std::vector<std::uint8_t>& f) { f[8] = f[9] = 0; }},
        {"width 0", [](std::vector<std::uint8_t>& f) { f[10] = f[11] = 0; }},
        {"huge image",
         [](std::vector<std::uint8_t>& f) {
             // 65535 frames of 65535 x 65535 pixels overflow a 32-bit product, so the size has to
             // be worked out in a wider type before it is compared with anything.
             f[8] = f[9] = f[10] = f[11] = f[12] = f[13] = 0xFF;
             Put32(f, 20, 0xFFFFFFFFu);
         }},
        {"decoded size off by one", [](std::vector<std::uint8_t>& f) { Put32(f, 20, Le32(f, 20) - 1); }},
        {"palette of 257 entries", [](std::vector<std::uint8_t>& f) { f[28] = 1, f[29] = 1; }},
        {"palette past the end",
         [](std::vector<std::uint8_t>& f) { f[28] = 0, f[29] = 1, f.resize(300), Put32(f, 24, 300); }},
        {"frame decoded size", [](std::vector<std::uint8_t>& f) { Put32(f, frame + 16, Le32(f, frame + 16) + 2); }},
        {"colour part 0xFFFFFFFF", [](std::vector<std::uint8_t>& f) { Put32(f, frame + 8, 0xFFFFFFFFu); }},
        {"alpha part 0xFFFFFFFF", [](std::vector<std::uint8_t>& f) { Put32(f, frame + 12, 0xFFFFFFFFu); }},
        {"frame claims 32-bit", [](std::vector<std::uint8_t>& f) { f[frame] &= ~kPpsFrameEightBit; }},
        {"frame lost its alpha", [](std::vector<std::uint8_t>& f) { f[frame] &= ~kPpsFrameAlpha; }},
        {"codec byte changed from 3 to 1", [](std::vector<std::uint8_t>& f) { f[3] = 1; }},
        {"colour part one byte short",
         [](std::vector<std::uint8_t>& f) { Put32(f, frame + 8, Le32(f, frame + 8) - 1); }},
        {"trailing byte", [](std::vector<std::uint8_t>& f) { f.push_back(0), Put32(f, 24, Le32(f, 24) + 1); }},
        {"hotspot missing",
         [](std::vector<std::uint8_t>& f) { f.resize(f.size() - 4), Put32(f, 24, Le32(f, 24) - 4); }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file = good;
        c.spoil(file);
        ExpectRefusedAndUntouched(file, c.what);
    }
}

// Codec 3 counts in three-byte pixels here, so a part must produce exactly four elements, 12
// bytes. The low two bits of the first byte choose the form and the upper six the count: 0x0C is a
// run of 3, 0x11 a literal of 4.
TEST(PpsDecodeTest, PartsThatDoNotFillTheirPlaneExactlyAreRefused)
{
    // A 4 x 1 32-bit opaque image, codec 3: the colour part is hand-made.
    const std::vector<std::vector<std::uint8_t>> parts = {
        {0x0C, 1, 2, 3},             // run of 3 pixels: one short
        {0x14, 1, 2, 3},             // run of 5: one too many
        {0x12, 0x00, 1, 2, 3},       // long run of 4 that only says 4: fine in size, kept below
        {0x11, 1, 2, 3, 4, 5, 6},    // literal of 4 with 2 pixels present
        {0x03},                      // long literal without its second byte
        {0x10},                      // run without its element
        {0x02, 0xFF, 1, 2, 3},       // long run of 16320 into 4 pixels
        {0x0C, 1, 2, 3, 0x04, 9, 9}, // 3 + 1 with the last element cut
    };
    // Only the third part is accepted. The decoder takes a long form for a count that would fit
    // the short one, although the encoder uses the long form only from 64 up.
    const bool expectOk[] = {false, false, true, false, false, false, false, false};
    for (std::size_t k = 0; k < parts.size(); ++k) {
        // The size leaves no room for a palette or a hotspot word: 32 header bytes, 20 frame
        // header bytes, then the part at offset 52.
        std::vector<std::uint8_t> file(32 + 20 + parts[k].size());
        PpsHeader h;
        h.codec = 3;
        h.frameCount = 1;
        h.width = 4;
        h.height = 1;
        h.decodedSize = 16;
        h.fileSize = static_cast<std::uint32_t>(file.size());
        WritePpsHeader(h, file.data());
        PpsFrameHeader fh;
        fh.colourSize = static_cast<std::uint32_t>(parts[k].size());
        fh.decodedSize = 16;
        WritePpsFrameHeader(fh, file.data() + 32);
        std::memcpy(file.data() + 52, parts[k].data(), parts[k].size());
        ImageRecord image;
        EXPECT_EQ(PpsDecode(file.data(), file.size(), image) != 0, expectOk[k]) << "part " << k;
    }
}

TEST(PpsDecodeTest, DamagedOrOverlongZlibPartsAreRefused)
{
    const Shape shape{false, true, false, 1};
    std::vector<std::uint8_t> good = SampleFile(5, shape);
    const PpsFrameHeader fh = ReadPpsFrameHeader(good.data() + 32);
    // A zlib part that inflates to more than its plane: replace the alpha part by one of 46 bytes.
    std::vector<std::uint8_t> longer(46, 0x55);
    auto coded = PpsDeflatePart(longer.data(), longer.size());
    ASSERT_TRUE(coded);
    // The file is put together again from the old headers and colour part, the new alpha part and
    // the old hotspot word. Both the file size and the alpha size are then patched, which leaves
    // the inflated length as the only thing wrong.
    std::vector<std::uint8_t> file(good.begin(), good.begin() + 52 + fh.colourSize);
    file.insert(file.end(), coded->begin(), coded->end());
    file.insert(file.end(), good.end() - 4, good.end());
    Put32(file, 24, static_cast<std::uint32_t>(file.size()));
    Put32(file, 32 + 12, static_cast<std::uint32_t>(coded->size()));
    ExpectRefusedAndUntouched(file, "alpha inflates past its plane");
    // A damaged stream.
    file = good;
    // These offsets lie beyond the two-byte zlib header, in the compressed data itself.
    file[52 + 5] ^= 0xFF;
    file[52 + 6] ^= 0xFF;
    ExpectRefusedAndUntouched(file, "damaged colour stream");
}

// Every cut of the file and every single-bit flip of it either decodes to a sound record or is
// refused cleanly; under the sanitizers nothing is read or written out of bounds.
TEST(PpsDecodeTest, TruncationAndBitFlipSweep)
{
    const Shape shapes[] = {
        {false, true, false, 3}, {true, true, false, 2}, {true, false, true, 2}, {false, false, true, 2}};
    for (unsigned codec : kCodecs) {
        for (const Shape& shape : shapes) {
            ImageRecord image = MakeImage(shape, 9, 5);
            if (shape.eightBit && shape.colourKey) {
                image.flags |= kImagePaletteBlock; // and the 32-byte block instead of the palette
            }
            const std::vector<std::uint8_t> good = PpsEncode(image, nullptr, codec);
            ASSERT_FALSE(good.empty());
            // Includes the empty file at n = 0. Each prefix is shorter than the size in its
            // header, or lacks a full header, so none may decode.
            for (std::size_t n = 0; n < good.size(); ++n) {
                std::vector<std::uint8_t> cut(good.begin(), good.begin() + n);
                ImageRecord image;
                ASSERT_EQ(PpsDecode(cut.data(), cut.size(), image), 0u) << Describe(codec, shape) << " cut at " << n;
                ASSERT_EQ(image.pixels, nullptr);
            }
            // Bit 19, for example, is mask 0x08 in byte 2. Some flips, such as one in a stored
            // colour, leave a valid file, so success is allowed as long as the record agrees with
            // itself.
            for (std::size_t bit = 0; bit < good.size() * 8; ++bit) {
                std::vector<std::uint8_t> flipped = good;
                flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
                ImageRecord image;
                const std::uint32_t size = PpsDecode(flipped.data(), flipped.size(), image);
                if (size != 0) {
                    ASSERT_EQ(size, image.dataSize);
                    // The product is compared in 64 bits, so a size that wrapped around at 32 bits
                    // cannot pass as equal.
                    ASSERT_EQ(std::uint64_t{size}, ImageFrameSize(image) * image.frameCount)
                        << Describe(codec, shape) << " bit " << bit;
                    ASSERT_NE(image.pixels, nullptr);
                    // Goes by the decoded flags, not by the shape, because the flipped bit may
                    // have changed them.
                    if (IsEightBitImage(image.flags)) {
                        ASSERT_NE(image.palette, nullptr);
                    }
                }
            }
        }
    }
}

} // namespace

namespace {

// SavePpsFile goes by the size in the header, not by the length it is passed: the longer length is
// fine, but a shorter one must be refused.
TEST(SavePpsFileTest, WritesExactlyTheHeadersFileSize)
{
    TempProgramFolder folder;
    std::vector<std::uint8_t> file = PpsEncode(MakeImage({false, true, false, 2}), nullptr, 6);
    ASSERT_FALSE(file.empty());
    const std::size_t size = file.size();
    file.resize(size + 10, 0xAB); // bytes after the file are not the file's
    const std::string path = folder.SystemFolder() + "saved.pps";
    EXPECT_EQ(SavePpsFile(file.data(), file.size(), path), 1);
    const std::string saved = folder.Read("saved.pps");
    ASSERT_EQ(saved.size(), size);
    EXPECT_EQ(0, std::memcmp(saved.data(), file.data(), size));

    // A cut of 0 keeps the full size and a spoilAt of SIZE_MAX changes no byte. The first case
    // thus has the right length but a wrong first magic byte.
    struct Case {
        const char* what;
        std::size_t cut;
        std::size_t spoilAt;
    };
    const Case refused[] = {
        {"not pps", 0, 0}, {"shorter than the header says", size - 1, SIZE_MAX}, {"no header", 20, SIZE_MAX}};
    for (const Case& c : refused) {
        std::vector<std::uint8_t> bad(file.begin(),
                                      file.begin() + static_cast<std::ptrdiff_t>(c.cut == 0 ? size : c.cut));
        if (c.spoilAt != SIZE_MAX) {
            bad[c.spoilAt] = 'x';
        }
        const std::string other = folder.SystemFolder() + "refused.pps";
        EXPECT_EQ(SavePpsFile(bad.data(), bad.size(), other), 0) << c.what;
        // A refusal must come before the target is created, so that no empty or partial file stays
        // behind.
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "refused.pps")) << c.what;
    }
}

} // namespace
