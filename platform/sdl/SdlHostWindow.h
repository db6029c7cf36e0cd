// SdlHostWindow: a host window on an SDL window, shown through an SdlPresenter.
//
// Checklist. Implements: the presenter bound to the handle; SDL's mouse, wheel, key, text-input and
// window events turned into the handle's messages (see HostWindow.h), read by the message loop of
// the thread that opened the first window (an event pump installed there while any is open); the
// window records (client size, origin, minimised) kept from the window events; the pointer-inside
// state from enter, leave and motion; system and colour cursors, the display count, mouse capture
// and pointer confinement (ClipCursor) shown through SDL; the text-input rectangle for the input
// method; message boxes; the attention flash; the icon; placing and minimising the window. Not implemented: resizing
// by the user, non-client messages, touch and pen input, the side buttons of the mouse, composition text
// (the input method draws it at the text-input rectangle).
//
// Main thread only: SDL's video calls belong to it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Cursor.h"
#include "platform/HostWindow.h"
#include "platform/sdl/SdlPresenter.h"

union SDL_Event;
struct SDL_Window;

namespace platform {

// A yes/no question in an SDL message box of its own (no window of the program is needed). False
// when no box could be shown (no display); *yes is the answer otherwise.
[[nodiscard]] bool SdlAskYesNo(const std::string& textGbk, const std::string& captionGbk, bool defaultYes, bool* yes);
// SDL's window id of an input or window event; 0 for the other kinds.
std::uint32_t SdlEventWindowId(const SDL_Event& e);
// Whether the event is the user's input: a key, typed text, or the mouse's motion, buttons or wheel.
bool SdlIsUserInput(const SDL_Event& e);
// A message with an OK button in a box of its own, over `over` when given; waits until it was
// seen. False when no box could be shown (no display).
bool SdlShowMessage(const std::string& textGbk, const std::string& captionGbk, SDL_Window* over = nullptr);

class SdlHostWindow final : public HostWindow {
public:
    [[nodiscard]] static std::unique_ptr<SdlHostWindow> Open(HWND window, const HostWindowSpec& spec,
                                                             std::string* error);
    ~SdlHostWindow() override;

    Presenter& GetPresenter() override { return *presenter_; }
    void SetTitle(const std::string& gbk) override;
    bool IsPointerInside() const override { return pointerInside_; }
    void SetTextInputRect(const RECT& client) override;
    RECT GetTextInputRect() const override { return textInputRect_; }
    // A modal message box over the window; an empty caption shows the window's title.
    void ShowMessage(const std::string& textGbk, const std::string& captionGbk) override;
    // SDL's brief flash (the window manager decides what it looks like).
    void Flash() override;
    // On X11 the window's _NET_WM_ICON.
    void SetIcon(int width, int height, const std::vector<std::uint32_t>& argb) override;
    // The SDL window moves and resizes; the records take the place SDL gives at once, and its
    // window events then update the size and post WM_SIZE.
    void Place(POINT origin, int width, int height) override;
    void Minimise() override;
    // SDL raises the window and asks the window manager to activate it.
    void Raise() override;

    SdlPresenter& Picture() { return *presenter_; }
    // SDL's id of the window, which its events carry.
    std::uint32_t WindowId() const { return presenter_->WindowId(); }
    // The pointer confinement SDL holds for this window, in client coordinates; false when free.
    bool GetConfinement(RECT* client) const;

    // Reads every waiting SDL event and hands it to the window it belongs to; events of other
    // windows are dropped. The event pump of the opening thread calls it.
    static void PumpEvents();
    // While a modal box of the program's own is up (SdlTextBox), the pump hands the events of its
    // window to toBox and drops the pointer and the keys of every other window, as a modal box holds
    // them; the rest (exposures, focus, size) reach the windows as before. The pump is the thread's
    // while a window or a box is open. Boxes nest: the latest has the input until its EndModalBox.
    static void BeginModalBox(SDL_Window* box, std::function<void(const SDL_Event&)> toBox);
    static void EndModalBox();
    // What the display was last told to show: the cursor (0: none) and whether it captures.
    static HCURSOR ShownCursor();
    static bool IsCapturing();

private:
    SdlHostWindow(HWND window, const HostWindowSpec& spec, std::unique_ptr<SdlPresenter> presenter);

    void HandleEvent(const SDL_Event& event);
    void HandleWindowEvent(const SDL_Event& event);
    void HandleMotion(const SDL_Event& event);
    void HandleButton(const SDL_Event& event, bool down);
    void HandleWheel(const SDL_Event& event);
    void HandleKey(const SDL_Event& event, bool down);
    void HandleText(const SDL_Event& event);
    // The mouse-message key flags (MK_*) of the buttons and keys held now.
    WPARAM MouseKeyFlags() const;
    bool InClient(int x, int y) const;
    void Post(UINT message, WPARAM wParam, LPARAM lParam) const;

    std::unique_ptr<SdlPresenter> presenter_;
    std::string title_;
    bool doubleClicks_ = false;
    bool pointerInside_ = false;
    bool minimised_ = false;
    bool maximised_ = false;
    std::uint32_t buttons_ = 0; // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON held
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    POINT origin_{};
    RECT textInputRect_{};
};

} // namespace platform
