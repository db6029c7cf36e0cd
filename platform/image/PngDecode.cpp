// libpng reports errors by longjmp: the functions that call it (ReadHeader, ReadRows) hold nothing
// with a destructor, and each sets its own jump point.
#include "platform/image/PngDecode.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/image/DecodeSupport.h"

namespace platform::image {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Ancillary chunks that only carry text, colour profiles or metadata: libpng skips them unread
// rather than inflating what they hold.
constexpr png_byte kSkippedChunks[] = "iCCP\0iTXt\0tEXt\0zTXt\0sPLT\0eXIf\0";
constexpr std::uint64_t kMaxAncillaryChunk = 1u << 20;

bool IsChunkLetter(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Walks the chunks from the signature to IEND (or the end of the bytes): every length must fit in
// 31 bits and inside the file, the first chunk must be a 13-byte IHDR whose size passes the limits
// at one byte a pixel (the least any result takes), and image data must come.
bool CheckChunks(const std::uint8_t* d, std::size_t n, std::uint64_t maxBytes, std::string* error)
{
    if (n < sizeof kSignature || std::memcmp(d, kSignature, sizeof kSignature) != 0) {
        return Fail(error, "not a PNG file");
    }
    std::size_t at = sizeof kSignature;
    bool header = false;
    bool data = false;
    for (int index = 0; at < n; ++index) {
        if (n - at < 8) {
            return Fail(error, "the PNG's chunk " + std::to_string(index) + " is cut off");
        }
        const std::uint64_t length = LoadBe32(d + at);
        const std::uint8_t* type = d + at + 4;
        if (!IsChunkLetter(type[0]) || !IsChunkLetter(type[1]) || !IsChunkLetter(type[2]) || !IsChunkLetter(type[3])) {
            return Fail(error, "the PNG's chunk " + std::to_string(index) + " has no chunk name");
        }
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (length > PNG_UINT_31_MAX || length + 12 > n - at) {
            return Fail(error, "the PNG's " + name + " chunk of " + std::to_string(length) +
                                   " bytes runs past the end of the file");
        }
        if (!header && (name != "IHDR" || length != 13)) {
            return Fail(error, "the PNG does not start with its header chunk");
        }
        if (!header && !CheckSize(LoadBe32(d + at + 8), LoadBe32(d + at + 12), 1, 1, maxBytes, error)) {
            return false;
        }
        header = true;
        data = data || name == "IDAT";
        at += 12 + length;
        if (name == "IEND") {
            break;
        }
    }
    if (!data) {
        return Fail(error, "the PNG has no image data");
    }
    return true;
}

void ReadBytes(png_structp png, png_bytep out, std::size_t count)
{
    if (static_cast<ByteSource*>(png_get_io_ptr(png))->Read(out, count) != count) {
        png_error(png, "the file ends inside a chunk");
    }
}

struct ErrorText {
    char text[160] = "";
};

void OnError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
    std::snprintf(error->text, sizeof error->text, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// What the decoded rows hold.
enum class Output {
    Indexed,    // one palette index a pixel
    Grey,       // one grey level a pixel: paletted through a grey ramp
    Keyed,      // blue, green, red, alpha 0 on the transparent colour and 255 elsewhere
    TrueColour, // blue, green, red, alpha
};

struct Plan {
    Output output = Output::TrueColour;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int keyIndex = -1;
    int entries = 0;
    std::uint8_t palette[256 * 3] = {};
    std::uint32_t keyColour = 0; // 0x00BBGGRR, as the decoded pixels show it
};

// The transparent index of a palette whose tRNS entries are all opaque but at most one fully
// transparent one; -2 when the entries need per-pixel alpha.
int SingleTransparentIndex(png_const_bytep alphas, int count)
{
    int key = -1;
    for (int i = 0; i < count; ++i) {
        if (alphas[i] == 0 && key < 0) {
            key = i;
        } else if (alphas[i] != 255) {
            return -2;
        }
    }
    return key;
}

// An 8-bit level of a grey sample of the given depth, as libpng's expansion makes it.
std::uint32_t GreyLevel(std::uint32_t sample, int depth)
{
    switch (depth) {
    case 1:
        return sample != 0 ? 255 : 0;
    case 2:
        return (sample & 3) * 85;
    case 4:
        return (sample & 15) * 17;
    case 16:
        return (sample >> 8) & 255;
    default:
        return sample & 255;
    }
}

// Chooses the transformations for the file's colour type and records the result's layout.
void ChooseTransforms(png_structp png, png_infop info, Plan* plan)
{
    const int colour = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p key = nullptr;
    if (trns) {
        png_get_tRNS(png, info, &alphas, &alphaCount, &key);
    }
    if (depth == 16) {
        png_set_strip_16(png);
    }
    png_set_interlace_handling(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        const int single = trns ? SingleTransparentIndex(alphas, alphaCount) : -1;
        if (single >= -1) {
            png_colorp entries = nullptr;
            png_get_PLTE(png, info, &entries, &plan->entries);
            for (int i = 0; i < plan->entries && i < 256; ++i) {
                plan->palette[i * 3] = entries[i].red;
                plan->palette[i * 3 + 1] = entries[i].green;
                plan->palette[i * 3 + 2] = entries[i].blue;
            }
            plan->output = Output::Indexed;
            plan->keyIndex = single;
            png_set_packing(png);
            return;
        }
        png_set_palette_to_rgb(png);
        png_set_tRNS_to_alpha(png);
        png_set_bgr(png);
        plan->output = Output::TrueColour;
        return;
    }
    const bool grey = colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA;
    if (grey && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (colour == PNG_COLOR_TYPE_GRAY && !trns) {
        plan->output = Output::Grey;
        return;
    }
    if (grey) {
        png_set_gray_to_rgb(png);
    }
    png_set_bgr(png);
    if (trns && key != nullptr && (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_RGB)) {
        png_set_tRNS_to_alpha(png);
        const std::uint32_t red = GreyLevel(colour == PNG_COLOR_TYPE_GRAY ? key->gray : key->red, depth);
        const std::uint32_t green = GreyLevel(colour == PNG_COLOR_TYPE_GRAY ? key->gray : key->green, depth);
        const std::uint32_t blue = GreyLevel(colour == PNG_COLOR_TYPE_GRAY ? key->gray : key->blue, depth);
        plan->keyColour = red | (green << 8) | (blue << 16);
        plan->output = Output::Keyed;
        return;
    }
    if (colour == PNG_COLOR_TYPE_RGB) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    plan->output = Output::TrueColour;
}

// Reads up to the image data and sets the transformations; false when libpng gave up.
bool ReadHeader(png_structp png, png_infop info, ByteSource* reader, Plan* plan)
{
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_read_fn(png, reader, ReadBytes);
    png_set_user_limits(png, 65535, 65535);
    png_set_chunk_malloc_max(png, kMaxAncillaryChunk);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, 6);
    png_read_info(png, info);
    plan->width = png_get_image_width(png, info);
    plan->height = png_get_image_height(png, info);
    ChooseTransforms(png, info, plan);
    png_read_update_info(png, info);
    return true;
}

bool ReadRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_read_image(png, rows);
    return true;
}

void FillTrueColour(std::vector<std::uint8_t>&& pixels, const Plan& plan, DecodedImage* out)
{
    out->width = static_cast<int>(plan.width);
    out->height = static_cast<int>(plan.height);
    out->frameCount = 1;
    out->pixels = std::move(pixels);
    if (plan.output != Output::Keyed) {
        out->hasAlpha = AnyTranslucent(out->pixels);
        return;
    }
    out->transparent = true;
    out->transparentColour = plan.keyColour;
    for (std::size_t i = 3; i < out->pixels.size(); i += 4) {
        if (out->pixels[i] == 0) {
            ++out->keyPixels;
        }
    }
}

void FillGreyRamp(Plan* plan)
{
    plan->entries = 256;
    for (int i = 0; i < 256; ++i) {
        plan->palette[i * 3] = plan->palette[i * 3 + 1] = plan->palette[i * 3 + 2] = static_cast<std::uint8_t>(i);
    }
}

// The decoding proper, once the chunks are known to be sound; libpng's structures are made and
// destroyed by the caller.
bool Decode(png_structp png, png_infop info, ByteSource* reader, DecodedImage* out, std::string* error,
            std::uint64_t maxBytes)
{
    const ErrorText* libraryError = static_cast<const ErrorText*>(png_get_error_ptr(png));
    Plan plan;
    if (!ReadHeader(png, info, reader, &plan)) {
        return Fail(error, std::string("cannot decode the PNG: ") + libraryError->text);
    }
    const bool paletted = plan.output == Output::Indexed || plan.output == Output::Grey;
    const std::size_t bytesPerPixel = paletted ? 1 : 4;
    if (!CheckSize(plan.width, plan.height, 1, bytesPerPixel, maxBytes, error)) {
        return false;
    }
    const std::size_t rowBytes = std::size_t{plan.width} * bytesPerPixel;
    if (png_get_rowbytes(png, info) != rowBytes) {
        return Fail(error, "cannot decode the PNG: its rows are not of the expected size");
    }
    if (plan.output == Output::Indexed && (plan.entries < 1 || plan.entries > 256)) {
        return Fail(error, "the PNG has no palette");
    }
    std::vector<std::uint8_t> pixels(rowBytes * plan.height);
    std::vector<png_bytep> rows(plan.height);
    for (std::uint32_t y = 0; y < plan.height; ++y) {
        rows[y] = pixels.data() + y * rowBytes;
    }
    if (!ReadRows(png, rows.data())) {
        return Fail(error, std::string("cannot decode the PNG: ") + libraryError->text);
    }
    if (plan.output == Output::Grey) {
        FillGreyRamp(&plan);
    }
    if (paletted) {
        FillPaletted(std::move(pixels), static_cast<int>(plan.width), static_cast<int>(plan.height), plan.palette,
                     plan.entries, plan.keyIndex, out);
    } else {
        FillTrueColour(std::move(pixels), plan, out);
    }
    return true;
}

} // namespace

bool DecodePng(const std::uint8_t* data, std::size_t length, DecodedImage* out, std::string* error,
               std::uint64_t maxBytes)
{
    if (!CheckChunks(data, length, maxBytes, error)) {
        return false;
    }
    ErrorText libraryError;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &libraryError, OnError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    ByteSource reader{data, length, 0};
    const bool ok = info != nullptr ? Decode(png, info, &reader, out, error, maxBytes)
                                    : Fail(error, "cannot start the PNG decoder");
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

} // namespace platform::image
