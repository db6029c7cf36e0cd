// Coders of the parts of a ".pps" frame: the run-length code, zlib parts, and the split of pixels
// into a colour plane and an alpha plane. Stateless; any thread.
//
// Run-length code: a part is a sequence of groups of elements (single bytes, or 3-byte pixels). The
// low two bits of a group's first byte b0 give its kind: 0 short run, 1 short literal, 2 long run,
// 3 long literal. The element count is b0 >> 2 (short forms, 1-63) or (b0 >> 2) | (b1 << 6) (long
// forms, 64-16383). A run carries its element once, a literal every element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

constexpr std::size_t kPpsRleMaxGroup = 16383;

// Run-length codes a plane of single-byte elements.
std::vector<std::uint8_t> PpsRleEncode8(const std::uint8_t* plane, std::size_t byteCount);
// Run-length codes a plane of 3-byte elements; byteCount is three times the pixel count.
std::vector<std::uint8_t> PpsRleEncode24(const std::uint8_t* plane, std::size_t byteCount);
// Decodes a run-length part of elementSize-byte elements into the plane. True only when the part
// is used up exactly and fills exactly planeSize bytes; never reads or writes past either.
[[nodiscard]] bool PpsRleDecode(const std::uint8_t* part, std::size_t partSize, std::uint8_t* plane,
                                std::size_t planeSize, unsigned elementSize);

// A zlib stream of the plane made by compress at the default level; nothing when zlib fails.
std::optional<std::vector<std::uint8_t>> PpsDeflatePart(const std::uint8_t* plane, std::size_t byteCount);
// Inflates a zlib part. True only when the stream is sound and gives exactly planeSize bytes.
[[nodiscard]] bool PpsInflatePart(const std::uint8_t* part, std::size_t partSize, std::uint8_t* plane,
                                  std::size_t planeSize);

// The smaller of the run-length part (byte elements for 8-bit images, else 3-byte) and the zlib
// part; zlib wins only when strictly smaller. Sets kPpsFrameZlib or kPpsFrameRle in frameFlags.
std::optional<std::vector<std::uint8_t>> PpsEncodeBestPart(const std::uint8_t* plane, std::size_t byteCount,
                                                           std::uint32_t imageFlags, std::uint16_t& frameFlags);
// Decodes a best-of colour part: zlib with kPpsFrameZlib, else the run-length code (byte elements
// with kPpsFrameEightBit, else 3-byte). True only when the plane is filled exactly.
[[nodiscard]] bool PpsDecodePart(const std::uint8_t* part, std::size_t partSize, std::uint8_t* plane,
                                 std::size_t planeSize, std::uint16_t frameFlags);

// bits 8: pixel i is the pair (index, alpha). Any other value (32 is passed): pixel i is four
// bytes, its first three go to the colour plane (three bytes per pixel) and the fourth to alpha.
void SplitAlphaPlane(const std::uint8_t* pixels, std::uint8_t* colour, std::uint8_t* alpha, std::size_t count,
                     int bits);
void MergeAlphaPlane(const std::uint8_t* colour, const std::uint8_t* alpha, std::uint8_t* pixels, std::size_t count,
                     int bits);
