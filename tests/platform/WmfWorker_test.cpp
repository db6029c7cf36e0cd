// The records between the image decoder and its picture worker: a picture and a refusal go over
// whole, and an answer that is not what a worker gives (a block of another size than the picture,
// a picture over the cap, a refusal with a block or without a reason) is refused. The answer is
// outside bytes: a truncation and bit-flip sweep, which runs under the sanitizers with the rest of
// the suite.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "platform/ImageDecode.h"
#include "platform/SealedBlock.h"
#include "platform/image/WmfWorker.h"

namespace {

using platform::DecodedImage;
using platform::SealedBlock;
using platform::image::DecodeWmfAnswer;
using platform::image::EncodeWmfAnswer;

constexpr std::uint64_t kCap = 1 << 20;

// A sealed block of that many bytes, each its index's low byte.
std::unique_ptr<SealedBlock> Block(std::size_t bytes)
{
    std::string error;
    auto block = SealedBlock::Make(bytes, &error);
    EXPECT_NE(block, nullptr) << error;
    if (block == nullptr) {
        return nullptr;
    }
    for (std::size_t i = 0; i < bytes; ++i) {
        block->Data()[i] = static_cast<std::uint8_t>(i);
    }
    EXPECT_TRUE(block->Seal(bytes, &error)) << error;
    return block;
}

DecodedImage Picture(int width, int height)
{
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.hasAlpha = true;
    return image;
}

TEST(WmfWorkerAnswer, APictureAndARefusalGoOverWhole)
{
    const DecodedImage sent = Picture(3, 2);
    DecodedImage read;
    std::string error;
    ASSERT_TRUE(DecodeWmfAnswer(EncodeWmfAnswer(&sent, ""), Block(3 * 2 * 4), kCap, &read, &error)) << error;
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    EXPECT_TRUE(read.hasAlpha);
    ASSERT_EQ(read.pixels.size(), 24u);
    EXPECT_EQ(read.pixels[23], 23);

    EXPECT_FALSE(DecodeWmfAnswer(EncodeWmfAnswer(nullptr, "not a WMF file"), nullptr, kCap, &read, &error));
    EXPECT_EQ(error, "not a WMF file");
}

TEST(WmfWorkerAnswer, AnAnswerNoWorkerGivesIsRefused)
{
    const DecodedImage sent = Picture(3, 2);
    const std::string picture = EncodeWmfAnswer(&sent, "");
    const DecodedImage huge = Picture(1024, 1024);
    struct Case {
        const char* what;
        std::string bytes;
        std::unique_ptr<SealedBlock> block;
    };
    Case cases[] = {
        {"no block", picture, nullptr},
        {"a block of another size", picture, Block(3 * 2 * 4 + 4)},
        {"a picture over the cap", EncodeWmfAnswer(&huge, ""), Block(16)},
        {"a refusal with a block", EncodeWmfAnswer(nullptr, "why"), Block(4)},
        {"a refusal without a reason", EncodeWmfAnswer(nullptr, ""), nullptr},
        {"nothing", std::string(), nullptr},
    };
    for (Case& c : cases) {
        DecodedImage read;
        std::string error;
        EXPECT_FALSE(DecodeWmfAnswer(c.bytes, std::move(c.block), kCap, &read, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(WmfWorkerAnswer, TruncatedAndScrambledAnswersAreRefusedOrReadSafely)
{
    const DecodedImage sent = Picture(3, 2);
    const std::string bytes = EncodeWmfAnswer(&sent, "");
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        DecodedImage read;
        std::string error;
        EXPECT_FALSE(DecodeWmfAnswer(bytes.substr(0, cut), Block(3 * 2 * 4), kCap, &read, &error)) << "cut at " << cut;
    }
    const std::string refusal = EncodeWmfAnswer(nullptr, "the WMF could not be decoded");
    std::mt19937 random(20261225);
    for (int round = 0; round < 2000; ++round) {
        std::string scrambled = round % 2 == 0 ? bytes : refusal;
        for (int flips = 0; flips < 3; ++flips) {
            scrambled[random() % scrambled.size()] ^= static_cast<char>(1 << (random() % 8));
        }
        DecodedImage read;
        std::string error;
        if (DecodeWmfAnswer(scrambled, Block(3 * 2 * 4), kCap, &read, &error)) {
            // What was read is a picture whose pixels are all there.
            EXPECT_EQ(read.pixels.size(), static_cast<std::size_t>(read.width) * read.height * 4) << round;
        }
    }
}

} // namespace
