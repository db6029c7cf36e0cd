// Message records and the decoding of an assembly buffer, the reader of the server's bytes.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/CZekBuffer.h"
#include "net/ZekBytes.h"
#include "net/ZekFrame.h"
#include "net/ZekMessage.h"
#include "net/ZekMessageCodec.h"
#include "net/ZekStageHeader.h"
#include "tests/support/ZekWireVectors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// An assembly buffer as the receiver builds it: the envelope, then [L][piece] for each piece.
CZekBuffer Assembly(const Bytes& payload, std::int32_t limit, std::int32_t serial = 3)
{
    // With a limit of 16, the 168-byte payload of the several-pieces case below becomes ten pieces
    // of 16 and a last one of 8, each behind its own length word.
    CZekBuffer out;
    std::uint8_t envelope[24] = {};
    ZekEnvelope e;
    e.socket = 9;
    e.messageSerial = serial;
    e.connectionSerial = 4;
    e.Write(envelope);
    out.Append(envelope, sizeof envelope);
    // An empty payload never enters the loop and leaves the 24-byte envelope alone, which the "no
    // piece" case relies on.
    for (std::size_t offset = 0; offset < payload.size(); offset += static_cast<std::size_t>(limit)) {
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(limit), payload.size() - offset);
        std::uint8_t length[4];
        StoreLe32(length, static_cast<std::uint32_t>(n));
        out.Append(length, 4);
        out.Append(payload.data() + offset, n);
    }
    return out;
}

// [header with id][body length word][body] through the codec, stored stages only.
Bytes StoredPayload(std::int32_t id, std::int32_t lengthWord, const Bytes& body)
{
    // The header takes bytes 0 to 23, the length word 24 to 27 and the body the rest. The length
    // word is a separate argument so that it can disagree with the real body size.
    Bytes p(28 + body.size(), 0);
    StoreLe32(p.data() + 4, id);
    StoreLe32(p.data() + 24, lengthWord);
    std::copy(body.begin(), body.end(), p.begin() + 28);
    // Two stored stages: [0, n, 0, 0][n] in front, twice.
    for (int stage = 0; stage < 2; ++stage) {
        // Each round puts 20 bytes in front, and the second wraps the result of the first, so its
        // n includes the inner stage header. A 3-byte body gives 31 bytes, then 51, then 71.
        Bytes staged(20 + p.size(), 0);
        StoreLe32(staged.data() + 4, static_cast<std::uint32_t>(p.size()));
        StoreLe32(staged.data() + 16, static_cast<std::uint32_t>(p.size()));
        std::copy(p.begin(), p.end(), staged.begin() + 20);
        p.swap(staged);
    }
    return p;
}

TEST(ZekMessage, CopyAndFreeOwnTheirBodies)
{
    ZekMessage a;
    a.header.id = 12;
    const std::uint8_t bytes[3] = {1, 2, 3};
    a.SetBody(bytes, 3);
    ZekMessage b;
    b.SetBody(bytes, 1); // replaced, not leaked
    EXPECT_EQ(ZekMessage::CopyFrom(&b, &a), 3);
    // Different pointers with equal bytes prove a deep copy: freeing one body must not touch the
    // other.
    ASSERT_NE(b.body, a.body);
    EXPECT_EQ(b.header.id, 12);
    EXPECT_EQ(Bytes(b.body, b.body + 3), Bytes({1, 2, 3}));
    ZekMessage::FreeBody(&b);
    EXPECT_EQ(b.body, nullptr);
    ZekMessage::FreeBody(nullptr);
    ZekMessage moved = std::move(a);
    // The source has to give up its pointer, or two messages would own one block.
    EXPECT_EQ(a.body, nullptr);
    EXPECT_EQ(moved.bodyLength, 3);
}

TEST(ZekMessageDecode, TheKnownReplyDecodesUnderTheTestKey)
{
    // The piece of the known reply frame, behind an envelope.
    const Bytes frame(std::begin(wirevectors::kReplyFrameNoCrc), std::end(wirevectors::kReplyFrameNoCrc));
    const Bytes piece(frame.begin() + 60, frame.end());
    CZekBuffer assembly = Assembly(piece, 4000, 1);
    std::unique_ptr<ZekEnvelope> envelope;
    std::unique_ptr<ZekMessage> message;
    ASSERT_EQ(DecodeZekMessage(assembly, &envelope, &message, wirevectors::kVectorKey, 128, kZekMethodAes, 0, 4000), 1);
    // The serial and the socket come from the envelope that Assembly wrote, not from the reply
    // frame.
    EXPECT_EQ(envelope->messageSerial, 1);
    EXPECT_EQ(envelope->socket, 9);
    EXPECT_EQ(message->header.id, 0);
    EXPECT_EQ(message->bodyLength, 0);
    // A body of length 0 leaves a null pointer, so callers must go by bodyLength before reading.
    EXPECT_EQ(message->body, nullptr);
}

TEST(ZekMessageDecode, RefusesBadBodyLengthsAndShortBuffers)
{
    struct Case {
        const char* name;
        CZekBuffer assembly;
        int result;
        std::int32_t bodyLength;
    };
    CZekBuffer shortOne;
    shortOne.Append("\x01\x02\x03", 3);
    CZekBuffer envelopeOnly = Assembly({}, 4000);
    std::vector<Case> cases;
    cases.push_back({"whole body", Assembly(StoredPayload(7, 3, {1, 2, 3}), 4000), 1, 3});
    cases.push_back({"over several pieces", Assembly(StoredPayload(7, 100, Bytes(100, 9)), 16), 1, 100});
    // A length word below the bytes present is accepted and the surplus ignored: of three bytes
    // the message keeps one. One byte too many, as in the 4 against 3 below, is refused.
    cases.push_back({"shorter body word than bytes", Assembly(StoredPayload(7, 1, {1, 2, 3}), 4000), 1, 1});
    cases.push_back({"negative length", Assembly(StoredPayload(7, -1, {1, 2, 3}), 4000), 0, 0});
    cases.push_back({"length past the end", Assembly(StoredPayload(7, 4, {1, 2, 3}), 4000), 0, 0});
    // Adding even the 28 bytes in front to this length would overflow a signed 32-bit sum, so it
    // tests how the bound is computed.
    cases.push_back({"huge length", Assembly(StoredPayload(7, 0x7FFFFFFF, {1}), 4000), 0, 0});
    cases.push_back({"shorter than an envelope", std::move(shortOne), 0, 0});
    cases.push_back({"no piece", std::move(envelopeOnly), 0, 0});
    for (Case& c : cases) {
        std::unique_ptr<ZekEnvelope> envelope;
        std::unique_ptr<ZekMessage> message;
        // Stored stages need neither cipher nor compression, hence the null key and the zero
        // methods.
        EXPECT_EQ(DecodeZekMessage(c.assembly, &envelope, &message, nullptr, 0, 0, 0, 4000), c.result) << c.name;
        EXPECT_EQ(envelope != nullptr, c.result == 1) << c.name << ": records made on failure";
        EXPECT_EQ(message != nullptr, c.result == 1) << c.name;
        if (message) {
            EXPECT_EQ(message->bodyLength, c.bodyLength) << c.name;
            EXPECT_EQ(message->header.id, 7) << c.name;
        }
    }
}

TEST(ZekMessageDecode, SurvivesEveryTruncationAndBitFlip)
{
    // Run under the address sanitizer: no read outside the buffer, whatever the damage.
    ZekMessage m;
    m.header.id = 5;
    const Bytes body(300, 0x3C);
    m.SetBody(body.data(), 300);
    CZekBuffer payload;
    ASSERT_TRUE(EncodeZekPayload(m, payload, wirevectors::kVectorKey, 128, kZekMethodAes, kZekMethodZlib));
    const Bytes encoded(payload.Data(), payload.Data() + payload.Length());
    CZekBuffer whole = Assembly(encoded, 100);
    const Bytes bytes(whole.Data(), whole.Data() + whole.Length());
    // Each trial gets a fresh buffer, so nothing a decode does to its input reaches the next one.
    auto decode = [&](const Bytes& b) {
        CZekBuffer in;
        in.Append(b.data(), b.size());
        std::unique_ptr<ZekEnvelope> envelope;
        std::unique_ptr<ZekMessage> message;
        int r = DecodeZekMessage(in, &envelope, &message, wirevectors::kVectorKey, 128, kZekMethodAes, 0, 100);
        // Damaged bytes may still decode, so the loops below do not assert a result; when a
        // message does come out, its length must lie within the limits.
        if (r == 1) {
            EXPECT_GE(message->bodyLength, 0);
            EXPECT_LE(static_cast<std::size_t>(message->bodyLength), kZekMaxMessageBytes);
        }
        return r;
    };
    // The undamaged bytes have to decode first, or the loops might exercise nothing but early
    // refusals.
    ASSERT_EQ(decode(bytes), 1);
    // Runs from the empty buffer up to one byte short of the whole.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        decode(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)));
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            // Starting from the intact bytes each time keeps the damage to exactly one bit.
            Bytes flipped = bytes;
            flipped[i] ^= static_cast<std::uint8_t>(1 << bit);
            decode(flipped);
        }
    }
}

} // namespace
