#include "engine/render/pps/PpsFormat.h"

namespace {

std::uint16_t Get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Get32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

} // namespace

bool HasPpsMagic(const std::uint8_t* bytes, std::size_t size)
{
    return bytes != nullptr && size >= 3 && bytes[0] == 'p' && bytes[1] == 'p' && bytes[2] == 's';
}

PpsHeader ReadPpsHeader(const std::uint8_t* bytes)
{
    PpsHeader h;
    h.magic[0] = static_cast<char>(bytes[0]);
    h.magic[1] = static_cast<char>(bytes[1]);
    h.magic[2] = static_cast<char>(bytes[2]);
    h.codec = bytes[3];
    h.flags = Get32(bytes + 4);
    h.frameCount = Get16(bytes + 8);
    h.width = Get16(bytes + 10);
    h.height = Get16(bytes + 12);
    h.zero1 = Get16(bytes + 14);
    h.colourKey = Get32(bytes + 16);
    h.decodedSize = Get32(bytes + 20);
    h.fileSize = Get32(bytes + 24);
    h.paletteCount = Get16(bytes + 28);
    h.zero2 = Get16(bytes + 30);
    return h;
}

PpsFrameHeader ReadPpsFrameHeader(const std::uint8_t* bytes)
{
    PpsFrameHeader h;
    h.flags = Get16(bytes);
    h.zero = Get16(bytes + 2);
    h.delay = Get32(bytes + 4);
    h.colourSize = Get32(bytes + 8);
    h.alphaSize = Get32(bytes + 12);
    h.decodedSize = Get32(bytes + 16);
    return h;
}

void WritePpsHeader(const PpsHeader& h, std::uint8_t* out)
{
    out[0] = static_cast<std::uint8_t>(h.magic[0]);
    out[1] = static_cast<std::uint8_t>(h.magic[1]);
    out[2] = static_cast<std::uint8_t>(h.magic[2]);
    out[3] = h.codec;
    Put32(out + 4, h.flags);
    Put16(out + 8, h.frameCount);
    Put16(out + 10, h.width);
    Put16(out + 12, h.height);
    Put16(out + 14, h.zero1);
    Put32(out + 16, h.colourKey);
    Put32(out + 20, h.decodedSize);
    Put32(out + 24, h.fileSize);
    Put16(out + 28, h.paletteCount);
    Put16(out + 30, h.zero2);
}

void WritePpsFrameHeader(const PpsFrameHeader& h, std::uint8_t* out)
{
    Put16(out, h.flags);
    Put16(out + 2, h.zero);
    Put32(out + 4, h.delay);
    Put32(out + 8, h.colourSize);
    Put32(out + 12, h.alphaSize);
    Put32(out + 16, h.decodedSize);
}
