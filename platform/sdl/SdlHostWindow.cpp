/*
 * Ties SDL windows to the program's Windows-style ones. PumpEvents drains SDL's queue and hands
 * each event by window id to its SdlHostWindow, which updates its cached state and posts the
 * matching window message. In the other direction, the pointer's look, capture and confinement
 * reach SDL through one shared sink. The first window opened sets up that sink and text input, the
 * last one closed takes the sink down, and the event pump stays set while a window or a modal box
 * is up. The window map, sink and box list are static and have no lock, so they belong to one
 * thread.
 */
#include "platform/sdl/SdlHostWindow.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <optional>

#include "platform/DisplaySink.h"
#include "platform/Gbk.h"
#include "platform/MessageLoop.h"
#include "platform/WindowDisplay.h"
#include "platform/WindowInput.h"
#include "platform/sdl/SdlKeys.h"
#include "platform/sdl/SdlTextBox.h"
#include "platform/sdl/X11Display.h"

namespace platform {

namespace {

// Defined with the modal boxes below.
void UpdateEventPump(SDL_Window* window);

// Open windows by SDL window id. The pointers do not own: Open enters a window and its destructor
// takes it out, so an entry never outlives its object.
std::map<std::uint32_t, SdlHostWindow*>& WindowsById()
{
    static std::map<std::uint32_t, SdlHostWindow*> windows;
    return windows;
}

// An id outside the list gets the arrow.
SDL_SystemCursor SystemCursorOf(UINT id)
{
    switch (id) {
    case IDC_IBEAM:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case IDC_WAIT:
        return SDL_SYSTEM_CURSOR_WAIT;
    case IDC_CROSS:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case IDC_SIZENWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case IDC_SIZENESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case IDC_SIZEWE:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case IDC_SIZENS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case IDC_SIZEALL:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case IDC_NO:
        return SDL_SYSTEM_CURSOR_NO;
    case IDC_HAND:
        return SDL_SYSTEM_CURSOR_HAND;
    case IDC_APPSTARTING:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// The pointer's look, capture and confinement, shown through SDL while a window is open.
class SdlSink final : public DisplaySink {
public:
    // Runs when the last window resets the sink. That happens in the body of the window's
    // destructor, before its presenter is destroyed.
    ~SdlSink() override
    {
        for (auto& [handle, cursor] : cursors_) {
            SDL_FreeCursor(cursor);
        }
    }

    void ShowPointer(HCURSOR cursor) override
    {
        // Noted even if the cursor cannot be made and the pointer ends up hidden, so Shown tells
        // what was asked for rather than what is seen.
        shown_ = cursor;
        SDL_Cursor* made = cursor != 0 ? Make(cursor) : nullptr;
        if (made == nullptr) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_SetCursor(made);
        SDL_ShowCursor(SDL_ENABLE);
    }

    // Drops the SDL cursor kept for a handle. If the handle comes back with another shape, Make
    // builds it anew instead of finding the old one.
    void ForgetCursor(HCURSOR cursor) override
    {
        const auto found = cursors_.find(cursor);
        if (found == cursors_.end()) {
            return;
        }
        // The default cursor takes over first, so that the one being freed is not the current one.
        if (SDL_GetCursor() == found->second) {
            SDL_SetCursor(SDL_GetDefaultCursor());
        }
        SDL_FreeCursor(found->second);
        cursors_.erase(found);
    }

    void CapturePointer(bool on) override
    {
        // Keeps what was asked for; whether SDL could capture the mouse is not looked at.
        capturing_ = on;
        SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
    }

    // SDL confines per window in client coordinates, so the one screen rectangle is worked out for
    // each window. Null lifts the confinement, and a window that the rectangle does not touch is
    // left free as well.
    void ConfinePointer(const RECT* screen) override
    {
        for (auto& [id, window] : WindowsById()) {
            SDL_Window* sdl = SDL_GetWindowFromID(id);
            if (sdl == nullptr) {
                continue;
            }
            RECT client{};
            if (screen == nullptr || !ClientPart(window->GetHwnd(), *screen, &client)) {
                SDL_SetWindowMouseRect(sdl, nullptr);
                continue;
            }
            const SDL_Rect area{client.left, client.top, client.right - client.left, client.bottom - client.top};
            SDL_SetWindowMouseRect(sdl, &area);
        }
    }

    bool PointerOnScreen(POINT* screen) override
    {
        int x = 0;
        int y = 0;
        // Any open window will do to reach the display; with none open, null is passed on.
        const auto first = WindowsById().begin();
        SDL_Window* window = first != WindowsById().end() ? SDL_GetWindowFromID(first->first) : nullptr;
        if (!X11PointerOnScreen(window, &x, &y)) {
            SDL_GetGlobalMouseState(&x, &y);
        }
        *screen = POINT{x, y};
        return true;
    }

    HCURSOR Shown() const { return shown_; }
    bool Capturing() const { return capturing_; }

private:
    // The part of a screen rectangle inside the window's client area, in client coordinates.
    static bool ClientPart(HWND window, const RECT& screen, RECT* out)
    {
        POINT topLeft{screen.left, screen.top};
        POINT bottomRight{screen.right, screen.bottom};
        RECT client{};
        if (!ScreenToClient(window, &topLeft) || !ScreenToClient(window, &bottomRight) ||
            !GetClientRect(window, &client)) {
            return false;
        }
        // For a client area of 800 by 600 at screen (100,100), the screen rectangle
        // (50,50)-(300,300) becomes (-50,-50)-(200,200) and is cut to (0,0)-(200,200).
        out->left = std::max(topLeft.x, client.left);
        out->top = std::max(topLeft.y, client.top);
        out->right = std::min(bottomRight.x, client.right);
        out->bottom = std::min(bottomRight.y, client.bottom);
        // An empty overlap counts as none, so SDL is never given a rectangle without area.
        return out->left < out->right && out->top < out->bottom;
    }

    // Builds the SDL cursor of a handle once and keeps it. A failure is not remembered, so the
    // next ShowPointer with that handle tries again.
    SDL_Cursor* Make(HCURSOR handle)
    {
        if (const auto found = cursors_.find(handle); found != cursors_.end()) {
            return found->second;
        }
        CursorShape shape;
        if (!GetCursorShape(handle, &shape)) {
            return nullptr;
        }
        SDL_Cursor* cursor = nullptr;
        if (shape.systemId != 0) {
            cursor = SDL_CreateSystemCursor(SystemCursorOf(shape.systemId));
        } else {
            // The surface borrows shape.pixels, so it must be freed before shape goes out of
            // scope. A row is width * 4 bytes, as each pixel is 32-bit ARGB.
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(shape.pixels.data(), shape.width, shape.height,
                                                                      32, shape.width * 4, SDL_PIXELFORMAT_ARGB8888);
            if (surface != nullptr) {
                cursor = SDL_CreateColorCursor(surface, shape.hotX, shape.hotY);
                SDL_FreeSurface(surface);
            }
        }
        if (cursor != nullptr) {
            cursors_.emplace(handle, cursor);
        }
        return cursor;
    }

    // Owns its cursors: they are freed in ForgetCursor or in the destructor.
    std::map<HCURSOR, SDL_Cursor*> cursors_;
    HCURSOR shown_ = 0;
    bool capturing_ = false;
};

// Null while no window is open, which ShownCursor and IsCapturing have to check for.
std::unique_ptr<SdlSink>& Sink()
{
    static std::unique_ptr<SdlSink> sink;
    return sink;
}

} // namespace

// While a modal box is up, PumpEvents keeps these events from the windows; other kinds, such as a
// repaint or a move, still reach them.
bool SdlIsUserInput(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

// Gives 0 for a kind of event not listed. SDL's window ids begin at 1, so such an event finds no
// window and is dropped.
std::uint32_t SdlEventWindowId(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_WINDOWEVENT:
        return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return e.key.windowID;
    case SDL_TEXTINPUT:
        return e.text.windowID;
    case SDL_MOUSEMOTION:
        return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return e.button.windowID;
    case SDL_MOUSEWHEEL:
        return e.wheel.windowID;
    default:
        return 0;
    }
}

namespace {

// The length of the UTF-8 character that begins with lead (1 for a broken lead).
std::size_t Utf8Length(unsigned char lead)
{
    // The tests run from the highest lead down, since each one would also accept the leads above
    // it: 0xE6 passes the second test and gives 3. A stray continuation byte (0x80 to 0xBF) gives
    // 1.
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

} // namespace

// Makes the SDL window through the presenter, ties it to the program's window, copies that
// window's size and place, and then registers it for events. Null when the presenter fails, and by
// then nothing has been registered.
std::unique_ptr<SdlHostWindow> SdlHostWindow::Open(HWND window, const HostWindowSpec& spec, std::string* error)
{
    // A click that brings the window to the front is a click for the program too, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    std::unique_ptr<SdlPresenter> presenter =
        SdlPresenter::Create(GbkToUtf8(spec.titleGbk), spec.width, spec.height, 32, error, spec.popup, spec.frameless);
    if (presenter == nullptr) {
        return nullptr;
    }
    std::unique_ptr<SdlHostWindow> host(new SdlHostWindow(window, spec, std::move(presenter)));
    SdlPresenter& picture = *host->presenter_;
    if (spec.popup && spec.popupCentre) {
        // The spec gives the centre and SDL wants the top left corner: 300 by 200 around (500,400)
        // goes to (350,300).
        SDL_SetWindowPosition(SDL_GetWindowFromID(host->WindowId()), spec.popupCentre->x - spec.width / 2,
                              spec.popupCentre->y - spec.height / 2);
    }
    BindPresenter(window, &picture);
    // Comes before the reads below, which fill this object's copies of size, state and origin from
    // the window's records.
    picture.ReportWindowState(window);
    RECT client{};
    GetClientRect(window, &client);
    host->clientWidth_ = client.right;
    host->clientHeight_ = client.bottom;
    host->minimised_ = IsIconic(window) != FALSE;
    POINT origin{};
    ClientToScreen(window, &origin);
    host->origin_ = origin;

    if (spec.popup) {
        X11ShowWithoutFocus(SDL_GetWindowFromID(host->WindowId()));
    }
    // Asked before the window is entered, as the map is never empty afterwards.
    const bool first = WindowsById().empty();
    // Has to come before UpdateEventPump, which decides by whether the map has entries.
    WindowsById()[host->WindowId()] = host.get();
    UpdateEventPump(SDL_GetWindowFromID(host->WindowId()));
    if (first) {
        EndOnLostX11Connection();
        Sink() = std::make_unique<SdlSink>();
        SetDisplaySink(Sink().get());
        SDL_StartTextInput();
    }
    return host;
}

SdlHostWindow::SdlHostWindow(HWND window, const HostWindowSpec& spec, std::unique_ptr<SdlPresenter> presenter)
    : HostWindow(window), presenter_(std::move(presenter)), title_(spec.titleGbk), doubleClicks_(spec.doubleClicks)
{
}

SdlHostWindow::~SdlHostWindow()
{
    // Another presenter may have been bound to the window since; only this object's own binding is
    // undone.
    if (FindPresenter(GetHwnd()) == presenter_.get()) {
        BindPresenter(GetHwnd(), nullptr);
    }
    WindowsById().erase(WindowId());
    // Taking a window out can only switch the pump off, so no window is needed for its connection.
    UpdateEventPump(nullptr);
    if (WindowsById().empty()) {
        // The sink is withdrawn before it is destroyed, so the display code is not left with a
        // pointer to a dead object.
        SetDisplaySink(nullptr);
        Sink().reset();
    }
}

void SdlHostWindow::SetTitle(const std::string& gbk)
{
    // Kept in GBK because ShowMessage uses it as the caption when none is given.
    title_ = gbk;
    if (SDL_Window* window = SDL_GetWindowFromID(WindowId())) {
        SDL_SetWindowTitle(window, GbkToUtf8(gbk).c_str());
    }
}

void SdlHostWindow::Flash()
{
    if (SDL_Window* window = SDL_GetWindowFromID(WindowId())) {
        SDL_FlashWindow(window, SDL_FLASH_BRIEFLY);
    }
}

void SdlHostWindow::SetIcon(int width, int height, const std::vector<std::uint32_t>& argb)
{
    SDL_Window* window = SDL_GetWindowFromID(WindowId());
    // Asks for at least width * height pixels, row by row; with fewer, SDL would read past the
    // end, so the icon is left as it was. The product is taken in size_t, where two large ints do
    // not overflow.
    if (window == nullptr || width <= 0 || height <= 0 ||
        argb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return;
    }
    // SDL copies the pixels into the window's property; the surface only lends them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb.data()), width, height,
                                                              32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return;
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

void SdlHostWindow::Raise()
{
    if (SDL_Window* window = SDL_GetWindowFromID(WindowId())) {
        SDL_RaiseWindow(window);
    }
}

void SdlHostWindow::SetTextInputRect(const RECT& client)
{
    // SDL takes a width and height where RECT has edges: left 10 and right 110 give a width of
    // 100.
    textInputRect_ = client;
    SDL_Rect area{client.left, client.top, client.right - client.left, client.bottom - client.top};
    SDL_SetTextInputRect(&area);
}

namespace {

constexpr const char* kTextYes = "\xCA\xC7";        // 是
constexpr const char* kTextNo = "\xB7\xF1";         // 否
constexpr const char* kTextOk = "\xC8\xB7\xB6\xA8"; // 确定

} // namespace

// Returns whether a box could be shown at all, and the answer goes to *yes, which stays untouched
// on false. The drawn box comes first and SDL's own is the fallback.
bool SdlAskYesNo(const std::string& textGbk, const std::string& captionGbk, bool defaultYes, bool* yes)
{
    // The answer is the index of the button, so 0 is yes and 1 is no; a negative one means that
    // the box could not be run.
    const int answer = SdlTextBox::Run({textGbk, captionGbk, {kTextYes, kTextNo}, defaultYes ? 0 : 1, 1});
    if (answer >= 0) {
        *yes = answer == 0;
        return true;
    }
    // Without a font that draws the text, SDL's own box shows at least its Latin part.
    const std::string text = GbkToUtf8(textGbk);
    const std::string caption = GbkToUtf8(captionGbk);
    const Uint32 enter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    const Uint32 escape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    // Here the numbers are the other way round from the box above: 1 is yes and 0 is no. Escape
    // always means no; Enter follows defaultYes, so with a default of no that button takes both
    // keys.
    const SDL_MessageBoxButtonData buttons[] = {
        {defaultYes ? enter : 0u, 1, "Yes"},
        {defaultYes ? escape : enter | escape, 0, "No"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = 2;
    box.buttons = buttons;
    // Stays -1 if the box is closed without a button, which then counts as no.
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        return false;
    }
    *yes = pressed == 1;
    return true;
}

// Returns true once either box has been shown. The window in over matters only to SDL's fallback
// box.
bool SdlShowMessage(const std::string& textGbk, const std::string& captionGbk, SDL_Window* over)
{
    if (SdlTextBox::Run({textGbk, captionGbk, {kTextOk}, 0, 0}) >= 0) {
        return true;
    }
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, GbkToUtf8(captionGbk).c_str(),
                                    GbkToUtf8(textGbk).c_str(), over) == 0;
}

void SdlHostWindow::ShowMessage(const std::string& textGbk, const std::string& captionGbk)
{
    SdlShowMessage(textGbk, captionGbk.empty() ? title_ : captionGbk, SDL_GetWindowFromID(WindowId()));
}

// Reads back from SDL what ConfinePointer set, turning width and height into edges again. False,
// with *client untouched, when the window has no confinement.
bool SdlHostWindow::GetConfinement(RECT* client) const
{
    SDL_Window* window = SDL_GetWindowFromID(WindowId());
    const SDL_Rect* area = window != nullptr ? SDL_GetWindowMouseRect(window) : nullptr;
    if (area == nullptr) {
        return false;
    }
    *client = RECT{area->x, area->y, area->x + area->w, area->y + area->h};
    return true;
}

namespace {

// A windowId of 0 means no box; PumpEvents uses such an empty one when the list is empty.
struct ModalBox {
    std::uint32_t windowId = 0;
    std::function<void(const SDL_Event&)> toBox;
};

// The boxes up, the latest last. Main thread.
std::vector<ModalBox>& ModalBoxes()
{
    static std::vector<ModalBox> boxes;
    return boxes;
}

// Remembers whether the pump is set, so that UpdateEventPump touches the thread's pump only when
// that changes.
bool& PumpInstalled()
{
    static bool installed = false;
    return installed;
}

// The thread's event pump is SdlHostWindow's while a window or a box is open; any window of the
// display gives the connection it watches.
void UpdateEventPump(SDL_Window* window)
{
    // The window passed in is used only when the pump goes from off to on. That happens as a
    // window or box is added, so those callers give one and the callers that remove something pass
    // null.
    const bool wanted = !WindowsById().empty() || !ModalBoxes().empty();
    if (wanted == PumpInstalled()) {
        return;
    }
    PumpInstalled() = wanted;
    if (wanted) {
        // On X11 the connection says when events came, so the loop need not look in slices.
        SetThreadEventPump(&SdlHostWindow::PumpEvents, X11ConnectionFd(window));
    } else {
        SetThreadEventPump({});
    }
}

} // namespace

// Boxes may be stacked: events go to the latest, and the one below takes over again when it ends.
// From here until EndModalBox, PumpEvents calls toBox.
void SdlHostWindow::BeginModalBox(SDL_Window* box, std::function<void(const SDL_Event&)> toBox)
{
    ModalBoxes().push_back(ModalBox{SDL_GetWindowID(box), std::move(toBox)});
    UpdateEventPump(box);
}

// Takes off the latest box whichever caller asks, so boxes have to end in the reverse order of
// their beginning.
void SdlHostWindow::EndModalBox()
{
    if (!ModalBoxes().empty()) {
        ModalBoxes().pop_back();
    }
    UpdateEventPump(nullptr);
}

void SdlHostWindow::PumpEvents()
{
    // A copy: the box may end, and another begin, while its events are handed to it.
    const ModalBox box = ModalBoxes().empty() ? ModalBox{} : ModalBoxes().back();
    // Pointer moves that follow each other are merged into the latest: the engine hit-tests every
    // move it is handed, and only where the pointer is now matters. Anything else in between (a
    // button, a key, a window event) keeps its place after the move before it.
    std::optional<SDL_Event> motion;
    // The box gets all events of its own window. Other windows lose their user input while it is
    // up but keep the rest.
    const auto deliver = [&box](const SDL_Event& e) {
        const std::uint32_t id = SdlEventWindowId(e);
        if (box.windowId != 0 && id == box.windowId) {
            box.toBox(e);
            return;
        }
        if (box.windowId != 0 && SdlIsUserInput(e)) {
            return;
        }
        // Looked up anew for each event, as handling an earlier one may have closed the window;
        // its remaining events are then dropped.
        const auto found = WindowsById().find(id);
        if (found != WindowsById().end()) {
            found->second->HandleEvent(e);
        }
    };
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_MOUSEMOTION) {
            // Only moves in one window are merged. Moves A1, A2 in one window, B1 in another and
            // then a click are delivered as A2, B1, click.
            if (motion && motion->motion.windowID != event.motion.windowID) {
                deliver(*motion);
            }
            motion = event;
            continue;
        }
        if (motion) {
            deliver(*motion);
            motion.reset();
        }
        deliver(event);
    }
    // A move that ends the queue is delivered now rather than kept for the next pump.
    if (motion) {
        deliver(*motion);
    }
}

// 0 when no window is open, which looks the same as a hidden pointer.
HCURSOR SdlHostWindow::ShownCursor()
{
    return Sink() != nullptr ? Sink()->Shown() : 0;
}

bool SdlHostWindow::IsCapturing()
{
    return Sink() != nullptr && Sink()->Capturing();
}

void SdlHostWindow::HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event);
        break;
    case SDL_MOUSEMOTION:
        HandleMotion(event);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        HandleButton(event, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL:
        HandleWheel(event);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        HandleKey(event, event.type == SDL_KEYDOWN);
        break;
    case SDL_TEXTINPUT:
        HandleText(event);
        break;
    default:
        break;
    }
}

// The cached values and the window's records are brought up to date before the message is posted,
// so whoever handles the message finds the new state.
void SdlHostWindow::HandleWindowEvent(const SDL_Event& event)
{
    const HWND hwnd = GetHwnd();
    const SDL_WindowEvent& w = event.window;
    switch (w.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        // The window system lost what the window showed: it gets painted again.
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case SDL_WINDOWEVENT_MOVED:
        origin_ = POINT{w.data1, w.data2};
        SetWindowScreenOrigin(hwnd, origin_);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        clientWidth_ = w.data1;
        clientHeight_ = w.data2;
        SetWindowClientSize(hwnd, clientWidth_, clientHeight_);
        // A size change while minimised is recorded but not announced; the restore below posts
        // WM_SIZE with the size kept here.
        if (!minimised_) {
            // The width goes in the low word and the height in the high one: 800 by 600 is
            // 0x02580320.
            Post(WM_SIZE, maximised_ ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(clientWidth_, clientHeight_));
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        minimised_ = true;
        SetWindowMinimised(hwnd, true);
        Post(WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    // Either event ends the minimised state, and they differ only in maximised_. The whole window
    // is then marked for painting.
    case SDL_WINDOWEVENT_RESTORED:
        minimised_ = false;
        maximised_ = w.event == SDL_WINDOWEVENT_MAXIMIZED;
        SetWindowMinimised(hwnd, false);
        Post(WM_SIZE, maximised_ ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(clientWidth_, clientHeight_));
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case SDL_WINDOWEVENT_ENTER:
        pointerInside_ = true;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        pointerInside_ = false;
        // Nothing else tells a window that sleeps while idle that the pointer has gone.
        Post(WM_MOUSELEAVE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        NoteFocusChange(hwnd, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        NoteFocusChange(hwnd, false);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // Only a request: nothing is closed here, and the window's own handling of WM_CLOSE
        // decides.
        Post(WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void SdlHostWindow::HandleMotion(const SDL_Event& event)
{
    const SDL_MouseMotionEvent& m = event.motion;
    // Mouse events that SDL makes out of touches are left out, here as in HandleButton and
    // HandleWheel.
    if (m.which == SDL_TOUCH_MOUSEID) {
        return;
    }
    // Tested by position, because a captured pointer goes on sending moves from outside the client
    // area, where coordinates may be negative or beyond the size.
    pointerInside_ = InClient(m.x, m.y);
    // As on Windows, the window chooses the cursor when the pointer moves over it uncaptured.
    if (pointerInside_ && GetCapture() == 0) {
        Post(WM_SETCURSOR, GetHwnd(), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    }
    Post(WM_MOUSEMOVE, MouseKeyFlags(), MAKELPARAM(m.x, m.y));
}

void SdlHostWindow::HandleButton(const SDL_Event& event, bool down)
{
    const SDL_MouseButtonEvent& b = event.button;
    if (b.which == SDL_TOUCH_MOUSEID) {
        return;
    }
    std::uint32_t flag = 0;
    UINT message = 0;
    switch (b.button) {
    case SDL_BUTTON_LEFT:
        flag = MK_LBUTTON;
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        break;
    case SDL_BUTTON_RIGHT:
        flag = MK_RBUTTON;
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        break;
    case SDL_BUTTON_MIDDLE:
        flag = MK_MBUTTON;
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        break;
    default:
        // The extra side buttons are ignored before buttons_ changes, so they never show up in the
        // flags of later messages.
        return;
    }
    // The second press of a double click (SDL counts the clicks) becomes the double-click message.
    if (down && doubleClicks_ && b.clicks >= 2 && b.clicks % 2 == 0) {
        // The distance from press to double-click message is the same for all three buttons, so
        // the left one's serves each. Four quick presses give press, double click, press, double
        // click.
        message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    }
    // Done before the flags are read below: a press message then includes its own button and a
    // release message no longer does, as on Windows.
    buttons_ = down ? (buttons_ | flag) : (buttons_ & ~flag);
    pointerInside_ = InClient(b.x, b.y);
    Post(message, MouseKeyFlags(), MAKELPARAM(b.x, b.y));
}

void SdlHostWindow::HandleWheel(const SDL_Event& event)
{
    const SDL_MouseWheelEvent& w = event.wheel;
    if (w.which == SDL_TOUCH_MOUSEID) {
        return;
    }
    // With a flipped (natural) direction SDL reports the opposite sign, which is turned back here.
    int notches = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -w.y : w.y;
    if (notches == 0) {
        return; // a horizontal turn: Windows sends it as another message, which nothing here reads
    }
    notches = std::clamp(notches, -273, 273); // 273 * 120 still fits the 16-bit delta
    const int delta = notches * WHEEL_DELTA;
    // The wheel message carries the pointer in screen coordinates.
    POINT screen{w.mouseX, w.mouseY};
    ClientToScreen(GetHwnd(), &screen);
    // The cast to WORD keeps the low 16 bits of a negative delta: one notch back is -120, or
    // 0xFF88, and makes 0xFF880000 with no button or key held.
    const WPARAM wParam = (MouseKeyFlags() & 0xFFFF) | (static_cast<WPARAM>(static_cast<WORD>(delta)) << 16);
    Post(WM_MOUSEWHEEL, wParam, MAKELPARAM(screen.x, screen.y));
}

void SdlHostWindow::HandleKey(const SDL_Event& event, bool down)
{
    const SDL_KeyboardEvent& k = event.key;
    const UINT vk = VirtualKeyOfSdlKey(k.keysym.sym, k.keysym.scancode);
    // A key without a virtual key code sends nothing and leaves the key states alone.
    if (vk == 0) {
        return;
    }
    // Recorded before GetKeyState is asked below, so that the states read there already take in
    // this event.
    NoteKey(vk, down);
    bool extended = false;
    const UINT scan = ScanCodeOfSdlKey(k.keysym.scancode, &extended);
    // The test of vk covers Alt's own release, when its recorded state may be up already; it still
    // has to go out as a system key.
    const bool alt = GetKeyState(VK_MENU) < 0 || vk == VK_MENU;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    // Alt combinations and F10 are the window menu's keys: Windows sends them as system keys.
    const bool system = (alt && !control) || vk == VK_F10;
    // The low word is a repeat count of 1 and the scan code begins at bit 16: scan code 0x1E gives
    // 0x001E0001 before the flag bits.
    LPARAM lParam = 1 | (static_cast<LPARAM>(scan) << 16);
    if (extended) {
        lParam |= KF_EXTENDED_BIT;
    }
    if (alt) {
        lParam |= KF_ALTDOWN_BIT;
    }
    // A key being released was down before, so a release carries the previous-state bit along with
    // the up bit. On a press, that bit marks a repeat from holding the key.
    if (!down) {
        lParam |= KF_REPEAT_BIT | KF_UP_BIT;
    } else if (k.repeat != 0) {
        lParam |= KF_REPEAT_BIT;
    }
    // No character is sent from here; typed text comes on its own through HandleText.
    const UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    Post(message, vk, lParam);
}

void SdlHostWindow::HandleText(const SDL_Event& event)
{
    const std::string_view text(event.text.text);
    for (std::size_t at = 0; at < text.size();) {
        // The length is cut to what is left, so text that ends inside a character is not read past
        // its end.
        const std::size_t length = std::min(Utf8Length(static_cast<unsigned char>(text[at])), text.size() - at);
        const std::string_view character = text.substr(at, length);
        // Moved on before the conversion, so that skipping a character below cannot repeat it
        // forever.
        at += length;
        const std::string gbk = Utf8ToGbk(character);
        // A character GBK cannot hold is not typed at all, rather than typed as '?'.
        if (gbk == "?" && character != "?") {
            continue;
        }
        for (const char byte : gbk) {
            // A two-byte character goes out as two messages, lead byte first: 0xCA, then 0xC7. The
            // cast keeps bytes above 0x7F from turning negative.
            Post(WM_CHAR, static_cast<unsigned char>(byte), 1);
        }
    }
}

// The buttons come from the presses this window has seen, while Shift and Control are asked for at
// the moment of the call.
WPARAM SdlHostWindow::MouseKeyFlags() const
{
    WPARAM flags = buttons_;
    if (GetKeyState(VK_SHIFT) < 0) {
        flags |= MK_SHIFT;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        flags |= MK_CONTROL;
    }
    return flags;
}

bool SdlHostWindow::InClient(int x, int y) const
{
    // The right and bottom edges lie outside: a width of 800 takes x from 0 to 799.
    return x >= 0 && y >= 0 && x < clientWidth_ && y < clientHeight_;
}

void SdlHostWindow::Post(UINT message, WPARAM wParam, LPARAM lParam) const
{
    PostMessage(GetHwnd(), message, wParam, lParam);
}

void SdlHostWindow::Place(POINT origin, int width, int height)
{
    presenter_->PlaceWindow(origin, width, height);
    // SDL takes the place it moved the window to as known and sends no move event for it: the
    // records take it now, or the next pointer position would be read against the old place (a
    // drag by the title bar then lost part of every move).
    if (SDL_Window* window = SDL_GetWindowFromID(WindowId())) {
        // Read back from SDL rather than taken from the origin asked for, so origin_ and the
        // window's records both hold the place SDL knows.
        SDL_GetWindowPosition(window, &origin_.x, &origin_.y);
        SetWindowScreenOrigin(GetHwnd(), origin_);
    }
}

void SdlHostWindow::Minimise()
{
    // minimised_ is not set here; it changes when SDL's minimised event arrives, which also posts
    // WM_SIZE.
    presenter_->MinimiseWindow();
}

} // namespace platform
