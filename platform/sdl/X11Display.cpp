/*
 * Asks the X server behind an SDL window for what the program needs to know, and sets input focus
 * and the end on a lost connection through Xlib. Each function that takes a window first resolves
 * it to its X display; a window of another video driver stops there with false, -1, nothing done
 * or SDL's own show. X11FocusReturn works in two steps: it is constructed before a window takes
 * the focus, and GiveBack is called after that window has closed.
 */
#include "platform/sdl/X11Display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <initializer_list>

#include <unistd.h>

#include "platform/HostWindow.h"

namespace platform {

namespace {

bool X11InfoOf(SDL_Window* window, SDL_SysWMinfo* info)
{
    // SDL reads the version in the struct to know which layout the caller was built with, so it is
    // set before the query.
    SDL_VERSION(&info->version);
    return window != nullptr && SDL_GetWindowWMInfo(window, info) == SDL_TRUE && info->subsystem == SDL_SYSWM_X11;
}

Display* X11DisplayOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    return X11InfoOf(window, &info) ? info.info.x11.display : nullptr;
}

// Sets the focus where a window that may have gone meanwhile would make the server answer with an
// error, which Xlib's default handler answers by ending the program: errors are caught for the call.
int IgnoreError(Display* /*display*/, XErrorEvent* /*error*/)
{
    return 0;
}

void SetFocusQuietly(Display* display, Window window, int revertTo)
{
    // Errors of earlier requests arrive during this sync, still under the previous handler, so
    // they are not swallowed.
    XSync(display, False);
    const auto previous = XSetErrorHandler(&IgnoreError);
    XSetInputFocus(display, window, revertTo, CurrentTime);
    // Requests are buffered and their errors come back later: this round trip makes an error of
    // the focus request arrive while IgnoreError is still installed.
    XSync(display, False);
    XSetErrorHandler(previous);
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

void X11ShowWithoutFocus(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!X11InfoOf(window, &info)) {
        SDL_ShowWindow(window);
        return;
    }
    Display* display = info.info.x11.display;
    const Window x = info.info.x11.window;
    XWMHints* hints = XGetWMHints(display, x);
    // XSetWMHints replaces the whole property, so hints already on the window are read first and
    // only the input one is changed.
    if (hints == nullptr) {
        hints = XAllocWMHints();
    }
    if (hints != nullptr) {
        hints->flags |= InputHint;
        hints->input = False;
        XSetWMHints(display, x, hints);
        XFree(hints);
    }
    // SDL learns that the window shows from the map's notice, as for a window a manager mapped.
    XMapRaised(display, x);
    XSync(display, False);
}

X11FocusReturn::X11FocusReturn(SDL_Window* window)
{
    Display* display = X11DisplayOf(window);
    if (display == nullptr) {
        return;
    }
    Window focus = 0;
    XGetInputFocus(display, &focus, &revertTo_);
    display_ = display;
    focus_ = focus;
}

void X11FocusReturn::GiveBack() const
{
    auto* display = static_cast<Display*>(display_);
    if (display == nullptr || focus_ == None || focus_ == PointerRoot) {
        return;
    }
    Window now = 0;
    int revertTo = 0;
    XGetInputFocus(display, &now, &revertTo);
    // Only a focus that has fallen to none is restored; a window that took it meanwhile keeps it.
    if (now == None) {
        SetFocusQuietly(display, focus_, revertTo_);
    }
}

bool X11PointerOnScreen(SDL_Window* window, int* x, int* y)
{
    Display* display = X11DisplayOf(window);
    if (display == nullptr) {
        return false;
    }
    Window root = 0;
    Window child = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    return XQueryPointer(display, DefaultRootWindow(display), &root, &child, x, y, &windowX, &windowY, &buttons) !=
           False;
}

int X11ConnectionFd(SDL_Window* window)
{
    Display* display = X11DisplayOf(window);
    return display != nullptr ? ConnectionNumber(display) : -1;
}

} // namespace platform
