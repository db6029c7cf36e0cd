#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/CZekCompressor.h"
#include "net/ZekStageHeader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

TEST(CZekCompressor, FlagsNeedTheZlibMethodAndOneDirection)
{
    const Bytes input = Text("some text some text some text");
    struct Case {
        std::uint32_t flags;
        int result;
    };
    const Case cases[] = {{0x401, 1}, {0x400, 0}, {0x001, 0}, {0x101, 0}, {0x000, 0}};
    for (const Case& c : cases) {
        CZekCompressor compressor;
        Bytes out = {1, 2, 3};
        EXPECT_EQ(compressor.Transform(input.data(), input.size(), out, c.flags), c.result) << std::hex << c.flags;
        EXPECT_EQ(out.empty(), c.result == 0) << std::hex << c.flags;
    }
}

TEST(CZekCompressor, RoundTripsAcrossItsInputBlocks)
{
    // Sizes around the 32 KiB compression blocks and the 4 KiB decompression blocks.
    for (std::size_t size : {1u, 4095u, 4096u, 32767u, 32768u, 32769u, 200000u}) {
        Bytes input(size);
        for (std::size_t i = 0; i < size; ++i) {
            input[i] = static_cast<std::uint8_t>((i * i) >> 3);
        }
        CZekCompressor compressor;
        Bytes packed;
        ASSERT_EQ(compressor.Transform(input.data(), input.size(), packed, kZekMethodZlib | kZekEncode), 1) << size;
        Bytes unpacked;
        ASSERT_EQ(compressor.Transform(packed.data(), packed.size(), unpacked, kZekMethodZlib | kZekDecode), 1) << size;
        EXPECT_EQ(unpacked, input) << size;
    }
}

TEST(CZekCompressor, NothingInNothingOutIsAFailure)
{
    CZekCompressor compressor;
    Bytes out;
    EXPECT_EQ(compressor.Transform(nullptr, 0, out, kZekMethodZlib | kZekEncode), 0);
    EXPECT_EQ(compressor.Transform(nullptr, 0, out, kZekMethodZlib | kZekDecode), 0);
    // A valid stream that holds no data decompresses to nothing, which is no result either.
    const Bytes emptyStream = {0x78, 0x9C, 0x02, 0x00, 0x00, 0x00, 0xFF, 0xFF};
    EXPECT_EQ(compressor.Transform(emptyStream.data(), emptyStream.size(), out, kZekMethodZlib | kZekDecode), 0);
}

TEST(CZekCompressor, DamagedStreamsFail)
{
    CZekCompressor compressor;
    const Bytes input = Text("hello hello hello hello hello hello");
    Bytes packed;
    ASSERT_EQ(compressor.Transform(input.data(), input.size(), packed, kZekMethodZlib | kZekEncode), 1);
    Bytes badHeader = packed;
    badHeader[0] ^= 0xFF;
    Bytes out;
    EXPECT_EQ(compressor.Transform(badHeader.data(), badHeader.size(), out, kZekMethodZlib | kZekDecode), 0);
    // A stored block whose length and complement disagree is a data error.
    const Bytes badBlock = {0x78, 0x9C, 0x00, 0x05, 0x00, 0x00, 0x00, 'a', 'b', 'c', 'd', 'e'};
    EXPECT_EQ(compressor.Transform(badBlock.data(), badBlock.size(), out, kZekMethodZlib | kZekDecode), 0);
    // Good data followed by a block of an invalid type: what came before must not pass for the message.
    Bytes goodThenBad = packed;
    goodThenBad.push_back(0x07);
    goodThenBad.push_back(0x00);
    EXPECT_EQ(compressor.Transform(goodThenBad.data(), goodThenBad.size(), out, kZekMethodZlib | kZekDecode), 0);
    EXPECT_TRUE(out.empty());
}

} // namespace
