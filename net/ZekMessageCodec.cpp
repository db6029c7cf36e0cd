/*
 * Turns a message into an encoded payload and a received assembly back into an envelope and a
 * message. Encoding lays out header, length and body in one buffer, then runs the codec over it in
 * place. Decoding goes the other way: envelope, joined pieces, codec, header, body, with a length
 * check ahead of each direct read.
 */
#include "net/ZekMessageCodec.h"

#include "net/CZekCodec.h"
#include "net/ZekBytes.h"
#include "net/ZekFrame.h"
#include "net/ZekStageHeader.h"

bool EncodeZekPayload(const ZekMessage& message, CZekBuffer& out, const std::uint8_t* key, std::int32_t keyBits,
                      std::uint32_t cipherFlags, std::uint32_t compressFlags)
{
    const std::int32_t length = message.body != nullptr ? message.bodyLength : 0;
    // A rejected length returns before out is cleared, so out keeps its earlier content; a codec
    // failure comes after it was rewritten.
    if (length < 0 || static_cast<std::size_t>(length) > kZekMaxMessageBytes) {
        return false;
    }
    out.Clear();
    std::uint8_t* head = out.AppendSpace(kZekPayloadHeadBytes);
    message.header.Write(head);
    StoreLe32(head + kZekAppHeaderBytes, length);
    if (length > 0) {
        out.Append(message.body, static_cast<std::size_t>(length));
    }
    CZekCodec codec(key, keyBits, cipherFlags, compressFlags);
    return codec.Run(out, kZekEncode) == 1;
}

int DecodeZekMessage(const CZekBuffer& assembly, std::unique_ptr<ZekEnvelope>* envelope,
                     std::unique_ptr<ZekMessage>* message, const std::uint8_t* key, std::int32_t keyBits,
                     std::uint32_t cipherFlags, std::uint32_t compressFlags, std::int32_t chunkLimit)
{
    // Both results are emptied first and filled only after the last check, so a failure at any
    // step leaves neither.
    envelope->reset();
    message->reset();
    if (assembly.Length() < kZekEnvelopeBytes) {
        return 0;
    }
    auto env = std::make_unique<ZekEnvelope>(ZekEnvelope::Read(assembly.Data()));

    CZekBuffer payload;
    if (JoinChunks(assembly.Data() + kZekEnvelopeBytes, assembly.Length() - kZekEnvelopeBytes, payload, chunkLimit) ==
        0) {
        return 0;
    }
    CZekCodec codec(key, keyBits, cipherFlags, compressFlags);
    // The length is tested after decoding because the fixed head is read without further checks,
    // and the unsigned subtraction for available would wrap on a shorter payload.
    if (codec.Run(payload, kZekDecode) != 1 || payload.Length() < kZekPayloadHeadBytes) {
        return 0;
    }
    auto msg = std::make_unique<ZekMessage>();
    msg->header = ZekAppHeader::Read(payload.Data());
    const std::int64_t length = LoadLe32Signed(payload.Data() + kZekAppHeaderBytes);
    const std::int64_t available = static_cast<std::int64_t>(payload.Length() - kZekPayloadHeadBytes);
    // A 40-byte payload leaves 12 bytes for the body: a stated length of 10 passes and the 2 bytes
    // after it are ignored, while 13 fails.
    if (length < 0 || length > available) {
        return 0;
    }
    msg->SetBody(payload.Data() + kZekPayloadHeadBytes, static_cast<std::int32_t>(length));
    *envelope = std::move(env);
    *message = std::move(msg);
    return 1;
}
