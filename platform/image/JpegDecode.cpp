// libjpeg reports errors through its error manager, which longjmps back here: the functions that
// call it (ReadHeader, ReadPixels) hold nothing with a destructor, and each sets its own jump point.
#include "platform/image/JpegDecode.h"

#include "platform/image/DecodeSupport.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace platform::image {

namespace {

// More scans than any encoder writes: a file of many tiny scans would make the decoder redo the
// whole picture for each one.
constexpr int kMaxScans = 500;

struct ErrorManager {
    jpeg_error_mgr base{};
    std::jmp_buf jump{};
    char text[JMSG_LENGTH_MAX] = "";
    bool dataCutShort = false; // the entropy data of a scan ended before its pixels
};

void OnError(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    manager->base.format_message(cinfo, manager->text);
    std::longjmp(manager->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level)
{
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && manager->base.msg_code == JWRN_HIT_MARKER) {
        manager->dataCutShort = true;
    }
}

void OnProgress(j_common_ptr cinfo)
{
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > kMaxScans) {
        auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(manager->text, sizeof manager->text, "more than %d scans", kMaxScans);
        std::longjmp(manager->jump, 1);
    }
}

// Reads the header and chooses the output colours; false when libjpeg gave up.
bool ReadHeader(jpeg_decompress_struct* cinfo, ErrorManager* manager, const std::uint8_t* data, std::size_t length,
                std::uint64_t maxMemory)
{
    if (setjmp(manager->jump) != 0) {
        return false;
    }
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(length));
    jpeg_read_header(cinfo, TRUE);
    cinfo->mem->max_memory_to_use = static_cast<long>(maxMemory);
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    return true;
}

// Decodes every row into pixels (width x 4 bytes a row); false when libjpeg gave up.
bool ReadPixels(jpeg_decompress_struct* cinfo, ErrorManager* manager, std::uint8_t* pixels)
{
    if (setjmp(manager->jump) != 0) {
        return false;
    }
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != cinfo->image_width || cinfo->output_height != cinfo->image_height ||
        cinfo->output_components != 4) {
        std::snprintf(manager->text, sizeof manager->text, "unexpected output layout");
        return false;
    }
    const std::size_t rowBytes = std::size_t{cinfo->output_width} * 4;
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = pixels + rowBytes * cinfo->output_scanline;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    return true;
}

// Adobe's CMYK is stored inverted: each colour is its ink level times the black level.
void CmykToBgra(std::vector<std::uint8_t>& pixels)
{
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const unsigned c = pixels[i];
        const unsigned m = pixels[i + 1];
        const unsigned y = pixels[i + 2];
        const unsigned k = pixels[i + 3];
        pixels[i] = static_cast<std::uint8_t>(y * k / 255);
        pixels[i + 1] = static_cast<std::uint8_t>(m * k / 255);
        pixels[i + 2] = static_cast<std::uint8_t>(c * k / 255);
        pixels[i + 3] = 255;
    }
}

// Makes libjpeg's decompressor; false when it could not.
bool Create(jpeg_decompress_struct* cinfo, ErrorManager* manager)
{
    if (setjmp(manager->jump) != 0) {
        return false;
    }
    jpeg_create_decompress(cinfo);
    return true;
}

bool Decode(jpeg_decompress_struct* cinfo, ErrorManager* manager, const std::uint8_t* data, std::size_t length,
            DecodedImage* out, std::string* error, std::uint64_t maxBytes)
{
    if (!ReadHeader(cinfo, manager, data, length, maxBytes * 2)) {
        return Fail(error, std::string("cannot decode the JPEG: ") + manager->text);
    }
    if (!CheckSize(cinfo->image_width, cinfo->image_height, 1, 4, maxBytes, error)) {
        return false;
    }
    std::vector<std::uint8_t> pixels(std::size_t{cinfo->image_width} * cinfo->image_height * 4);
    if (!ReadPixels(cinfo, manager, pixels.data())) {
        return Fail(error, std::string("cannot decode the JPEG: ") + manager->text);
    }
    if (manager->dataCutShort) {
        return Fail(error, "the JPEG's image data ends early");
    }
    if (cinfo->out_color_space == JCS_CMYK) {
        CmykToBgra(pixels);
    }
    out->width = static_cast<int>(cinfo->image_width);
    out->height = static_cast<int>(cinfo->image_height);
    out->frameCount = 1;
    out->pixels = std::move(pixels);
    return true;
}

} // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t length, DecodedImage* out, std::string* error,
                std::uint64_t maxBytes)
{
    if (length < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) {
        return Fail(error, "not a JPEG file");
    }
    jpeg_decompress_struct cinfo{};
    ErrorManager manager;
    cinfo.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = OnError;
    manager.base.emit_message = OnMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnProgress;
    if (!Create(&cinfo, &manager)) {
        jpeg_destroy_decompress(&cinfo);
        return Fail(error, std::string("cannot start the JPEG decoder: ") + manager.text);
    }
    cinfo.progress = &progress;
    const bool ok = Decode(&cinfo, &manager, data, length, out, error, maxBytes);
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

} // namespace platform::image
