/*
 * Fills SDL_Event records and appends them to SDL's queue, where they wait until the program takes
 * them out. Each record starts zeroed and carries the window's id, so fields not set here read as
 * 0. Press and Release keep a button mask that MouseMove copies into its event, so the order of
 * these calls decides what a motion reports.
 */
#include "tests/support/SdlEventScript.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace testsupport {

namespace {

// SDL copies the event into its queue, so callers may pass a local that ends right afterwards.
void Push(SDL_Event& event)
{
    SDL_PushEvent(&event);
}

Uint8 WindowEventOf(SdlEventScript::Change change)
{
    using Change = SdlEventScript::Change;
    switch (change) {
    case Change::Shown:
        return SDL_WINDOWEVENT_SHOWN;
    case Change::Exposed:
        return SDL_WINDOWEVENT_EXPOSED;
    case Change::Moved:
        return SDL_WINDOWEVENT_MOVED;
    case Change::SizeChanged:
        return SDL_WINDOWEVENT_SIZE_CHANGED;
    case Change::Minimised:
        return SDL_WINDOWEVENT_MINIMIZED;
    case Change::Maximised:
        return SDL_WINDOWEVENT_MAXIMIZED;
    case Change::Restored:
        return SDL_WINDOWEVENT_RESTORED;
    case Change::Enter:
        return SDL_WINDOWEVENT_ENTER;
    case Change::Leave:
        return SDL_WINDOWEVENT_LEAVE;
    case Change::FocusGained:
        return SDL_WINDOWEVENT_FOCUS_GAINED;
    case Change::FocusLost:
        return SDL_WINDOWEVENT_FOCUS_LOST;
    case Change::Close:
        return SDL_WINDOWEVENT_CLOSE;
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return SDL_WINDOWEVENT_NONE;
}

} // namespace

void SdlEventScript::MouseMove(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId_;
    e.motion.state = buttons_;
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
}

void SdlEventScript::Press(Button button, int x, int y, int clicks)
{
    // SDL_BUTTON(n) is 1 << (n - 1), so Left and Right held together give 1 | 4 = 5.
    buttons_ |= SDL_BUTTON(static_cast<int>(button));
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = windowId_;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = SDL_PRESSED;
    e.button.clicks = static_cast<Uint8>(clicks);
    e.button.x = x;
    e.button.y = y;
    Push(e);
}

void SdlEventScript::Release(Button button, int x, int y)
{
    // Clears this button's bit alone: from 5, releasing Left leaves 4 and later motions still show
    // Right held.
    buttons_ &= ~SDL_BUTTON(static_cast<int>(button));
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId_;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    Push(e);
}

void SdlEventScript::Wheel(int notches, int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = windowId_;
    e.wheel.y = notches;
    e.wheel.preciseY = static_cast<float>(notches);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    Push(e);
}

bool SdlEventScript::Key(const std::string& name, bool down, bool repeat)
{
    const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    // Nothing is queued for an unknown name, and Tap then stops before its release.
    if (key == SDLK_UNKNOWN) {
        return false;
    }
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId_;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    Push(e);
    return true;
}

void SdlEventScript::Text(const std::string& utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = windowId_;
    // The last byte of the fixed buffer is left at its initial zero, which ends the string. Longer
    // text is cut, and the limit counts bytes, not characters.
    const std::size_t length = std::min(utf8.size(), sizeof(e.text.text) - 1);
    std::memcpy(e.text.text, utf8.data(), length);
    Push(e);
}

void SdlEventScript::Window(Change change, int data1, int data2)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId_;
    e.window.event = WindowEventOf(change);
    // SDL reads the pair by the kind of change: a position for Moved, a width and height for
    // SizeChanged.
    e.window.data1 = data1;
    e.window.data2 = data2;
    Push(e);
}

} // namespace testsupport
