// Pictures for the tests of the ".pps" codec and of its callers: records of every shape the codec
// takes, and a comparison of two records field by field.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/pps/ImageRecord.h"

namespace ppsimages {

struct Shape {
    bool eightBit;
    bool alpha;
    bool colourKey;
    std::uint16_t frames;
};

// An image whose frames mix flat areas (runs), noise (literals) and a moving block, so run-length,
// zlib and delta coding all get work; every later frame differs from the one before only in places.
ImageRecord MakeImage(const Shape& s, std::uint16_t width = 37, std::uint16_t height = 11, unsigned seed = 7);
// Expects every field, pixel, palette entry and delay of b to be a's; `what` names the case.
void ExpectSameImage(const ImageRecord& a, const ImageRecord& b, const std::string& what);

} // namespace ppsimages
