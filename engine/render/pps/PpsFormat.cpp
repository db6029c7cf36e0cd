/*
 * Moves the two fixed-size records of a ".pps" file between raw bytes and structs, one field at a
 * time at fixed offsets, so the machine's byte order plays no part. The readers take whatever
 * values they find, odd magic and non-zero filler included, and leave judging them to the caller.
 * Each writer uses the offsets of its reader, so a record that is read and written back gives the
 * same bytes.
 */
#include "engine/render/pps/PpsFormat.h"

#include "platform/ByteOrder.h"

using platform::LoadLe16;
using platform::LoadLe32;
using platform::StoreLe16;
using platform::StoreLe32;

bool HasPpsMagic(const std::uint8_t* bytes, std::size_t size)
{
    // The null and length tests come first, so a short buffer is refused before a byte is read.
    return bytes != nullptr && size >= 3 && bytes[0] == 'p' && bytes[1] == 'p' && bytes[2] == 's';
}

PpsHeader ReadPpsHeader(const std::uint8_t* bytes)
{
    PpsHeader h;
    h.magic[0] = static_cast<char>(bytes[0]);
    h.magic[1] = static_cast<char>(bytes[1]);
    h.magic[2] = static_cast<char>(bytes[2]);
    h.codec = bytes[3];
    h.flags = LoadLe32(bytes + 4);
    h.frameCount = LoadLe16(bytes + 8);
    h.width = LoadLe16(bytes + 10);
    h.height = LoadLe16(bytes + 12);
    h.zero1 = LoadLe16(bytes + 14);
    h.colourKey = LoadLe32(bytes + 16);
    h.decodedSize = LoadLe32(bytes + 20);
    h.fileSize = LoadLe32(bytes + 24);
    h.paletteCount = LoadLe16(bytes + 28);
    // The last field takes two bytes at offset 30, so reading ends exactly at byte 32.
    h.zero2 = LoadLe16(bytes + 30);
    return h;
}

PpsFrameHeader ReadPpsFrameHeader(const std::uint8_t* bytes)
{
    PpsFrameHeader h;
    h.flags = LoadLe16(bytes);
    h.zero = LoadLe16(bytes + 2);
    h.delay = LoadLe32(bytes + 4);
    h.colourSize = LoadLe32(bytes + 8);
    h.alphaSize = LoadLe32(bytes + 12);
    h.decodedSize = LoadLe32(bytes + 16);
    return h;
}

void WritePpsHeader(const PpsHeader& h, std::uint8_t* out)
{
    out[0] = static_cast<std::uint8_t>(h.magic[0]);
    out[1] = static_cast<std::uint8_t>(h.magic[1]);
    out[2] = static_cast<std::uint8_t>(h.magic[2]);
    out[3] = h.codec;
    StoreLe32(out + 4, h.flags);
    StoreLe16(out + 8, h.frameCount);
    StoreLe16(out + 10, h.width);
    StoreLe16(out + 12, h.height);
    StoreLe16(out + 14, h.zero1);
    StoreLe32(out + 16, h.colourKey);
    StoreLe32(out + 20, h.decodedSize);
    StoreLe32(out + 24, h.fileSize);
    StoreLe16(out + 28, h.paletteCount);
    StoreLe16(out + 30, h.zero2);
}

void WritePpsFrameHeader(const PpsFrameHeader& h, std::uint8_t* out)
{
    StoreLe16(out, h.flags);
    StoreLe16(out + 2, h.zero);
    StoreLe32(out + 4, h.delay);
    StoreLe32(out + 8, h.colourSize);
    StoreLe32(out + 12, h.alphaSize);
    // Four bytes at offset 16 end the 20-byte record; out must have room for all of them.
    StoreLe32(out + 16, h.decodedSize);
}
