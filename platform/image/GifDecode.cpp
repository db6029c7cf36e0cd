/*
 * Turns the bytes of a GIF into a DecodedImage in two passes: a scan of the block structure, then
 * giflib for the pixels. ScanGif gathers the frames' places, colour tables, transparency, disposal
 * and delays in a GifLayout, so that the sizes can be held against maxBytes before any pixels are
 * allocated. DecodeFrames then goes through that list in step with giflib, in file order. A single
 * frame becomes a paletted picture of the frame's own size; several are composed on one canvas and
 * stored as full-screen 32-bit pictures, one after another. The layout's colour tables point into
 * the caller's bytes, which must stay in place until the decode is over.
 */
#include "platform/image/GifDecode.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/image/DecodeSupport.h"

namespace platform::image {

namespace {

// One image of the file, as the walk over its blocks found it.
struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    // Borrowed from the file's bytes, never owned; null until a table is found.
    const std::uint8_t* table = nullptr; // red, green, blue entries: the frame's own or the global one
    int entries = 0;
    // -1 means no transparent index; no pixel value can equal it.
    int transparent = -1; // from the graphic control block before the frame
    int disposal = 0;
    // In hundredths of a second, as the file stores it.
    std::uint32_t delayCs = 0;
};

struct GifLayout {
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<GifFrame> frames;
};

// Steps over a chain of data sub-blocks and its terminator; false when it runs past the end.
bool SkipSubBlocks(const std::uint8_t* d, std::size_t n, std::size_t& at)
{
    // Each sub-block is a size byte and that many bytes; a size of 0 ends the chain. For the bytes
    // 3, a, b, c, 0 the position goes 0, 1, 4, 5 and the answer is true. Data that stops without
    // the 0 leaves the loop and fails.
    while (at < n) {
        const std::size_t size = d[at++];
        if (size == 0) {
            return true;
        }
        // Compared with what is left rather than by adding to the position, which therefore never
        // passes n and keeps n - at from wrapping.
        if (size > n - at) {
            return false;
        }
        at += size;
    }
    return false;
}

// A colour table of 2 << (packed & 7) entries at `at`; false when it does not fit.
bool TakeTable(const std::uint8_t* d, std::size_t n, std::size_t& at, std::uint8_t packed, GifFrame* frame)
{
    // The low three bits give 2 to 256 entries: 0 means 2 entries in 6 bytes, 7 means 256 entries
    // in 768 bytes.
    const int entries = 2 << (packed & 7);
    if (static_cast<std::size_t>(entries) * 3 > n - at) {
        return false;
    }
    frame->table = d + at;
    frame->entries = entries;
    at += static_cast<std::size_t>(entries) * 3;
    return true;
}

std::string FrameName(std::size_t index)
{
    return "the GIF's frame " + std::to_string(index);
}

// Reads an image descriptor at `at` (just after its 0x2C) up to the end of its data.
bool ScanFrame(const std::uint8_t* d, std::size_t n, std::size_t& at, const GifFrame& global, GifFrame* frame,
               std::size_t index, std::string* error)
{
    // Four 16-bit fields and one byte of flags make the 9 bytes.
    if (n - at < 9) {
        return Fail(error, FrameName(index) + " has its descriptor cut off");
    }
    frame->left = LoadLe16(d + at);
    frame->top = LoadLe16(d + at + 2);
    frame->width = LoadLe16(d + at + 4);
    frame->height = LoadLe16(d + at + 6);
    const std::uint8_t packed = d[at + 8];
    frame->interlaced = (packed & 0x40) != 0;
    at += 9;
    if ((packed & 0x80) != 0) {
        if (!TakeTable(d, n, at, packed, frame)) {
            return Fail(error, FrameName(index) + " has a colour table that runs past the end of the file");
        }
    } else {
        // A frame without a table of its own shares the global one, which is null when the file
        // has none.
        frame->table = global.table;
        frame->entries = global.entries;
    }
    // Past this check the frame has at least 2 entries, which the clamp to entries - 1 in
    // DrawFrame relies on.
    if (frame->table == nullptr) {
        return Fail(error, FrameName(index) + " has no colour table");
    }
    if (frame->width == 0 || frame->height == 0) {
        return Fail(error, FrameName(index) + " has no pixels");
    }
    if (at >= n) {
        return Fail(error, FrameName(index) + " has no image data");
    }
    // The LZW code size stands alone before the sub-blocks, so it has to be taken before the chain
    // is skipped.
    const int codeSize = d[at++];
    if (codeSize < 2 || codeSize > 8) {
        return Fail(error,
                    FrameName(index) + " has an LZW code size of " + std::to_string(codeSize) + " (a GIF's is 2 to 8)");
    }
    if (!SkipSubBlocks(d, n, at)) {
        return Fail(error, FrameName(index) + " has image data that runs past the end of the file");
    }
    return true;
}

// Walks every block of the file without decoding anything.
bool ScanGif(const std::uint8_t* d, std::size_t n, std::uint64_t maxBytes, GifLayout* layout, std::string* error)
{
    // The signature and the screen descriptor take 13 bytes; with fewer, the fixed offsets below
    // would read past the end.
    if (n < 13 || (std::memcmp(d, "GIF87a", 6) != 0 && std::memcmp(d, "GIF89a", 6) != 0)) {
        return Fail(error, "not a GIF file");
    }
    layout->screenWidth = LoadLe16(d + 6);
    layout->screenHeight = LoadLe16(d + 8);
    std::size_t at = 13;
    GifFrame global;
    if ((d[10] & 0x80) != 0 && !TakeTable(d, n, at, d[10], &global)) {
        return Fail(error, "the GIF's colour table runs past the end of the file");
    }
    GifFrame next; // what the graphic control block says of the next frame
    std::uint64_t framePixels = 0;
    while (at < n) {
        const std::uint8_t kind = d[at++];
        // The trailer ends the walk and whatever follows is ignored. A file that simply stops
        // after a complete block is accepted too, as long as it held a frame.
        if (kind == 0x3B) {
            break;
        }
        if (kind == 0x21) {
            if (at >= n) {
                return Fail(error, "the GIF ends inside an extension block");
            }
            const std::uint8_t label = d[at++];
            // The values are taken only from a block of the expected size of 4 that lies wholly in
            // the file; otherwise the earlier values stay. The position does not move here, so
            // SkipSubBlocks below still starts at the size byte.
            if (label == 0xF9 && n - at >= 5 && d[at] == 4) {
                const std::uint8_t packed = d[at + 1];
                // Disposal is in bits 2 to 4 and the transparency flag in bit 0: a packed value of
                // 9 gives disposal 2 and a transparent index.
                next.disposal = (packed >> 2) & 7;
                next.delayCs = LoadLe16(d + at + 2);
                next.transparent = (packed & 1) != 0 ? d[at + 4] : -1;
            }
            if (!SkipSubBlocks(d, n, at)) {
                return Fail(error, "the GIF has an extension block that runs past the end of the file");
            }
            continue;
        }
        if (kind != 0x2C) {
            return Fail(error, "the GIF has an unknown block (" + std::to_string(kind) + ") at byte " +
                                   std::to_string(at - 1));
        }
        // The control block's values hold for one image only, so they are handed over and reset;
        // otherwise a later frame without a control block would inherit its transparency and
        // delay.
        GifFrame frame = next;
        next = GifFrame{};
        if (!ScanFrame(d, n, at, global, &frame, layout->frames.size(), error)) {
            return false;
        }
        // The pixels giflib makes for every frame bound the work, whatever the frames' placement.
        framePixels += static_cast<std::uint64_t>(frame.width) * static_cast<std::uint64_t>(frame.height);
        // Tested after every frame, so the sum is at most one frame's pixels above the limit when
        // the walk stops.
        if (framePixels > maxBytes) {
            return Fail(error, "the GIF's frames hold " + std::to_string(framePixels) + " pixels, more than " +
                                   std::to_string(maxBytes));
        }
        // Checked before the push, so 65535 frames are accepted and the next one is refused.
        if (layout->frames.size() == 65535) {
            return Fail(error, "the GIF has more than 65535 frames");
        }
        layout->frames.push_back(frame);
    }
    if (layout->frames.empty()) {
        return Fail(error, "the GIF has no frame");
    }
    return true;
}

struct Reader {
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
    std::size_t at = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int count)
{
    auto* reader = static_cast<Reader*>(gif->UserData);
    // A count of 0 or less reads nothing. Near the end the answer is shorter than asked for, and 0
    // once the data is used up.
    const std::size_t n =
        std::min<std::size_t>(count > 0 ? static_cast<std::size_t>(count) : 0, reader->length - reader->at);
    std::memcpy(out, reader->data + reader->at, n);
    reader->at += n;
    return static_cast<int>(n);
}

struct GifClose {
    void operator()(GifFileType* gif) const
    {
        // By the time the file is closed the outcome of the decode is settled, so the close error
        // is dropped.
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifClose>;

bool LibraryFail(std::string* error, int code)
{
    // giflib gives null for a code it has no text for, and a string cannot be built from null.
    const char* text = GifErrorString(code);
    return Fail(error, std::string("cannot decode the GIF: ") + (text != nullptr ? text : "unknown error"));
}

// The rows of an interlaced frame come in four passes: every 8th from 0, every 8th from 4, every
// 4th from 2, every 2nd from 1.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            order.push_back(y);
        }
        return order;
    }
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        // For a height of 10 the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9: every row
        // exactly once. A pass that starts below the last row adds nothing.
        for (int y = kStart[pass]; y < height; y += kStep[pass]) {
            order.push_back(y);
        }
    }
    return order;
}

// Decodes the indices of the frame whose descriptor giflib reads next.
bool ReadFrame(GifFileType* gif, const GifFrame& frame, std::vector<std::uint8_t>* indices, std::string* error)
{
    if (DGifGetImageDesc(gif) == GIF_ERROR) {
        return LibraryFail(error, gif->Error);
    }
    const GifImageDesc& desc = gif->Image;
    // The buffer size, colour table and row order come from the scan but the pixels from giflib,
    // so both must be at the same frame; a larger frame on giflib's side would not fit the buffer.
    if (desc.Left != frame.left || desc.Top != frame.top || desc.Width != frame.width || desc.Height != frame.height) {
        return Fail(error, "cannot decode the GIF: a frame is not where its descriptor was");
    }
    const std::size_t width = static_cast<std::size_t>(frame.width);
    indices->assign(width * static_cast<std::size_t>(frame.height), 0);
    // giflib hands out lines in the order the file stores them; the row order decides where each
    // one lands in the buffer.
    for (int y : RowOrder(frame.height, frame.interlaced)) {
        if (DGifGetLine(gif, indices->data() + static_cast<std::size_t>(y) * width, frame.width) == GIF_ERROR) {
            return LibraryFail(error, gif->Error);
        }
    }
    return true;
}

// Draws a frame's indices over the canvas (screen size, blue, green, red, alpha), clipped to it;
// its transparent index leaves the canvas as it is.
void DrawFrame(const GifFrame& frame, const std::vector<std::uint8_t>& indices, int screenWidth, int screenHeight,
               std::vector<std::uint8_t>& canvas)
{
    // A frame may reach beyond the screen: with left 90, width 20 and a screen 100 wide, right is
    // 100 and only the first 10 columns are drawn.
    const int right = std::min(frame.left + frame.width, screenWidth);
    const int bottom = std::min(frame.top + frame.height, screenHeight);
    for (int y = frame.top; y < bottom; ++y) {
        const std::uint8_t* row = indices.data() + static_cast<std::size_t>(y - frame.top) * frame.width;
        std::uint8_t* dest = canvas.data() + (static_cast<std::size_t>(y) * screenWidth + frame.left) * 4;
        for (int x = frame.left; x < right; ++x, dest += 4) {
            const int index = row[x - frame.left];
            // Tested before the clamp below, so a transparent index beyond the colour table still
            // leaves the canvas alone.
            if (index == frame.transparent) {
                continue;
            }
            // An index past the table takes the last colour, as FillPaletted does for a single
            // frame.
            const std::uint8_t* rgb = frame.table + std::min(index, frame.entries - 1) * 3;
            dest[0] = rgb[2];
            dest[1] = rgb[1];
            dest[2] = rgb[0];
            dest[3] = 255;
        }
    }
}

// Clears the frame's rectangle (clipped to the screen) to transparent.
void ClearFrame(const GifFrame& frame, int screenWidth, int screenHeight, std::vector<std::uint8_t>& canvas)
{
    const int right = std::min(frame.left + frame.width, screenWidth);
    const int bottom = std::min(frame.top + frame.height, screenHeight);
    for (int y = frame.top; y < bottom; ++y) {
        // A frame wholly to the right of the screen has nothing to clear. With left 120 and right
        // 100 the difference is -20, which the cast below would turn into an enormous length.
        if (frame.left < right) {
            std::uint8_t* dest = canvas.data() + (static_cast<std::size_t>(y) * screenWidth + frame.left) * 4;
            std::fill(dest, dest + static_cast<std::size_t>(right - frame.left) * 4, 0);
        }
    }
}

// Steps giflib over extension blocks up to the next image descriptor.
bool SeekImage(GifFileType* gif, std::string* error)
{
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            return LibraryFail(error, gif->Error);
        }
        // giflib stands just at the image now, where ReadFrame must take over with the descriptor.
        if (type == IMAGE_DESC_RECORD_TYPE) {
            return true;
        }
        if (type != EXTENSION_RECORD_TYPE) {
            return Fail(error, "cannot decode the GIF: it ends before its last frame");
        }
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
            return LibraryFail(error, gif->Error);
        }
        // The sub-blocks must be read to their end, marked by a null block, before giflib can find
        // the next record. Their contents are dropped because the scan already has the control
        // values.
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                return LibraryFail(error, gif->Error);
            }
        }
    }
}

bool DecodeFrames(GifFileType* gif, const GifLayout& layout, DecodedImage* out, std::string* error)
{
    const bool animated = layout.frames.size() > 1;
    const std::size_t screenBytes =
        static_cast<std::size_t>(layout.screenWidth) * static_cast<std::size_t>(layout.screenHeight) * 4;
    // The canvas starts transparent, so places no frame has drawn keep alpha 0. A single frame
    // gets no canvas, and its screen size was never checked against maxBytes.
    std::vector<std::uint8_t> canvas(animated ? screenBytes : 0, 0);
    std::vector<std::uint8_t> saved;
    std::vector<std::uint8_t> indices;
    if (animated) {
        // CheckSize has already held this product against maxBytes. The frames are appended, so
        // *out must arrive without pixels or delays.
        out->pixels.reserve(screenBytes * layout.frames.size());
    }
    for (const GifFrame& frame : layout.frames) {
        if (!SeekImage(gif, error) || !ReadFrame(gif, frame, &indices, error)) {
            return false;
        }
        // A lone frame keeps its indices and its own size; its offset on the screen, its disposal
        // and its delay are not used.
        if (!animated) {
            FillPaletted(std::move(indices), frame.width, frame.height, frame.table, frame.entries, frame.transparent,
                         out);
            return true;
        }
        // Disposal 3 restores what was there before the frame, so the copy has to be taken before
        // drawing.
        if (frame.disposal == 3) {
            saved = canvas;
        }
        DrawFrame(frame, indices, layout.screenWidth, layout.screenHeight, canvas);
        // The picture is stored before the disposal, which only prepares the canvas for the next
        // frame.
        out->pixels.insert(out->pixels.end(), canvas.begin(), canvas.end());
        // Hundredths of a second become milliseconds: 7 gives 70.
        out->delaysMs.push_back(frame.delayCs * 10);
        if (frame.disposal == 2) {
            ClearFrame(frame, layout.screenWidth, layout.screenHeight, canvas);
        } else if (frame.disposal == 3) {
            // The swap brings the old canvas back without another copy; the drawn one left in
            // saved is overwritten before it is used again.
            canvas.swap(saved);
        }
    }
    out->width = layout.screenWidth;
    out->height = layout.screenHeight;
    out->frameCount = static_cast<int>(layout.frames.size());
    out->hasAlpha = AnyTranslucent(out->pixels);
    return true;
}

} // namespace

bool DecodeGif(const std::uint8_t* data, std::size_t length, DecodedImage* out, std::string* error,
               std::uint64_t maxBytes)
{
    GifLayout layout;
    if (!ScanGif(data, length, maxBytes, &layout, error)) {
        return false;
    }
    const GifFrame& first = layout.frames.front();
    // The check follows the form the result will take: one frame needs one byte per pixel of its
    // own size, several need four bytes per screen pixel for every frame. Three frames on a 100 x
    // 50 screen need 60000 bytes, however small the frames are. A screen side of 0 is thus refused
    // only for several frames.
    const bool sized = layout.frames.size() == 1 ? CheckSize(first.width, first.height, 1, 1, maxBytes, error)
                                                 : CheckSize(layout.screenWidth, layout.screenHeight,
                                                             layout.frames.size(), 4, maxBytes, error);
    if (!sized) {
        return false;
    }
    ByteSource reader{data, length, 0};
    int openError = 0;
    GifPtr gif(DGifOpen(&reader, ReadBytes, &openError));
    if (!gif) {
        return LibraryFail(error, openError);
    }
    // A failure midway can leave the pixels and delays of earlier frames in *out, so its contents
    // count only when the answer is true.
    return DecodeFrames(gif.get(), layout, out, error);
}

} // namespace platform::image
