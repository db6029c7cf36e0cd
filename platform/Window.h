// A window object: registered by handle on the thread that creates it, it receives that thread's
// messages through its virtual window procedure. Stands in for an HWND and its WNDPROC.
// Lives on its owner thread: Create, Destroy and the window procedure run there; any thread may
// post or send to the handle (see MessageLoop.h).
#pragma once

#include <string>
#include <vector>

#include "platform/WinMessages.h"

namespace platform {

class Window {
public:
    Window() = default;
    // Destroys the window if it still exists. A derived class that handles WM_DESTROY or drops
    // must call Destroy in its own destructor: here only the base procedure is left.
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Registers the window on the calling thread and sends it WM_CREATE. False if it exists already
    // or WM_CREATE answered -1 (the window is then destroyed again).
    [[nodiscard]] bool Create();
    // Create under a published handle: other processes of the user find the window by its class
    // name (FindWindow) and post and send to it (MessageLoop.h). The class name is 1-48 letters,
    // digits, '_' or '-'. False, with *error set, when the window cannot be published (no private
    // runtime folder, see UserRuntimeFolder) or WM_CREATE answered -1. fromOutside: the messages the
    // window takes from other processes (WM_COPYDATA, WM_CLOSE, its protocol's integer messages);
    // any other is refused on the way in, as its parameters may pass for the window's own pointers.
    [[nodiscard]] bool CreatePublished(const std::string& className, std::vector<UINT> fromOutside,
                                       std::string* error = nullptr);
    // Sends WM_DESTROY, kills the window's timers, drops its queued messages and unregisters the
    // handle; later posts to it are refused. Safe to call twice. Owner thread only.
    void Destroy();

    HWND GetSafeHwnd() const { return hwnd_; }
    bool Exists() const { return hwnd_ != 0; }

    // Called by DispatchMessage and SendMessage on the owner thread. The default answers 0.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Called for each posted message that Destroy (or the end of the owner thread) drops unread,
    // so that the window can free a heap block the message carried. The default does nothing.
    virtual void OnDroppedMessage(const MSG& msg) { (void)msg; }

private:
    HWND hwnd_ = 0;
};

} // namespace platform
