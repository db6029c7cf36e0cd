/*
 * Tests the codec that turns a message into its wire form inside one buffer: a compression stage
 * first, then a cipher stage around it, undone in reverse on decoding. Each stage puts a 20-byte
 * prefix before its data with the method at offset 0, the length before the stage at 4 and the
 * length after it at 16, all little-endian. Decoding follows these prefixes, so the tests encode
 * with one codec, alter prefixes or data, and check what another accepts. Known payloads, sizes
 * around block boundaries, damaged input and the message cap are covered.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "net/CZekCodec.h"
#include "net/ZekBytes.h"
#include "net/ZekFrame.h"
#include "net/ZekStageHeader.h"
#include "tests/support/ZekWireVectors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace wirevectors;

Bytes ToBytes(const CZekBuffer& b)
{
    return Bytes(b.Data(), b.Data() + b.Length());
}

// The array size is deduced from the argument, so a known vector is copied whole without a
// separate length that could fall out of step.
template <std::size_t N> Bytes ToBytes(const std::uint8_t (&a)[N])
{
    return Bytes(a, a + N);
}

CZekBuffer FromBytes(const Bytes& bytes)
{
    CZekBuffer b;
    b.Append(bytes.data(), bytes.size());
    return b;
}

Bytes Noise(std::size_t n, unsigned seed)
{
    // The standard fixes the sequence of mt19937, so a seed gives the same bytes on every run and
    // a failing case can be repeated.
    std::mt19937 random(seed);
    Bytes out(n);
    for (auto& b : out) {
        b = static_cast<std::uint8_t>(random());
    }
    return out;
}

// The framework's settings: AES on, zlib off.
CZekCodec ChannelCodec()
{
    // The last two arguments decide which stages encoding applies. Decoding takes the key from
    // here but the methods from the received prefixes.
    return CZekCodec(kVectorKey, 128, kZekMethodAes, 0);
}

TEST(CZekCodec, EncodesTheKnownPayloads)
{
    struct Case {
        const char* name;
        Bytes payload;
        Bytes encoded;
    };
    const Case cases[] = {
        {"four bytes", ToBytes(kFourBytes), ToBytes(kEncodedFourBytes)},
        {"request", ToBytes(kRequestPayload), ToBytes(kEncodedRequest)},
    };
    for (const Case& c : cases) {
        CZekCodec codec = ChannelCodec();
        // Run replaces the contents of the buffer, so this one holds the payload, then the encoded
        // form, then the payload again.
        CZekBuffer buffer = FromBytes(c.payload);
        ASSERT_EQ(codec.Run(buffer, kZekEncode), 1) << c.name;
        EXPECT_EQ(ToBytes(buffer), c.encoded) << c.name;
        ASSERT_EQ(codec.Run(buffer, kZekDecode), 1) << c.name;
        EXPECT_EQ(ToBytes(buffer), c.payload) << c.name;
    }
}

TEST(CZekCodec, DecodesWhatAPeerWithZlibOnSendsWhateverItsOwnFlags)
{
    const Bytes hello = {'h', 'e', 'l', 'l', 'o', ' ', 'h', 'e', 'l', 'l', 'o', ' ',
                         'h', 'e', 'l', 'l', 'o', ' ', 'h', 'e', 'l', 'l', 'o'};
    CZekCodec codec = ChannelCodec();
    CZekBuffer buffer = FromBytes(ToBytes(kEncodedZlibHello));
    ASSERT_EQ(codec.Run(buffer, kZekDecode), 1);
    EXPECT_EQ(ToBytes(buffer), hello);
}

TEST(CZekCodec, ZlibStageIsSyncFlushedWithoutATrailer)
{
    const Bytes text(5000, 'x');
    CZekCodec codec(kVectorKey, 128, 0, kZekMethodZlib);
    CZekBuffer buffer = FromBytes(text);
    // Running the compression stage alone leaves one prefix at the front, with no cipher prefix
    // before it.
    ASSERT_EQ(codec.CompressStage(buffer, kZekEncode), 1);
    const Bytes stage = ToBytes(buffer);
    // Makes sure there is data beyond the prefix and a four-byte tail before both are read below.
    ASSERT_GT(stage.size(), 24u);
    EXPECT_EQ(LoadLe32(stage.data()), kZekMethodZlib);
    EXPECT_EQ(LoadLe32(stage.data() + 4), text.size());
    EXPECT_EQ(LoadLe32(stage.data() + 16), stage.size() - 20);
    // An empty stored block ends the data: a sync-flush point, no final block, no Adler-32.
    const Bytes tail(stage.end() - 4, stage.end());
    EXPECT_EQ(tail, (Bytes{0x00, 0x00, 0xFF, 0xFF}));

    // zlib itself reads the stage as an unfinished stream of the right bytes.
    z_stream z{};
    ASSERT_EQ(inflateInit(&z), Z_OK);
    // The 16 spare bytes keep inflate from stopping for lack of room and would show any surplus
    // output as a wrong length.
    Bytes out(text.size() + 16);
    // The cast is needed because next_in may be declared without const; inflate only reads through
    // it.
    z.next_in = const_cast<Bytef*>(stage.data() + 20);
    z.avail_in = static_cast<uInt>(stage.size() - 20);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // A final block would give Z_STREAM_END. Z_OK shows that the data was read and the stream is
    // still open.
    EXPECT_EQ(inflate(&z, Z_SYNC_FLUSH), Z_OK) << "the stream must not end";
    // avail_out counts the unused room: 5016 - 16 = 5000 bytes produced.
    out.resize(out.size() - z.avail_out);
    inflateEnd(&z);
    EXPECT_EQ(out, text);
}

TEST(CZekCodec, RoundTripsEverySettingAndSize)
{
    const std::uint32_t ciphers[] = {0, kZekMethodAes};
    const std::uint32_t compressions[] = {0, kZekMethodZlib};
    // With the 20-byte stored prefix, 28 and 44 make 48 and 64 bytes, exactly whole cipher blocks,
    // while 16 makes 36 and needs padding. 0 checks that an empty message survives the trip.
    const std::size_t sizes[] = {0, 1, 4, 15, 16, 20, 28, 44, 4000, 70000};
    for (std::uint32_t cipher : ciphers) {
        for (std::uint32_t compression : compressions) {
            for (std::size_t size : sizes) {
                // Half noise, half repetition, so compression both works and fails.
                Bytes payload = Noise(size, static_cast<unsigned>(size));
                for (std::size_t i = size / 2; i < size; ++i) {
                    payload[i] = static_cast<std::uint8_t>(i % 3);
                }
                CZekCodec codec(kVectorKey, 128, cipher, compression);
                CZekBuffer buffer = FromBytes(payload);
                ASSERT_EQ(codec.Run(buffer, kZekEncode), 1);
                // The cipher stage is outermost, so its method word comes first; 0 there marks a
                // stage that was only stored.
                const std::uint32_t outer = LoadLe32(buffer.Data());
                EXPECT_EQ(outer, cipher);
                if (cipher != 0) {
                    EXPECT_EQ((buffer.Length() - 20) % 16, 0u);
                }
                // The receiver has both stages switched off, so it succeeds only if decoding
                // ignores its own flags.
                CZekCodec receiver(kVectorKey, 128, 0, 0);
                ASSERT_EQ(receiver.Run(buffer, kZekDecode), 1)
                    << "cipher " << cipher << " zlib " << compression << " size " << size;
                EXPECT_EQ(ToBytes(buffer), payload)
                    << "cipher " << cipher << " zlib " << compression << " size " << size;
            }
        }
    }
}

TEST(CZekCodec, WholeBlockStageGainsABlockOfZeros)
{
    // 44 bytes + the 20-byte stored prefix = 64: four whole blocks and one enciphered block of zeros.
    const Bytes payload = Noise(44, 1);
    CZekCodec codec = ChannelCodec();
    CZekBuffer buffer = FromBytes(payload);
    ASSERT_EQ(codec.Run(buffer, kZekEncode), 1);
    ASSERT_EQ(buffer.Length(), 20u + 80u);
    // Offset 4 keeps the 64 bytes that went in and offset 16 the 80 that came out. The first is
    // what lets decoding drop the block of zeros.
    EXPECT_EQ(LoadLe32(buffer.Data() + 4), 64u);
    EXPECT_EQ(LoadLe32(buffer.Data() + 16), 80u);
    CZekAes aes;
    ASSERT_TRUE(aes.SetKey(kVectorKey, 128));
    std::uint8_t zeros[16] = {};
    std::uint8_t expected[16];
    ASSERT_TRUE(aes.EncryptBlock(zeros, expected));
    // Blocks are enciphered independently, so the added one equals zeros enciphered alone wherever
    // it stands. It starts after the 20-byte prefix and the 64 bytes of data.
    EXPECT_EQ(0, std::memcmp(buffer.Data() + 20 + 64, expected, 16));
    ASSERT_EQ(codec.Run(buffer, kZekDecode), 1);
    EXPECT_EQ(ToBytes(buffer), payload);
}

// Builds a prefix by hand so that its words can contradict the data behind it. Offsets 8 to 15
// stay zero. The stage length is signed to allow negative values: -32 is stored as E0 FF FF FF.
Bytes Prefix(std::uint32_t method, std::uint32_t preStage, std::int32_t stageLength)
{
    Bytes p(20);
    StoreLe32(p.data(), method);
    StoreLe32(p.data() + 4, preStage);
    StoreLe32(p.data() + 16, stageLength);
    return p;
}

// The first argument is taken by value, so the caller's bytes stay as they were and calls can be
// nested to stack one stage inside another.
Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CZekCodec, RefusesDamagedStages)
{
    // These 32 bytes follow most of the cipher prefixes below, so a stage length of 16 or 48
    // contradicts them and a pre-stage length of 33 exceeds them. The fixed seed keeps the result
    // of deciphering them the same on every run.
    const Bytes blocks = Noise(32, 2);
    struct Case {
        const char* name;
        Bytes received;
        int result;
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"shorter than the prefix", Bytes(19, 0), 0},
        {"cipher length word negative", Cat(Prefix(kZekMethodAes, 10, -32), blocks), 0},
        {"cipher length word short", Cat(Prefix(kZekMethodAes, 10, 16), blocks), 0},
        {"cipher length word long", Cat(Prefix(kZekMethodAes, 10, 48), blocks), 0},
        {"cipher not whole blocks", Cat(Prefix(kZekMethodAes, 10, 31), Bytes(blocks.begin(), blocks.end() - 1)), 0},
        {"pre-stage length past the stage", Cat(Prefix(kZekMethodAes, 33, 32), blocks), 0},
        {"unknown cipher method", Cat(Prefix(0x200, 10, 32), blocks), 0},
        // Deciphered noise is no stage the compression step can read.
        {"deciphers to nothing sensible", Cat(Prefix(kZekMethodAes, 32, 32), blocks), 0},
        // A stored stage decodes whatever its length word says.
        {"stored with any length word", Cat(Prefix(0, 0, 12345), Cat(Prefix(0, 0, -7), Bytes{9, 8})), 1},
        {"stored inner, zlib method lying", Cat(Prefix(0, 0, 0), Cat(Prefix(kZekMethodZlib, 3, 2), Bytes{1, 2})), 0},
        {"zlib garbage", Cat(Prefix(0, 0, 0), Cat(Prefix(kZekMethodZlib, 3, 4), Bytes{1, 2, 3, 4})), 0},
    };
    for (const Case& c : cases) {
        CZekCodec codec = ChannelCodec();
        CZekBuffer buffer = FromBytes(c.received);
        EXPECT_EQ(codec.Run(buffer, kZekDecode), c.result) << c.name;
    }
    CZekCodec codec = ChannelCodec();
    // Index 9 is the stored case, the one entry expected to succeed. Adding or removing a case
    // before it shifts the index, and this check would then use the wrong bytes.
    CZekBuffer stored = FromBytes(cases[9].received);
    ASSERT_EQ(codec.Run(stored, kZekDecode), 1);
    EXPECT_EQ(ToBytes(stored), (Bytes{9, 8}));
}

// A received stage names its own method exactly or none: a direction bit or another stage's bit in
// the word must not make the stage run the other way (0x401 would compress instead of decompress).
TEST(CZekCodec, RefusesAStageWhoseMethodWordIsNotExactlyItsOwn)
{
    const Bytes payload = Noise(300, 3);
    struct Stage {
        const char* name;
        std::uint32_t cipher;
        std::uint32_t compress;
        std::size_t methodAt; // the stage header's method word in the encoded bytes
        std::uint32_t own;
    };
    // With the cipher off, the outer stage is still a stored prefix, so the zlib method word lies
    // one prefix further in. The AES prefix is the outermost and starts at 0.
    for (const Stage& stage : {Stage{"zlib", 0, kZekMethodZlib, kZekStagePrefixBytes, kZekMethodZlib},
                               Stage{"aes", kZekMethodAes, 0, 0, kZekMethodAes}}) {
        CZekCodec sender(kVectorKey, 128, stage.cipher, stage.compress);
        CZekBuffer encoded = FromBytes(payload);
        ASSERT_EQ(sender.Run(encoded, kZekEncode), 1);
        // For zlib, 0x400, the list gives 0x400, 0x401, 0x402, 0x403, 0x500, 0x800 and 0x100; the
        // last is the sum of both methods less its own, which leaves the other stage's. Only the
        // first may decode.
        for (std::uint32_t method :
             {stage.own, stage.own | kZekEncode, stage.own | kZekDecode, stage.own | kZekEncode | kZekDecode,
              stage.own | kZekMethodAes | kZekMethodZlib, stage.own << 1, kZekMethodAes + kZekMethodZlib - stage.own}) {
            Bytes received = ToBytes(encoded);
            StoreLe32(received.data() + stage.methodAt, method);
            CZekCodec receiver = ChannelCodec();
            CZekBuffer buffer = FromBytes(received);
            const int expected = method == stage.own ? 1 : 0;
            EXPECT_EQ(receiver.Run(buffer, kZekDecode), expected)
                << stage.name << " stage, method 0x" << std::hex << method;
            if (expected == 1) {
                EXPECT_EQ(ToBytes(buffer), payload) << stage.name;
            }
        }
    }
}

TEST(CZekCodec, OtherDirectionsFail)
{
    CZekCodec codec = ChannelCodec();
    CZekBuffer buffer = FromBytes(ToBytes(kFourBytes));
    // Neither no direction nor both bits together (3) is accepted, and the refusal has to leave
    // the buffer as it was.
    EXPECT_EQ(codec.Run(buffer, 0), 0);
    EXPECT_EQ(codec.Run(buffer, 3), 0);
    EXPECT_EQ(ToBytes(buffer), ToBytes(kFourBytes));
}

TEST(CZekCodec, EncodeFailsOnARefusedKeySize)
{
    // 160 bits are 20 bytes, which is no AES key size. The constructor reports nothing, so the
    // refusal first shows when the cipher stage runs.
    CZekCodec codec(kVectorKey, 160, kZekMethodAes, 0);
    CZekBuffer buffer = FromBytes(ToBytes(kFourBytes));
    EXPECT_EQ(codec.Run(buffer, kZekEncode), 0);
}

TEST(CZekCodec, DecompressionStopsAtTheMessageCap)
{
    // 17 MiB of zeros squeezes into a few kilobytes; unpacked it would pass the cap.
    const Bytes zeros(kZekMaxMessageBytes + 1024 * 1024, 0);
    CZekCodec packer(kVectorKey, 128, 0, kZekMethodZlib);
    CZekBuffer bomb = FromBytes(zeros);
    ASSERT_EQ(packer.Run(bomb, kZekEncode), 1);
    // Shows that the received size gives no hint of the unpacked size, so the limit has to be
    // applied while decompressing.
    ASSERT_LT(bomb.Length(), 100000u);
    CZekCodec receiver = ChannelCodec();
    EXPECT_EQ(receiver.Run(bomb, kZekDecode), 0);

    // Exactly the cap still passes, so the limit is inclusive. The receiver that just refused a
    // message is used again, which shows that a failed decode does not spoil the codec for the
    // next one.
    const Bytes fits(kZekMaxMessageBytes, 0);
    CZekBuffer small = FromBytes(fits);
    ASSERT_EQ(packer.Run(small, kZekEncode), 1);
    ASSERT_EQ(receiver.Run(small, kZekDecode), 1);
    EXPECT_EQ(small.Length(), fits.size());
}

// Every truncation and every single bit flip of received stages either decodes or fails cleanly
// (the sanitizers catch a read past the data).
TEST(CZekCodec, TruncationAndBitFlipSweep)
{
    const Bytes samples[] = {ToBytes(kEncodedFourBytes), ToBytes(kEncodedZlibHello), ToBytes(kEncodedRequest)};
    for (const Bytes& sample : samples) {
        // n stops short of the full size, so every prefix of a sample, the empty one included,
        // must be refused. Passing one would hand on an incomplete message as if it were whole.
        for (std::size_t n = 0; n < sample.size(); ++n) {
            CZekCodec codec = ChannelCodec();
            CZekBuffer buffer = FromBytes(Bytes(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(n)));
            EXPECT_EQ(codec.Run(buffer, kZekDecode), 0) << "first " << n << " bytes";
        }
        for (std::size_t bit = 0; bit < sample.size() * 8; ++bit) {
            Bytes flipped = sample;
            // Bit 35 is in byte 35 / 8 = 4 under the mask 1 << 3 = 8. Each pass starts from a
            // fresh copy, so exactly one bit differs from the sample.
            flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
            CZekCodec codec = ChannelCodec();
            CZekBuffer buffer = FromBytes(flipped);
            // Decoded or refused, either is an answer: the sanitizers watch the reads.
            (void)codec.Run(buffer, kZekDecode);
        }
    }
}

} // namespace
