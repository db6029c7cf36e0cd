// Capture of what is on the screen, in the shape the Windows calls give it: a screen-compatible
// bitmap fetched as a device-independent bitmap. The screen it captures is the program's own: the
// picture that one of its windows shows, at the depth that window's picture has. The X server would
// give the whole desktop, but that holds other programs' windows, which may show anything private
// (a password, a mail), and a screenshot of the game is saved and may be uploaded and shared.
// User-interface thread (the window's presenter belongs to it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

namespace platform {

// A bitmap as GetDIBits gives it with a positive height and no compression: bitsPerPixel of the
// screen (32: bytes blue, green, red, 0; 24: blue, green, red; 16: 5-5-5 words, red in bits 10-14),
// rows bottom row first, each bytesPerRow apart (a multiple of four).
struct ScreenBitmap {
    int bitsPerPixel = 0;
    int width = 0;
    int height = 0;
    std::size_t bytesPerRow = 0;
    std::vector<std::uint8_t> bits;
};

// Captures what the window shows (its bound presenter's picture). False, with *out empty, when the
// window has no presenter or its picture cannot be read back.
[[nodiscard]] bool CaptureScreen(HWND window, ScreenBitmap* out);

} // namespace platform
