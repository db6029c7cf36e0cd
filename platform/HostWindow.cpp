/*
 * Keeps a process-wide table from window handle to open HostWindow and routes the window calls
 * through it. The base constructor enters a window in the table and the base destructor takes it
 * out, so a handle is found just as long as its host window lives. Calls that take a handle look
 * it up first; without a match they report failure or, for a message box, show the text another
 * way. The selected backend also decides where the screen measures come from. The table and the
 * settings have no lock.
 */
#include "platform/HostWindow.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/Gbk.h"
#include "platform/ImageDecode.h"
#include "platform/Paths.h"
#include "platform/null/NullHostWindow.h"
#include "platform/sdl/SdlHostWindow.h"
#include "platform/sdl/SdlPresenter.h"

namespace platform {

namespace {

DisplayBackend g_backend = DisplayBackend::Null;
RECT g_nullWorkArea{0, 0, 1280, 1024};
std::function<void()> g_displayLostHook;

// Holds plain pointers and owns none: whoever has the unique_ptr from Open ends the window's life.
std::map<HWND, HostWindow*>& OpenWindows()
{
    static std::map<HWND, HostWindow*> windows;
    return windows;
}

} // namespace

void SelectDisplayBackend(DisplayBackend backend)
{
    // Open windows keep the backend they were made with, but the screen measures and the boxes
    // without a host window follow the new choice at once.
    g_backend = backend;
}

DisplayBackend SelectedDisplayBackend()
{
    return g_backend;
}

void SetDisplayLostHook(std::function<void()> saveWhatIsKept)
{
    g_displayLostHook = std::move(saveWhatIsKept);
}

void RunDisplayLostHook()
{
    // Taken out first: a hook that touches the display again must not run a second time.
    std::function<void()> hook = std::move(g_displayLostHook);
    // A moved-from std::function may still hold something, so the slot is emptied explicitly. A
    // hook set while this one runs is kept for the next call.
    g_displayLostHook = nullptr;
    if (hook) {
        hook();
    }
}

std::unique_ptr<HostWindow> HostWindow::Open(HWND window, const HostWindowSpec& spec, std::string* error)
{
    if (spec.width <= 0 || spec.height <= 0) {
        if (error != nullptr) {
            *error = "window size must be positive";
        }
        return nullptr;
    }
    // A second window for the same handle would replace the first one's table entry, and whichever
    // closed first would erase the entry of the other.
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
    // The backend's part of the object is not built yet here, so a lookup during its constructor
    // finds a window whose virtual calls are not ready.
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
    if (g_backend == DisplayBackend::Sdl && SdlShowMessage(textGbk, captionGbk)) {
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

namespace {

// A PNG of the largest icon is far smaller than this, whatever its compression.
constexpr std::uintmax_t kMaxIconFileBytes = 1 << 20;

bool IconFail(std::string* error, const std::string& why)
{
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

} // namespace

bool SetWindowIconFile(HWND window, const std::string& pngPath, std::string* error)
{
    HostWindow* host = FindHostWindow(window);
    if (host == nullptr) {
        return IconFail(error, "the window is not open");
    }
    const std::filesystem::path native = NativePath(pngPath);
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(native, failed);
    if (failed || size > kMaxIconFileBytes) {
        return IconFail(error, pngPath + (failed ? ": " + failed.message() : ": too large for an icon"));
    }
    std::ifstream file(native, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Catches a file that did not open (no bytes against a size above zero) or whose length
    // changed after it was measured.
    if (bytes.size() != size) {
        return IconFail(error, pngPath + ": cannot be read");
    }
    DecodedImage image;
    std::string why;
    // The limit is 4 x 256 x 256 = 262144 bytes. A picture of 512 x 128 at four bytes a pixel
    // comes to the same number, so the sides need their own check after decoding.
    const std::uint64_t maxBytes = 4ull * kMaxWindowIconSide * kMaxWindowIconSide;
    if (!DecodeImage(bytes.data(), bytes.size(), ImageFileType::Png, &image, &why, maxBytes)) {
        return IconFail(error, pngPath + ": " + why);
    }
    if (image.width > kMaxWindowIconSide || image.height > kMaxWindowIconSide) {
        return IconFail(error, pngPath + ": larger than an icon");
    }
    host->SetIcon(image.width, image.height, ToArgb(image));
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

void SetNullWorkArea(const RECT& area)
{
    g_nullWorkArea = area;
}

} // namespace platform

BOOL SystemParametersInfo(UINT action, UINT param, void* out, UINT winIni)
{
    (void)param;
    (void)winIni;
    if (action != SPI_GETWORKAREA || out == nullptr) {
        return FALSE;
    }
    auto* area = static_cast<RECT*>(out);
    if (platform::SelectedDisplayBackend() == platform::DisplayBackend::Sdl &&
        platform::SdlPresenter::UsableBounds(area)) {
        return TRUE;
    }
    *area = platform::g_nullWorkArea;
    return TRUE;
}

int GetSystemMetrics(int index)
{
    if (index != SM_CXSCREEN && index != SM_CYSCREEN) {
        return 0;
    }
    // Right and bottom edges, not width and height, because the screen starts at (0, 0): a work
    // area from (100, 50) to (1380, 1074) gives a screen of 1380 x 1074.
    SIZE screen{platform::g_nullWorkArea.right, platform::g_nullWorkArea.bottom};
    if (platform::SelectedDisplayBackend() == platform::DisplayBackend::Sdl) {
        (void)platform::SdlPresenter::DesktopSize(&screen); // without a display, the null one's
    }
    return index == SM_CXSCREEN ? screen.cx : screen.cy;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    (void)repaint;
    platform::HostWindow* window = platform::FindHostWindow(hwnd);
    if (window == nullptr || width <= 0 || height <= 0) {
        return FALSE;
    }
    window->Place(POINT{x, y}, width, height);
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command)
{
    // TRUE tells that the handle has a host window, not, as on Windows, that the window was
    // visible before.
    platform::HostWindow* window = platform::FindHostWindow(hwnd);
    if (window == nullptr) {
        return FALSE;
    }
    if (command == SW_SHOWMINIMIZED || command == SW_MINIMIZE) {
        window->Minimise();
    }
    return TRUE;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    platform::HostWindow* window = platform::FindHostWindow(hwnd);
    if (window == nullptr) {
        return FALSE;
    }
    window->Raise();
    return TRUE;
}
