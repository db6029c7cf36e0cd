// What a window shows and where: its client size, update region, minimised state and place on the
// screen, with the Windows calls on them. The display backend (an SDL window, or the null display of
// tests) keeps these current through the platform:: setters; the rest of the program only reads and
// invalidates. Any thread may call these; WM_PAINT reaches the window's own thread.
#pragma once

#include "platform/WinMessages.h"

struct PAINTSTRUCT {
    RECT rcPaint{};
    BOOL fErase = FALSE;
};

// Adds the rectangle (null: the whole client area), clipped to the client area, to the update
// region. The window's thread gets
// one WM_PAINT once its posted messages are out, before due timers.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Removes the rectangle (null: everything) from the update region; an emptied region cancels WM_PAINT.
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// The bounding rectangle of the update region; FALSE when it is empty.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Hands out the update region and empties it. EndPaint does nothing more; it is there for the shape.
void BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
void EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

// (0, 0, width, height) of the client area.
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL IsIconic(HWND hwnd);
BOOL ClientToScreen(HWND hwnd, POINT* point);
// The window on the screen: its origin and client size (the program's windows have no frame).
BOOL GetWindowRect(HWND hwnd, RECT* rect);
// Sends WM_PAINT at once when the update region is not empty.
BOOL UpdateWindow(HWND hwnd);
BOOL ScreenToClient(HWND hwnd, POINT* point);

// Confines the pointer to a screen rectangle (null frees it). The null display only records it;
// a display with a window open confines the pointer to the part of the rectangle inside it.
BOOL ClipCursor(const RECT* rect);
// The confining rectangle, or the whole virtual screen when the pointer is free.
BOOL GetClipCursor(RECT* rect);
// Where the pointer is on the screen now, asked of the window system rather than read from the
// last event; FALSE, with the point left as it was, without a display that can tell (the null
// display).
BOOL GetCursorPos(POINT* point);

namespace platform {

// Setters for the display backend and for tests.
void SetWindowClientSize(HWND hwnd, LONG width, LONG height);
void SetWindowMinimised(HWND hwnd, bool minimised);
void SetWindowScreenOrigin(HWND hwnd, POINT origin);
// The whole virtual screen, as GetClipCursor reports it when the pointer is free.
constexpr RECT kVirtualScreen{0, 0, 32767, 32767};

} // namespace platform
