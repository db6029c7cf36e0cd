// Helpers shared by the image decoders behind DecodeImage: reading the file, the size limits, the
// error text, and the filling of a DecodedImage from indices or from 32-bit pixels. Any thread; no
// state.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ImageDecode.h"

namespace platform::image {

// The bytes of a file as a decoder library reads them, front to back.
struct ByteSource {
    const std::uint8_t* data = nullptr;
    std::uint64_t length = 0;
    std::uint64_t at = 0;

    // Copies up to count bytes from the reading position to out and moves on: how many there were.
    std::size_t Read(void* out, std::size_t count);
};

// The longest a decoder of an old library may work on one picture before it is refused: far more
// than any picture the program shows takes, short enough that a hostile one costs little.
constexpr std::chrono::milliseconds kDecodeTimeBudget{2000};

// The time a decode may still take, on the steady clock: this bounds work, it times nothing the
// program waits for, so it does not ask the program's clock. A budget of 0 is spent at once.
class WorkBudget {
public:
    explicit WorkBudget(std::chrono::milliseconds budget)
        : deadline_(std::chrono::steady_clock::now() + budget), budget_(budget)
    {
    }
    bool Spent() const { return std::chrono::steady_clock::now() >= deadline_; }
    std::string Why() const { return "took longer than " + std::to_string(budget_.count()) + " ms"; }

private:
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::milliseconds budget_;
};

// Stores why into *error (when given) and answers false.
bool Fail(std::string* error, const std::string& why);

// Checks a width x height x frames x bytesPerPixel pixel block against the limits of DecodeImage,
// in 64-bit arithmetic: a side of 0 or above 65535, no frames or more than 65535, or more than
// maxBytes fail.
bool CheckSize(std::int64_t width, std::int64_t height, std::uint64_t frames, std::uint64_t bytesPerPixel,
               std::uint64_t maxBytes, std::string* error);

// True when some pixel of the blue, green, red, alpha block has an alpha below 255.
bool AnyTranslucent(const std::vector<std::uint8_t>& pixels);

// Makes *out a paletted picture of the width x height indices (rows without gaps, taken over) and
// `entries` (1 to 256) palette entries of red, green, blue. An index past the palette would read
// past it later: it becomes the last entry. keyIndex (0 to 255, or -1 for none) is the transparent
// index, whose pixels are counted.
void FillPaletted(std::vector<std::uint8_t>&& indices, int width, int height, const std::uint8_t* palette, int entries,
                  int keyIndex, DecodedImage* out);

} // namespace platform::image
