/*
 * Acts out a window by changing the window records and sending WM_SIZE itself. Open sizes the
 * presenter, binds it to the handle and sets the client size; the destructor takes the binding
 * back. Place and Minimise change the records before they send, so a WM_SIZE handler finds the new
 * state.
 */
#include "platform/null/NullHostWindow.h"

#include <cstdio>

#include "platform/Gbk.h"
#include "platform/MessageLoop.h"
#include "platform/WindowDisplay.h"

namespace platform {

std::unique_ptr<NullHostWindow> NullHostWindow::Open(HWND window, const HostWindowSpec& spec, std::string* error)
{
    std::unique_ptr<NullHostWindow> host(new NullHostWindow(window, spec));
    if (!host->presenter_.Resize(spec.width, spec.height)) {
        if (error != nullptr) {
            *error = "no picture of that size";
        }
        return nullptr;
    }
    // The binding holds the address of a member, so it waits until the size is accepted; a refused
    // size leaves the handle untouched.
    BindPresenter(window, &host->presenter_);
    SetWindowClientSize(window, spec.width, spec.height);
    return host;
}

NullHostWindow::NullHostWindow(HWND window, const HostWindowSpec& spec)
    : HostWindow(window), title_(spec.titleGbk), popup_(spec.popup), frameless_(spec.frameless),
      popupCentre_(spec.popupCentre)
{
}

NullHostWindow::~NullHostWindow()
{
    // Another presenter may have been bound to the handle since, and that binding must stay.
    if (FindPresenter(GetHwnd()) == &presenter_) {
        BindPresenter(GetHwnd(), nullptr);
    }
}

void NullHostWindow::SetIcon(int width, int height, const std::vector<std::uint32_t>& argb)
{
    iconSize_ = SIZE{width, height};
    icon_ = argb;
}

void NullHostWindow::ShowMessage(const std::string& textGbk, const std::string& captionGbk)
{
    messages_.push_back(textGbk);
    std::fprintf(stderr, "%s: %s\n", GbkToUtf8(captionGbk).c_str(), GbkToUtf8(textGbk).c_str());
}

void NullHostWindow::Place(POINT origin, int width, int height)
{
    const HWND hwnd = GetHwnd();
    SetWindowScreenOrigin(hwnd, origin);
    RECT client{};
    GetClientRect(hwnd, &client);
    // A pure move sends no WM_SIZE. A minimised window goes on even at an unchanged size, because
    // it still has to be restored.
    if (client.right == width && client.bottom == height && IsIconic(hwnd) == FALSE) {
        return;
    }
    SetWindowMinimised(hwnd, false);
    SetWindowClientSize(hwnd, width, height);
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

void NullHostWindow::Minimise()
{
    const HWND hwnd = GetHwnd();
    if (IsIconic(hwnd) != FALSE) {
        return;
    }
    SetWindowMinimised(hwnd, true);
    SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
}

} // namespace platform
