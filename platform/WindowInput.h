// The keyboard focus, the mouse capture and the key states, in the shape of the Windows calls.
// The display backend tells the focus changes that the window system makes (NoteFocusChange) and
// the keys it turns into messages (NoteKey); the program moves the focus and the capture itself.
// User-interface thread: the focus messages are sent to windows of the calling thread.
#pragma once

#include "platform/WinMessages.h"

// Gives the keyboard focus to hwnd (0: to no window) and returns the window that had it. When the
// focus moves, the old window is sent WM_KILLFOCUS (wParam: the new one) and then the new one
// WM_SETFOCUS (wParam: the old one).
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// The window the window system made the active one, while it is: the program's window in front of
// the user, or 0 when a window of another program is (the program's own SetFocus does not change it).
HWND GetForegroundWindow();
// Sends the pointer's events to hwnd while a button is held outside it; returns the previous window.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
// The state of a virtual key as the last key messages left it: bit 0x8000 (the value is negative)
// while it is down, bit 1 toggled by each press. VK_SHIFT, VK_CONTROL and VK_MENU stand for
// either key of the pair.
SHORT GetKeyState(int virtualKey);

namespace platform {

// The window system gave (gained) or took the focus of hwnd: the focus is updated and the message
// (WM_SETFOCUS or WM_KILLFOCUS) posted to hwnd, in order with its input.
void NoteFocusChange(HWND hwnd, bool gained);
// A key went down or up.
void NoteKey(UINT virtualKey, bool down);
// Forgets every key state, the focus, the foreground window and the capture (tests).
void ResetWindowInput();

} // namespace platform
