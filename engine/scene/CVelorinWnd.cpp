/*
 * Hosts the engine in a window: turns window messages into calls on the engine's modules and runs
 * the core from a timer. CreateWithClass comes first, because the WM_SIZE it sends records the
 * client size that StartEngine hands to the paint and object modules. From then on WindowProc
 * passes input to the input module, sizes to OnResize and its own timer messages to RunTick, which
 * slows the timer while the core has nothing due. WM_DESTROY ends it all in OnDestroy, which
 * clears the wake handler and timer before it unloads the modules.
 */
#include "engine/scene/CVelorinWnd.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/core/EngineMessageBox.h"
#include "engine/core/InputModule.h"
#include "engine/core/ModuleIds.h"
#include "engine/core/MusicModule.h"
#include "engine/core/ResourceModule.h"
#include "engine/render/GdiPaintModule.h"
#include "engine/render/PaintModule.h"
#include "engine/scene/ObjectModule.h"
#include "engine/scene/RectObject.h"
#include "platform/MessageLoop.h"
#include "platform/WindowDisplay.h"
#include "platform/WindowInput.h"

namespace {

// Engine timer ids, shared by every host window of the process.
std::atomic<UINT> g_nextTimerId{CVelorinWnd::kFirstTimerId};

// The windows whose engine runs, oldest first: the engine's message boxes show over the newest.
std::vector<HWND>& RunningEngines()
{
    static std::vector<HWND> windows;
    return windows;
}

// With no engine running the text is dropped. With windows A and B started in that order, boxes
// show over B, and over A again once B has ended.
void ShowOverNewestEngine(const std::string& text, const std::string& caption)
{
    if (!RunningEngines().empty()) {
        platform::ShowMessageBox(RunningEngines().back(), text, caption);
    }
}

void EngineStarted(HWND window)
{
    RunningEngines().push_back(window);
    SetEngineMessageBoxHandler(ShowOverNewestEngine);
}

// Erases by value, so windows may end in any order, and a window whose engine never started is
// simply not found. The handler goes with the last window, since there is then nothing to show a
// box over.
void EngineEnded(HWND window)
{
    std::erase(RunningEngines(), window);
    if (RunningEngines().empty()) {
        SetEngineMessageBoxHandler({});
    }
}

// Null when the module is not loaded or is of another type, so callers test the result; messages
// can arrive before StartEngine and find no modules.
template <class M> M* Loaded(GameCore& core, ModuleId id)
{
    return dynamic_cast<M*>(core.FindModule(id));
}

// Loads the module; a plain pointer to it while the core holds it, null when it was refused.
template <class M> M* Load(GameCore& core, std::unique_ptr<M> module, bool protect)
{
    // Taken before the move, which leaves the unique_ptr empty.
    M* raw = module.get();
    return core.LoadModule(std::move(module), true, protect) == kModuleOk ? raw : nullptr;
}

} // namespace

// Destroys the window while this object's members still exist, because OnDestroy uses the core,
// the timer id and the host window.
CVelorinWnd::~CVelorinWnd()
{
    Destroy();
}

BOOL CVelorinWnd::Create(const char* title, DWORD style, DWORD exStyle, const RECT& rect, platform::Window* parent)
{
    (void)exStyle;
    (void)parent;
    return CreateWithClass(0, 0, style, title, rect);
}

// Only the size of rect is used: {10, 20, 810, 620} opens an 800 by 600 window. An empty or
// inverted rect, or a window that already exists, answers FALSE and changes nothing.
BOOL CVelorinWnd::CreateWithClass(UINT classStyle, HCURSOR classCursor, DWORD style, const char* title,
                                  const RECT& rect, const char* publishedClass, std::vector<UINT> fromOutside)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0 || Exists()) {
        return FALSE;
    }
    std::string error;
    // Two kinds of failure: an empty error text means creation was refused and ends here, while a
    // text means only the publishing failed, so it is logged and an ordinary window is made below.
    if (publishedClass != nullptr && !CreatePublished(publishedClass, std::move(fromOutside), &error)) {
        if (error.empty()) {
            return FALSE; // WM_CREATE refused the window
        }
        WriteRunLog("the window %s is not published: %s", publishedClass, error.c_str());
    }
    if (!Exists() && !platform::Window::Create()) {
        return FALSE;
    }
    classCursor_ = classCursor;
    platform::HostWindowSpec spec{title != nullptr ? title : "", width, height, (classStyle & CS_DBLCLKS) != 0};
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared: a popup
    // with only WS_BORDER still counts as frameless.
    spec.frameless = (style & WS_POPUP) != 0 && (style & WS_CAPTION) != WS_CAPTION;
    host_ = platform::HostWindow::Open(GetSafeHwnd(), spec);
    if (host_ == nullptr) {
        Destroy();
        return FALSE;
    }
    // As the window system does once a window is made: it learns its size.
    SendMessage(GetSafeHwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    return TRUE;
}

// Needs a created window whose size is already recorded. Answers SetTimer's result, so 0 means
// that no tick will come.
UINT CVelorinWnd::StartEngine(std::unique_ptr<RectObject> root, std::unique_ptr<ResourceModule> resources)
{
    const HWND hwnd = GetSafeHwnd();
    // Registered before any module loads, so that a message box raised during loading already has
    // this window to show over.
    EngineStarted(hwnd);
    if (resources == nullptr) {
        resources = std::make_unique<ResourceModule>();
    }
    auto objects = std::make_unique<ObjectModule>();
    auto paint = std::make_unique<GdiPaintModule>();
    auto input = std::make_unique<InputModule>();
    input->SetHost(this);

    core_.Init(hwnd);
    Load(core_, std::move(resources), true);
    ObjectModule* objectModule = Load(core_, std::move(objects), false);
    GdiPaintModule* paintModule = Load(core_, std::move(paint), true);
    Load(core_, std::make_unique<MusicModule>(), false);
    Load(core_, std::move(input), true);

    if (objectModule != nullptr && paintModule != nullptr) {
        // The root's creation and layout redraw the scene as they go: the window's first frame is
        // built once, when they are done.
        const ObjectModule::FrameHold hold(objectModule);
        paintModule->Resize(clientWidth_, clientHeight_);
        objectModule->SetViewCentre(clientWidth_ / 2, clientHeight_ / 2);
        objectModule->SetViewSize(clientWidth_, clientHeight_);
        if (root != nullptr) {
            // Ownership moves into the object module on the next line, and the id exists only
            // after that registration, so it is read through this pointer. Later calls find the
            // root by id.
            RectObject* raw = root.get();
            objectModule->AddObject(std::move(root), nullptr);
            rootId_ = raw->GetId();
            raw->Layout();
        }
        objectModule->RedrawAll();
    }
    // Each start takes a fresh id, so two windows never share one: the first gets kFirstTimerId,
    // the next kFirstTimerId + 1.
    timerId_ = g_nextTimerId.fetch_add(1);
    tickPeriod_ = kTickMs;
    const char* always = std::getenv("MRVT_ENGINE_ALWAYS_TICK");
    // Only the exact value "1" turns this on; ScheduleNextTick then never lengthens the period.
    alwaysTick_ = always != nullptr && std::string_view(always) == "1";
    // Lets the core cut a long sleep short when work turns up between ticks. The handler captures
    // this, so OnDestroy has to clear it.
    core_.SetWakeHandler([this] { SetTickPeriod(kTickMs); });
    return SetTimer(hwnd, timerId_, kTickMs);
}

// Also runs during creation, before any module is loaded; both lookups then give null and only the
// stored size remains for StartEngine. The paint module is resized first, so the redraw at the end
// meets the new dimensions.
void CVelorinWnd::OnResize()
{
    if (auto* paint = Loaded<PaintModule>(core_, kPaintModuleId)) {
        paint->Resize(clientWidth_, clientHeight_);
    }
    auto* objects = Loaded<ObjectModule>(core_, kObjectModuleId);
    if (objects == nullptr) {
        return;
    }
    // As at the start: the new layout is drawn once, not at each of its steps.
    const ObjectModule::FrameHold hold(objects);
    objects->SetViewCentre(clientWidth_ / 2, clientHeight_ / 2);
    objects->SetViewSize(clientWidth_, clientHeight_);
    if (RectObject* root = GetRootObject()) {
        root->Layout();
    }
    objects->RedrawAll();
}

// The next period is chosen after the tick, when the core knows what is still due. If the tick
// destroyed the window, timerId_ is 0 by then and no timer is set again.
void CVelorinWnd::RunTick()
{
    core_.RunTick();
    ScheduleNextTick();
}

void CVelorinWnd::SetTickPeriod(UINT ms)
{
    // Setting a timer again restarts its countdown. Without the test for an equal period, a steady
    // stream of mouse moves would keep pushing the next tick back.
    if (timerId_ == 0 || ms == tickPeriod_) {
        return;
    }
    tickPeriod_ = ms;
    SetTimer(GetSafeHwnd(), timerId_, ms);
}

void CVelorinWnd::ScheduleNextTick()
{
    if (alwaysTick_) {
        return;
    }
    const std::uint32_t next = core_.NextTickIn();
    // Keeps the period between kTickMs and kLongestSleepMs: a tick due in 0 ms still waits
    // kTickMs, and a very distant one is cut to the longest sleep.
    SetTickPeriod(next <= kTickMs ? kTickMs : std::min<std::uint32_t>(next, kLongestSleepMs));
}

RectObject* CVelorinWnd::GetRootObject()
{
    auto* objects = rootId_ != 0 ? Loaded<ObjectModule>(core_, kObjectModuleId) : nullptr;
    return objects != nullptr ? dynamic_cast<RectObject*>(objects->GetObject(rootId_)) : nullptr;
}

// Cases that return have dealt with the message themselves; those that break go on to
// DefWindowProc below.
LRESULT CVelorinWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Input and every other message of the window may give the engine work (a hover to wait for,
    // the pointer leaving); only its own tick and the presentation of a finished frame do not.
    const bool ownTick = message == WM_TIMER && wParam == timerId_;
    if (!ownTick && message != WM_PAINT) {
        SetTickPeriod(kTickMs);
    }
    switch (message) {
    case WM_TIMER:
        // The test against 0 keeps a timer message with id 0 from running the core before the
        // engine starts or after it ends.
        if (wParam == timerId_ && timerId_ != 0) {
            RunTick();
            return 0;
        }
        break;
    case WM_PAINT:
        // The paint module shows its finished frame; the default handling validates the region.
        core_.SendModuleMessage(kPaintModuleId, kPaintPresent, 0);
        break;
    case WM_SIZE:
        DefWindowProc(message, wParam, lParam);
        OnSize(wParam, lParam);
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_ERASEBKGND:
        return 1; // the engine paints every pixel
    case WM_SETCURSOR:
        if (InputModule* input = Input()) {
            input->UpdateCursor();
        }
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        OnMouse(message, wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
        OnMouseWheel(wParam, lParam);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        OnKey(message, wParam, lParam);
        return 0;
    case WM_KILLFOCUS:
        // A button held on a confining object is never released here once the focus is gone:
        // the pointer must not stay caught in the window.
        ClipCursor(nullptr);
        if (InputModule* input = Input()) {
            input->OnKillFocus();
        }
        break;
    case WM_COPYDATA:
        if (RectObject* root = GetRootObject()) {
            // The structure and its data belong to the sender and are valid only during this call,
            // so anything needed later must be copied.
            root->OnCopyData(reinterpret_cast<COPYDATASTRUCT*>(lParam));
        }
        break;
    default:
        break;
    }
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CVelorinWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    switch (message) {
    case WM_CLOSE:
        // Leads to WM_DESTROY and so to OnDestroy, where the engine is shut down.
        Destroy();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // The empty pair marks the window's region as valid; otherwise WM_PAINT would keep coming.
        BeginPaint(GetSafeHwnd(), &paint);
        EndPaint(GetSafeHwnd(), &paint);
        return 0;
    }
    case WM_SETCURSOR:
        if (classCursor_ != 0) {
            ::SetCursor(classCursor_);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

// False before the host window is opened and after OnDestroy has released it.
bool CVelorinWnd::IsPointerInWindow()
{
    return host_ != nullptr && host_->IsPointerInside();
}

// The system keeps a display count and shows the cursor while it is 0 or more, so each hide needs
// a matching show. The new count is returned.
int CVelorinWnd::ShowCursor(bool show)
{
    return ::ShowCursor(show ? TRUE : FALSE);
}

void CVelorinWnd::SetCursor(CursorHandle cursor)
{
    // The input module's cursor 0 is the standard arrow.
    ::SetCursor(cursor != 0 ? static_cast<HCURSOR>(cursor) : LoadCursor(IDC_ARROW));
}

InputModule* CVelorinWnd::Input()
{
    return Loaded<InputModule>(core_, kInputModuleId);
}

void CVelorinWnd::OnSize(WPARAM kind, LPARAM size)
{
    (void)kind;
    // Each dimension is 16 bits of the parameter: 800 by 600 arrives as 0x02580320, with the width
    // in the low half.
    const int width = LOWORD(static_cast<std::uintptr_t>(size));
    const int height = HIWORD(static_cast<std::uintptr_t>(size));
    // Minimising reports a zero size, and a restore to the same size changes nothing.
    if (width == 0 || height == 0 || (width == clientWidth_ && height == clientHeight_)) {
        return;
    }
    clientWidth_ = width;
    clientHeight_ = height;
    OnResize();
}

void CVelorinWnd::OnDestroy()
{
    // Cleared first, so nothing that happens during unloading can call back into the tick period.
    core_.SetWakeHandler({});
    if (timerId_ != 0) {
        KillTimer(GetSafeHwnd(), timerId_);
        timerId_ = 0;
    }
    // The object module goes before the rest, so objects are torn down while the input, paint and
    // resource modules are still loaded.
    core_.UnloadModule(kObjectModuleId);
    core_.UnloadAll();
    rootId_ = 0;
    EngineEnded(GetSafeHwnd());
    // The capture is released only if this window holds it; another window's capture is left
    // alone.
    if (GetCapture() == GetSafeHwnd()) {
        ReleaseCapture();
    }
    host_.reset();
}

void CVelorinWnd::OnMouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    InputModule* input = Input();
    if (input == nullptr) {
        return;
    }
    // Signed extraction matters while the mouse is captured: 5 pixels left of the window arrives
    // as 0xFFFB and must read as -5, not 65531.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    const auto flags = static_cast<std::uint32_t>(wParam);
    switch (message) {
    case WM_MOUSEMOVE:
        input->OnMouseMove(x, y, flags);
        break;
    case WM_LBUTTONDOWN:
        ::SetFocus(GetSafeHwnd());
        ::SetCapture(GetSafeHwnd());
        // Focus and capture are taken before the input module hears of the press, so a drag that
        // leaves the window still delivers its moves and release here.
        input->OnLButtonDown(x, y, flags);
        break;
    case WM_LBUTTONUP:
        ReleaseCapture();
        input->OnLButtonUp(x, y, flags);
        break;
    case WM_LBUTTONDBLCLK:
        input->OnLButtonDblClk(x, y, flags);
        break;
    case WM_RBUTTONDOWN:
        ::SetCapture(GetSafeHwnd());
        input->OnRButtonDown(x, y, flags);
        break;
    case WM_RBUTTONUP:
        ReleaseCapture();
        input->OnRButtonUp(x, y, flags);
        break;
    case WM_MBUTTONDOWN:
        input->OnMButtonDown(x, y, flags);
        break;
    case WM_MBUTTONUP:
        input->OnMButtonUp(x, y, flags);
        break;
    default:
        break;
    }
}

void CVelorinWnd::OnMouseWheel(WPARAM wParam, LPARAM lParam)
{
    InputModule* input = Input();
    if (input == nullptr) {
        return;
    }
    // The wheel message carries the pointer in screen coordinates.
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(GetSafeHwnd(), &point);
    // The delta is signed, 120 for one notch away from the user and -120 towards; the low word
    // holds the button and modifier key flags.
    input->OnMouseWheel(point.x, point.y, GET_WHEEL_DELTA_WPARAM(wParam), LOWORD(wParam));
}

void CVelorinWnd::OnKey(UINT message, WPARAM wParam, LPARAM lParam)
{
    InputModule* input = Input();
    if (input == nullptr) {
        return;
    }
    const auto code = static_cast<std::uint32_t>(wParam);
    // The low word is the repeat count, the high word the scan code and key state bits: 0x00260001
    // gives repeat 1 and flags 0x0026.
    const std::uint32_t repeat = LOWORD(static_cast<std::uintptr_t>(lParam));
    const std::uint32_t flags = HIWORD(static_cast<std::uintptr_t>(lParam));
    if (message == WM_KEYDOWN) {
        input->OnKeyDown(code, repeat, flags);
    } else if (message == WM_KEYUP) {
        input->OnKeyUp(code, repeat, flags);
    } else {
        // WindowProc routes only three key messages here, so what remains is WM_CHAR and code is a
        // character, not a virtual key.
        input->OnChar(code, repeat, flags);
    }
}
