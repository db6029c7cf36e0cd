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
// The descriptor of the X connection the window is on, readable when the server sent something;
// -1 for a window on another video driver.
int X11ConnectionFd(SDL_Window* window);

} // namespace platform
