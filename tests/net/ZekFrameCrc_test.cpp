// The fast frame checksum against zlib's CRC-32, over the lengths and alignments where the folded
// part and the remainder meet.
#include "net/ZekFrameCrc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "tests/support/ZekWireVectors.h"

namespace {

TEST(ZekFrameCrc, EqualsZlibForEveryLengthAlignmentAndStart)
{
    std::mt19937 random(7);
    std::vector<std::uint8_t> data(70000);
    for (auto& b : data) {
        b = static_cast<std::uint8_t>(random());
    }
    // Below, at and around one folding step (64 bytes) and one 16-byte block, a whole frame, and
    // more than a frame.
    const std::size_t lengths[] = {0, 1, 15, 16, 17, 63, 64, 65, 79, 80, 127, 128, 129, 4060, 4096, 65549};
    const std::uint32_t starts[] = {0u, 0xFFFFFFFFu, 0x12345678u};
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t length : lengths) {
            for (std::uint32_t start : starts) {
                const std::uint8_t* p = data.data() + offset;
                const auto expected = static_cast<std::uint32_t>(::crc32(start, p, static_cast<uInt>(length)));
                ASSERT_EQ(ZekFrameCrcUpdate(start, p, length), expected)
                    << "offset " << offset << " length " << length << " start " << start;
            }
        }
    }
}

TEST(ZekFrameCrc, StandardCheckValueAndContinuation)
{
    EXPECT_EQ(ZekFrameCrcUpdate(0, wirevectors::kCrcCheckText, 9), wirevectors::kCrcCheckValue);
    std::vector<std::uint8_t> data(5000);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 13 + 1);
    }
    const std::uint32_t whole = ZekFrameCrcUpdate(0, data.data(), data.size());
    for (std::size_t cut : {std::size_t{1}, std::size_t{64}, std::size_t{100}, std::size_t{4999}}) {
        const std::uint32_t first = ZekFrameCrcUpdate(0, data.data(), cut);
        EXPECT_EQ(ZekFrameCrcUpdate(first, data.data() + cut, data.size() - cut), whole) << "cut at " << cut;
    }
}

} // namespace
