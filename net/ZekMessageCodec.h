// The message layer's payloads: a message becomes [ZekAppHeader][i32 body length][body] and then
// passes the codec; a received assembly buffer (envelope + piece sequence) becomes an envelope and
// a message again. Free functions without shared state; any thread.
#pragma once

#include <cstdint>
#include <memory>

#include "net/CZekBuffer.h"
#include "net/ZekEnvelope.h"
#include "net/ZekMessage.h"

constexpr std::size_t kZekPayloadHeadBytes = 28; // application header and body length

// Builds the payload of the message into out (emptied first) and encodes it with a codec of the
// given settings. False when the body length is negative or the codec fails.
[[nodiscard]] bool EncodeZekPayload(const ZekMessage& message, CZekBuffer& out, const std::uint8_t* key,
                                    std::int32_t keyBits, std::uint32_t cipherFlags, std::uint32_t compressFlags);

// Takes the envelope from the front of the assembly buffer, joins its pieces, decodes them and
// reads the message. 1 with both records made; 0, with neither, when the buffer is shorter than
// its envelope, holds no piece, fails to decode, or states a body length that is negative or longer
// than what follows.
[[nodiscard]] int DecodeZekMessage(const CZekBuffer& assembly, std::unique_ptr<ZekEnvelope>* envelope,
                                   std::unique_ptr<ZekMessage>* message, const std::uint8_t* key, std::int32_t keyBits,
                                   std::uint32_t cipherFlags, std::uint32_t compressFlags, std::int32_t chunkLimit);
