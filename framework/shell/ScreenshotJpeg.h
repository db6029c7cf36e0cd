// Screenshots as JPEG files: the screen is captured as a device-independent bitmap, turned into a
// block of RGB pixels and compressed into a file. Texts and paths are GBK.
// User-interface thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/ScreenCapture.h"

// Captures the screen (what the main window shows) and writes it to path as a JPEG of the quality.
// Nothing is written when there is no main window or the screen's depth is not 16 or 32 bits.
void SaveScreenJpeg(const std::string& path, int quality);
// Compresses width x height RGB pixels, rows bottom row first without gaps, into a JPEG file at
// path, top row first. 1 when the file was written; 0 when there were no pixels (or not as many as
// the size says) or the file could not be written, which a message box tells the user.
int WriteJpegFile(const std::string& path, std::span<const std::uint8_t> pixels, int width, int height, int quality);

// The bitmap's pixels as the RGB block WriteJpegFile takes (the bitmap's row order kept): 32-bit
// pixels B, G, R, X become R, G, B; 16-bit 5-5-5 pixels are widened by Rgb5To8. Empty for any
// other depth or a bitmap whose bits do not fill its rows.
std::vector<std::uint8_t> ScreenBitmapToRgb(const platform::ScreenBitmap& bitmap);
// A 5-bit channel as 8 bits: 0 stays 0, 1 to 30 become 8 x value + 8, 31 becomes 255.
std::uint8_t Rgb5To8(unsigned value);
