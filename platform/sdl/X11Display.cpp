#include "platform/sdl/X11Display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstring>
#include <initializer_list>

#include <unistd.h>

#include "platform/HostWindow.h"

namespace platform {

namespace {

Display* X11DisplayOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return info.info.x11.display;
}

int EndProgram(Display* /*display*/)
{
    RunDisplayLostHook();
    static constexpr char kLine[] = "mrvt: the connection to the X display was lost; ending\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kLine, std::strlen(kLine));
    ::_exit(1);
}

} // namespace

void EndOnLostX11Connection()
{
    XSetIOErrorHandler(&EndProgram);
}

bool X11WithoutDirectRendering(SDL_Window* window)
{
    Display* display = X11DisplayOf(window);
    if (display == nullptr) {
        return false;
    }
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0;
        int event = 0;
        int error = 0;
        if (XQueryExtension(display, extension, &opcode, &event, &error) != 0) {
            return false;
        }
    }
    return true;
}

int X11ConnectionFd(SDL_Window* window)
{
    Display* display = X11DisplayOf(window);
    return display != nullptr ? ConnectionNumber(display) : -1;
}

} // namespace platform
