/*
 * Turns an ImageRecord into the bytes of a .pps file and back. The file is a header, a palette
 * area for 8-bit images, a frame header with coded parts for each frame, and a closing hotspot
 * word when flagged. PpsEncode codes each frame whole and, after the first, also XORed with its
 * predecessor, keeping the smaller result. PpsDecode walks the same layout and undoes the XOR with
 * the frame it has just rebuilt, so frames must be decoded in order. The encoding and decoding
 * helpers choose their method from the same codec number and must change together.
 */
#include "engine/render/pps/PpsCodec.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/core/EngineFiles.h"
#include "engine/render/pps/PpsParts.h"
#include "platform/ByteOrder.h"

namespace {

void SetError(std::string* error, std::string text)
{
    if (error != nullptr) {
        *error = std::move(text);
    }
}

std::uint64_t PixelCount(const PpsHeader& header)
{
    return std::uint64_t{header.width} * header.height;
}

std::uint64_t FrameBytes(std::uint16_t width, std::uint16_t height, std::uint32_t imageFlags)
{
    return std::uint64_t{width} * height * ImageBytesPerPixel(imageFlags);
}

// Gives the size of the palette area between the file header and the first frame header. The
// encoder sizes the file with it and the decoder advances by it, so both agree on where frames
// begin. The block flag is tested first because it wins when both are set: the answer is then 32
// whatever paletteCount says, while 16 RGB entries take 48 bytes.
std::uint64_t PaletteAreaBytes(std::uint32_t imageFlags, std::uint16_t paletteCount)
{
    if ((imageFlags & kImagePaletteBlock) != 0) {
        return kPaletteBlockBytes;
    }
    if ((imageFlags & kImageRgbPalette) != 0) {
        return std::uint64_t{paletteCount} * 3;
    }
    return 0;
}

// A 32-bit frame keeps an alpha part when its alpha means something: with kImageAlpha, and with a
// colour key, which a 32-bit image carries as alpha 0.
bool KeepsAlphaPart32(std::uint32_t imageFlags)
{
    // With neither flag the alpha bytes are dropped on encoding by the codecs that split planes,
    // and the decoder fills in 255 instead.
    return (imageFlags & (kImageAlpha | kImageColourKey)) != 0;
}

// XOR is its own inverse, so the same loop makes a delta when encoding and restores the frame when
// decoding. Bytes equal in both frames become 0, which gives the coders long runs where a picture
// does not move.
void XorInto(std::uint8_t* dst, const std::uint8_t* with, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i) {
        dst[i] ^= with[i];
    }
}

// The parts of one frame for codecs 3 to 6: colour plane by codec, alpha plane by codec.
std::optional<std::vector<std::uint8_t>> CodeColourPart(const std::uint8_t* plane, std::size_t bytes, bool eightBit,
                                                        std::uint32_t imageFlags, unsigned codec,
                                                        std::uint16_t& frameFlags)
{
    switch (codec) {
    case kPpsCodecRle:
    case kPpsCodecRleZlib:
        // Both RLE codecs code the colour plane alike; they differ in the alpha plane, which
        // CodeAlphaPart run-length codes for one and deflates for the other. 32-bit colour goes in
        // as three-byte pixels, 8-bit colour as single indices.
        return eightBit ? PpsRleEncode8(plane, bytes) : PpsRleEncode24(plane, bytes);
    case kPpsCodecZlib:
        return PpsDeflatePart(plane, bytes);
    case kPpsCodecBest:
        return PpsEncodeBestPart(plane, bytes, imageFlags, frameFlags);
    default:
        // The frame encoders deal with raw and undefined codecs before they call this, so an empty
        // part is just the fallback. It differs from nullopt, which the callers treat as a
        // failure.
        return std::vector<std::uint8_t>{};
    }
}

std::optional<std::vector<std::uint8_t>> CodeAlphaPart(const std::uint8_t* plane, std::size_t bytes, unsigned codec)
{
    if (codec == kPpsCodecRle) {
        return PpsRleEncode8(plane, bytes);
    }
    return PpsDeflatePart(plane, bytes);
}

// Joins the parts and records their sizes in the frame header.
std::vector<std::uint8_t> JoinParts(std::vector<std::uint8_t> colour, const std::vector<std::uint8_t>& alpha,
                                    PpsFrameHeader& frameHeader)
{
    // The colour size has to be taken before the alpha bytes are appended to the same vector. The
    // decoder finds the alpha part at colourSize bytes from the start of the parts, so a size read
    // after the insert would point past it.
    frameHeader.colourSize = static_cast<std::uint32_t>(colour.size());
    frameHeader.alphaSize = static_cast<std::uint32_t>(alpha.size());
    colour.insert(colour.end(), alpha.begin(), alpha.end());
    return colour;
}

// The frame itself, or a copy XORed with the previous frame when a delta is asked for and possible.
const std::uint8_t* DeltaSource(const std::uint8_t* frame, const std::uint8_t* previous, std::size_t bytes,
                                PpsFrameHeader& frameHeader, std::vector<std::uint8_t>& work)
{
    const bool delta = (frameHeader.flags & kPpsFrameDelta) != 0 && previous != nullptr;
    // This assigns the flags rather than adding to them: on entry they carry just the caller's
    // wish for a delta, on return what was really done. The encoders must therefore call this
    // before they set the alpha and 8-bit flags, or those would be lost.
    frameHeader.flags = delta ? kPpsFrameDelta : 0;
    if (!delta) {
        return frame;
    }
    work.assign(frame, frame + bytes);
    XorInto(work.data(), previous, bytes);
    // The result points into work, so the caller's vector has to stay alive and unchanged until
    // the frame is coded.
    return work.data();
}

bool DecodeColour(const std::uint8_t* part, std::size_t size, std::uint8_t* plane, std::size_t planeSize,
                  const PpsFrameHeader& frameHeader, unsigned codec)
{
    // The element width comes from the frame's own flag and must match what the encoder used: 1
    // byte for palette indices, 3 for blue, green and red. PpsDecode has already checked that flag
    // against the image's format.
    const unsigned element = (frameHeader.flags & kPpsFrameEightBit) != 0 ? 1 : 3;
    switch (codec) {
    case kPpsCodecRle:
    case kPpsCodecRleZlib:
        return PpsRleDecode(part, size, plane, planeSize, element);
    case kPpsCodecZlib:
        return PpsInflatePart(part, size, plane, planeSize);
    case kPpsCodecBest:
        return PpsDecodePart(part, size, plane, planeSize, frameHeader.flags);
    default:
        return false;
    }
}

// Mirrors CodeAlphaPart: RLE of single bytes for the plain RLE codec, inflate for the others.
// Alpha is one byte per pixel in 8-bit and 32-bit images alike, hence the fixed element of 1.
bool DecodeAlpha(const std::uint8_t* part, std::size_t size, std::uint8_t* plane, std::size_t planeSize, unsigned codec)
{
    if (codec == kPpsCodecRle) {
        return PpsRleDecode(part, size, plane, planeSize, 1);
    }
    return PpsInflatePart(part, size, plane, planeSize);
}

std::string Num(std::uint64_t v)
{
    return std::to_string(v);
}

} // namespace

// Codes one BGRA frame and fills in the flags and part sizes of frameHeader; decodedSize and delay
// are left to PpsEncode. The frame is XORed first if a delta is asked for, then split into a
// colour plane and an alpha plane that are coded separately. Returns nullopt when a coder fails.
std::optional<std::vector<std::uint8_t>> PpsEncodeFrame32(const std::uint8_t* frame, const std::uint8_t* previous,
                                                          const PpsHeader& header, PpsFrameHeader& frameHeader,
                                                          std::uint32_t imageFlags, unsigned codec)
{
    const std::size_t pixels = PixelCount(header);
    std::vector<std::uint8_t> work;
    const std::uint8_t* source = DeltaSource(frame, previous, pixels * 4, frameHeader, work);
    const bool alpha = KeepsAlphaPart32(imageFlags);
    if (alpha) {
        frameHeader.flags |= kPpsFrameAlpha;
    }
    if (codec == kPpsCodecRaw) {
        // Raw keeps all four bytes of each pixel together in the colour part and leaves the alpha
        // part empty, even when the alpha flag is set. PpsDecodeFrame insists on exactly that
        // shape.
        return JoinParts(std::vector<std::uint8_t>(source, source + pixels * 4), {}, frameHeader);
    }
    if (!IsPpsCodecDefined(codec)) {
        // An undefined codec gives an empty frame rather than a failure. PpsEncode refuses such
        // codecs before it gets here, so this matters to direct callers.
        return JoinParts({}, {}, frameHeader);
    }
    std::vector<std::uint8_t> colourPlane(pixels * 3);
    std::vector<std::uint8_t> alphaPlane(pixels);
    SplitAlphaPlane(source, colourPlane.data(), alphaPlane.data(), pixels, 32);
    auto colour = CodeColourPart(colourPlane.data(), colourPlane.size(), false, imageFlags, codec, frameHeader.flags);
    if (!colour) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> alphaPart;
    if (alpha) {
        auto coded = CodeAlphaPart(alphaPlane.data(), alphaPlane.size(), codec);
        if (!coded) {
            return std::nullopt;
        }
        alphaPart = std::move(*coded);
    }
    return JoinParts(std::move(*colour), alphaPart, frameHeader);
}

// The 8-bit counterpart of PpsEncodeFrame32. Plain indices already form a single plane and are
// coded straight from the source; index/alpha pairs are split first. A delta covers both bytes of
// a pair, so the decoder can XOR the merged pairs back in one pass.
std::optional<std::vector<std::uint8_t>> PpsEncodeFrame8(const std::uint8_t* frame, const std::uint8_t* previous,
                                                         const PpsHeader& header, PpsFrameHeader& frameHeader,
                                                         std::uint32_t imageFlags, unsigned codec)
{
    const std::size_t pixels = PixelCount(header);
    const bool alpha = (imageFlags & kImageAlpha) != 0;
    const std::size_t frameBytes = pixels * (alpha ? 2 : 1);
    std::vector<std::uint8_t> work;
    const std::uint8_t* source = DeltaSource(frame, previous, frameBytes, frameHeader, work);
    frameHeader.flags |= kPpsFrameEightBit;
    if (alpha) {
        frameHeader.flags |= kPpsFrameAlpha;
    }
    if (codec == kPpsCodecRaw) {
        return JoinParts(std::vector<std::uint8_t>(source, source + frameBytes), {}, frameHeader);
    }
    if (!IsPpsCodecDefined(codec)) {
        return JoinParts({}, {}, frameHeader);
    }
    if (!alpha) {
        auto colour = CodeColourPart(source, frameBytes, true, imageFlags, codec, frameHeader.flags);
        if (!colour) {
            return std::nullopt;
        }
        return JoinParts(std::move(*colour), {}, frameHeader);
    }
    std::vector<std::uint8_t> indexPlane(pixels);
    std::vector<std::uint8_t> alphaPlane(pixels);
    SplitAlphaPlane(source, indexPlane.data(), alphaPlane.data(), pixels, 8);
    auto colour = CodeColourPart(indexPlane.data(), pixels, true, imageFlags, codec, frameHeader.flags);
    auto alphaPart = CodeAlphaPart(alphaPlane.data(), pixels, codec);
    if (!colour || !alphaPart) {
        return std::nullopt;
    }
    return JoinParts(std::move(*colour), *alphaPart, frameHeader);
}

// Builds the file in two passes: first every frame is coded into its own buffer, then the sizes
// are summed and the file is laid out in one allocation. The total has to be known before the
// header is written, since the header carries it. An empty vector means failure, with the reason
// in error when one was passed.
std::vector<std::uint8_t> PpsEncode(const ImageRecord& image, const std::uint8_t* paletteBlock, unsigned codec,
                                    std::string* error)
{
    if (!IsPpsCodecDefined(codec)) {
        SetError(error, "codec " + Num(codec) + " has no coding (use 1, 3, 4, 5 or 6)");
        return {};
    }
    const std::uint64_t frameSize = ImageFrameSize(image);
    const std::uint64_t decodedSize = frameSize * image.frameCount;
    // A zero frame size must be turned away here, because the count of frames present is found
    // further down by dividing by it.
    if (frameSize == 0 || image.frameCount == 0) {
        SetError(error, "the image has no pixels");
        return {};
    }
    if (decodedSize > kMaxImageBytes) {
        SetError(error, "the image is larger than " + Num(kMaxImageBytes) + " bytes");
        return {};
    }
    // One whole frame is the minimum: it makes the count of present frames at least 1, so that
    // present - 1 cannot wrap below zero.
    if (!image.pixels || image.dataSize < frameSize) {
        SetError(error, "the image holds less than one frame of pixels");
        return {};
    }
    const bool eightBit = IsEightBitImage(image.flags);
    const bool rgbPalette = (image.flags & (kImagePaletteBlock | kImageRgbPalette)) == kImageRgbPalette;
    // The palette buffer holds 256 triples, so a larger count or a null palette would make the
    // copy into the file read outside it. A palette block is not tested, since it comes from the
    // paletteBlock argument and not from the record.
    if (rgbPalette && (!image.palette || image.paletteCount > kPaletteEntries)) {
        SetError(error, "the palette is missing or has more than 256 entries");
        return {};
    }

    PpsHeader header;
    header.codec = static_cast<std::uint8_t>(codec);
    header.flags = image.flags;
    header.frameCount = image.frameCount;
    header.width = image.width;
    header.height = image.height;
    header.colourKey = image.colourKey;
    header.paletteCount = image.paletteCount;
    header.decodedSize = static_cast<std::uint32_t>(decodedSize);

    // Frames beyond the pixels present repeat the last one present, coded against itself.
    const std::uint64_t present = image.dataSize / frameSize;
    // With 3 frames declared and pixels for 2, index 2 is held at frame 1. Its predecessor is
    // frame 1 as well, so its delta is all zero bytes.
    auto frameAt = [&](std::uint64_t i) { return image.pixels.get() + std::min(i, present - 1) * frameSize; };
    std::vector<PpsFrameHeader> frameHeaders(image.frameCount);
    std::vector<std::vector<std::uint8_t>> parts(image.frameCount);
    for (std::uint32_t i = 0; i < image.frameCount; ++i) {
        const std::uint8_t* frame = frameAt(i);
        const std::uint8_t* previous = i == 0 ? nullptr : frameAt(i - 1);
        auto code = [&](PpsFrameHeader& fh, const std::uint8_t* prev) {
            return eightBit ? PpsEncodeFrame8(frame, prev, header, fh, image.flags, codec)
                            : PpsEncodeFrame32(frame, prev, header, fh, image.flags, codec);
        };
        // The whole coding is made first and is the one to beat. Frame 0 has no predecessor and so
        // is stored whole.
        PpsFrameHeader whole;
        auto wholeParts = code(whole, nullptr);
        if (!wholeParts) {
            SetError(error, "zlib failed on frame " + Num(i));
            return {};
        }
        if (previous != nullptr) {
            PpsFrameHeader delta;
            delta.flags = kPpsFrameDelta;
            auto deltaParts = code(delta, previous);
            if (!deltaParts) {
                SetError(error, "zlib failed on frame " + Num(i));
                return {};
            }
            // The delta must be strictly smaller to win; on a tie the whole frame stays, which
            // needs no predecessor to decode. For raw both are the same size, so raw frames are
            // stored whole. Header and parts are replaced together because the flags and sizes
            // describe those very bytes.
            if (std::uint64_t{delta.colourSize} + delta.alphaSize < std::uint64_t{whole.colourSize} + whole.alphaSize) {
                whole = delta;
                wholeParts = std::move(deltaParts);
            }
        }
        whole.decodedSize = static_cast<std::uint32_t>(frameSize);
        const bool delays = image.frameCount > 1 && (image.flags & kImageAnimated) != 0 && image.delays;
        // A delay is stored just for animations of more than one frame that have a delays array;
        // otherwise the field is 0.
        whole.delay = delays ? image.delays[i] : 0;
        frameHeaders[i] = whole;
        parts[i] = std::move(*wholeParts);
    }

    std::uint64_t fileSize = kPpsHeaderBytes + PaletteAreaBytes(image.flags, image.paletteCount);
    for (const auto& p : parts) {
        fileSize += kPpsFrameHeaderBytes + p.size();
    }
    if ((image.flags & kImageHotspot) != 0) {
        fileSize += kPpsHotspotBytes;
    }
    // The header holds the file size in 32 bits, so the 64-bit sum is tested before it is
    // narrowed.
    if (fileSize > std::numeric_limits<std::uint32_t>::max()) {
        SetError(error, "the coded file would pass 4 GiB");
        return {};
    }
    header.fileSize = static_cast<std::uint32_t>(fileSize);

    std::vector<std::uint8_t> file(fileSize);
    std::uint8_t* w = file.data();
    WritePpsHeader(header, w);
    w += kPpsHeaderBytes;
    if ((image.flags & kImagePaletteBlock) != 0) {
        // The vector starts zeroed, so a null paletteBlock leaves 32 zero bytes. The write
        // position moves on either way, keeping the frames where the decoder looks for them.
        if (paletteBlock != nullptr) {
            std::memcpy(w, paletteBlock, kPaletteBlockBytes);
        }
        w += kPaletteBlockBytes;
    } else if ((image.flags & kImageRgbPalette) != 0) {
        std::memcpy(w, image.palette.get(), std::size_t{image.paletteCount} * 3);
        w += std::size_t{image.paletteCount} * 3;
    }
    for (std::uint32_t i = 0; i < image.frameCount; ++i) {
        WritePpsFrameHeader(frameHeaders[i], w);
        w += kPpsFrameHeaderBytes;
        std::memcpy(w, parts[i].data(), parts[i].size());
        w += parts[i].size();
    }
    if ((image.flags & kImageHotspot) != 0) {
        // X goes in the upper 16 bits and y in the lower: (-2, 5) becomes 0xFFFE0005. The casts to
        // 16 bits unsigned stop sign extension; without them a negative y would fill the upper
        // half with ones and overwrite x.
        const std::uint32_t word = (std::uint32_t{static_cast<std::uint16_t>(image.hotspotX)} << 16) |
                                   static_cast<std::uint16_t>(image.hotspotY);
        platform::StoreLe32(w, word);
    }
    return file;
}

// Rebuilds one frame by decoding its planes, merging them and then undoing the delta. The caller
// must guarantee that colourSize + alphaSize bytes are readable at parts and that frame has room
// for a full frame. previous must be the finished pixels of the frame before, not its delta. On
// false, frame may be partly written, because plain 8-bit indices are decoded straight into it.
bool PpsDecodeFrame(const std::uint8_t* parts, const std::uint8_t* previous, std::uint8_t* frame,
                    const PpsHeader& header, const PpsFrameHeader& fh, unsigned codec)
{
    const std::size_t pixels = PixelCount(header);
    const std::size_t frameSize = FrameBytes(header.width, header.height, header.flags);
    const std::uint8_t* colour = parts;
    const std::uint8_t* alpha = parts + fh.colourSize;
    const bool hasAlpha = (fh.flags & kPpsFrameAlpha) != 0;
    const bool eightBit = (fh.flags & kPpsFrameEightBit) != 0;
    bool keepAlpha = false;

    if (codec == kPpsCodecRaw) {
        // The alpha bytes, if any, travel inside the colour part.
        if (fh.colourSize != frameSize || fh.alphaSize != 0) {
            return false;
        }
        std::memcpy(frame, colour, frameSize);
    } else if (!IsPpsCodecDefined(codec)) {
        return false;
    } else if (eightBit && !hasAlpha) {
        if (fh.alphaSize != 0 || !DecodeColour(colour, fh.colourSize, frame, frameSize, fh, codec)) {
            return false;
        }
    } else if (eightBit) {
        // The planes are decoded whole or the frame fails: they need no zeroing first.
        const auto indexPlane = std::make_unique_for_overwrite<std::uint8_t[]>(pixels);
        const auto alphaPlane = std::make_unique_for_overwrite<std::uint8_t[]>(pixels);
        if (!DecodeColour(colour, fh.colourSize, indexPlane.get(), pixels, fh, codec) ||
            !DecodeAlpha(alpha, fh.alphaSize, alphaPlane.get(), pixels, codec)) {
            return false;
        }
        MergeAlphaPlane(indexPlane.get(), alphaPlane.get(), frame, pixels, 8);
    } else {
        const auto colourPlane = std::make_unique_for_overwrite<std::uint8_t[]>(pixels * 3);
        // Starting at 255 makes each pixel opaque when the frame brings no alpha part.
        std::vector<std::uint8_t> alphaPlane(pixels, 0xFF);
        if (!DecodeColour(colour, fh.colourSize, colourPlane.get(), pixels * 3, fh, codec)) {
            return false;
        }
        if (hasAlpha) {
            if (!DecodeAlpha(alpha, fh.alphaSize, alphaPlane.data(), pixels, codec)) {
                return false;
            }
        } else if (fh.alphaSize != 0) {
            return false;
        } else {
            // The previous frame's alpha is 255 here too, so XORing it in would give 255 ^ 255 = 0
            // and turn the pixel transparent.
            keepAlpha = true;
        }
        MergeAlphaPlane(colourPlane.get(), alphaPlane.data(), frame, pixels, 32);
    }

    // A frame marked as a delta but without a predecessor is taken as it stands, the same as
    // XORing it with zeros.
    if ((fh.flags & kPpsFrameDelta) == 0 || previous == nullptr) {
        return true;
    }
    if (!keepAlpha) {
        XorInto(frame, previous, frameSize);
        return true;
    }
    // Without an alpha part the alpha bytes stay 255; only the colour bytes were XORed.
    for (std::size_t i = 0; i < pixels; ++i) {
        frame[4 * i] ^= previous[4 * i];
        frame[4 * i + 1] ^= previous[4 * i + 1];
        frame[4 * i + 2] ^= previous[4 * i + 2];
    }
    return true;
}

// Checks each size against the header and the file before using it and builds the picture in a
// local record, so image is untouched on failure. Returns the number of pixel bytes, which cannot
// be 0 on success because images without pixels are refused.
std::uint32_t PpsDecode(const std::uint8_t* file, std::size_t size, ImageRecord& image, std::string* error)
{
    if (!HasPpsMagic(file, size)) {
        SetError(error, "not a .pps file (no \"pps\" magic)");
        return 0;
    }
    if (size < kPpsHeaderBytes) {
        SetError(error, "the header is cut short (" + Num(size) + " bytes)");
        return 0;
    }
    const PpsHeader header = ReadPpsHeader(file);
    if (header.fileSize > size || header.fileSize < kPpsHeaderBytes) {
        SetError(error,
                 "the header gives a file size of " + Num(header.fileSize) + " bytes, " + Num(size) + " are present");
        return 0;
    }
    // From here on the header's file size is the boundary, not the buffer size, so bytes beyond it
    // are ignored.
    const std::uint64_t limit = header.fileSize;
    if (!IsPpsCodecDefined(header.codec)) {
        SetError(error, "codec " + Num(header.codec) + " carries no pixels");
        return 0;
    }
    const std::uint64_t frameSize = FrameBytes(header.width, header.height, header.flags);
    const std::uint64_t decodedSize = frameSize * header.frameCount;
    if (decodedSize == 0) {
        SetError(error, "the image has no pixels");
        return 0;
    }
    // Testing the cap before anything is allocated keeps a small file from demanding a huge
    // buffer. It also means the size fits the record's 32-bit dataSize.
    if (decodedSize > kMaxImageBytes) {
        SetError(error,
                 "the image would take " + Num(decodedSize) + " bytes, more than the cap of " + Num(kMaxImageBytes));
        return 0;
    }
    if (header.decodedSize != decodedSize) {
        SetError(error, "the header's decoded size " + Num(header.decodedSize) + " is not " + Num(decodedSize));
        return 0;
    }
    const bool eightBit = IsEightBitImage(header.flags);
    const bool pairs = eightBit && (header.flags & kImageAlpha) != 0;
    const bool rgbPalette = (header.flags & (kImagePaletteBlock | kImageRgbPalette)) == kImageRgbPalette;
    if (rgbPalette && header.paletteCount > kPaletteEntries) {
        SetError(error, "the palette has " + Num(header.paletteCount) + " entries, at most 256 are allowed");
        return 0;
    }
    std::uint64_t pos = kPpsHeaderBytes;
    const std::uint64_t paletteBytes = PaletteAreaBytes(header.flags, header.paletteCount);
    // The room left is compared as limit - pos, here and below. It cannot wrap, because pos starts
    // at or below limit and moves on only after such a check.
    if (paletteBytes > limit - pos) {
        SetError(error, "the palette runs past the end of the file");
        return 0;
    }

    ImageRecord out;
    out.width = header.width;
    out.height = header.height;
    out.frameCount = header.frameCount;
    out.flags = header.flags;
    // An 8-bit image without a key gets 256, which no one-byte index can equal, so no pixel is
    // mistaken for the key.
    out.colourKey = eightBit && (header.flags & kImageColourKey) == 0 ? kNoPaletteKey : header.colourKey;
    out.paletteCount = header.paletteCount;
    out.dataSize = header.decodedSize;
    if (eightBit) {
        out.palette = AllocatePalette();
        // At most 256 * 3 = 768 bytes are copied, exactly the buffer's size. Entries the file does
        // not supply stay zero.
        std::memcpy(out.palette.get(), file + pos, paletteBytes);
    }
    pos += paletteBytes;
    if ((header.flags & kImageAnimated) != 0) {
        out.delays = std::make_unique<std::uint32_t[]>(FrameCountOrOne(out));
    }
    // Not zeroed: every frame below is decoded whole into its place, or the image is dropped.
    out.pixels = std::make_unique_for_overwrite<std::uint8_t[]>(decodedSize);

    const std::uint8_t* previous = nullptr;
    for (std::uint32_t i = 0; i < header.frameCount; ++i) {
        auto frameError = [&](const std::string& why) { SetError(error, "frame " + Num(i) + ": " + why); };
        if (kPpsFrameHeaderBytes > limit - pos) {
            frameError("the frame header runs past the end of the file");
            return 0;
        }
        const PpsFrameHeader fh = ReadPpsFrameHeader(file + pos);
        pos += kPpsFrameHeaderBytes;
        if (fh.decodedSize != frameSize) {
            frameError("decoded size " + Num(fh.decodedSize) + " is not the frame size " + Num(frameSize));
            return 0;
        }
        const bool frameEightBit = (fh.flags & kPpsFrameEightBit) != 0;
        const bool frameAlpha = (fh.flags & kPpsFrameAlpha) != 0;
        // The frame flags steer how many bytes PpsDecodeFrame writes, while the slot is sized from
        // the image flags. A frame with pairs in a plain index image would write 2 bytes per pixel
        // into room for 1. A 32-bit frame may come with or without alpha, since it fills 4 bytes
        // per pixel either way.
        if (frameEightBit != eightBit || (eightBit && frameAlpha != pairs)) {
            frameError("its flags do not match the image's pixel format");
            return 0;
        }
        const std::uint64_t partBytes = std::uint64_t{fh.colourSize} + fh.alphaSize;
        if (partBytes > limit - pos) {
            frameError("its parts run past the end of the file");
            return 0;
        }
        std::uint8_t* frame = out.pixels.get() + std::uint64_t{i} * frameSize;
        if (!PpsDecodeFrame(file + pos, previous, frame, header, fh, header.codec)) {
            frameError("a part does not decode to exactly its plane");
            return 0;
        }
        pos += partBytes;
        if (out.delays) {
            out.delays[i] = fh.delay;
        }
        // The next delta is resolved against these finished pixels inside out.pixels, which is not
        // reallocated during the loop.
        previous = frame;
    }
    if ((header.flags & kImageHotspot) != 0) {
        if (kPpsHotspotBytes > limit - pos) {
            SetError(error, "the hotspot runs past the end of the file");
            return 0;
        }
        const std::uint32_t word = platform::LoadLe32(file + pos);
        out.hotspotX = static_cast<std::int16_t>(word >> 16);
        out.hotspotY = static_cast<std::int16_t>(word & 0xFFFF);
        pos += kPpsHotspotBytes;
    }
    // The parts must use up the declared size exactly; leftover bytes mean that the sizes in the
    // file do not agree with each other.
    if (pos != limit) {
        SetError(error, Num(limit - pos) + " unexpected bytes after the last frame");
        return 0;
    }

    // These four fields belong to the caller's record and not to the file, so they are carried
    // over before the move replaces the rest.
    out.serial = image.serial;
    out.framesPerRow = image.framesPerRow;
    out.timeAdded = image.timeAdded;
    out.reserved = image.reserved;
    image = std::move(out);
    return image.dataSize;
}

// Writes just the length the header declares, so spare bytes at the end of the buffer do not reach
// the disk. Only the magic and the sizes are checked, not the frames. Returns 0 when it refuses
// the data, else what WriteWholeFile returns.
int SavePpsFile(const std::uint8_t* file, std::size_t size, std::string_view path)
{
    if (!HasPpsMagic(file, size) || size < kPpsHeaderBytes) {
        return 0;
    }
    const PpsHeader header = ReadPpsHeader(file);
    if (header.fileSize < kPpsHeaderBytes || header.fileSize > size) {
        return 0;
    }
    return WriteWholeFile(path, file, header.fileSize);
}
