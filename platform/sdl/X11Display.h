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
// Makes a lost X connection end the program at once with status 1 and a line on stderr, after the
// display-lost hook saved what is kept. Xlib's own answer is exit(), whose static destructors call
// back into the dead connection and re-enter exit: the program then crashed or spun for ever.
void EndOnLostX11Connection();

} // namespace platform
