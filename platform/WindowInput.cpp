/*
 * Holds the program's one record of focus, foreground window, capture and key states, guarded by a
 * single mutex. SetFocus and SetCapture change it for the program, while NoteFocusChange and
 * NoteKey bring in what the window system reports. Messages and calls to the display sink are made
 * after the mutex is released, because a window procedure may call back into these functions and
 * the mutex is not recursive.
 */
#include "platform/WindowInput.h"

#include <array>
#include <mutex>

#include "platform/DisplaySink.h"
#include "platform/MessageLoop.h"

namespace {

struct InputState {
    std::mutex mutex;
    HWND focus = 0;
    HWND foreground = 0;
    HWND capture = 0;
    std::array<std::uint8_t, 256> keys{}; // bit 0x80 down, bit 1 toggled
};

InputState& State()
{
    static InputState state;
    return state;
}

HWND Read(HWND InputState::*field)
{
    InputState& s = State();
    std::lock_guard lock(s.mutex);
    return s.*field;
}

void CapturePointer(bool on)
{
    if (platform::DisplaySink* sink = platform::GetDisplaySink()) {
        sink->CapturePointer(on);
    }
}

} // namespace

HWND SetFocus(HWND hwnd)
{
    InputState& s = State();
    HWND previous = 0;
    {
        std::lock_guard lock(s.mutex);
        previous = s.focus;
        if (previous == hwnd) {
            return previous;
        }
        s.focus = hwnd;
    }
    // The new focus is already stored, so a window handling WM_KILLFOCUS sees it through GetFocus.
    if (previous != 0 && IsWindow(previous)) {
        SendMessage(previous, WM_KILLFOCUS, hwnd, 0);
    }
    if (hwnd != 0 && IsWindow(hwnd)) {
        SendMessage(hwnd, WM_SETFOCUS, previous, 0);
    }
    return previous;
}

HWND GetFocus()
{
    return Read(&InputState::focus);
}

HWND GetForegroundWindow()
{
    return Read(&InputState::foreground);
}

HWND SetCapture(HWND hwnd)
{
    InputState& s = State();
    HWND previous = 0;
    {
        std::lock_guard lock(s.mutex);
        previous = s.capture;
        s.capture = hwnd;
    }
    // The sink hears only of changes between no capture and some capture; passing the capture from
    // one window to another does not call it.
    if ((previous != 0) != (hwnd != 0)) {
        CapturePointer(hwnd != 0);
    }
    return previous;
}

BOOL ReleaseCapture()
{
    SetCapture(0);
    return TRUE;
}

HWND GetCapture()
{
    return Read(&InputState::capture);
}

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255) {
        return 0;
    }
    InputState& s = State();
    std::lock_guard lock(s.mutex);
    const std::uint8_t k = s.keys[static_cast<std::size_t>(virtualKey)];
    // A key that is down and toggled, 0x81, gives 0x8001, which is -32767 as a SHORT.
    return static_cast<SHORT>(((k & 0x80) != 0 ? 0x8000 : 0) | (k & 1));
}

namespace platform {

void NoteFocusChange(HWND hwnd, bool gained)
{
    InputState& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (gained) {
            s.foreground = hwnd;
        } else if (s.foreground == hwnd) {
            s.foreground = 0;
        }
        // The foreground window is settled before this point, as the early returns below skip the
        // rest when the focus already matches.
        if (gained) {
            if (s.focus == hwnd) {
                return;
            }
            s.focus = hwnd;
        } else {
            if (s.focus != hwnd) {
                return;
            }
            s.focus = 0;
            // Keys held while the focus went never report their release to this program.
            for (std::uint8_t& k : s.keys) {
                // Drops the down bit and keeps the toggle: 0x81 becomes 0x01.
                k &= 1;
            }
        }
    }
    PostMessage(hwnd, gained ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
}

void NoteKey(UINT virtualKey, bool down)
{
    if (virtualKey > 255) {
        return;
    }
    InputState& s = State();
    std::lock_guard lock(s.mutex);
    std::uint8_t& k = s.keys[virtualKey];
    // Only a change from up to down flips the toggle, so auto-repeat leaves it alone. From 0x00, a
    // press gives 0x81, a repeat 0x81, the release 0x01 and the next press 0x80.
    if (down && (k & 0x80) == 0) {
        k ^= 1;
    }
    k = static_cast<std::uint8_t>(down ? (k | 0x80) : (k & ~0x80));
}

void ResetWindowInput()
{
    InputState& s = State();
    std::lock_guard lock(s.mutex);
    s.focus = 0;
    s.foreground = 0;
    s.capture = 0;
    s.keys.fill(0);
}

} // namespace platform
