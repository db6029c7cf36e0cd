// A plain PNG writer for ppsconv: 8-bit RGBA, no interlace, every row unfiltered, one zlib stream.
#pragma once

#include <cstdint>
#include <vector>

// The PNG file of a width x height picture given as red, green, blue, alpha bytes, rows top to
// bottom. Empty when a side is 0 or zlib fails.
std::vector<std::uint8_t> EncodePng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba);
