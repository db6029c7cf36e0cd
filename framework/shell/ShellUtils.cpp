/*
 * Fits GBK text into a fixed-width byte field and flashes the client's window. CopyTextEllipsis
 * settles the short cases first, then copies whole characters up to four bytes before the field's
 * end and finishes by what stands at the cut. FlashMainWindow keeps no state and asks the
 * application for its window at each call.
 */
#include "framework/shell/ShellUtils.h"

#include <cstring>

#include "framework/core/CGameApp.h"
#include "platform/HostWindow.h"
#include "platform/WindowInput.h"

namespace {

bool IsLeadByte(char c)
{
    return static_cast<unsigned char>(c) > 0x80;
}

} // namespace

void CopyTextEllipsis(std::string_view src, char* dst, std::size_t width)
{
    const std::size_t len = src.size();
    if (len <= width) {
        std::memcpy(dst, src.data(), len);
        if (width > len) {
            dst[len] = '\0';
        }
        return;
    }
    if (len <= 4) {
        return;
    }
    if (width < 4) {
        // Too narrow for a character and the dots: as many dots as fit before the terminator.
        for (std::size_t i = 0; i + 1 < width; ++i) {
            dst[i] = '.';
        }
        if (width > 0) {
            dst[width - 1] = '\0';
        }
        return;
    }
    const std::size_t keep = width - 4;
    std::size_t n = 0;
    // Stepping by whole characters leaves n at keep or keep + 1. With width 8, keep is 4:
    // "abcdefghi" becomes "abcde..", while a pair in bytes 3 and 4 takes n to 5 and the dots
    // follow it.
    while (n < keep) {
        n += IsLeadByte(src[n]) ? 2 : 1;
    }
    std::memcpy(dst, src.data(), n);
    if (n > keep) {
        // A double-byte character ended one byte past the mark.
        dst[width - 3] = '.';
        dst[width - 2] = '.';
    } else if (IsLeadByte(src[n])) {
        dst[width - 4] = src[n];
        dst[width - 3] = src[n + 1];
        dst[width - 2] = '.';
    } else {
        dst[width - 4] = src[n];
        dst[width - 3] = '.';
        dst[width - 2] = '.';
    }
    dst[width - 1] = '\0';
}

void FlashMainWindow()
{
    const CGameApp* app = GetApp();
    const HWND main = app != nullptr ? app->GetMainWindow() : 0;
    if (main == 0 || GetForegroundWindow() == main) {
        return;
    }
    platform::FlashWindow(main);
}
