// ImageRecord: one picture or animation of equal-sized frames in memory, and the operations that
// free, copy and cut frames out of it. Lives on the user-interface thread.
//
// Frame i starts at byte i * FrameSize of `pixels`, rows top to bottom without padding. A 32-bit pixel
// is blue, green, red, alpha (255 opaque); an 8-bit pixel is a palette index, or with kImageAlpha the
// pair index, alpha. The record owns its three buffers; copies are made only by CopyImageRecord.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/render/pps/ImageFlags.h"

// A palette buffer always holds 256 entries of three bytes (red, green, blue), whatever paletteCount
// says, so an index read from the pixels can never reach past it. A 32-byte palette block
// (kImagePaletteBlock) sits at its start.
constexpr std::uint32_t kPaletteEntries = 256;
constexpr std::uint32_t kPaletteBytes = kPaletteEntries * 3;
constexpr std::uint32_t kPaletteBlockBytes = 32;
// colourKey of an 8-bit image without a key.
constexpr std::uint32_t kNoPaletteKey = 256;
// The largest pixel block a decoder makes (width x height x frames x bytes per pixel).
constexpr std::uint64_t kMaxImageBytes = 256ull * 1024 * 1024;

struct ImageRecord {
    std::int32_t serial = 0; // given by the paint module's cache (from 1); 0 outside it
    std::uint16_t width = 0; // of one frame
    std::uint16_t height = 0;
    std::unique_ptr<std::uint8_t[]> pixels; // dataSize bytes, every frame
    std::uint32_t dataSize = 0;
    // 8-bit: the key palette index, kNoPaletteKey for none. 32-bit: the key as 0x00BBGGRR, for
    // reference only (the pixels carry the key as alpha 0).
    std::uint32_t colourKey = 0;
    std::uint16_t frameCount = 0;
    std::uint32_t flags = 0;                 // ImageFlags
    std::unique_ptr<std::uint8_t[]> palette; // kPaletteBytes when present; null for 32-bit images
    std::uint16_t paletteCount = 0;          // meaningful entries, at most 256
    std::unique_ptr<std::uint32_t[]> delays; // with kImageAnimated: FrameCountOrOne entries, in ms
    std::int16_t hotspotX = 0;
    std::int16_t hotspotY = 0;
    std::int32_t framesPerRow = 1; // frames per row of a frame sheet; 1 = stacked, as decoders lay them
    std::uint32_t timeAdded = 0;   // set by the paint module's cache
    std::int32_t reserved = 0;
};

// Bytes of one frame: width x height x ImageBytesPerPixel (64-bit, so it never wraps).
std::uint64_t ImageFrameSize(const ImageRecord& image);
// frameCount, with 0 counted as 1.
std::uint32_t FrameCountOrOne(const ImageRecord& image);
// The first byte of frame `index`, or null when that frame does not lie wholly inside `pixels`.
const std::uint8_t* ImageFramePixels(const ImageRecord& image, std::uint32_t index);
// A zeroed palette buffer of kPaletteBytes.
std::unique_ptr<std::uint8_t[]> AllocatePalette();

// Copies frame `index` of the 32-bit frame sheet into `out` as a single-frame image of its own
// (framesPerRow frames side by side in each sheet row). Returns &out, or null, with `out` left
// empty, when the sheet is not 32-bit, index is not below its frame count or the frame lies outside
// its pixels.
ImageRecord* ExtractImageFrame(ImageRecord& out, const ImageRecord& sheet, std::uint32_t index);
// Frees every buffer the record holds and resets all its fields. Nothing for null.
void FreeImageRecord(ImageRecord* record);
// Frees `destination`, then gives it every field of `source` and its own copies of the palette and
// the delays, and of the pixels when withPixels (else no pixels and dataSize 0). The copy keeps the
// source's serial; framesPerRow becomes 1, timeAdded and reserved 0. Nothing when either is null.
void CopyImageRecord(const ImageRecord* source, ImageRecord* destination, bool withPixels);
