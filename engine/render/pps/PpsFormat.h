// The ".pps" file records. A file is a 32-byte header, the palette area (with kImagePaletteBlock the
// 32-byte block, else with kImageRgbPalette paletteCount red, green, blue triples, else nothing), then
// per frame a 20-byte frame header, its colour part and its alpha part, and with kImageHotspot one u32
// hotspot word (x in the high 16 bits, y in the low 16 bits). Little-endian throughout; the records
// are read and written field by field.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kPpsHeaderBytes = 32;
constexpr std::size_t kPpsFrameHeaderBytes = 20;
constexpr std::size_t kPpsHotspotBytes = 4;

// Codecs (header byte 3). Codec 2 has no coding defined; files that name it, or a codec above 6,
// carry no pixels and are refused by the decoder.
enum PpsCodecId : std::uint8_t {
    kPpsCodecRaw = 1,
    kPpsCodecNone = 2,
    kPpsCodecRle = 3,     // colour and alpha run-length coded
    kPpsCodecRleZlib = 4, // colour run-length coded, alpha zlib
    kPpsCodecZlib = 5,    // both zlib
    kPpsCodecBest = 6,    // colour whichever of run-length and zlib is smaller, alpha zlib
};

constexpr bool IsPpsCodecDefined(unsigned codec)
{
    return codec == kPpsCodecRaw || (codec >= kPpsCodecRle && codec <= kPpsCodecBest);
}

// Flags of a frame header.
enum PpsFrameFlags : std::uint16_t {
    kPpsFrameEightBit = 0x1, // colour-part elements are bytes, else 3-byte blue, green, red pixels
    kPpsFrameAlpha = 0x4,    // the frame has an alpha part
    kPpsFrameRle = 0x10,     // codec 6: the colour part is run-length coded
    kPpsFrameZlib = 0x20,    // codec 6: the colour part is zlib coded
    kPpsFrameDelta = 0x40,   // stored as the byte-wise XOR with the previous frame
};

struct PpsHeader {
    char magic[3] = {'p', 'p', 's'};
    std::uint8_t codec = 0;
    std::uint32_t flags = 0; // ImageFlags
    std::uint16_t frameCount = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t zero1 = 0;
    std::uint32_t colourKey = 0;
    std::uint32_t decodedSize = 0; // sum of the frames' decoded sizes
    std::uint32_t fileSize = 0;    // the whole file
    std::uint16_t paletteCount = 0;
    std::uint16_t zero2 = 0;
};
static_assert(sizeof(PpsHeader) == kPpsHeaderBytes);

struct PpsFrameHeader {
    std::uint16_t flags = 0; // PpsFrameFlags
    std::uint16_t zero = 0;
    std::uint32_t delay = 0; // display time in ms; 0 in a single-frame image
    std::uint32_t colourSize = 0;
    std::uint32_t alphaSize = 0;
    std::uint32_t decodedSize = 0; // the frame size
};
static_assert(sizeof(PpsFrameHeader) == kPpsFrameHeaderBytes);

// True when the bytes begin with the magic "pps".
bool HasPpsMagic(const std::uint8_t* bytes, std::size_t size);
// Read from exactly kPpsHeaderBytes / kPpsFrameHeaderBytes bytes; the caller checks the length.
PpsHeader ReadPpsHeader(const std::uint8_t* bytes);
PpsFrameHeader ReadPpsFrameHeader(const std::uint8_t* bytes);
void WritePpsHeader(const PpsHeader& header, std::uint8_t* out);
void WritePpsFrameHeader(const PpsFrameHeader& header, std::uint8_t* out);
