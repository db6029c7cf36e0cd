#include "tests/support/TestImageFiles.h"

#include "platform/ByteOrder.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace testimages {

namespace {

void PutBgra(Bytes& out, std::uint32_t argb, bool withAlpha)
{
    out.push_back(static_cast<std::uint8_t>(argb));
    out.push_back(static_cast<std::uint8_t>(argb >> 8));
    out.push_back(static_cast<std::uint8_t>(argb >> 16));
    if (withAlpha) {
        out.push_back(static_cast<std::uint8_t>(argb >> 24));
    }
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t length)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

void PngChunk(Bytes& out, const char* type, const Bytes& body)
{
    platform::AppendBe32(out, static_cast<std::uint32_t>(body.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    platform::AppendBe32(out, Crc32(typed.data(), typed.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks.
Bytes StoredZlib(const Bytes& raw)
{
    Bytes out{0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        out.push_back(at + n == raw.size() ? 1 : 0);
        platform::AppendLe16(out, static_cast<std::uint32_t>(n));
        platform::AppendLe16(out, static_cast<std::uint32_t>(~n & 0xFFFF));
        out.insert(out.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
    } while (at < raw.size());
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    platform::AppendBe32(out, (b << 16) | a);
    return out;
}

Bytes PngFile(int width, int height, std::uint8_t colourType, const Bytes& rows, const Bytes& palette,
              const Bytes& trns)
{
    Bytes out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    platform::AppendBe32(header, static_cast<std::uint32_t>(width));
    platform::AppendBe32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    PngChunk(out, "IHDR", header);
    if (!palette.empty()) {
        PngChunk(out, "PLTE", palette);
    }
    if (!trns.empty()) {
        PngChunk(out, "tRNS", trns);
    }
    PngChunk(out, "IDAT", StoredZlib(rows));
    PngChunk(out, "IEND", {});
    return out;
}

void BmpHeaders(Bytes& out, int width, int height, int bits, std::uint32_t paletteBytes, std::uint32_t imageBytes)
{
    const std::uint32_t offset = 14 + 40 + paletteBytes;
    out.insert(out.end(), {'B', 'M'});
    platform::AppendLe32(out, offset + imageBytes);
    platform::AppendLe32(out, 0);
    platform::AppendLe32(out, offset);
    platform::AppendLe32(out, 40);
    platform::AppendLe32(out, static_cast<std::uint32_t>(width));
    platform::AppendLe32(out, static_cast<std::uint32_t>(height));
    platform::AppendLe16(out, 1);
    platform::AppendLe16(out, static_cast<std::uint32_t>(bits));
    platform::AppendLe32(out, 0);
    platform::AppendLe32(out, imageBytes);
    platform::AppendLe32(out, 2835);
    platform::AppendLe32(out, 2835);
    platform::AppendLe32(out, bits == 8 ? 256 : 0);
    platform::AppendLe32(out, 0);
}

// GIF's variable-length LZW, kept at 9-bit codes by a clear code every 250 pixels.
Bytes GifLzw(const std::vector<std::uint8_t>& indices)
{
    Bytes packed;
    std::uint32_t bits = 0;
    int count = 0;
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
        if (i % 250 == 0) {
            emit(256);
        }
        emit(indices[i]);
    }
    emit(257);
    if (count > 0) {
        packed.push_back(static_cast<std::uint8_t>(bits));
    }
    Bytes out{8};
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), packed.begin() + at, packed.begin() + at + n);
    }
    out.push_back(0);
    return out;
}

Bytes FullPalette(const Bytes& palette)
{
    Bytes full(768, 0);
    std::copy(palette.begin(), palette.begin() + std::min<std::size_t>(palette.size(), 768), full.begin());
    return full;
}

} // namespace

Bytes EncodeBmp24(const Picture& picture)
{
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(picture.width) * 3 + 3) & ~3u;
    Bytes out;
    BmpHeaders(out, picture.width, picture.height, 24, 0, rowBytes * picture.height);
    for (int y = picture.height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < picture.width; ++x) {
            PutBgra(out, picture.argb[y * picture.width + x], false);
        }
        out.resize(start + rowBytes, 0);
    }
    return out;
}

Bytes EncodeBmp8(const IndexedPicture& picture)
{
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(picture.width) + 3) & ~3u;
    Bytes out;
    BmpHeaders(out, picture.width, picture.height, 8, 1024, rowBytes * picture.height);
    const Bytes palette = FullPalette(picture.palette);
    for (int i = 0; i < 256; ++i) {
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
    Bytes rows;
    for (int y = 0; y < picture.height; ++y) {
        rows.push_back(0);
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t p = picture.argb[y * picture.width + x];
            rows.insert(rows.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                     static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
        }
    }
    return PngFile(picture.width, picture.height, 6, rows, {}, {});
}

namespace {

// The rows of an indexed PNG: each row's filter byte (none), then its indices.
Bytes IndexedRows(const IndexedPicture& picture)
{
    Bytes rows;
    for (int y = 0; y < picture.height; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), picture.indices.begin() + y * picture.width,
                    picture.indices.begin() + (y + 1) * picture.width);
    }
    return rows;
}

} // namespace

Bytes EncodePngIndexed(const IndexedPicture& picture, int transparent)
{
    const Bytes rows = IndexedRows(picture);
    Bytes trns;
    if (transparent >= 0) {
        trns.assign(static_cast<std::size_t>(transparent) + 1, 255);
        trns[transparent] = 0;
    }
    return PngFile(picture.width, picture.height, 3, rows, picture.palette, trns);
}

Bytes EncodePngIndexedAlpha(const IndexedPicture& picture, const std::vector<std::uint8_t>& alphas)
{
    const Bytes rows = IndexedRows(picture);
    return PngFile(picture.width, picture.height, 3, rows, picture.palette, alphas);
}

Bytes EncodeTga32(const Picture& picture)
{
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
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(picture.width) + 1) & ~1u;
    Bytes out{10, 5, 1, 8};
    platform::AppendLe16(out, 0);
    platform::AppendLe16(out, 0);
    platform::AppendLe16(out, static_cast<std::uint32_t>(picture.width - 1));
    platform::AppendLe16(out, static_cast<std::uint32_t>(picture.height - 1));
    platform::AppendLe16(out, 72);
    platform::AppendLe16(out, 72);
    out.resize(out.size() + 48, 0);
    out.push_back(0);
    out.push_back(1);
    platform::AppendLe16(out, rowBytes);
    platform::AppendLe16(out, 1);
    out.resize(128, 0);
    for (int y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < rowBytes; ++x) {
            const std::uint8_t v =
                x < static_cast<std::uint32_t>(picture.width) ? picture.indices[y * picture.width + x] : 0;
            if (v >= 0xC0) {
                out.push_back(0xC1);
            }
            out.push_back(v);
        }
    }
    out.push_back(12);
    const Bytes palette = FullPalette(picture.palette);
    out.insert(out.end(), palette.begin(), palette.end());
    return out;
}

Bytes EncodeIco32(const Picture& picture)
{
    const std::uint32_t maskRow = ((static_cast<std::uint32_t>(picture.width) + 31) / 32) * 4;
    const std::uint32_t imageBytes = 40 + picture.width * picture.height * 4 + maskRow * picture.height;
    Bytes out;
    platform::AppendLe16(out, 0);
    platform::AppendLe16(out, 1);
    platform::AppendLe16(out, 1);
    out.push_back(static_cast<std::uint8_t>(picture.width));
    out.push_back(static_cast<std::uint8_t>(picture.height));
    out.push_back(0);
    out.push_back(0);
    platform::AppendLe16(out, 1);
    platform::AppendLe16(out, 32);
    platform::AppendLe32(out, imageBytes);
    platform::AppendLe32(out, 22);
    platform::AppendLe32(out, 40);
    platform::AppendLe32(out, static_cast<std::uint32_t>(picture.width));
    platform::AppendLe32(out, static_cast<std::uint32_t>(picture.height * 2));
    platform::AppendLe16(out, 1);
    platform::AppendLe16(out, 32);
    for (int i = 0; i < 6; ++i) {
        platform::AppendLe32(out, 0);
    }
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) {
            PutBgra(out, picture.argb[y * picture.width + x], true);
        }
    }
    out.resize(out.size() + maskRow * picture.height, 0);
    return out;
}

Bytes EncodeTiffRgb(const Picture& picture)
{
    const std::uint32_t stripBytes = static_cast<std::uint32_t>(picture.width * picture.height * 3);
    Bytes out{'I', 'I', 42, 0};
    platform::AppendLe32(out, 8);
    const std::uint32_t entries = 9;
    const std::uint32_t bitsOffset = 8 + 2 + entries * 12 + 4;
    const std::uint32_t dataOffset = bitsOffset + 6;
    platform::AppendLe16(out, entries);
    auto entry = [&](std::uint32_t tag, std::uint32_t type, std::uint32_t count, std::uint32_t value) {
        platform::AppendLe16(out, tag);
        platform::AppendLe16(out, type);
        platform::AppendLe32(out, count);
        if (type == 3 && count == 1) {
            platform::AppendLe16(out, value);
            platform::AppendLe16(out, 0);
        } else {
            platform::AppendLe32(out, value);
        }
    };
    entry(256, 3, 1, static_cast<std::uint32_t>(picture.width));
    entry(257, 3, 1, static_cast<std::uint32_t>(picture.height));
    entry(258, 3, 3, bitsOffset);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, dataOffset);
    entry(277, 3, 1, 3);
    entry(278, 3, 1, static_cast<std::uint32_t>(picture.height));
    entry(279, 4, 1, stripBytes);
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

Bytes EncodeGif(const std::vector<IndexedPicture>& frames, const std::vector<int>& delays, int transparent)
{
    const IndexedPicture& first = frames.front();
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    platform::AppendLe16(out, static_cast<std::uint32_t>(first.width));
    platform::AppendLe16(out, static_cast<std::uint32_t>(first.height));
    out.insert(out.end(), {0xF7, 0, 0}); // global table of 256 entries
    const Bytes palette = FullPalette(first.palette);
    out.insert(out.end(), palette.begin(), palette.end());
    if (frames.size() > 1) {
        const Bytes loop{0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
        out.insert(out.end(), loop.begin(), loop.end());
    }
    for (std::size_t f = 0; f < frames.size(); ++f) {
        out.insert(out.end(), {0x21, 0xF9, 4, static_cast<std::uint8_t>(transparent >= 0 ? 0x05 : 0x04)});
        platform::AppendLe16(out, static_cast<std::uint32_t>(f < delays.size() ? delays[f] : 0));
        out.push_back(static_cast<std::uint8_t>(transparent >= 0 ? transparent : 0));
        out.push_back(0);
        out.push_back(0x2C);
        platform::AppendLe16(out, 0);
        platform::AppendLe16(out, 0);
        platform::AppendLe16(out, static_cast<std::uint32_t>(frames[f].width));
        platform::AppendLe16(out, static_cast<std::uint32_t>(frames[f].height));
        out.push_back(0);
        const Bytes data = GifLzw(frames[f].indices);
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(0x3B);
    return out;
}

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

} // namespace testimages
