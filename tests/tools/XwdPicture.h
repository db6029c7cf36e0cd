// The X window dumps that xwd writes, read into PNG files for a person to look at. Only what Xvfb's
// true-colour screens give is read: the Z pixmap with 32 or 24 bits a pixel and the colour masks.
// Test thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The PNG file (RGB) of an xwd dump; empty with *why set when the dump is not one of those or is
// cut short.
std::vector<std::uint8_t> XwdToPng(const std::vector<std::uint8_t>& dump, std::string* why);
