// ZekEnvelope: where a delivered message came from, 24 bytes of 32-bit words. It heads every
// assembly buffer and travels as the wParam of the notify message; the receiver owns it then.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kZekEnvelopeRecordBytes = 24;

struct ZekEnvelope {
    std::int32_t socket = 0;           // the connection's socket handle
    std::int32_t messageSerial = 0;    // from the chunk header; 0 for status messages
    std::int32_t replyExpected = 0;    // from the chunk header; 0 for status messages
    std::int32_t connectionSerial = 0; // the socket's serial when the message arrived
    std::int32_t reserved16 = 0;
    std::int32_t reserved20 = 0;

    static ZekEnvelope Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    friend bool operator==(const ZekEnvelope&, const ZekEnvelope&) = default;
};
static_assert(sizeof(ZekEnvelope) == kZekEnvelopeRecordBytes);
