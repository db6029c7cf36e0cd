// Conversions between the platform's decoded pictures, ImageRecord and RGBA rows, for ppsconv.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/pps/ImageRecord.h"
#include "platform/ImageDecode.h"

// The record of a decoded picture: 8-bit with its RGB palette when paletted, else 32-bit; alpha,
// colour key and frame delays as the picture has them. False, with *error set, when it does not fit
// a record (a side or the frame count above 65535, a palette above 256 entries).
bool RecordFromDecoded(const platform::DecodedImage& decoded, ImageRecord& out, std::string* error);

// Frame `frame` of the record as red, green, blue, alpha rows; an 8-bit image goes through its
// palette, its key index becomes alpha 0. Empty when the frame is not in the record.
std::vector<std::uint8_t> FrameToRgba(const ImageRecord& image, std::uint32_t frame);
