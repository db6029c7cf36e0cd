// HostWindow: the on-screen side of one of the program's top-level windows. It stands in for the
// native window behind a window handle: it shows the picture of the presenter it binds to the
// handle, keeps the handle's window records (client size, origin, minimised state) current, and
// turns what the user does into the messages the window procedure expects, posted in order to the
// handle: WM_MOUSEMOVE (after WM_SETCURSOR), the button messages (WM_LBUTTONDBLCLK only for a
// window that asks for double clicks), WM_MOUSEWHEEL (+-120 a notch, screen coordinates),
// WM_KEYDOWN / WM_KEYUP (WM_SYSKEYDOWN / WM_SYSKEYUP with Alt) with virtual-key codes, WM_CHAR with
// the GBK bytes of typed text (a double-byte character as two messages, lead byte first),
// WM_SETFOCUS / WM_KILLFOCUS, WM_SIZE (SIZE_MINIMIZED on minimising), WM_CLOSE, and WM_PAINT when
// the window system lost the picture.
//
// Backends: platform/sdl/SdlHostWindow (an SDL window; its events are read by the message loop of
// the thread that opened it) and platform/null/NullHostWindow (no display: the picture stays in a
// NullPresenter and tests send the window its messages themselves). The program selects one for
// every window it opens; the null display is the default, so nothing opens a display by accident.
//
// User-interface (main) thread only: SDL's video calls belong to it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Presenter.h"
#include "platform/WinTypes.h"

namespace platform {

enum class DisplayBackend { Null, Sdl };

// The backend of the windows opened from now on.
void SelectDisplayBackend(DisplayBackend backend);
DisplayBackend SelectedDisplayBackend();

struct HostWindowSpec {
    std::string titleGbk;
    int width = 0; // client area
    int height = 0;
    // A second left press within the double-click time comes as WM_LBUTTONDBLCLK (CS_DBLCLKS).
    bool doubleClicks = false;
    // A window without the window manager's frame and title bar (WS_POPUP without WS_CAPTION): the
    // program draws its own and moves the window itself.
    bool frameless = false;
    // A small window without a frame, centred above the program's other windows and kept out of
    // the task bar (a pop-up tool window). It never takes the keyboard: the window that has it
    // keeps it.
    bool popup = false;
    // Where a pop-up's centre stands on the screen; none: the screen's centre.
    std::optional<POINT> popupCentre = std::nullopt;
};

class HostWindow {
public:
    // Opens the window of handle `window` (a live platform::Window of the calling thread) with the
    // selected backend, binds its presenter to the handle and reports its size, origin and state.
    // Null, with *error set, when the backend cannot open it or the size is not positive.
    [[nodiscard]] static std::unique_ptr<HostWindow> Open(HWND window, const HostWindowSpec& spec,
                                                          std::string* error = nullptr);
    // Unbinds the presenter and closes the window; its input not yet read is dropped.
    virtual ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND GetHwnd() const { return hwnd_; }
    virtual Presenter& GetPresenter() = 0;
    virtual void SetTitle(const std::string& gbk) = 0;
    // True while the pointer is over the client area, as the window system last reported it.
    virtual bool IsPointerInside() const = 0;
    // Where the input method places its composition and candidates, in client coordinates.
    virtual void SetTextInputRect(const RECT& client) = 0;
    virtual RECT GetTextInputRect() const = 0;
    // A message for the user, shown over this window until it was seen (text and caption GBK).
    virtual void ShowMessage(const std::string& textGbk, const std::string& captionGbk) = 0;
    // Flashes the window's caption and task-bar entry once to draw the user's attention.
    virtual void Flash() = 0;
    // The window's icon in the task bar and the window switcher: width x height pixels 0xAARRGGBB,
    // rows top down (argb holds them all).
    virtual void SetIcon(int width, int height, const std::vector<std::uint32_t>& argb) = 0;
    // Puts the window's top-left corner at origin (screen coordinates) and gives it a client area
    // of width x height; the window records follow, and a new size reaches the handle as WM_SIZE.
    virtual void Place(POINT origin, int width, int height) = 0;
    // Minimises the window; the handle gets WM_SIZE with SIZE_MINIMIZED.
    virtual void Minimise() = 0;
    // Brings the window in front of the other programs' windows and asks for the input focus; the
    // window system decides, and a focus it gives comes as WM_SETFOCUS like any other.
    virtual void Raise() = 0;

protected:
    explicit HostWindow(HWND window);

private:
    HWND hwnd_ = 0;
};

// The open host window of a handle, or null.
HostWindow* FindHostWindow(HWND window);

// Tells the user a message and waits until it was seen: through the owner's host window when it
// has one, else in a box of its own when the SDL display is selected and there is a display, else
// as a line on the standard error stream. text and caption are GBK.
void ShowMessageBox(HWND owner, const std::string& textGbk, const std::string& captionGbk);
// FlashWindow with invert set: the window's host window flashes once. False when it has none.
bool FlashWindow(HWND window);
// The longest side of a window icon, in pixels.
constexpr int kMaxWindowIconSide = 256;
// WM_SETICON with ICON_BIG, the picture read from a PNG file (a system path). False, with *error
// set, when the window has no host window or the file is no PNG picture of at most
// kMaxWindowIconSide pixels a side.
[[nodiscard]] bool SetWindowIconFile(HWND window, const std::string& pngPath, std::string* error);
// A yes/no question before the program has a window: SDL's message box when the SDL display is
// selected and there is a display; otherwise (headless) the text on the standard error stream and
// the default answer. True for yes. text and caption are GBK.
bool AskYesNo(const std::string& textGbk, const std::string& captionGbk, bool defaultYes);

// What must be saved when the display goes away under the program (an X server that ended or a
// connection that broke): run once on the user-interface thread, after which the program ends
// with status 1 without its orderly end, since that end would need the display. Files only.
void SetDisplayLostHook(std::function<void()> saveWhatIsKept);
// Runs the hook set above, once; the display layer calls it.
void RunDisplayLostHook();

// The work area of the null display (SPI_GETWORKAREA without a display): 1280 x 1024 at (0, 0)
// until a test sets another. The null display's screen reaches to the work area's right and bottom
// edges.
void SetNullWorkArea(const RECT& area);

} // namespace platform

// The Windows calls on a window's place and state that go through its host window.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_MINIMIZE = 6;
// Only SPI_GETWORKAREA is known: the desktop's part not taken by panels and docks, in screen
// coordinates (a RECT at out) of the selected display. FALSE for another action.
BOOL SystemParametersInfo(UINT action, UINT param, void* out, UINT winIni);
// SM_CXSCREEN and SM_CYSCREEN: the width and height of the selected display's desktop (the first
// screen's display mode); 0 for another index.
int GetSystemMetrics(int index);
// Moves and sizes a window with a host window (a popup: its window is its client area). FALSE when
// there is none or the size is not positive. repaint is not used: the engine redraws on WM_SIZE.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// SW_SHOWMINIMIZED and SW_MINIMIZE minimise the window; the program's windows are always shown, so
// the other commands change nothing. FALSE when the window has no host window.
BOOL ShowWindow(HWND hwnd, int command);
// Brings a window with a host window to the foreground (HostWindow::Raise). FALSE when it has none.
BOOL SetForegroundWindow(HWND hwnd);
