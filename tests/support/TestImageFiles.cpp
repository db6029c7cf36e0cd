/*
 * Builds small image files in memory so that decoders can be given known pixels. Pictures come as
 * 0xAARRGGBB words or as palette indices with red, green, blue palettes, rows from the top, and
 * must hold width times height entries. Most encoders write a header whose sizes and offsets are
 * worked out first, then the pixels in the row and byte order of the format. PNG goes through the
 * platform's encoder, and MNG wraps the chunks that it returns. The JPEGs are fixed bytes.
 */
#include "tests/support/TestImageFiles.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/ByteOrder.h"
#include "platform/ImageEncode.h"

namespace testimages {

namespace {

// Taking the word from its low end gives blue, green, red, then alpha: 0x80FF4020 becomes 20 40
// FF, and 80 when alpha is wanted.
void PutBgra(Bytes& out, std::uint32_t argb, bool withAlpha)
{
    out.push_back(static_cast<std::uint8_t>(argb));
    out.push_back(static_cast<std::uint8_t>(argb >> 8));
    out.push_back(static_cast<std::uint8_t>(argb >> 16));
    if (withAlpha) {
        out.push_back(static_cast<std::uint8_t>(argb >> 24));
    }
}

void BmpHeaders(Bytes& out, int width, int height, int bits, std::uint32_t paletteBytes, std::uint32_t imageBytes)
{
    // The pixels start after the 14-byte file header, the 40-byte info header and the palette: at
    // 54 for 24 bits, and at 1078 for 8 bits with its 1024 palette bytes.
    const std::uint32_t offset = 14 + 40 + paletteBytes;
    out.insert(out.end(), {'B', 'M'});
    platform::AppendLe32(out, offset + imageBytes);
    platform::AppendLe32(out, 0);
    platform::AppendLe32(out, offset);
    platform::AppendLe32(out, 40);
    platform::AppendLe32(out, static_cast<std::uint32_t>(width));
    // A positive height means that the rows are stored bottom to top, which is why both BMP
    // encoders walk y downwards.
    platform::AppendLe32(out, static_cast<std::uint32_t>(height));
    platform::AppendLe16(out, 1);
    platform::AppendLe16(out, static_cast<std::uint32_t>(bits));
    platform::AppendLe32(out, 0);
    platform::AppendLe32(out, imageBytes);
    // Pixels per metre across and down, about 72 an inch.
    platform::AppendLe32(out, 2835);
    platform::AppendLe32(out, 2835);
    // The colour count must agree with paletteBytes: 256 entries of four bytes are the 1024 that
    // EncodeBmp8 passes.
    platform::AppendLe32(out, bits == 8 ? 256 : 0);
    platform::AppendLe32(out, 0);
}

// GIF's variable-length LZW, kept at 9-bit codes by a clear code every 250 pixels.
Bytes GifLzw(const std::vector<std::uint8_t>& indices)
{
    Bytes packed;
    std::uint32_t bits = 0;
    int count = 0;
    // Codes are packed from the low bit up. At most 7 bits are left over between calls, so 9 more
    // fit easily. A clear code and then index 5 give 0x100, which sends 00 and keeps one set bit;
    // then 5 << 1 | 1 sends 0B and keeps two zero bits.
    auto emit = [&](std::uint32_t code) {
        bits |= code << count;
        count += 9;
        while (count >= 8) {
            packed.push_back(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // A decoder adds a table entry for each code but the first after a clear, starting at 258.
        // After 250 pixels it has filled 258 to 506, still below 512, where codes would widen to
        // 10 bits. The clear before pixel 0 also opens the stream.
        if (i % 250 == 0) {
            emit(256);
        }
        emit(indices[i]);
    }
    // The end code, one above the clear code.
    emit(257);
    // The last bits go out in a byte of their own, filled up with zeros.
    if (count > 0) {
        packed.push_back(static_cast<std::uint8_t>(bits));
    }
    // A minimum code size of 8 is what makes 256 the clear code, 257 the end code and 9 bits the
    // first width.
    Bytes out{8};
    // The data is cut into blocks led by a length byte, and a zero length ends them. 300 pixels
    // make 303 codes with two clears and the end, 2727 bits or 341 bytes, so blocks of 255 and 86.
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), packed.begin() + at, packed.begin() + at + n);
    }
    out.push_back(0);
    return out;
}

// Pads the palette with black to 256 entries of three bytes and drops what goes beyond, so an
// index past the given colours still has an entry.
Bytes FullPalette(const Bytes& palette)
{
    Bytes full(768, 0);
    std::copy(palette.begin(), palette.begin() + std::min<std::size_t>(palette.size(), 768), full.begin());
    return full;
}

} // namespace

Bytes EncodeBmp24(const Picture& picture)
{
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(picture.width) * 3 + 3) & ~3u;
    Bytes out;
    BmpHeaders(out, picture.width, picture.height, 24, 0, rowBytes * picture.height);
    for (int y = picture.height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < picture.width; ++x) {
            PutBgra(out, picture.argb[y * picture.width + x], false);
        }
        // Growing to the full row length adds the zero padding after the pixels; a row that is
        // already a multiple of four stays as it is.
        out.resize(start + rowBytes, 0);
    }
    return out;
}

Bytes EncodeBmp8(const IndexedPicture& picture)
{
    // One byte a pixel, padded to four as well: a width of 5 gives 8, a width of 8 stays 8.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(picture.width) + 3) & ~3u;
    Bytes out;
    BmpHeaders(out, picture.width, picture.height, 8, 1024, rowBytes * picture.height);
    const Bytes palette = FullPalette(picture.palette);
    for (int i = 0; i < 256; ++i) {
        // BMP stores its colours as blue, green, red and a zero byte, so each palette triple is
        // turned round.
        out.insert(out.end(), {palette[i * 3 + 2], palette[i * 3 + 1], palette[i * 3], 0});
    }
    for (int y = picture.height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < picture.width; ++x) {
            out.push_back(picture.indices[y * picture.width + x]);
        }
        out.resize(start + rowBytes, 0);
    }
    return out;
}

Bytes EncodePngRgba(const Picture& picture)
{
    platform::PngPicture png;
    png.width = static_cast<std::uint32_t>(picture.width);
    png.height = static_cast<std::uint32_t>(picture.height);
    png.colour = platform::PngColour::Rgba;
    // PNG wants red, green, blue, alpha, so the bytes are picked out by shifts instead of through
    // PutBgra.
    for (std::uint32_t p : picture.argb) {
        png.rows.insert(png.rows.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                         static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
    }
    return platform::EncodePng(png);
}

// alphas holds one value for each palette entry from the first on; in PNG a list shorter than the
// palette leaves the later entries opaque.
Bytes EncodePngIndexedAlpha(const IndexedPicture& picture, const std::vector<std::uint8_t>& alphas)
{
    platform::PngPicture png;
    png.width = static_cast<std::uint32_t>(picture.width);
    png.height = static_cast<std::uint32_t>(picture.height);
    png.colour = platform::PngColour::Indexed;
    png.rows = picture.indices;
    png.palette = picture.palette;
    png.alphas = alphas;
    return platform::EncodePng(png);
}

Bytes EncodePngIndexed(const IndexedPicture& picture, int transparent)
{
    std::vector<std::uint8_t> alphas;
    // The list has to reach as far as the transparent entry and no further: 2 gives 255, 255, 0. A
    // negative value leaves it empty, so no entry is transparent.
    if (transparent >= 0) {
        alphas.assign(static_cast<std::size_t>(transparent) + 1, 255);
        alphas[transparent] = 0;
    }
    return EncodePngIndexedAlpha(picture, alphas);
}

Bytes EncodeTga32(const Picture& picture)
{
    // No name field, no colour map, type 2 for uncompressed true colour, and an origin of 0, 0.
    // With the sizes and the two bytes after them the header comes to 18 bytes.
    Bytes out{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    platform::AppendLe16(out, static_cast<std::uint32_t>(picture.width));
    platform::AppendLe16(out, static_cast<std::uint32_t>(picture.height));
    out.push_back(32);
    out.push_back(0x28); // 8 alpha bits, rows top to bottom
    for (std::uint32_t p : picture.argb) {
        PutBgra(out, p, true);
    }
    return out;
}

Bytes EncodePcx8(const IndexedPicture& picture)
{
    // PCX rows have an even number of bytes: a width of 5 gives 6, and the extra byte is written
    // as 0 below.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(picture.width) + 1) & ~1u;
    // The PCX mark, version 5 (which allows the 256-colour palette), run-length coding, and 8 bits
    // a pixel.
    Bytes out{10, 5, 1, 8};
    platform::AppendLe16(out, 0);
    platform::AppendLe16(out, 0);
    // The window is given by its first and last pixel, both included, so a width of 5 is stored as
    // 0 to 4.
    platform::AppendLe16(out, static_cast<std::uint32_t>(picture.width - 1));
    platform::AppendLe16(out, static_cast<std::uint32_t>(picture.height - 1));
    platform::AppendLe16(out, 72);
    platform::AppendLe16(out, 72);
    // The header's own 16-colour palette stays zero, as the 256 colours follow the pixels.
    out.resize(out.size() + 48, 0);
    out.push_back(0);
    out.push_back(1);
    platform::AppendLe16(out, rowBytes);
    platform::AppendLe16(out, 1);
    // The header is 128 bytes whatever fields it uses, and the pixels start right after it.
    out.resize(128, 0);
    for (int y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < rowBytes; ++x) {
            const std::uint8_t v =
                x < static_cast<std::uint32_t>(picture.width) ? picture.indices[y * picture.width + x] : 0;
            // A byte with its two top bits set is read as a run count in the low six bits. Such a
            // pixel must therefore be written as a run of one: 200 becomes C1 C8, while 10 goes
            // out as plain 0A.
            if (v >= 0xC0) {
                out.push_back(0xC1);
            }
            out.push_back(v);
        }
    }
    // This mark stands before the 768 palette bytes; readers look for it 769 bytes from the end,
    // so nothing may follow the palette.
    out.push_back(12);
    const Bytes palette = FullPalette(picture.palette);
    out.insert(out.end(), palette.begin(), palette.end());
    return out;
}

Bytes EncodeIco32(const Picture& picture)
{
    // The mask has one bit a pixel, with rows padded to 32 bits: a width of 16 takes 4 bytes, a
    // width of 33 takes 8.
    const std::uint32_t maskRow = ((static_cast<std::uint32_t>(picture.width) + 31) / 32) * 4;
    // The size covers the info header, the colours and the mask: 40 + 1024 + 64 = 1128 for 16 by
    // 16.
    const std::uint32_t imageBytes = 40 + picture.width * picture.height * 4 + maskRow * picture.height;
    Bytes out;
    platform::AppendLe16(out, 0);
    platform::AppendLe16(out, 1);
    platform::AppendLe16(out, 1);
    // The directory has one byte for each side. A side of 256 wraps to 0, which is how the format
    // spells 256; larger sides can't be stored.
    out.push_back(static_cast<std::uint8_t>(picture.width));
    out.push_back(static_cast<std::uint8_t>(picture.height));
    out.push_back(0);
    out.push_back(0);
    platform::AppendLe16(out, 1);
    platform::AppendLe16(out, 32);
    platform::AppendLe32(out, imageBytes);
    // The image starts after the 6-byte directory and its one 16-byte entry.
    platform::AppendLe32(out, 22);
    platform::AppendLe32(out, 40);
    platform::AppendLe32(out, static_cast<std::uint32_t>(picture.width));
    // An icon's info header counts the colour rows and the mask rows together, hence twice the
    // height; the directory entry above has the plain height.
    platform::AppendLe32(out, static_cast<std::uint32_t>(picture.height * 2));
    platform::AppendLe16(out, 1);
    platform::AppendLe16(out, 32);
    for (int i = 0; i < 6; ++i) {
        platform::AppendLe32(out, 0);
    }
    // Bottom to top as in a BMP. 32-bit rows are already a multiple of four bytes, so they need no
    // padding.
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) {
            PutBgra(out, picture.argb[y * picture.width + x], true);
        }
    }
    // A mask of zeros hides no pixel, which leaves transparency to the alpha bytes.
    out.resize(out.size() + maskRow * picture.height, 0);
    return out;
}

Bytes EncodeTiffRgb(const Picture& picture)
{
    const std::uint32_t stripBytes = static_cast<std::uint32_t>(picture.width * picture.height * 3);
    Bytes out{'I', 'I', 42, 0};
    platform::AppendLe32(out, 8);
    const std::uint32_t entries = 9;
    // The directory follows the 8-byte header: a 2-byte count, nine entries of 12 bytes and the
    // 4-byte link to a next one. That puts the three bit depths at 122 and the pixels at 128.
    // entries must match the number of entry calls below, or both offsets are off.
    const std::uint32_t bitsOffset = 8 + 2 + entries * 12 + 4;
    const std::uint32_t dataOffset = bitsOffset + 6;
    platform::AppendLe16(out, entries);
    auto entry = [&](std::uint32_t tag, std::uint32_t type, std::uint32_t count, std::uint32_t value) {
        platform::AppendLe16(out, tag);
        platform::AppendLe16(out, type);
        platform::AppendLe32(out, count);
        // A single 16-bit value sits in the first half of the 4-byte field, and the rest is filled
        // up with zeros. Everything else here is a 32-bit value or an offset.
        if (type == 3 && count == 1) {
            platform::AppendLe16(out, value);
            platform::AppendLe16(out, 0);
        } else {
            platform::AppendLe32(out, value);
        }
    };
    // TIFF wants its entries in rising order of tag, so a new one has to go in its place, not at
    // the end.
    entry(256, 3, 1, static_cast<std::uint32_t>(picture.width));
    entry(257, 3, 1, static_cast<std::uint32_t>(picture.height));
    // Three 16-bit depths don't fit in four bytes, so the field holds their offset instead.
    entry(258, 3, 3, bitsOffset);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, dataOffset);
    entry(277, 3, 1, 3);
    // With as many rows to a strip as the picture has, one strip holds it all, and one offset and
    // one byte count are enough.
    entry(278, 3, 1, static_cast<std::uint32_t>(picture.height));
    entry(279, 4, 1, stripBytes);
    // A zero link says that there is no further directory. The three depths come next, at
    // bitsOffset.
    platform::AppendLe32(out, 0);
    platform::AppendLe16(out, 8);
    platform::AppendLe16(out, 8);
    platform::AppendLe16(out, 8);
    for (std::uint32_t p : picture.argb) {
        out.insert(out.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                               static_cast<std::uint8_t>(p)});
    }
    return out;
}

Bytes EncodeGifFrames(int width, int height, const Bytes& palette, const std::vector<GifFrameSpec>& frames)
{
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    platform::AppendLe16(out, static_cast<std::uint32_t>(width));
    platform::AppendLe16(out, static_cast<std::uint32_t>(height));
    out.insert(out.end(), {0xF7, 0, 0}); // global table of 256 entries
    const Bytes global = FullPalette(palette);
    out.insert(out.end(), global.begin(), global.end());
    // Only an animation gets the loop extension; its count of 0 means to repeat for ever.
    if (frames.size() > 1) {
        const Bytes loop{0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
        out.insert(out.end(), loop.begin(), loop.end());
    }
    for (const GifFrameSpec& f : frames) {
        // The disposal takes bits 2 to 4, and bit 0 says whether the transparent index counts:
        // disposal 2 with a transparent index gives 9.
        const std::uint8_t packed = static_cast<std::uint8_t>((f.disposal & 7) << 2 | (f.transparent >= 0 ? 1 : 0));
        out.insert(out.end(), {0x21, 0xF9, 4, packed});
        // GIF counts delays in hundredths of a second.
        platform::AppendLe16(out, static_cast<std::uint32_t>(f.delay));
        out.push_back(static_cast<std::uint8_t>(f.transparent >= 0 ? f.transparent : 0));
        out.push_back(0);
        out.push_back(0x2C);
        platform::AppendLe16(out, static_cast<std::uint32_t>(f.left));
        platform::AppendLe16(out, static_cast<std::uint32_t>(f.top));
        platform::AppendLe16(out, static_cast<std::uint32_t>(f.picture.width));
        platform::AppendLe16(out, static_cast<std::uint32_t>(f.picture.height));
        std::uint8_t flags = f.interlaced ? 0x40 : 0;
        Bytes local;
        if (!f.picture.palette.empty()) {
            // A local table of the next power of two entries, at least two.
            int bits = 0;
            // 5 colours are 15 bytes: 6 and 12 are too few, 24 is enough, so bits ends at 2 and
            // the table has 8 entries. The palette must have no more than 256 colours, as the size
            // field has three bits and bits may not pass 7.
            while ((2 << bits) * 3 < static_cast<int>(f.picture.palette.size())) {
                ++bits;
            }
            local = f.picture.palette;
            local.resize(static_cast<std::size_t>(2 << bits) * 3, 0);
            // The top bit announces the local table, which replaces the global one for this frame;
            // the low bits give its size as 2 << bits entries.
            flags |= static_cast<std::uint8_t>(0x80 | bits);
        }
        out.push_back(flags);
        out.insert(out.end(), local.begin(), local.end());
        std::vector<std::uint8_t> indices = f.picture.indices;
        if (f.interlaced) {
            indices.clear();
            constexpr int kStart[] = {0, 4, 2, 1};
            constexpr int kStep[] = {8, 8, 4, 2};
            // Interlaced rows are stored in four passes: every eighth from 0, every eighth from 4,
            // every fourth from 2, then the odd ones. For a height of 8 that is 0, 4, 2, 6, 1, 3,
            // 5, 7.
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = kStart[pass]; y < f.picture.height; y += kStep[pass]) {
                    indices.insert(indices.end(), f.picture.indices.begin() + y * f.picture.width,
                                   f.picture.indices.begin() + (y + 1) * f.picture.width);
                }
            }
        }
        const Bytes data = GifLzw(indices);
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(0x3B);
    return out;
}

Bytes EncodeGif(const std::vector<IndexedPicture>& frames, const std::vector<int>& delays, int transparent)
{
    std::vector<GifFrameSpec> specs;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        GifFrameSpec spec;
        spec.picture = frames[f];
        spec.picture.palette.clear(); // every frame uses the global table
        // A frame without a delay of its own gets 0.
        spec.delay = f < delays.size() ? delays[f] : 0;
        spec.transparent = transparent;
        specs.push_back(spec);
    }
    // The first frame sets the screen size and the global palette for all, so there must be at
    // least one frame, and the other frames' indices are looked up in its colours.
    const IndexedPicture& first = frames.front();
    return EncodeGifFrames(first.width, first.height, first.palette, specs);
}

Bytes EncodeWbmp(int width, int height, const std::vector<std::uint8_t>& bits)
{
    // Multi-byte integers: seven bits a byte, most significant first, the high bit on all but the last.
    const auto integer = [](Bytes& out, std::uint32_t value) {
        // The low seven bits go in first, and higher groups are put in front of them: 300 is 0x2C
        // with 2 left over, so it becomes 82 2C. A value of 0 still gives one byte.
        Bytes groups{static_cast<std::uint8_t>(value & 0x7F)};
        for (value >>= 7; value != 0; value >>= 7) {
            groups.insert(groups.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
        }
        out.insert(out.end(), groups.begin(), groups.end());
    };
    // Type 0, plain black and white without compression, and a zero byte for the fixed header.
    Bytes out{0, 0};
    integer(out, static_cast<std::uint32_t>(width));
    integer(out, static_cast<std::uint32_t>(height));
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    for (int y = 0; y < height; ++y) {
        Bytes row(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            // A non-zero entry sets the bit, which is white in this format. The leftmost pixel is
            // the top bit: pixel 10 is bit 0x20 of byte 1.
            if (bits[static_cast<std::size_t>(y) * width + x] != 0) {
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The length field counts the data alone, while the checksum covers the name and the data. name
// must have at least four characters, as exactly four are copied.
Bytes PngChunk(const char* name, const Bytes& data)
{
    Bytes out;
    platform::AppendBe32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), name, name + 4);
    out.insert(out.end(), data.begin(), data.end());
    // CRC-32 of the name and the data, bit by bit (polynomial 0xEDB88320).
    std::uint32_t crc = 0xFFFFFFFFu;
    // The start is always 4, just past the length field.
    for (std::size_t i = out.size() - data.size() - 4; i < out.size(); ++i) {
        crc ^= out[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xEDB88320u : 0u);
        }
    }
    platform::AppendBe32(out, crc ^ 0xFFFFFFFFu);
    return out;
}

Bytes EmbeddedPng(const Picture& picture)
{
    const Bytes png = EncodePngRgba(picture);
    // Drops the 8-byte PNG signature, since an MNG holds an image as its bare chunks from IHDR to
    // IEND.
    return Bytes(png.begin() + 8, png.end());
}

Bytes MngStream(int width, int height, int ticksPerSecond, const Bytes& chunks)
{
    Bytes out{0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    // Seven big-endian fields make the 28 bytes of MHDR. The four zeros are the layer count, frame
    // count, play time and profile, which zero leaves unspecified.
    for (std::uint32_t field : {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                static_cast<std::uint32_t>(ticksPerSecond), 0u, 0u, 0u, 0u}) {
        platform::AppendBe32(header, field);
    }
    const Bytes mhdr = PngChunk("MHDR", header);
    out.insert(out.end(), mhdr.begin(), mhdr.end());
    out.insert(out.end(), chunks.begin(), chunks.end());
    const Bytes mend = PngChunk("MEND", {});
    out.insert(out.end(), mend.begin(), mend.end());
    return out;
}

Bytes EncodeMng(int ticksPerSecond, const std::vector<Picture>& frames, const std::vector<int>& delays, bool looping)
{
    Bytes chunks;
    const auto add = [&chunks](const Bytes& chunk) { chunks.insert(chunks.end(), chunk.begin(), chunk.end()); };
    // TERM goes in first, so it follows MHDR directly. Action 3 repeats the sequence, and
    // 0x7FFFFFFF stands for no limit on the repeats.
    if (looping) {
        Bytes term{3, 0};
        platform::AppendBe32(term, 0);
        platform::AppendBe32(term, 0x7FFFFFFF);
        add(PngChunk("TERM", term));
    }
    for (std::size_t f = 0; f < frames.size(); ++f) {
        // A missing or negative delay writes no FRAM, so the frame keeps the delay set before it:
        // with 10, -1, 5 the second frame also has 10. Delays are in ticks of ticksPerSecond.
        const int delay = f < delays.size() ? delays[f] : -1;
        if (delay >= 0) {
            // Framing mode 1, no name, the interframe delay changed from here on.
            Bytes fram{1, 0, 2, 0, 0, 0};
            platform::AppendBe32(fram, static_cast<std::uint32_t>(delay));
            add(PngChunk("FRAM", fram));
        }
        add(EmbeddedPng(frames[f]));
    }
    // The first frame gives the size of the whole stream, so frames must not be empty.
    return MngStream(frames.front().width, frames.front().height, ticksPerSecond, chunks);
}

Bytes EncodeWmf(int width, int height, int unitsPerInch, const std::vector<WmfRecord>& records)
{
    Bytes body;
    // Three words, two for the size and one for the function, are the shortest record, and the
    // closing one has just that length.
    std::uint32_t longest = 3;
    const auto record = [&body, &longest](const WmfRecord& r) {
        // Record sizes are in 16-bit words and include the size field itself: a rectangle with
        // four parameters counts 7.
        const std::uint32_t words = 3 + static_cast<std::uint32_t>(r.parameters.size());
        longest = std::max(longest, words);
        platform::AppendLe32(body, words);
        platform::AppendLe16(body, r.function);
        for (std::uint16_t p : r.parameters) {
            platform::AppendLe16(body, p);
        }
    };
    for (const WmfRecord& r : records) {
        record(r);
    }
    // The record with function 0 and no parameters ends the metafile; callers don't add it
    // themselves.
    record(WmfRecord{0x0000, {}});
    // The placeable header: key, handle, frame, units an inch, reserved, and the XOR of its ten words.
    Bytes out;
    platform::AppendLe32(out, 0x9AC6CDD7u);
    for (std::uint32_t word : {0u, 0u, 0u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                               static_cast<std::uint32_t>(unitsPerInch)}) {
        platform::AppendLe16(out, word);
    }
    platform::AppendLe32(out, 0);
    std::uint16_t checksum = 0;
    // out holds exactly the 20 bytes before the checksum at this point, so the loop has to run
    // before anything else is appended.
    for (std::size_t i = 0; i < out.size(); i += 2) {
        checksum ^= platform::LoadLe16(out.data() + i);
    }
    platform::AppendLe16(out, checksum);
    // The metafile header: on disk, 9 words, version 3, size in words, objects, longest record, 0.
    platform::AppendLe16(out, 1);
    platform::AppendLe16(out, 9);
    platform::AppendLe16(out, 0x0300);
    // The size counts this header's 9 words and the records, but not the placeable header in
    // front. A body with only the closing record is 6 bytes, so the field says 12.
    platform::AppendLe32(out, static_cast<std::uint32_t>(9 + body.size() / 2));
    platform::AppendLe16(out, 4);
    // The longest record in words, gathered while the records were written; this is why the body
    // is built before the headers.
    platform::AppendLe32(out, longest);
    platform::AppendLe16(out, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<WmfRecord> WmfFilledRectangle(int left, int top, int right, int bottom, std::uint32_t colour)
{
    // The colour has red in its low byte, then green and blue, the reverse of the pictures' words:
    // 0x000000FF is red and splits into 0x00FF and 0.
    const auto low = static_cast<std::uint16_t>(colour);
    const auto high = static_cast<std::uint16_t>(colour >> 16);
    // Objects are known by the order of their creation, so the brush is 0 and the pen 1, and
    // swapping the two creations would break the selections. With no pen the rectangle gets no
    // outline, only its fill.
    return {
        {0x02FC, {0, low, high, 0}}, // CREATEBRUSHINDIRECT: solid
        {0x012D, {0}},               // SELECTOBJECT
        {0x02FA, {5, 0, 0, 0, 0}},   // CREATEPENINDIRECT: no pen
        {0x012D, {1}},               // SELECTOBJECT
        {0x041B,                     // RECTANGLE: bottom, right, top, left
         {static_cast<std::uint16_t>(bottom), static_cast<std::uint16_t>(right), static_cast<std::uint16_t>(top),
          static_cast<std::uint16_t>(left)}},
        {0x01F0, {0}}, // DELETEOBJECT
        {0x01F0, {1}}, // DELETEOBJECT
    };
}

Bytes WmfWithText()
{
    std::vector<WmfRecord> records = WmfFilledRectangle(0, 0, 600, 300, 0x00FFFFFF);
    // Height, width, escapement, orientation, weight, then eight bytes of flags, then the face's
    // name with its end, in words.
    std::vector<std::uint16_t> font = {static_cast<std::uint16_t>(-40), 0, 0, 0, 700, 0, 0, 0, 0};
    // The length is given because the text holds its own end character, which would otherwise be
    // left out. Nine letters and that character make 10 bytes, an even number, so face[i + 1]
    // stays inside the string.
    const std::string face("Helvetica\0", 10);
    for (std::size_t i = 0; i < face.size(); i += 2) {
        // The first character goes in the low byte, so that the little-endian words spell the name
        // in order on disk: "He" is 0x6548.
        font.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(face[i]) |
                                                  (static_cast<unsigned char>(face[i + 1]) << 8)));
    }
    records.push_back({0x02FB, font});                          // create the font
    records.push_back({0x012D, {2}});                           // select it (the brush and pen are 0 and 1)
    records.push_back({0x0209, {0, 0}});                        // black text
    records.push_back({0x0102, {1}});                           // on a transparent ground
    records.push_back({0x0521, {2, 'H' | ('i' << 8), 60, 20}}); // "Hi" at 20, 60
    return EncodeWmf(600, 300, 1440, records);
}

// The array is a complete file. Its segment lengths and coded data depend on each other, so
// replace it as a whole instead of changing single bytes.
Bytes SmallJpeg()
{
    return {
        0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01,
        0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02, 0x01, 0x01, 0x01, 0x02,
        0x02, 0x02, 0x02, 0x02, 0x04, 0x03, 0x02, 0x02, 0x02, 0x02, 0x05, 0x04, 0x04, 0x03, 0x04, 0x06, 0x05, 0x06,
        0x06, 0x06, 0x05, 0x06, 0x06, 0x06, 0x07, 0x09, 0x08, 0x06, 0x07, 0x09, 0x07, 0x06, 0x06, 0x08, 0x0B, 0x08,
        0x09, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x06, 0x08, 0x0B, 0x0C, 0x0B, 0x0A, 0x0C, 0x09, 0x0A, 0x0A, 0x0A, 0xFF,
        0xDB, 0x00, 0x43, 0x01, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x05, 0x03, 0x03, 0x05, 0x0A, 0x07, 0x06, 0x07,
        0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A,
        0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A,
        0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0xFF, 0xC0, 0x00, 0x11,
        0x08, 0x00, 0x08, 0x00, 0x08, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xC4, 0x00,
        0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x08, 0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xC4, 0x00, 0x15, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x09, 0xFF, 0xC4, 0x00, 0x14, 0x11, 0x01, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA, 0x00,
        0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00, 0x97, 0xC0, 0x09, 0xAA, 0x03, 0xFF, 0xD9,
    };
}

Bytes SmallCmykJpeg()
{
    return {0xFF, 0xD8, 0xFF, 0xEE, 0x00, 0x0E, 0x41, 0x64, 0x6F, 0x62, 0x65, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00,
            0xFF, 0xDB, 0x00, 0x43, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
            0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
            0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
            0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0xFF, 0xC0, 0x00,
            0x14, 0x08, 0x00, 0x08, 0x00, 0x08, 0x04, 0x43, 0x11, 0x00, 0x4D, 0x11, 0x00, 0x59, 0x11, 0x00, 0x4B, 0x11,
            0x00, 0xFF, 0xC4, 0x00, 0x1F, 0x00, 0x00, 0x01, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0xFF, 0xC4,
            0x00, 0xB5, 0x10, 0x00, 0x02, 0x01, 0x03, 0x03, 0x02, 0x04, 0x03, 0x05, 0x05, 0x04, 0x04, 0x00, 0x00, 0x01,
            0x7D, 0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22,
            0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62,
            0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36,
            0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
            0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A,
            0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2,
            0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2,
            0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1,
            0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9,
            0xFA, 0xFF, 0xDA, 0x00, 0x0E, 0x04, 0x43, 0x00, 0x4D, 0x00, 0x59, 0x00, 0x4B, 0x00, 0x00, 0x3F, 0x00, 0xFE,
            0xFE, 0x2B, 0xF3, 0xDE, 0xBF, 0x3D, 0xEB, 0xFA, 0x40, 0xAF, 0xFF, 0xD9};
}

} // namespace testimages
