/*
 * Converts the envelope to and from 24 little-endian bytes, the form it has at the head of an
 * assembly buffer. Read and Write must agree on each offset; p needs room for all 24 bytes.
 */
#include "net/ZekEnvelope.h"

#include "net/ZekBytes.h"

ZekEnvelope ZekEnvelope::Read(const std::uint8_t* p)
{
    ZekEnvelope e;
    e.socket = LoadLe32Signed(p);
    e.messageSerial = LoadLe32Signed(p + 4);
    e.replyExpected = LoadLe32Signed(p + 8);
    e.connectionSerial = LoadLe32Signed(p + 12);
    e.reserved16 = LoadLe32Signed(p + 16);
    e.reserved20 = LoadLe32Signed(p + 20);
    return e;
}

void ZekEnvelope::Write(std::uint8_t* p) const
{
    StoreLe32(p, socket);
    StoreLe32(p + 4, messageSerial);
    StoreLe32(p + 8, replyExpected);
    StoreLe32(p + 12, connectionSerial);
    StoreLe32(p + 16, reserved16);
    StoreLe32(p + 20, reserved20);
}
