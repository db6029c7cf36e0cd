// EncodeJpeg through libjpeg's compressor. libjpeg's own error handler ends the process, so an
// error manager of our own longjmps back to Compress, whose frame holds nothing with a destructor;
// the row pointers come from the library's image pool and go with the compressor.
#include "platform/ImageEncode.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace platform {

namespace {

struct ErrorManager {
    jpeg_error_mgr base{};
    std::jmp_buf jump{};
};

void OnError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void Quiet(j_common_ptr, int) {}

bool Describable(const JpegPicture& p)
{
    return p.width > 0 && p.height > 0 && p.width <= JPEG_MAX_DIMENSION && p.height <= JPEG_MAX_DIMENSION &&
           p.rgb.size() == std::uint64_t{p.width} * p.height * 3;
}

// The libjpeg calls; false when libjpeg gave up. *buffer is the library's output block, which the
// caller frees whether or not it succeeded.
bool Compress(const JpegPicture& p, unsigned char** buffer, unsigned long* size)
{
    jpeg_compress_struct cinfo{};
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = Quiet;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = p.width;
    cinfo.image_height = p.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, p.quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    auto* rows = static_cast<JSAMPARRAY>(
        cinfo.mem->alloc_small(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, sizeof(JSAMPROW) * p.height));
    const std::size_t rowBytes = std::size_t{p.width} * 3;
    for (std::uint32_t y = 0; y < p.height; ++y) {
        const std::uint32_t source = p.bottomUp ? p.height - 1 - y : y;
        // libjpeg only reads the rows; its interface takes them as writable.
        rows[y] = const_cast<JSAMPROW>(p.rgb.data() + source * rowBytes);
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        jpeg_write_scanlines(&cinfo, rows + cinfo.next_scanline, cinfo.image_height - cinfo.next_scanline);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

std::vector<std::uint8_t> EncodeJpeg(const JpegPicture& picture)
{
    if (!Describable(picture)) {
        return {};
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> out;
    if (Compress(picture, &buffer, &size) && buffer != nullptr) {
        out.assign(buffer, buffer + size);
    }
    std::free(buffer);
    return out;
}

} // namespace platform
