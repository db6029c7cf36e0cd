// BMP, ICO, TGA and PCX through the loaders of SDL and SDL2_image, each called by name for its own
// format, never through SDL2_image's sniffing entry points (which pick a loader by the content and
// so would put every loader in reach of outside bytes). An 8-bit surface with a palette stays
// paletted; every other surface is converted to 32-bit.
#include "platform/sdl/SdlImageDecode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/ByteOrder.h"
#include "platform/image/DecodeSupport.h"

namespace platform::image {

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct RwFree {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RwPtr = std::unique_ptr<SDL_RWops, RwFree>;

// Appends a 32-bit surface's pixels as blue, green, red, alpha. With a colour key (and no alpha
// channel) the key's pixels get alpha 0 and are counted.
void AppendTrueColour(SDL_Surface* converted, bool keyed, Uint32 keyRgb, DecodedImage* out)
{
    const std::size_t rowBytes = static_cast<std::size_t>(converted->w) * 4;
    const std::size_t start = out->pixels.size();
    out->pixels.resize(start + rowBytes * converted->h);
    std::uint8_t* dest = out->pixels.data() + start;
    const auto* rows = static_cast<const std::uint8_t*>(converted->pixels);
    for (int y = 0; y < converted->h; ++y) {
        // ARGB8888 words are blue, green, red, alpha in memory on this little-endian target.
        std::memcpy(dest + y * rowBytes, rows + static_cast<std::size_t>(y) * converted->pitch, rowBytes);
    }
    if (!keyed) {
        return;
    }
    for (std::size_t i = start; i < out->pixels.size(); i += 4) {
        const Uint32 rgb = out->pixels[i] | (out->pixels[i + 1] << 8) | (out->pixels[i + 2] << 16);
        if (rgb == keyRgb) {
            out->pixels[i + 3] = 0;
            ++out->keyPixels;
        } else {
            out->pixels[i + 3] = 255;
        }
    }
}

bool DecodePaletted(SDL_Surface* surface, DecodedImage* out, std::string* error, std::uint64_t maxBytes)
{
    const SDL_Palette* palette = surface->format->palette;
    const int entries = palette->ncolors < 256 ? palette->ncolors : 256;
    Uint32 key = 0;
    const bool keyed = SDL_GetColorKey(surface, &key) == 0 && key < 256;
    // Entries that are neither opaque nor the key's own transparent one make per-pixel alpha.
    bool alpha = false;
    for (int i = 0; i < entries; ++i) {
        if (palette->colors[i].a != 255 && !(keyed && static_cast<Uint32>(i) == key)) {
            alpha = true;
        }
    }
    if (!CheckSize(surface->w, surface->h, 1, alpha ? 2 : 1, maxBytes, error)) {
        return false;
    }
    out->paletted = true;
    out->hasAlpha = alpha;
    out->transparent = keyed;
    out->transparentIndex = keyed ? static_cast<int>(key) : -1;
    out->palette.resize(static_cast<std::size_t>(entries) * 3);
    for (int i = 0; i < entries; ++i) {
        out->palette[i * 3] = palette->colors[i].r;
        out->palette[i * 3 + 1] = palette->colors[i].g;
        out->palette[i * 3 + 2] = palette->colors[i].b;
    }
    const int bytes = alpha ? 2 : 1;
    out->pixels.resize(static_cast<std::size_t>(surface->w) * surface->h * bytes);
    const auto* rows = static_cast<const std::uint8_t*>(surface->pixels);
    std::size_t at = 0;
    for (int y = 0; y < surface->h; ++y) {
        const std::uint8_t* row = rows + static_cast<std::size_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            std::uint8_t index = row[x];
            // An index past the palette would read past it later: it becomes the last entry.
            if (index >= entries) {
                index = static_cast<std::uint8_t>(entries - 1);
            }
            out->pixels[at++] = index;
            if (alpha) {
                out->pixels[at++] = (keyed && index == key) ? 0 : palette->colors[index].a;
            } else if (keyed && index == key) {
                ++out->keyPixels;
            }
        }
    }
    return true;
}

bool DecodeTrueColour(SDL_Surface* surface, DecodedImage* out, std::string* error, std::uint64_t maxBytes)
{
    if (!CheckSize(surface->w, surface->h, 1, 4, maxBytes, error)) {
        return false;
    }
    Uint32 key = 0;
    const bool alphaChannel = surface->format->Amask != 0;
    const bool keyed = !alphaChannel && SDL_GetColorKey(surface, &key) == 0;
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    if (keyed) {
        SDL_GetRGB(key, surface->format, &r, &g, &b);
        // Converted without its key, so that the key's pixels keep their colour for the comparison.
        SDL_SetColorKey(surface, SDL_FALSE, 0);
    }
    SurfacePtr converted(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) {
        return Fail(error, std::string("cannot convert the pixels: ") + SDL_GetError());
    }
    out->transparent = keyed;
    out->transparentColour = static_cast<std::uint32_t>(r) | (g << 8) | (b << 16);
    const Uint32 keyBgr = static_cast<Uint32>(b) | (g << 8) | (r << 16);
    AppendTrueColour(converted.get(), keyed, keyBgr, out);
    // An alpha channel that is opaque everywhere (a TIFF, an icon without mask) means nothing.
    out->hasAlpha = alphaChannel && AnyTranslucent(out->pixels);
    return true;
}

// Checks every image of an icon file: each entry points at a bitmap header or a PNG whose own size
// is what the library allocates for.
bool CheckIcon(const std::uint8_t* d, std::size_t n, std::uint64_t maxBytes, std::string* error)
{
    if (n < 6) {
        return true;
    }
    const std::uint32_t count = LoadLe16(d + 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t entry = 6 + 16ull * i;
        if (entry + 16 > n) {
            break;
        }
        const std::uint64_t at = LoadLe32(d + entry + 12);
        std::int64_t w = -1;
        std::int64_t h = -1;
        if (at + 24 <= n && d[at] == 0x89 && d[at + 1] == 'P') {
            w = LoadBe32(d + at + 16);
            h = LoadBe32(d + at + 20);
        } else if (at + 12 <= n) {
            w = LoadLe32Signed(d + at + 4);
            h = LoadLe32Signed(d + at + 8);
            h = (h < 0 ? -h : h) / 2; // the height counts the mask as well
        }
        if (w >= 0 && h >= 0 &&
            !CheckSize(static_cast<int>(std::min<std::int64_t>(w, 1 << 30)),
                       static_cast<int>(std::min<std::int64_t>(h, 1 << 30)), 1, 4, maxBytes, error)) {
            return false;
        }
    }
    return true;
}

// A header's size, which must pass the limits before a loader allocates for it.
bool CheckDeclaredSize(std::int64_t w, std::int64_t h, std::uint64_t maxBytes, std::string* error)
{
    return CheckSize(std::min<std::int64_t>(w, 1 << 30), std::min<std::int64_t>(h, 1 << 30), 1, 4, maxBytes, error);
}

bool CheckBmp(const std::uint8_t* d, std::size_t n, std::uint64_t maxBytes, std::string* error)
{
    if (n < 26 || d[0] != 'B' || d[1] != 'M') {
        return Fail(error, "not a BMP file");
    }
    if (LoadLe32(d + 14) == 12) {
        return CheckDeclaredSize(LoadLe16(d + 18), LoadLe16(d + 20), maxBytes, error);
    }
    const std::int64_t h = LoadLe32Signed(d + 22);
    return CheckDeclaredSize(LoadLe32Signed(d + 18), h < 0 ? -h : h, maxBytes, error);
}

bool CheckTga(const std::uint8_t* d, std::size_t n, std::uint64_t maxBytes, std::string* error)
{
    // A TGA has no signature: its header must at least name a colour-map kind, an image kind and a
    // depth that the format has.
    const std::uint8_t mapKind = n >= 18 ? d[1] : 0xFF;
    const std::uint8_t imageKind = n >= 18 ? d[2] : 0;
    const std::uint8_t depth = n >= 18 ? d[16] : 0;
    const bool kindKnown =
        imageKind == 1 || imageKind == 2 || imageKind == 3 || imageKind == 9 || imageKind == 10 || imageKind == 11;
    const bool depthKnown = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (mapKind > 1 || !kindKnown || !depthKnown) {
        return Fail(error, "not a TGA file");
    }
    return CheckDeclaredSize(LoadLe16(d + 12), LoadLe16(d + 14), maxBytes, error);
}

bool CheckPcx(const std::uint8_t* d, std::size_t n, std::uint64_t maxBytes, std::string* error)
{
    if (n < 128 || d[0] != 10 || d[2] != 1) {
        return Fail(error, "not a PCX file");
    }
    const std::int64_t w = static_cast<std::int64_t>(LoadLe16(d + 8)) - LoadLe16(d + 4) + 1;
    const std::int64_t h = static_cast<std::int64_t>(LoadLe16(d + 10)) - LoadLe16(d + 6) + 1;
    const std::uint32_t bits = d[3];
    const std::uint32_t planes = d[65];
    const std::uint32_t lineBytes = LoadLe16(d + 66);
    // The library takes the line length as signed and each plane's line must hold the row.
    if (planes < 1 || planes > 4 || lineBytes >= 0x8000 || w < 1 ||
        lineBytes < (static_cast<std::uint64_t>(w) * bits + 7) / 8) {
        return Fail(error, "the PCX header is not sound");
    }
    return CheckDeclaredSize(w, h, maxBytes, error);
}

// The signature of the declared format and the size its header declares, so that content of
// another format never reaches a loader and a header asking for more than the cap costs nothing.
bool CheckHeader(const std::uint8_t* d, std::size_t n, ImageFileType type, std::uint64_t maxBytes, std::string* error)
{
    switch (type) {
    case ImageFileType::Bmp:
        return CheckBmp(d, n, maxBytes, error);
    case ImageFileType::Tga:
        return CheckTga(d, n, maxBytes, error);
    case ImageFileType::Pcx:
        return CheckPcx(d, n, maxBytes, error);
    case ImageFileType::Ico:
        if (n < 6 || LoadLe16(d) != 0 || LoadLe16(d + 2) != 1 || LoadLe16(d + 4) == 0) {
            return Fail(error, "not an icon file");
        }
        return CheckIcon(d, n, maxBytes, error);
    default:
        return Fail(error, "this image format is not read through SDL");
    }
}

SDL_Surface* Load(SDL_RWops* rw, ImageFileType type)
{
    switch (type) {
    case ImageFileType::Bmp:
        return IMG_LoadBMP_RW(rw);
    case ImageFileType::Ico:
        return IMG_LoadICO_RW(rw);
    case ImageFileType::Tga:
        return IMG_LoadTGA_RW(rw);
    case ImageFileType::Pcx:
        return IMG_LoadPCX_RW(rw);
    default:
        return nullptr;
    }
}

} // namespace

bool DecodeWithSdl(const std::uint8_t* data, std::size_t length, ImageFileType type, DecodedImage* out,
                   std::string* error, std::uint64_t maxBytes)
{
    if (length > static_cast<std::size_t>(INT32_MAX)) {
        return Fail(error, "the image file is too long");
    }
    if (!CheckHeader(data, length, type, maxBytes, error)) {
        return false;
    }
    RwPtr rw(SDL_RWFromConstMem(data, static_cast<int>(length)));
    if (!rw) {
        return Fail(error, std::string("cannot read the bytes: ") + SDL_GetError());
    }
    SurfacePtr surface(Load(rw.get(), type));
    if (!surface) {
        return Fail(error, std::string("cannot decode the image: ") + IMG_GetError());
    }
    out->width = surface->w;
    out->height = surface->h;
    out->frameCount = 1;
    const bool indexed = surface->format->BitsPerPixel == 8 && surface->format->palette != nullptr &&
                         surface->format->palette->ncolors > 0;
    if (indexed) {
        return DecodePaletted(surface.get(), out, error, maxBytes);
    }
    return DecodeTrueColour(surface.get(), out, error, maxBytes);
}

} // namespace platform::image
