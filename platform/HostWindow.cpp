#include "platform/HostWindow.h"

#include <cstdio>
#include <map>

#include "platform/Gbk.h"
#include "platform/null/NullHostWindow.h"
#include "platform/sdl/SdlHostWindow.h"

namespace platform {

namespace {

DisplayBackend g_backend = DisplayBackend::Null;

std::map<HWND, HostWindow*>& OpenWindows()
{
    static std::map<HWND, HostWindow*> windows;
    return windows;
}

} // namespace

void SelectDisplayBackend(DisplayBackend backend)
{
    g_backend = backend;
}

DisplayBackend SelectedDisplayBackend()
{
    return g_backend;
}

std::unique_ptr<HostWindow> HostWindow::Open(HWND window, const HostWindowSpec& spec, std::string* error)
{
    if (spec.width <= 0 || spec.height <= 0) {
        if (error != nullptr) {
            *error = "window size must be positive";
        }
        return nullptr;
    }
    if (FindHostWindow(window) != nullptr) {
        if (error != nullptr) {
            *error = "the window is open already";
        }
        return nullptr;
    }
    if (g_backend == DisplayBackend::Sdl) {
        return SdlHostWindow::Open(window, spec, error);
    }
    return NullHostWindow::Open(window, spec, error);
}

HostWindow::HostWindow(HWND window) : hwnd_(window)
{
    OpenWindows()[window] = this;
}

HostWindow::~HostWindow()
{
    OpenWindows().erase(hwnd_);
}

HostWindow* FindHostWindow(HWND window)
{
    const auto found = OpenWindows().find(window);
    return found == OpenWindows().end() ? nullptr : found->second;
}

void ShowMessageBox(HWND owner, const std::string& textGbk, const std::string& captionGbk)
{
    if (HostWindow* window = FindHostWindow(owner)) {
        window->ShowMessage(textGbk, captionGbk);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", GbkToUtf8(captionGbk).c_str(), GbkToUtf8(textGbk).c_str());
}

bool FlashWindow(HWND window)
{
    HostWindow* host = FindHostWindow(window);
    if (host == nullptr) {
        return false;
    }
    host->Flash();
    return true;
}

bool AskYesNo(const std::string& textGbk, const std::string& captionGbk, bool defaultYes)
{
    bool yes = defaultYes;
    if (g_backend == DisplayBackend::Sdl && SdlAskYesNo(textGbk, captionGbk, defaultYes, &yes)) {
        return yes;
    }
    std::fprintf(stderr, "%s: %s [%s]\n", GbkToUtf8(captionGbk).c_str(), GbkToUtf8(textGbk).c_str(),
                 defaultYes ? "yes" : "no");
    return defaultYes;
}

} // namespace platform
