// DecodeImage through SDL2_image. An 8-bit surface with a palette stays paletted; every other
// surface is converted to 32-bit. An animation (GIF of several frames) becomes 32-bit frames of
// the animation's size with their delays.
#include "platform/ImageDecode.h"

#include "platform/ByteOrder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace platform {

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct AnimationFree {
    void operator()(IMG_Animation* a) const { IMG_FreeAnimation(a); }
};
using AnimationPtr = std::unique_ptr<IMG_Animation, AnimationFree>;

struct RwFree {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RwPtr = std::unique_ptr<SDL_RWops, RwFree>;

// SDL_image's name of a type, or null for one it cannot read.
const char* SdlTypeName(ImageFileType type)
{
    switch (type) {
    case ImageFileType::Bmp:
        return "BMP";
    case ImageFileType::Gif:
        return "GIF";
    case ImageFileType::Jpeg:
        return "JPG";
    case ImageFileType::Png:
        return "PNG";
    case ImageFileType::Ico:
        return "ICO";
    case ImageFileType::Tiff:
        return "TIF";
    case ImageFileType::Tga:
        return "TGA";
    case ImageFileType::Pcx:
        return "PCX";
    case ImageFileType::Mng:
    case ImageFileType::Wbmp:
    case ImageFileType::Wmf:
        return nullptr;
    }
    return nullptr;
}

void StartLoaders()
{
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_TIF); });
}

bool Fail(std::string* error, const std::string& why)
{
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

// Checks a w x h x frames x bytes image against the limits, in 64-bit arithmetic.
bool CheckSize(int width, int height, std::uint64_t frames, std::uint64_t bytesPerPixel, std::uint64_t maxBytes,
               std::string* error)
{
    if (width <= 0 || height <= 0 || frames == 0) {
        return Fail(error, "the image has no pixels");
    }
    if (width > 65535 || height > 65535) {
        return Fail(error, "the image is " + std::to_string(width) + " x " + std::to_string(height) +
                               ", a side is longer than 65535");
    }
    const std::uint64_t bytes =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * frames * bytesPerPixel;
    if (bytes > maxBytes) {
        return Fail(error,
                    "the image needs " + std::to_string(bytes) + " bytes, more than " + std::to_string(maxBytes));
    }
    return true;
}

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

bool AnyTranslucent(const DecodedImage& image)
{
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 255) {
            return true;
        }
    }
    return false;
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
    out->hasAlpha = alphaChannel && AnyTranslucent(*out);
    return true;
}

// The delay of each image of a GIF file in hundredths of a second, as its graphic control blocks
// give them (0 where a frame has none). SDL_image replaces a delay of 0 by its own default, so
// the file is read again for them. Stops at the first block that does not fit the bytes.
std::vector<std::uint32_t> GifDelays(const std::uint8_t* data, std::size_t length)
{
    std::vector<std::uint32_t> delays;
    std::size_t at = 13;
    if (length < at) {
        return delays;
    }
    if ((data[10] & 0x80) != 0) {
        at += 3u << ((data[10] & 7) + 1);
    }
    // Skips a chain of sub-blocks; false when it runs past the end.
    auto skipBlocks = [&]() {
        while (at < length) {
            const std::size_t size = data[at++];
            if (size == 0) {
                return true;
            }
            at += size;
        }
        return false;
    };
    std::uint32_t pending = 0;
    while (at < length) {
        const std::uint8_t kind = data[at++];
        if (kind == 0x21) {
            if (at >= length) {
                break;
            }
            const std::uint8_t label = data[at++];
            if (label == 0xF9 && at + 5 <= length && data[at] == 4) {
                pending = LoadLe16(data + at + 2);
            }
            if (!skipBlocks()) {
                break;
            }
        } else if (kind == 0x2C) {
            if (at + 10 > length) {
                break;
            }
            const std::uint8_t packed = data[at + 8];
            at += 9;
            if ((packed & 0x80) != 0) {
                at += 3u << ((packed & 7) + 1);
            }
            ++at; // the LZW minimum code size
            if (!skipBlocks()) {
                break;
            }
            delays.push_back(pending);
            pending = 0;
        } else {
            break;
        }
    }
    return delays;
}

bool DecodeAnimation(IMG_Animation* animation, const std::vector<std::uint32_t>& fileDelays, DecodedImage* out,
                     std::string* error, std::uint64_t maxBytes)
{
    if (!CheckSize(animation->w, animation->h, static_cast<std::uint64_t>(animation->count), 4, maxBytes, error)) {
        return false;
    }
    out->width = animation->w;
    out->height = animation->h;
    for (int f = 0; f < animation->count; ++f) {
        SDL_Surface* frame = animation->frames[f];
        if (frame == nullptr || frame->w != animation->w || frame->h != animation->h) {
            return Fail(error, "frame " + std::to_string(f) + " has another size");
        }
        SurfacePtr converted(SDL_ConvertSurfaceFormat(frame, SDL_PIXELFORMAT_ARGB8888, 0));
        if (!converted) {
            return Fail(error, std::string("cannot convert frame ") + std::to_string(f) + ": " + SDL_GetError());
        }
        AppendTrueColour(converted.get(), false, 0, out);
        const bool fromFile = fileDelays.size() == static_cast<std::size_t>(animation->count);
        const int sdlDelay = animation->delays[f] > 0 ? animation->delays[f] : 0;
        out->delaysMs.push_back(fromFile ? fileDelays[f] * 10 : static_cast<std::uint32_t>(sdlDelay));
    }
    out->frameCount = animation->count;
    out->hasAlpha = AnyTranslucent(*out);
    return true;
}

// The size a JPEG's frame header declares, or false when no frame header is found.
bool JpegSize(const std::uint8_t* d, std::size_t n, std::int64_t* w, std::int64_t* h)
{
    std::size_t at = 2;
    while (at + 9 <= n) {
        if (d[at] != 0xFF) {
            return false;
        }
        const std::uint8_t marker = d[at + 1];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            *h = LoadBe16(d + at + 5);
            *w = LoadBe16(d + at + 7);
            return true;
        }
        at += 2 + LoadBe16(d + at + 2);
    }
    return false;
}

// The size the first directory of a TIFF file declares, or false when it does not say.
bool TiffSize(const std::uint8_t* d, std::size_t n, std::int64_t* w, std::int64_t* h)
{
    if (n < 8 || !((d[0] == 'I' && d[1] == 'I') || (d[0] == 'M' && d[1] == 'M'))) {
        return false;
    }
    const bool little = d[0] == 'I';
    auto u16 = [&](std::size_t at) { return little ? LoadLe16(d + at) : LoadBe16(d + at); };
    auto u32 = [&](std::size_t at) { return little ? LoadLe32(d + at) : LoadBe32(d + at); };
    const std::uint64_t directory = u32(4);
    if (directory + 2 > n) {
        return false;
    }
    const std::uint32_t count = u16(directory);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t entry = directory + 2 + 12ull * i;
        if (entry + 12 > n) {
            break;
        }
        const std::uint32_t tag = u16(entry);
        const std::uint32_t kind = u16(entry + 2);
        if (tag != 256 && tag != 257) {
            continue;
        }
        const std::int64_t value = kind == 3 ? u16(entry + 8) : kind == 4 ? u32(entry + 8) : -1;
        (tag == 256 ? *w : *h) = value;
    }
    return *w >= 0 && *h >= 0;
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

// Reads the size a file's header declares, before a library allocates anything for it, so that
// a header asking for more than the cap is refused at no cost.
bool CheckHeader(const std::uint8_t* d, std::size_t n, ImageFileType type, std::uint64_t maxBytes, std::string* error)
{
    std::int64_t w = -1;
    std::int64_t h = -1;
    switch (type) {
    case ImageFileType::Png:
        if (n >= 24) {
            w = LoadBe32(d + 16);
            h = LoadBe32(d + 20);
        }
        break;
    case ImageFileType::Gif:
        if (n >= 10) {
            w = LoadLe16(d + 6);
            h = LoadLe16(d + 8);
        }
        break;
    case ImageFileType::Tga:
        if (n >= 16) {
            w = LoadLe16(d + 12);
            h = LoadLe16(d + 14);
        }
        break;
    case ImageFileType::Bmp:
        if (n >= 26 && LoadLe16(d + 14) == 12) {
            w = LoadLe16(d + 18);
            h = LoadLe16(d + 20);
        } else if (n >= 26) {
            w = LoadLe32Signed(d + 18);
            h = LoadLe32Signed(d + 22);
            h = h < 0 ? -h : h;
        }
        break;
    case ImageFileType::Pcx:
        if (n >= 128) {
            w = static_cast<std::int64_t>(LoadLe16(d + 8)) - LoadLe16(d + 4) + 1;
            h = static_cast<std::int64_t>(LoadLe16(d + 10)) - LoadLe16(d + 6) + 1;
            const std::uint32_t bits = d[3];
            const std::uint32_t planes = d[65];
            const std::uint32_t lineBytes = LoadLe16(d + 66);
            // The library takes the line length as signed and each plane's line must hold the row.
            if (planes < 1 || planes > 4 || lineBytes >= 0x8000 || w < 1 ||
                lineBytes < (static_cast<std::uint64_t>(w) * bits + 7) / 8) {
                return Fail(error, "the PCX header is not sound");
            }
        }
        break;
    case ImageFileType::Jpeg:
        JpegSize(d, n, &w, &h);
        break;
    case ImageFileType::Tiff:
        TiffSize(d, n, &w, &h);
        break;
    case ImageFileType::Ico:
        return CheckIcon(d, n, maxBytes, error);
    default:
        break;
    }
    if (w < 0 && h < 0) {
        return true;
    }
    return CheckSize(static_cast<int>(std::min<std::int64_t>(w, 1 << 30)),
                     static_cast<int>(std::min<std::int64_t>(h, 1 << 30)), 1, 4, maxBytes, error);
}

bool DecodeInto(const void* data, std::size_t length, ImageFileType type, DecodedImage* out, std::string* error,
                std::uint64_t maxBytes)
{
    const char* name = SdlTypeName(type);
    if (name == nullptr) {
        return Fail(error, "this image format cannot be decoded here");
    }
    if (data == nullptr || length == 0 || length > static_cast<std::size_t>(INT32_MAX)) {
        return Fail(error, "no image bytes");
    }
    if (!CheckHeader(static_cast<const std::uint8_t*>(data), length, type, maxBytes, error)) {
        return false;
    }
    StartLoaders();
    if (type == ImageFileType::Gif) {
        RwPtr rw(SDL_RWFromConstMem(data, static_cast<int>(length)));
        AnimationPtr animation(rw ? IMG_LoadAnimationTyped_RW(rw.get(), 0, name) : nullptr);
        if (animation && animation->count > 1) {
            return DecodeAnimation(animation.get(), GifDelays(static_cast<const std::uint8_t*>(data), length), out,
                                   error, maxBytes);
        }
    }
    RwPtr rw(SDL_RWFromConstMem(data, static_cast<int>(length)));
    if (!rw) {
        return Fail(error, std::string("cannot read the bytes: ") + SDL_GetError());
    }
    SurfacePtr surface(IMG_LoadTyped_RW(rw.get(), 0, name));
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

} // namespace

bool DecodeImage(const void* data, std::size_t length, ImageFileType type, DecodedImage* out, std::string* error,
                 std::uint64_t maxBytes)
{
    if (out == nullptr) {
        return Fail(error, "no image to decode into");
    }
    *out = DecodedImage{};
    if (!DecodeInto(data, length, type, out, error, maxBytes)) {
        *out = DecodedImage{};
        return false;
    }
    return true;
}

} // namespace platform
