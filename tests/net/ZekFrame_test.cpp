/*
 * Checks the byte layout of frames and chunk sequences against recorded vectors, zlib and
 * hand-built bytes, without a socket or a thread. A frame is a length word N, a 52-byte header, a
 * piece length L and the piece, so N is 56 more than the piece and the whole frame 60 more. The
 * tests climb from checksum and header through building, appending and validating frames to
 * cutting payloads into pieces and gathering pieces into a message. Tests share no state; within a
 * test, a buffer is often used again to show whether a call replaces, appends or starts over.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "net/ZekBytes.h"
#include "net/ZekCrc32.h"
#include "net/ZekFrame.h"
#include "tests/support/ZekWireVectors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const CZekBuffer& b)
{
    return Bytes(b.Data(), b.Data() + b.Length());
}

CZekBuffer FromBytes(const Bytes& bytes)
{
    CZekBuffer b;
    b.Append(bytes.data(), bytes.size());
    return b;
}

// The step of 7 is odd, so the bytes repeat only after 256 places (3, 10, 17 and so on). A piece
// copied from a slightly wrong position therefore does not compare equal.
Bytes Filled(std::size_t n)
{
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return out;
}

// These values are the ones in the recorded request frame. The tests that compare with that frame
// fail if one of them changes, so other tests alter their own copy.
ZekChunkHeader RequestHeader()
{
    ZekChunkHeader h;
    h.kind = kZekChunkMessage;
    h.chunkSerial = 1;
    h.messageSerial = 1;
    h.chunkNumber = 1;
    h.lastChunk = 1;
    h.replyExpected = 1;
    return h;
}

Bytes RequestFrame()
{
    return Bytes(std::begin(wirevectors::kRequestFrame), std::end(wirevectors::kRequestFrame));
}

TEST(ZekCrc32, StandardCheckValueAndTable)
{
    std::uint32_t table[256];
    ZekCrc32Table(table);
    const z_crc_t* reference = get_crc_table();
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(table[i], reference[i]) << "entry " << i;
    }
    EXPECT_EQ(ZekCrc32(table, wirevectors::kCrcCheckText, 9), wirevectors::kCrcCheckValue);
    // A null pointer gives 0 even with a length of 9, and so does an empty range.
    EXPECT_EQ(ZekCrc32(table, nullptr, 9), 0u);
    EXPECT_EQ(ZekCrc32(table, wirevectors::kCrcCheckText, 0), 0u);
    // The result for the first four digits is the start value for the other five, and the two
    // steps must give the value of all nine at once.
    const std::uint32_t split = ZekCrc32Update(ZekCrc32Update(0, "1234", 4), "56789", 5);
    EXPECT_EQ(split, wirevectors::kCrcCheckValue);
}

TEST(ZekChunkHeader, ReadsAndWritesEveryWordLittleEndian)
{
    std::uint8_t bytes[kZekChunkHeaderBytes];
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        // Each byte holds its offset plus one, so a value shows where it was read: crc is
        // 0x100F0E0D and therefore lies at offset 12, messageSerial starts with 0x19 at offset 24,
        // and reserved48 with 0x31 at offset 48.
        bytes[i] = static_cast<std::uint8_t>(i + 1);
    }
    const ZekChunkHeader h = ZekChunkHeader::Read(bytes);
    EXPECT_EQ(h.kind, 0x04030201);
    EXPECT_EQ(h.crc, 0x100F0E0Du);
    EXPECT_EQ(h.messageSerial, 0x1C1B1A19);
    EXPECT_EQ(h.reserved48, 0x34333231);
    std::uint8_t back[kZekChunkHeaderBytes] = {};
    h.Write(back);
    EXPECT_EQ(0, std::memcmp(bytes, back, sizeof bytes));
}

TEST(ZekFrame, BuildsTheKnownRequestFrame)
{
    CZekBuffer frame;
    ASSERT_TRUE(ZekBuildFrame(frame, RequestHeader(), wirevectors::kEncodedRequest,
                              static_cast<std::int32_t>(sizeof wirevectors::kEncodedRequest), true));
    EXPECT_EQ(ToBytes(frame), RequestFrame());

    // A header that arrives with a stale CRC in it is not trusted: the frame gets its own.
    ZekChunkHeader stale = RequestHeader();
    stale.crcFlag = 1;
    stale.crc = 0xDEADBEEF;
    // The buffer still holds the first frame and is not cleared, yet must end up equal to a single
    // frame: ZekBuildFrame replaces the content, where ZekAppendFrame adds to it.
    ASSERT_TRUE(ZekBuildFrame(frame, stale, wirevectors::kEncodedRequest,
                              static_cast<std::int32_t>(sizeof wirevectors::kEncodedRequest), true));
    EXPECT_EQ(ToBytes(frame), RequestFrame());
}

TEST(ZekFrame, BuildRefusesPiecesOutsideTheLimit)
{
    const Bytes piece = Filled(kZekMaxChunkBytes + 1);
    CZekBuffer frame;
    EXPECT_FALSE(ZekBuildFrame(frame, RequestHeader(), piece.data(), kZekMaxChunkBytes + 1, false));
    EXPECT_FALSE(ZekBuildFrame(frame, RequestHeader(), piece.data(), -1, false));
    ASSERT_TRUE(ZekBuildFrame(frame, RequestHeader(), piece.data(), kZekMaxChunkBytes, false));
    // N counts what follows it: 52 header bytes, 4 for L and 4000 for the piece make 4056. With
    // N's own 4 bytes the frame is 4060 long.
    EXPECT_EQ(LoadLe32(frame.Data()), 4056u);
    EXPECT_EQ(frame.Length(), 4060u);
}

TEST(ZekFrame, AppendedFramesFollowEachOtherAsIfBuiltOneByOne)
{
    const Bytes first = Filled(4000);
    const Bytes second = Filled(17);
    ZekChunkHeader h1 = RequestHeader();
    ZekChunkHeader h2 = RequestHeader();
    h2.chunkNumber = 2;
    h2.lastChunk = 1;
    CZekBuffer one;
    CZekBuffer two;
    ASSERT_TRUE(ZekBuildFrame(one, h1, first.data(), 4000, true));
    ASSERT_TRUE(ZekBuildFrame(two, h2, second.data(), 17, true));
    Bytes expected = ToBytes(one);
    const Bytes secondFrame = ToBytes(two);
    expected.insert(expected.end(), secondFrame.begin(), secondFrame.end());

    CZekBuffer both;
    both.Clear();
    ASSERT_TRUE(ZekAppendFrame(both, h1, first.data(), 4000, true));
    ASSERT_TRUE(ZekAppendFrame(both, h2, second.data(), 17, true));
    EXPECT_EQ(ToBytes(both), expected);
    // The first frame takes 60 + 4000 = 4060 bytes, so the second starts there and must be valid
    // by itself.
    EXPECT_TRUE(ZekValidateFrame(both.Data() + 4060, both.Length() - 4060, kZekMaxChunkBytes));

    // A refused piece leaves what was gathered as it was.
    EXPECT_FALSE(ZekAppendFrame(both, h2, first.data(), kZekMaxChunkBytes + 1, true));
    EXPECT_FALSE(ZekAppendFrame(both, h2, nullptr, 5, true));
    EXPECT_EQ(ToBytes(both), expected);
}

TEST(ZekFrame, ValidateTakesTheKnownFramesAsTheyAre)
{
    const Bytes request = RequestFrame();
    EXPECT_TRUE(ZekValidateFrame(request.data(), request.size(), kZekMaxChunkBytes));
    EXPECT_EQ(request, RequestFrame()) << "validation must not change the received bytes";
    EXPECT_TRUE(
        ZekValidateFrame(wirevectors::kReplyFrameNoCrc, sizeof wirevectors::kReplyFrameNoCrc, kZekMaxChunkBytes));
}

TEST(ZekFrame, ValidateRefusesBadLengthsAndChecksums)
{
    struct Case {
        const char* name;
        std::int32_t pieceLength;
        std::int64_t nDelta; // added to the N word
        std::int64_t lDelta; // added to the L word
        bool crc;
        std::uint32_t crcXor; // flips bits of the CRC field
        bool crcWithField;    // CRC computed with the flag and field filled in
        std::int32_t limit;
        bool passes;
    };
    // The cases with a bad length carry no CRC, so only the length checks can refuse them. A piece
    // of 4001 bytes passes with a limit of 4001 and fails with 4000, which shows that the limit
    // argument decides and not a fixed size.
    const Case cases[] = {
        {"smallest frame", 1, 0, 0, true, 0, false, 4000, true},
        {"largest frame", 4000, 0, 0, true, 0, false, 4000, true},
        {"N = 56", 0, 0, 0, false, 0, false, 4000, false},
        {"N = 4057", 4001, 0, 0, false, 0, false, 4001, true},
        {"N = 4057 over the limit", 4001, 0, 0, false, 0, false, 4000, false},
        {"L one short of N - 56", 100, 0, -1, false, 0, false, 4000, false},
        {"L one past N - 56", 100, 0, 1, false, 0, false, 4000, false},
        {"no CRC, no check", 100, 0, 0, false, 0, false, 4000, true},
        {"CRC flipped", 100, 0, 0, true, 1, false, 4000, false},
        {"CRC over the filled field", 100, 0, 0, true, 0, true, 4000, false},
    };
    for (const Case& c : cases) {
        const Bytes piece = Filled(static_cast<std::size_t>(c.pieceLength));
        ZekChunkHeader h = RequestHeader();
        Bytes frame(kZekFrameOverhead + piece.size());
        // Builds the frame by hand instead of with ZekBuildFrame, which refuses such lengths. For
        // a piece of 100 bytes N is 156 and L is 100, before the deltas are added.
        StoreLe32(frame.data(), static_cast<std::uint32_t>(56 + c.pieceLength + c.nDelta));
        h.Write(frame.data() + 4);
        StoreLe32(frame.data() + 56, static_cast<std::uint32_t>(c.pieceLength + c.lDelta));
        std::copy(piece.begin(), piece.end(), frame.begin() + 60);
        if (c.crc) {
            // A correct checksum is taken before the flag and the field are filled in. Here they
            // are filled first, so the sum covers other bytes than the validator's and must be
            // refused.
            if (c.crcWithField) {
                StoreLe32(frame.data() + kZekFrameCrcFlagOffset, 1u);
                StoreLe32(frame.data() + kZekFrameCrcOffset, 0x12345678u);
            }
            const std::uint32_t crc = ZekCrc32Update(0, frame.data(), frame.size()) ^ c.crcXor;
            StoreLe32(frame.data() + kZekFrameCrcFlagOffset, 1u);
            StoreLe32(frame.data() + kZekFrameCrcOffset, crc);
        }
        EXPECT_EQ(ZekValidateFrame(frame.data(), frame.size(), c.limit), c.passes) << c.name;
    }
}

TEST(ZekFrame, ValidateRefusesEveryBitFlipAndEveryTruncation)
{
    Bytes frame = RequestFrame();
    for (std::size_t bit = 0; bit < frame.size() * 8; ++bit) {
        frame[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        // A flip in the CRC flag turns the check off; the frame then still reads correctly.
        const bool flagByte = bit / 8 >= kZekFrameCrcFlagOffset && bit / 8 < kZekFrameCrcFlagOffset + 4;
        if (!flagByte) {
            EXPECT_FALSE(ZekValidateFrame(frame.data(), frame.size(), kZekMaxChunkBytes)) << "bit " << bit;
        }
        // The same XOR again restores the bit, so each round tests exactly one flipped bit.
        frame[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    }
    // Starts at 0, so it also covers inputs too short to hold the length word itself.
    for (std::size_t n = 0; n < frame.size(); ++n) {
        EXPECT_FALSE(ZekValidateFrame(frame.data(), n, kZekMaxChunkBytes)) << "first " << n << " bytes";
    }
}

struct SplitCase {
    std::size_t payload;
    std::vector<std::uint32_t> pieces;
};

// The output is a row of pieces, each behind its own 4-byte length: 4001 bytes become 4000 and 1,
// which takes 4 + 4000 + 4 + 1 = 4009 bytes. An empty payload gives no piece and a count of 0.
TEST(ZekChunks, SplitCutsIntoPiecesOfTheLimit)
{
    const SplitCase cases[] = {
        {0, {}}, {1, {1}}, {4000, {4000}}, {4001, {4000, 1}}, {12000, {4000, 4000, 4000}},
    };
    for (const SplitCase& c : cases) {
        const Bytes payload = Filled(c.payload);
        CZekBuffer in = FromBytes(payload);
        CZekBuffer out;
        EXPECT_EQ(SplitChunks(in, out, 4000), static_cast<int>(c.pieces.size())) << c.payload;
        std::size_t at = 0;
        std::size_t taken = 0;
        for (std::uint32_t expected : c.pieces) {
            // Makes sure that the length word lies inside the output before it is read.
            ASSERT_LE(at + 4, out.Length());
            EXPECT_EQ(LoadLe32(out.Data() + at), expected) << c.payload;
            EXPECT_EQ(0, std::memcmp(out.Data() + at + 4, payload.data() + taken, expected));
            at += 4 + expected;
            taken += expected;
        }
        EXPECT_EQ(at, out.Length()) << c.payload;
        // Splitting uses up its input, so the payload is compared with the separate copy.
        EXPECT_EQ(in.Length(), 0u);
        CZekBuffer joined;
        EXPECT_EQ(JoinChunks(out, joined, 4000), static_cast<int>(c.pieces.size()));
        EXPECT_EQ(ToBytes(joined), payload);
    }
}

TEST(ZekChunks, JoinRefusesDamagedSequences)
{
    struct Case {
        const char* name;
        Bytes sequence;
        // The expected return value. 0 stands for a refused sequence as well as for one with
        // nothing in it.
        int pieces;
    };
    auto word = [](std::int32_t v) {
        Bytes b(4);
        StoreLe32(b.data(), v);
        return b;
    };
    auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) {
            out.insert(out.end(), p.begin(), p.end());
        }
        return out;
    };
    // A damaged second piece also discards the good first one. A length word with nothing behind
    // it is skipped at the end, while a piece of length 0 in the middle counts as a piece.
    const Case cases[] = {
        {"length above the limit", cat({word(4001), Filled(4001)}), 0},
        {"negative length", cat({word(-1), Filled(8)}), 0},
        {"length past the end", cat({word(9), Filled(8)}), 0},
        {"second piece damaged", cat({word(2), Filled(2), word(0x7FFFFFFF), Filled(3)}), 0},
        {"tail of four bytes ignored", cat({word(2), Filled(2), word(5)}), 1},
        {"empty piece counts", cat({word(0), word(1), Filled(1)}), 2},
        {"nothing to join", Bytes{1, 2, 3}, 0},
    };
    for (const Case& c : cases) {
        CZekBuffer in = FromBytes(c.sequence);
        CZekBuffer out;
        EXPECT_EQ(JoinChunks(in, out, 4000), c.pieces) << c.name;
        if (c.pieces == 0) {
            // A refusal must leave no half-joined data that a caller could take for a message.
            EXPECT_EQ(out.Length(), 0u) << c.name;
        }
    }
}

TEST(ZekAppendChunk, WritesTheEnvelopeAtChunkOneAndAppendsInOrder)
{
    ZekChunkHeader h = RequestHeader();
    h.messageSerial = 9;
    h.lastChunk = 0;
    const Bytes first = Filled(10);
    CZekBuffer frame;
    ASSERT_TRUE(ZekBuildFrame(frame, h, first.data(), 10, false));
    CZekBuffer assembly;
    // Leftovers of an earlier message: chunk 1 has to start the assembly over, or these five bytes
    // would shift all the offsets checked below.
    assembly.Append("stale", 5);
    ASSERT_TRUE(ZekAppendChunk(assembly, frame.Data(), h, 77, 3));
    h.chunkNumber = 2;
    ASSERT_TRUE(ZekBuildFrame(frame, h, first.data(), 3, false));
    ASSERT_TRUE(ZekAppendChunk(assembly, frame.Data(), h, 77, 3));

    // The envelope takes 24 bytes and each piece its length word and data, so 24 + 14 + 7 = 45.
    // The first length is at 24 and the second at 24 + 4 + 10 = 38; chunk 2 adds no second
    // envelope.
    ASSERT_EQ(assembly.Length(), kZekEnvelopeBytes + 4 + 10 + 4 + 3);
    const std::uint8_t* p = assembly.Data();
    EXPECT_EQ(LoadLe32(p + 0), 77u);
    EXPECT_EQ(LoadLe32(p + 4), 9u);
    EXPECT_EQ(LoadLe32(p + 8), 1u);
    EXPECT_EQ(LoadLe32(p + 12), 3u);
    EXPECT_EQ(LoadLe32(p + 16), 0u);
    EXPECT_EQ(LoadLe32(p + 20), 0u);
    EXPECT_EQ(LoadLe32(p + 24), 10u);
    EXPECT_EQ(LoadLe32(p + 38), 3u);
}

TEST(ZekAppendChunk, RefusesToGrowPastTheMessageCap)
{
    ZekChunkHeader h = RequestHeader();
    h.lastChunk = 0;
    const Bytes piece = Filled(4000);
    CZekBuffer frame;
    ASSERT_TRUE(ZekBuildFrame(frame, h, piece.data(), 4000, false));
    CZekBuffer assembly;
    ASSERT_TRUE(ZekAppendChunk(assembly, frame.Data(), h, 1, 1));
    // Each append adds a length word and 4000 bytes, 4004 in all. This is the number of whole
    // pieces under the cap, so one more must go past it.
    const std::size_t fits = kZekMaxMessageBytes / 4004;
    for (std::size_t i = 2; i <= fits; ++i) {
        // Only the header passed beside the frame is renumbered; the frame's own bytes still say
        // chunk 1. A number of 1 here would start the assembly over and the cap would never be
        // reached.
        h.chunkNumber = static_cast<std::int32_t>(i);
        ASSERT_TRUE(ZekAppendChunk(assembly, frame.Data(), h, 1, 1)) << i;
    }
    const std::size_t before = assembly.Length();
    h.chunkNumber = static_cast<std::int32_t>(fits + 1);
    EXPECT_FALSE(ZekAppendChunk(assembly, frame.Data(), h, 1, 1));
    // The refusal comes before anything is written, so the assembly keeps its length.
    EXPECT_EQ(assembly.Length(), before);
}

} // namespace
