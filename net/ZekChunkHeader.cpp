/*
 * Converts the frame header field by field, so the byte order of the machine doesn't matter. Read
 * and Write must keep the same offsets; neither checks the room at p or the values, so the caller
 * does both.
 */
#include "net/ZekChunkHeader.h"

#include "net/ZekBytes.h"

ZekChunkHeader ZekChunkHeader::Read(const std::uint8_t* p)
{
    ZekChunkHeader h;
    h.kind = LoadLe32Signed(p + 0);
    h.chunkSerial = LoadLe32Signed(p + 4);
    // Offsets count from the header, not from the N word: the flag at p + 8 is byte 12 of the
    // frame, which is kZekFrameCrcFlagOffset.
    h.crcFlag = LoadLe32Signed(p + 8);
    h.crc = LoadLe32(p + 12);
    h.reserved16 = LoadLe32Signed(p + 16);
    h.reserved20 = LoadLe32Signed(p + 20);
    h.messageSerial = LoadLe32Signed(p + 24);
    h.chunkNumber = LoadLe32Signed(p + 28);
    h.lastChunk = LoadLe32Signed(p + 32);
    h.reserved36 = LoadLe32Signed(p + 36);
    h.replyExpected = LoadLe32Signed(p + 40);
    h.reserved44 = LoadLe32Signed(p + 44);
    h.reserved48 = LoadLe32Signed(p + 48);
    return h;
}

void ZekChunkHeader::Write(std::uint8_t* p) const
{
    StoreLe32(p + 0, kind);
    StoreLe32(p + 4, chunkSerial);
    StoreLe32(p + 8, crcFlag);
    StoreLe32(p + 12, crc);
    StoreLe32(p + 16, reserved16);
    StoreLe32(p + 20, reserved20);
    StoreLe32(p + 24, messageSerial);
    StoreLe32(p + 28, chunkNumber);
    StoreLe32(p + 32, lastChunk);
    StoreLe32(p + 36, reserved36);
    StoreLe32(p + 40, replyExpected);
    StoreLe32(p + 44, reserved44);
    StoreLe32(p + 48, reserved48);
}
