// Mouse cursors in the shape of the Windows calls: system cursors by id, colour cursors made from
// a picture and a hotspot or loaded from a cursor file, the current cursor and the display count.
// The cursors are kept here; the display backend that has a window open shows the current one
// (without one, as under the null display, the calls only keep their state).
// Any thread may call these; the display shows the cursor on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

using HCURSOR = std::uintptr_t; // 0: no cursor

// System cursor ids, with the values Windows gives them.
constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_IBEAM = 32513;
constexpr UINT IDC_WAIT = 32514;
constexpr UINT IDC_CROSS = 32515;
constexpr UINT IDC_UPARROW = 32516;
constexpr UINT IDC_SIZENWSE = 32642;
constexpr UINT IDC_SIZENESW = 32643;
constexpr UINT IDC_SIZEWE = 32644;
constexpr UINT IDC_SIZENS = 32645;
constexpr UINT IDC_SIZEALL = 32646;
constexpr UINT IDC_NO = 32648;
constexpr UINT IDC_HAND = 32649;
constexpr UINT IDC_APPSTARTING = 32650;

// The shared cursor of a system id (never destroyed); 0 for an id that is not one of the above.
HCURSOR LoadCursor(UINT id);
// A colour cursor from width x height pixels (32-bit words 0xAARRGGBB, rows top to bottom without
// gaps; alpha 0 is transparent) with its hotspot. 0 when the size is not 1..256 on each side, the
// hotspot lies outside the picture or pixels is null.
HCURSOR CreateColourCursor(const std::uint32_t* pixels, int width, int height, int hotX, int hotY);
// A colour cursor from a cursor file (.cur, or .ico with the hotspot at the top left): the first
// image of the file, with the hotspot the file gives it. 0 when the file cannot be read or is not
// a sound cursor or icon file.
HCURSOR LoadCursorFromFile(const std::string& path);
// Frees a cursor made by CreateColourCursor or LoadCursorFromFile; system cursors stay. A destroyed
// cursor that is current stops being shown. FALSE for a handle that names no such cursor.
BOOL DestroyCursor(HCURSOR cursor);
// Makes cursor the current one (0, or a handle that names no cursor: no cursor is shown) and
// returns the previous one. The current cursor starts as the arrow.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Raises (show) or lowers the display count by one and returns the new count; the cursor is
// visible while the count is >= 0. The count starts at 0.
int ShowCursor(BOOL show);

namespace platform {

// What a cursor looks like, for the display backends and for tests.
struct CursorShape {
    UINT systemId = 0; // non-zero for a system cursor, which has no pixels
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, width x height
};

// False for a handle that names no cursor.
[[nodiscard]] bool GetCursorShape(HCURSOR cursor, CursorShape* out);
// The cursor that should be on screen now: the current one while the display count is >= 0, else 0.
HCURSOR VisibleCursor();

} // namespace platform
