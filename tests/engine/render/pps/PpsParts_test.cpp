/*
 * Tests the coders beneath the pps file format on bare byte planes, with no file or frame headers
 * around them. Run-length and zlib parts are coded, compared with expected bytes or sizes, and
 * decoded into buffers of known length. The shared rule is that a part must fill its plane
 * exactly, neither less nor more. Further tests cover the choice between the two codings, which is
 * reported through the frame flags, and the splitting of alpha from colour before coding.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/render/pps/ImageFlags.h"
#include "engine/render/pps/PpsFormat.h"
#include "engine/render/pps/PpsParts.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Repeat(std::size_t n, std::uint8_t v)
{
    return Bytes(n, v);
}

// The step of 3 is odd, so the values go through all 256 bytes before they repeat. Three-byte
// pixels taken from it also differ from their neighbours, which makes it pure literal data for
// both element sizes.
Bytes Counting(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        b[i] = static_cast<std::uint8_t>(i * 3 + 1); // no two neighbours equal
    }
    return b;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

std::string Hex(const Bytes& b, std::size_t max = 12)
{
    std::string s;
    // Two digits, a space and the terminating zero fill the four bytes exactly.
    char buf[4];
    for (std::size_t i = 0; i < b.size() && i < max; ++i) {
        std::snprintf(buf, sizeof buf, "%02X ", b[i]);
        s += buf;
    }
    return s + (b.size() > max ? "..." : "");
}

// Pins the exact encoding. The low two bits of the first byte are the kind: 0 short run, 1 short
// literal, 2 long run, 3 long literal. The upper six hold the count up to 63; the long forms add a
// second byte worth 64 each, which gives 255 * 64 + 63 = 16383 at most.
TEST(PpsRleTest, GroupFormsOfTheByteCode)
{
    struct Case {
        const char* what;
        Bytes plane;
        Bytes coded;
    };
    const Bytes lit64 = Counting(64);
    const Case cases[] = {
        {"one byte: short literal", {0x42}, {0x05, 0x42}},
        {"63 equal: short run", Repeat(63, 9), {63 << 2, 9}},
        {"64 equal: long run, b0 kind alone, b1 1", Repeat(64, 9), {0x02, 0x01, 9}},
        {"64 distinct: long literal", lit64, Concat({{0x03, 0x01}, lit64})},
        {"16383 equal: one long run", Repeat(16383, 0), {0xFE, 0xFF, 0}},
        {"16384 equal: long run and a run of one", Repeat(16384, 7), {0xFE, 0xFF, 7, 0x04, 7}},
        {"two equal then distinct", {5, 5, 1, 2}, {0x08, 5, 0x09, 1, 2}},
        {"runs of two values", {5, 5, 6, 6, 6}, {0x08, 5, 0x0C, 6}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        const Bytes coded = PpsRleEncode8(c.plane.data(), c.plane.size());
        EXPECT_EQ(coded, c.coded) << c.what << ": got " << Hex(coded);
        Bytes back(c.plane.size());
        // For the empty case this asks that no input into an empty plane counts as success.
        EXPECT_TRUE(PpsRleDecode(coded.data(), coded.size(), back.data(), back.size(), 1)) << c.what;
        EXPECT_EQ(back, c.plane) << c.what;
    }
}

TEST(PpsRleTest, PixelCodeTakesThreeByteElements)
{
    // Two equal pixels, then two pixels that differ only in one byte, then a literal long enough for
    // the long form.
    const Bytes pixels = Concat({{1, 2, 3, 1, 2, 3}, {4, 5, 6, 4, 5, 7}});
    const Bytes coded = PpsRleEncode24(pixels.data(), pixels.size());
    // Counts are in pixels, not bytes: 0x08 is a run of two pixels and 0x09 a literal of two. The
    // last two pixels share two of their three bytes and still must not form a run.
    EXPECT_EQ(coded, (Bytes{0x08, 1, 2, 3, 0x09, 4, 5, 6, 4, 5, 7})) << Hex(coded);
    const Bytes longLiteral = Counting(64 * 3);
    const Bytes codedLong = PpsRleEncode24(longLiteral.data(), longLiteral.size());
    ASSERT_EQ(codedLong.size(), 2 + longLiteral.size());
    // 64 pixels give a low part of 0 and a second byte of 1. Counting the 192 bytes instead would
    // give a second byte of 3.
    EXPECT_EQ(codedLong[0], 0x03);
    EXPECT_EQ(codedLong[1], 0x01);
}

TEST(PpsRleTest, RandomPlanesRoundTripForBothElementSizes)
{
    // The constant seed makes every run produce the same planes, so the round number in a failure
    // is enough to reproduce it.
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        // Even rounds use single bytes, odd rounds three-byte pixels. The plane size is a multiple
        // of the element, as the pixel code needs.
        const unsigned element = round % 2 == 0 ? 1 : 3;
        const std::size_t count = rng() % 40000;
        Bytes plane(count * element);
        // Long stretches of one value with bursts of noise, so every group form and the 16383 cut occur.
        std::uint8_t value = 0;
        for (std::size_t i = 0; i < plane.size(); ++i) {
            if (rng() % 5000 == 0) {
                value = static_cast<std::uint8_t>(rng());
            }
            plane[i] = (rng() % 64 == 0) ? static_cast<std::uint8_t>(rng()) : value;
        }
        const Bytes coded =
            element == 1 ? PpsRleEncode8(plane.data(), plane.size()) : PpsRleEncode24(plane.data(), plane.size());
        Bytes back(plane.size());
        ASSERT_TRUE(PpsRleDecode(coded.data(), coded.size(), back.data(), back.size(), element)) << round;
        ASSERT_EQ(back, plane) << round;
    }
}

// Runs and literals are checked against both ends: 0x0C asks for 3 elements where the plane has 2,
// and 0x0D promises 3 literal bytes where the part has 2.
TEST(PpsRleTest, DecodeStopsAtTheBoundsOfPartAndPlane)
{
    struct Case {
        const char* what;
        Bytes part;
        std::size_t plane;
        bool ok;
    };
    const Case cases[] = {
        {"exact", {0x08, 1}, 2, true},
        {"plane too small for the run", {0x0C, 1}, 2, false},
        {"plane left unfilled", {0x04, 1}, 2, false},
        {"literal elements missing", {0x0D, 1, 2}, 3, false},
        {"long form without b1", {0x02}, 64, false},
        {"run without its element", {0x04}, 1, false},
        {"long run of 16383 into 100", {0xFE, 0xFF, 0}, 100, false},
    };
    for (const Case& c : cases) {
        Bytes plane(c.plane + 16, 0xEE); // guard bytes after the plane
        // The decoder is told c.plane, not the vector's size, so the 16 guard bytes expose an
        // overrun even in a build without sanitizers.
        EXPECT_EQ(PpsRleDecode(c.part.data(), c.part.size(), plane.data(), c.plane, 1), c.ok) << c.what;
        for (std::size_t i = c.plane; i < plane.size(); ++i) {
            ASSERT_EQ(plane[i], 0xEE) << c.what << ": wrote past the plane";
        }
    }
}

TEST(PpsZlibTest, PartsRoundTripAndDemandTheExactSize)
{
    const Bytes plane = Concat({Repeat(500, 3), Counting(300)});
    const auto coded = PpsDeflatePart(plane.data(), plane.size());
    ASSERT_TRUE(coded);
    Bytes back(plane.size());
    EXPECT_TRUE(PpsInflatePart(coded->data(), coded->size(), back.data(), back.size()));
    EXPECT_EQ(back, plane);
    // The plane has 800 bytes. A 799-byte target would overflow and an 801-byte one would stay
    // short by one; both have to fail.
    Bytes small(plane.size() - 1);
    EXPECT_FALSE(PpsInflatePart(coded->data(), coded->size(), small.data(), small.size()));
    Bytes big(plane.size() + 1);
    EXPECT_FALSE(PpsInflatePart(coded->data(), coded->size(), big.data(), big.size()));
    // The last byte belongs to the checksum that ends a zlib stream. All 800 bytes may already be
    // out by then, yet a part without its proper end must still be refused.
    EXPECT_FALSE(PpsInflatePart(coded->data(), coded->size() - 1, back.data(), back.size()));
}

// The flags argument goes in and out: the encoder adds the bit of the coding it chose and must
// keep the bits already there. The pattern plane would take 3002 bytes as one long literal, so
// zlib wins easily.
TEST(PpsZlibTest, BestPartKeepsRunLengthUnlessZlibIsStrictlySmaller)
{
    struct Case {
        const char* what;
        Bytes plane;
        std::uint32_t imageFlags;
        std::uint16_t expectFlag;
    };
    // A flat plane codes to 3 bytes by runs, far smaller than any zlib stream; a repeating pattern
    // with no equal neighbours is all literal for the run-length code and tiny for zlib.
    Bytes pattern;
    for (int i = 0; i < 3000; ++i) {
        pattern.push_back(static_cast<std::uint8_t>(i % 7));
    }
    const Case cases[] = {
        {"flat 8-bit", Repeat(3000, 1), kImageRgbPalette, kPpsFrameRle},
        {"flat 32-bit", Repeat(3000, 1), 0, kPpsFrameRle},
        {"pattern 8-bit", pattern, kImageRgbPalette, kPpsFrameZlib},
    };
    for (const Case& c : cases) {
        std::uint16_t flags = kPpsFrameEightBit;
        const auto part = PpsEncodeBestPart(c.plane.data(), c.plane.size(), c.imageFlags, flags);
        ASSERT_TRUE(part) << c.what;
        EXPECT_EQ(flags & (kPpsFrameRle | kPpsFrameZlib), c.expectFlag) << c.what;
        EXPECT_EQ(flags & kPpsFrameEightBit, kPpsFrameEightBit) << c.what;
        // The decoder sees only the frame flags, and those say 8-bit in all the cases. The plane
        // coded with 32-bit image flags would be read with the wrong element size, so it is not
        // decoded.
        if (IsEightBitImage(c.imageFlags)) {
            Bytes back(c.plane.size());
            EXPECT_TRUE(PpsDecodePart(part->data(), part->size(), back.data(), back.size(), flags)) << c.what;
            EXPECT_EQ(back, c.plane) << c.what;
        }
    }
}

// The count is in pixels. Depth 8 means two bytes per pixel, index then alpha; depth 32 means
// three colour bytes then alpha. Merging must restore the original interleaving.
TEST(PpsPlaneTest, SplitAndMergeBothLayouts)
{
    const Bytes pairs = {1, 10, 2, 20, 3, 30};
    Bytes colour(3), alpha(3), back(6);
    SplitAlphaPlane(pairs.data(), colour.data(), alpha.data(), 3, 8);
    EXPECT_EQ(colour, (Bytes{1, 2, 3}));
    EXPECT_EQ(alpha, (Bytes{10, 20, 30}));
    MergeAlphaPlane(colour.data(), alpha.data(), back.data(), 3, 8);
    EXPECT_EQ(back, pairs);

    const Bytes bgra = {1, 2, 3, 4, 5, 6, 7, 8};
    Bytes colour32(6), alpha32(2), back32(8);
    SplitAlphaPlane(bgra.data(), colour32.data(), alpha32.data(), 2, 32);
    EXPECT_EQ(colour32, (Bytes{1, 2, 3, 5, 6, 7}));
    EXPECT_EQ(alpha32, (Bytes{4, 8}));
    MergeAlphaPlane(colour32.data(), alpha32.data(), back32.data(), 2, 32);
    EXPECT_EQ(back32, bgra);
}

} // namespace
