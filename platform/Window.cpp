/*
 * Gives a window object its handle and takes it back. Create and CreatePublished obtain the handle
 * first and then run WM_CREATE, so the procedure can already use it. An answer of -1 goes through
 * Destroy, so a half-made window is sent WM_DESTROY too. The destructor takes the same path, which
 * ends at once when the handle is 0.
 */
#include "platform/Window.h"

#include <cassert>

#include "platform/MessageLoop.h"
#include "platform/MessageSystem.h"
#include "platform/PublishedWindows.h"

namespace platform {

Window::~Window()
{
    Destroy();
}

bool Window::Create()
{
    if (hwnd_ != 0) {
        return false;
    }
    hwnd_ = MessageSystem::Instance().Register(this);
    if (WindowProc(WM_CREATE, 0, 0) == -1) {
        Destroy();
        return false;
    }
    return true;
}

bool Window::CreatePublished(const std::string& className, std::vector<UINT> fromOutside, std::string* error)
{
    if (hwnd_ != 0) {
        return false;
    }
    hwnd_ = published::Publish(this, className, std::move(fromOutside), error);
    if (hwnd_ == 0) {
        return false;
    }
    if (WindowProc(WM_CREATE, 0, 0) == -1) {
        Destroy();
        return false;
    }
    return true;
}

void Window::Destroy()
{
    if (hwnd_ == 0) {
        return;
    }
    DWORD owner = 0;
    const HWND hwnd = hwnd_;
    if (MessageSystem::Instance().Lookup(hwnd, &owner) == this) {
        assert(owner == GetCurrentThreadId() && "a window is destroyed on its own thread");
        // WM_DESTROY runs while the handle is still registered. The queued messages come back from
        // Unregister and are then offered one by one to OnDroppedMessage.
        WindowProc(WM_DESTROY, 0, 0);
        published::Unpublish(hwnd);
        for (const MSG& msg : MessageSystem::Instance().Unregister(hwnd)) {
            OnDroppedMessage(msg);
        }
    }
    hwnd_ = 0;
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)message;
    (void)wParam;
    (void)lParam;
    return 0;
}

} // namespace platform
