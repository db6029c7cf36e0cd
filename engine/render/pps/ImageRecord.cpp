/*
 * Does the size arithmetic, frame lookup, cutting and copying for images held in memory. Offsets
 * are worked out in 64 bits from width, height and flags, and compared with dataSize before a
 * frame is addressed. ExtractImageFrame and CopyImageRecord both empty their target through
 * FreeImageRecord before filling it, so no buffer or field of the old picture survives into the
 * new one.
 */
#include "engine/render/pps/ImageRecord.h"

#include <algorithm>
#include <cstring>

std::uint64_t ImageFrameSize(const ImageRecord& image)
{
    return std::uint64_t{image.width} * image.height * ImageBytesPerPixel(image.flags);
}

std::uint32_t FrameCountOrOne(const ImageRecord& image)
{
    return image.frameCount == 0 ? 1u : image.frameCount;
}

const std::uint8_t* ImageFramePixels(const ImageRecord& image, std::uint32_t index)
{
    const std::uint64_t frameSize = ImageFrameSize(image);
    if (!image.pixels || frameSize == 0) {
        return nullptr;
    }
    // The end of the frame is tested, not its start, so a frame that is cut short yields null.
    // With a frame size of 100 and dataSize 250, index 1 ends at 200 and passes, while index 2
    // would end at 300.
    if ((std::uint64_t{index} + 1) * frameSize > image.dataSize) {
        return nullptr;
    }
    return image.pixels.get() + std::uint64_t{index} * frameSize;
}

std::unique_ptr<std::uint8_t[]> AllocatePalette()
{
    return std::make_unique<std::uint8_t[]>(kPaletteBytes);
}

ImageRecord* ExtractImageFrame(ImageRecord& out, const ImageRecord& sheet, std::uint32_t index)
{
    FreeImageRecord(&out);
    if (IsEightBitImage(sheet.flags) || !sheet.pixels || sheet.width == 0 || sheet.height == 0 ||
        index >= FrameCountOrOne(sheet)) {
        return nullptr;
    }
    // Zero or a negative count is taken as 1, which also keeps the division below from dividing by
    // zero.
    const std::uint64_t perRow = sheet.framesPerRow < 1 ? 1 : static_cast<std::uint64_t>(sheet.framesPerRow);
    const std::uint64_t lineBytes = std::uint64_t{sheet.width} * 4;
    const std::uint64_t sheetLineBytes = lineBytes * perRow;
    const std::uint64_t firstLine = (index / perRow) * sheet.height;
    const std::uint64_t column = index % perRow;
    // For 10 x 10 frames, 4 per row, index 6 is row 1, column 2: lines are 40 and 160 bytes, so
    // start is 10 * 160 + 2 * 40 = 1680 and end is 1680 + 9 * 160 + 40 = 3160.
    const std::uint64_t start = firstLine * sheetLineBytes + column * lineBytes;
    const std::uint64_t end = start + (sheet.height - 1) * sheetLineBytes + lineBytes;
    if (end > sheet.dataSize) {
        return nullptr;
    }
    const std::uint64_t frameBytes = lineBytes * sheet.height;
    auto pixels = std::make_unique<std::uint8_t[]>(frameBytes);
    for (std::uint64_t y = 0; y < sheet.height; ++y) {
        std::memcpy(pixels.get() + y * lineBytes, sheet.pixels.get() + start + y * sheetLineBytes, lineBytes);
    }
    out.width = sheet.width;
    out.height = sheet.height;
    out.pixels = std::move(pixels);
    // The cast loses nothing: frameBytes is at most end, which was found to fit the 32-bit
    // dataSize.
    out.dataSize = static_cast<std::uint32_t>(frameBytes);
    out.colourKey = sheet.colourKey;
    out.frameCount = 1;
    // The delays are not carried over, so the flag that promises them is cleared.
    out.flags = sheet.flags & ~std::uint32_t{kImageAnimated};
    out.hotspotX = sheet.hotspotX;
    out.hotspotY = sheet.hotspotY;
    return &out;
}

void FreeImageRecord(ImageRecord* record)
{
    if (record != nullptr) {
        *record = ImageRecord{};
    }
}

void CopyImageRecord(const ImageRecord* source, ImageRecord* destination, bool withPixels)
{
    // Copying a record onto itself must stop here, because the next step would free the very
    // buffers to be copied.
    if (source == nullptr || destination == nullptr || source == destination) {
        return;
    }
    FreeImageRecord(destination);
    destination->serial = source->serial;
    destination->width = source->width;
    destination->height = source->height;
    destination->colourKey = source->colourKey;
    destination->frameCount = source->frameCount;
    destination->flags = source->flags;
    destination->paletteCount = source->paletteCount;
    destination->hotspotX = source->hotspotX;
    destination->hotspotY = source->hotspotY;
    if (source->delays) {
        const std::uint32_t count = FrameCountOrOne(*source);
        destination->delays = std::make_unique<std::uint32_t[]>(count);
        std::copy_n(source->delays.get(), count, destination->delays.get());
    }
    if (source->palette) {
        destination->palette = AllocatePalette();
        std::memcpy(destination->palette.get(), source->palette.get(), kPaletteBytes);
    }
    if (withPixels && source->pixels) {
        destination->pixels = std::make_unique_for_overwrite<std::uint8_t[]>(source->dataSize);
        std::memcpy(destination->pixels.get(), source->pixels.get(), source->dataSize);
        destination->dataSize = source->dataSize;
    }
}
