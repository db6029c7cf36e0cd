/*
 * Packs buffers and unpacks them again, then feeds the unpacker wrong sizes and damaged streams.
 * The caller has to keep the original length, because unpacking takes it as an argument and fails
 * unless the stream gives exactly that many bytes.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/EngineCompression.h"

namespace {

std::vector<std::uint8_t> RandomBytes(std::size_t n)
{
    // The fixed seed gives the same bytes on every call and every run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

TEST(EngineCompressionTest, RoundTripsWhateverTheData)
{
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {},
        {1},
        std::vector<std::uint8_t>(100000, 'a'),
        RandomBytes(5000),
    };
    for (const auto& input : inputs) {
        const auto packed = CompressBuffer(input.data(), input.size());
        ASSERT_TRUE(packed.has_value()) << input.size();
        const auto unpacked = UncompressBuffer(input.size(), packed->data(), packed->size());
        // The optional tells a failure from the empty input, whose valid result is an empty
        // vector.
        ASSERT_TRUE(unpacked.has_value()) << input.size();
        EXPECT_EQ(input, *unpacked);
    }
    const auto random = RandomBytes(5000);
    EXPECT_GT(CompressBuffer(random.data(), random.size())->size(), random.size())
        << "data that does not shrink still gives a whole stream";
}

TEST(EngineCompressionTest, DamagedDataOrAWrongSizeIsRefused)
{
    const std::string text(2000, 'q');
    auto packed = *CompressBuffer(text.data(), text.size());
    EXPECT_FALSE(UncompressBuffer(text.size() + 1, packed.data(), packed.size()).has_value());
    EXPECT_FALSE(UncompressBuffer(text.size() - 1, packed.data(), packed.size()).has_value());
    EXPECT_FALSE(UncompressBuffer(text.size(), packed.data(), packed.size() / 2).has_value());
    EXPECT_FALSE(UncompressBuffer(1u << 30, packed.data(), packed.size()).has_value())
        << "a length no stream of this size can give is refused before allocating";
    // Each proper prefix must fail, from no bytes at all to all but the last one.
    for (std::size_t n = 0; n < packed.size(); ++n) {
        EXPECT_FALSE(UncompressBuffer(text.size(), packed.data(), n).has_value()) << "cut to " << n;
    }
    for (std::size_t i = 0; i < packed.size(); ++i) {
        auto flipped = packed;
        flipped[i] ^= 0x5A;
        const auto result = UncompressBuffer(text.size(), flipped.data(), flipped.size());
        // A changed byte may still leave a stream that unpacks, so success is allowed here, but
        // only with the requested length.
        if (result.has_value()) {
            EXPECT_EQ(text.size(), result->size());
        }
    }
}

} // namespace
