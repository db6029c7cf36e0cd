// What the X server behind an SDL window offers, asked of the server itself. Kept apart so that
// no other file sees Xlib's macros.
// Main thread only, as SDL's video.
#pragma once

struct SDL_Window;

namespace platform {

// True when the window is on an X server without any of the direct rendering extensions a GPU
// driver needs (DRI3, DRI2, NVIDIA's GLX): GL there can only rasterise on the processor, as under
// Xvfb or on a remote server. False for a window on another video driver or a server with one.
bool X11WithoutDirectRendering(SDL_Window* window);
// Where the pointer is on the screen of the X server the window is on, asked of the server now
// (SDL's global pointer state may be one it kept from an earlier motion); false for a window of
// another video driver.
bool X11PointerOnScreen(SDL_Window* window, int* x, int* y);
// The descriptor of the X connection the window is on, readable when the server sent something;
// -1 for a window on another video driver.
int X11ConnectionFd(SDL_Window* window);
// Makes a lost X connection end the program at once with status 1 and a line on stderr, after the
// display-lost hook saved what is kept. Xlib's own answer is exit(), whose static destructors call
// back into the dead connection and re-enter exit: the program then crashed or spun for ever.
void EndOnLostX11Connection();
// Shows a window that must never take the keyboard, as a disabled pop-up of Windows never does (the
// wait dialog): a window manager is told that it takes no input, and it is mapped by this call,
// since SDL's own show gives every window the input focus on a server without a window manager,
// and that focus falls to no window at all when the pop-up closes. The window that has the
// keyboard keeps it throughout. A window of another video driver is shown through SDL.
void X11ShowWithoutFocus(SDL_Window* window);

// The X input focus of a display, taken before a window of the program takes it for a while (a
// message box) and given back once that window has closed: without a window manager the focus of a
// closed window falls to no window, and the window that had it gets no keys until the focus is set
// again. Nothing is done for a window of another video driver.
class X11FocusReturn {
public:
    // Takes the focus of the display that window is on.
    explicit X11FocusReturn(SDL_Window* window);
    // Gives the focus back to the window that had it, when it has fallen to no window since.
    void GiveBack() const;

private:
    void* display_ = nullptr; // Xlib's Display
    unsigned long focus_ = 0; // the X window that had the focus
    int revertTo_ = 0;
};

} // namespace platform
