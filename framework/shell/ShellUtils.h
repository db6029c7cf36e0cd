// Small utilities of the shell: fitting a text into a fixed-width field, and drawing the user's
// attention to the client. Texts are GBK.
// User-interface thread.
#pragma once

#include <cstddef>
#include <string_view>

// Copies src into the field of width bytes at dst without splitting a double-byte character. A
// text that fits is copied whole, with a terminator when there is room for one; a longer text is
// cut and ends in dots and a terminator, filling the field exactly. A text longer than the field
// but of at most four bytes leaves the field as it was.
void CopyTextEllipsis(std::string_view src, char* dst, std::size_t width);
// Flashes the main window once when it is not the window in front of the user.
void FlashMainWindow();
