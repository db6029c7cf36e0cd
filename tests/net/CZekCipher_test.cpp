/*
 * Checks AES on single blocks first, then the cipher that applies it to runs of bytes. Published
 * answers establish CZekAes, which afterwards serves as the reference that CZekCipher output is
 * compared with. Blocks are enciphered independently of one another, and encoding normally ends
 * with a zero-filled block, so output is longer than input. The remaining tests cover repeated key
 * changes, output capacity and refused arguments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "net/CZekCipher.h"
#include "net/ZekStageHeader.h"
#include "tests/support/ZekWireVectors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Hex(const char* text)
{
    Bytes out;
    // Takes digits in pairs and stops at the terminator, so an unpaired last digit is dropped.
    for (std::size_t i = 0; text[i] != '\0' && text[i + 1] != '\0'; i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text + i, 2), nullptr, 16)));
    }
    return out;
}

const std::uint8_t* Key()
{
    return wirevectors::kVectorKey;
}

// FIPS-197 appendix C: one plaintext block under the keys 00 01 02 ... of each size.
TEST(CZekAes, KnownAnswersOfEveryKeySize)
{
    struct Case {
        std::int32_t bits;
        const char* cipher;
    };
    const Case cases[] = {
        {128, "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {192, "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {256, "8ea2b7ca516745bfeafc49904b496089"},
    };
    const Bytes plain = Hex("00112233445566778899aabbccddeeff");
    // One 32-byte array serves all three sizes, because SetKey uses only as many leading bytes as
    // the bit count selects.
    Bytes key(32);
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(i);
    }
    for (const Case& c : cases) {
        CZekAes aes;
        ASSERT_TRUE(aes.SetKey(key.data(), c.bits)) << c.bits;
        std::uint8_t out[16];
        std::uint8_t back[16];
        ASSERT_TRUE(aes.EncryptBlock(plain.data(), out));
        EXPECT_EQ(Bytes(out, out + 16), Hex(c.cipher)) << c.bits;
        // The same object deciphers without another SetKey, so one call has to prepare both
        // directions.
        ASSERT_TRUE(aes.DecryptBlock(out, back));
        EXPECT_EQ(Bytes(back, back + 16), plain) << c.bits;
    }
}

TEST(CZekAes, KeyBitsRoundUpToWholeWordsAndOnlyAesSizesPass)
{
    struct Case {
        std::int32_t bits;
        std::size_t bytes;
    };
    const Case cases[] = {
        {128, 16}, {97, 16},  {96, 0},  {129, 0}, {160, 0},  {161, 24}, {192, 24},
        {225, 32}, {256, 32}, {257, 0}, {0, 0},   {-128, 0}, {64, 0},
    };
    // Bits round up to 32-bit words before the size is judged. 97 bits become 4 words, or 16
    // bytes, and pass; 129 become 5 words, or 20 bytes, which is no AES key size and gives 0.
    // SetKey must agree with KeyBytesFor in each case.
    for (const Case& c : cases) {
        EXPECT_EQ(CZekAes::KeyBytesFor(c.bits), c.bytes) << c.bits;
        CZekAes aes;
        EXPECT_EQ(aes.SetKey(Key(), c.bits), c.bytes != 0) << c.bits;
    }
    // 100 bits select AES-128 over the first 16 key bytes.
    CZekAes rounded;
    CZekAes exact;
    ASSERT_TRUE(rounded.SetKey(Key(), 100));
    ASSERT_TRUE(exact.SetKey(Key(), 128));
    std::uint8_t block[16] = {1, 2, 3};
    std::uint8_t a[16];
    std::uint8_t b[16];
    ASSERT_TRUE(rounded.EncryptBlock(block, a));
    ASSERT_TRUE(exact.EncryptBlock(block, b));
    EXPECT_EQ(0, std::memcmp(a, b, 16));
    CZekAes none;
    EXPECT_FALSE(none.EncryptBlock(block, a)) << "no key set";
}

// The reference: each 16-byte block of the zero-filled input enciphered on its own.
Bytes BlockByBlock(const Bytes& input, std::size_t blocks)
{
    Bytes padded(input);
    // The zero fill completes a partial last block and, when the caller asks for more blocks than
    // the input fills, supplies a whole block of zeros.
    padded.resize(blocks * 16, 0);
    Bytes out(blocks * 16);
    CZekAes aes;
    EXPECT_TRUE(aes.SetKey(Key(), 128));
    for (std::size_t i = 0; i < blocks; ++i) {
        EXPECT_TRUE(aes.EncryptBlock(padded.data() + i * 16, out.data() + i * 16));
    }
    return out;
}

TEST(CZekCipher, EnciphersWholeBlocksThenOneZeroFilledBlock)
{
    // The lengths sit on and beside the 16-byte boundaries, where the padding changes, and include
    // an empty input.
    for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 100u}) {
        Bytes input(length);
        for (std::size_t i = 0; i < length; ++i) {
            input[i] = static_cast<std::uint8_t>(0xA0 + i);
        }
        CZekCipher cipher;
        std::size_t reported = 0;
        // With a null output the call enciphers nothing and only reports the size needed, so a
        // caller can allocate before the real call.
        ASSERT_EQ(cipher.Transform(Key(), 128, input.data(), static_cast<std::int64_t>(length), nullptr, 0, &reported,
                                   kZekMethodAes | kZekEncode),
                  1);
        // Rounds down to whole blocks and adds one. 15 gives 0 + 16 = 16, while 16 gives 16 + 16 =
        // 32, so an input of whole blocks still gains a block.
        const std::size_t expected = (length & ~std::size_t{15}) + 16;
        EXPECT_EQ(reported, expected) << length;
        Bytes out(expected);
        std::size_t written = 0;
        ASSERT_EQ(cipher.Transform(Key(), 128, input.data(), static_cast<std::int64_t>(length), out.data(), out.size(),
                                   &written, 0x101),
                  1)
            << length;
        EXPECT_EQ(written, expected);
        EXPECT_EQ(out, BlockByBlock(input, expected / 16)) << length;

        Bytes back(expected);
        ASSERT_EQ(cipher.Transform(Key(), 128, out.data(), static_cast<std::int64_t>(out.size()), back.data(),
                                   back.size(), &written, 0x102),
                  1);
        EXPECT_EQ(written, expected);
        // Deciphering returns the padding too and reports the padded size. The original length is
        // not in the enciphered data, so the caller has to know it and cut the result, as done
        // here.
        back.resize(length);
        EXPECT_EQ(back, input) << length;
    }
}

// The cipher contexts are kept per key: whatever the order of the keys, more keys than are kept,
// a key changed in the same buffer, in place or not, each call enciphers with the key it is given.
TEST(CZekCipher, EachCallUsesTheKeyItIsGiven)
{
    const Bytes input = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0,
                         0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0x01, 0x11, 0x21, 0x31};
    // Builds a new CZekAes for each key, so the expected bytes cannot depend on any context the
    // cipher has kept.
    auto reference = [&](const std::uint8_t* key) {
        CZekAes aes;
        EXPECT_TRUE(aes.SetKey(key, 128));
        Bytes padded = input;
        padded.resize(32, 0);
        Bytes out(32);
        EXPECT_TRUE(aes.EncryptBlocks(padded.data(), out.data(), 2));
        return out;
    };
    // One array holds every key in turn, so its address stays the same while its contents change.
    // A kept context matched by address alone would encipher with an old key and fail here.
    std::uint8_t key[16] = {};
    // Later rounds return to keys that five others have followed, which tests a context that was
    // dropped and has to be set up again.
    for (int round = 0; round < 3; ++round) {
        for (std::uint8_t k = 0; k < 6; ++k) {
            // Each k gives a distinct fill byte: k = 2 fills the key with 35.
            std::fill(std::begin(key), std::end(key), static_cast<std::uint8_t>(k * 17 + 1));
            const Bytes expected = reference(key);
            CZekCipher cipher;
            Bytes out(32);
            // The written count is optional; null is passed where the size is already known.
            ASSERT_EQ(cipher.Transform(key, 128, input.data(), static_cast<std::int64_t>(input.size()), out.data(),
                                       out.size(), nullptr, kZekMethodAes | kZekEncode),
                      1);
            EXPECT_EQ(out, expected) << "key " << int(k) << ", round " << round;
            Bytes inPlace = input;
            // The 19 input bytes become two blocks, so the buffer needs 32 bytes of room although
            // the length passed stays 19.
            inPlace.resize(32);
            ASSERT_EQ(cipher.Transform(key, 128, inPlace.data(), static_cast<std::int64_t>(input.size()),
                                       inPlace.data(), inPlace.size(), nullptr, kZekMethodAes | kZekEncode),
                      1);
            EXPECT_EQ(inPlace, expected) << "in place, key " << int(k) << ", round " << round;
            // The codec's form: the run already padded to whole blocks, turned where it lies.
            Bytes blocks = input;
            blocks.resize(32, 0);
            ASSERT_EQ(cipher.TransformBlocks(key, 128, blocks.data(), blocks.size(), kZekMethodAes | kZekEncode), 1);
            EXPECT_EQ(blocks, expected) << "whole blocks, key " << int(k) << ", round " << round;
            ASSERT_EQ(cipher.TransformBlocks(key, 128, blocks.data(), blocks.size(), kZekMethodAes | kZekDecode), 1);
            // Cuts off the 13 zeros that padded 19 bytes to 32.
            blocks.resize(input.size());
            EXPECT_EQ(blocks, input) << "whole blocks back, key " << int(k) << ", round " << round;
        }
    }
}

TEST(CZekCipher, OutputCapacityIsNeverPassed)
{
    struct Case {
        std::size_t length;
        std::size_t capacity;
        std::uint32_t flags;
        int result;
        std::size_t written;
    };
    // Encoding 20 bytes needs 32, so a capacity of 31 is refused and not partly filled. Decoding
    // also rounds 20 up to 32, but adds no block to a run that is already whole.
    const Case cases[] = {
        {32, 48, 0x101, 1, 48},
        // A whole-block run into room for just itself leaves the block of zeros off.
        {32, 32, 0x101, 1, 32},
        {32, 31, 0x101, 0, 0},
        {20, 31, 0x101, 0, 0},
        {20, 32, 0x101, 1, 32},
        {32, 32, 0x102, 1, 32},
        {20, 32, 0x102, 1, 32},
        {20, 16, 0x102, 0, 0},
    };
    // The input is longer than any length in the table, so rounding a 20-byte run up to 32 still
    // stays inside it.
    Bytes input(64, 0x5A);
    for (const Case& c : cases) {
        // One guard byte past the capacity catches a write beyond it.
        Bytes out(c.capacity + 1, 0xEE);
        std::size_t written = 0;
        CZekCipher cipher;
        EXPECT_EQ(cipher.Transform(Key(), 128, input.data(), static_cast<std::int64_t>(c.length), out.data(),
                                   c.capacity, &written, c.flags),
                  c.result)
            << c.length << " into " << c.capacity;
        EXPECT_EQ(out[c.capacity], 0xEE) << c.length << " into " << c.capacity;
        // The count is compared only on success; a refused call makes no promise here about what
        // it reports.
        if (c.result == 1) {
            EXPECT_EQ(written, c.written);
        }
    }
}

TEST(CZekCipher, RefusesBadFlagsKeysAndLengths)
{
    struct Case {
        const char* name;
        const std::uint8_t* key;
        std::int32_t bits;
        std::int64_t length;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {"no AES bit", Key(), 128, 16, 0x001},  {"no direction", Key(), 128, 16, 0x100},
        {"zlib method", Key(), 128, 16, 0x401}, {"key bits between sizes", Key(), 160, 16, 0x101},
        {"no key", nullptr, 128, 16, 0x101},    {"negative length", Key(), 128, -16, 0x101},
    };
    Bytes input(16, 1);
    for (const Case& c : cases) {
        Bytes out(64);
        std::size_t written = 0;
        CZekCipher cipher;
        EXPECT_EQ(cipher.Transform(c.key, c.bits, input.data(), c.length, out.data(), out.size(), &written, c.flags), 0)
            << c.name;
        // TransformBlocks takes an unsigned size, so the negative length has no counterpart there.
        // It works in place, so a refusal must come before the first block is changed, or the
        // caller's data would be lost.
        if (c.length >= 0) {
            Bytes blocks = input;
            EXPECT_EQ(cipher.TransformBlocks(c.key, c.bits, blocks.data(), blocks.size(), c.flags), 0) << c.name;
            EXPECT_EQ(blocks, input) << c.name;
        }
    }
    // Transform would pad 20 bytes to 32, but the in-place form has no room to grow and refuses
    // them untouched.
    Bytes partial(20, 1);
    EXPECT_EQ(CZekCipher().TransformBlocks(Key(), 128, partial.data(), partial.size(), 0x101), 0) << "not whole blocks";
    EXPECT_EQ(partial, Bytes(20, 1));
}

} // namespace
