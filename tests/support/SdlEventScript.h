// SdlEventScript: plays the user at an SDL window. It puts events into SDL's own queue, shaped as
// the window system delivers them, so that they reach the program through its event pump and its
// translation into window messages exactly as real input does. The buttons it presses are held in
// the motion events that follow until it releases them.
// Main (test) thread, with SDL's video started (a window open).
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

class SdlEventScript {
public:
    enum class Button { Left = 1, Middle = 2, Right = 3 };
    enum class Change {
        Shown,
        Exposed,
        Moved,
        SizeChanged,
        Minimised,
        Maximised,
        Restored,
        Enter,
        Leave,
        FocusGained,
        FocusLost,
        Close
    };

    // windowId: SDL's id of the window the events are for.
    explicit SdlEventScript(std::uint32_t windowId) : windowId_(windowId) {}

    void MouseMove(int x, int y);
    // clicks: SDL's count of quick presses at one place (2 for the second of a double click).
    void Press(Button button, int x, int y, int clicks = 1);
    void Release(Button button, int x, int y);
    // Notches away from the user are positive.
    void Wheel(int notches, int x, int y);
    // A key by SDL's name of it ("A", "Return", "Left Shift", "F5", "Keypad 7"); false when SDL
    // knows no key of that name.
    bool Key(const std::string& name, bool down, bool repeat = false);
    bool Tap(const std::string& name) { return Key(name, true) && Key(name, false); }
    // Typed text, as the input method commits it (UTF-8).
    void Text(const std::string& utf8);
    void Window(Change change, int data1 = 0, int data2 = 0);

private:
    std::uint32_t windowId_ = 0;
    std::uint32_t buttons_ = 0; // SDL's button mask
};

} // namespace testsupport
