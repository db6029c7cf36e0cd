// CVelorinWnd: the one real window in which the whole engine lives. It embeds the engine host,
// loads the engine's modules at its start, registers the root object, runs one engine tick per
// period of its 5 ms timer and turns its window messages into calls of the input module and the
// paint module. While no module has work the timer waits for the earliest due time instead (a
// task, a hover, at most kLongestSleepMs); anything new that reaches the engine (a message to this
// window, a posted module message, a dirty area, a sound) brings the 5 ms period back at once.
// MRVT_ENGINE_ALWAYS_TICK=1 in the environment keeps the period for ever (the benchmarks compare).
// Its on-screen side is a platform::HostWindow of the display the program selected (an SDL
// window, or the null display of tests). The application's frame window derives from it.
//
// It is the input module's host (the pointer in the window, the system cursor) and, while its
// engine runs, the engine's message boxes are shown over it.
//
// Engine end, on WM_DESTROY: the timer is killed first, so that no tick can run on a half-unloaded
// engine; the object module goes first, so the objects are deleted while every module they reach
// is still there; then every other module; the root is forgotten.
//
// User-interface (main) thread: the window, the core, every module and object, the timer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/InputHost.h"
#include "engine/core/ResourceModule.h"
#include "engine/scene/RectObject.h"
#include "platform/Cursor.h"
#include "platform/HostWindow.h"
#include "platform/Window.h"

class InputModule;

class CVelorinWnd : public platform::Window, private InputHost {
public:
    // The first engine timer of the process has this id; each start takes the next.
    static constexpr UINT kFirstTimerId = 19840323;
    static constexpr UINT kTickMs = 5;
    // The longest the engine timer waits while nothing is due.
    static constexpr UINT kLongestSleepMs = 1000;

    CVelorinWnd() = default;
    ~CVelorinWnd() override;

    // Creates the window with a class of no style and no cursor, titled title (GBK), of the size of
    // rect; the window gets WM_CREATE, then WM_SIZE. The style, the extended style, the place on the
    // screen and the parent are not used: the window is a top-level window of the display.
    virtual BOOL Create(const char* title, DWORD style, DWORD exStyle, const RECT& rect, platform::Window* parent);
    // Loads the modules (the given resource module, or a new one), registers and lays out root,
    // paints the first frame and starts the engine timer. Returns the timer id (0 when it could not
    // be set). A module that fails to load is reported by the core; the start goes on without it.
    virtual UINT StartEngine(std::unique_ptr<RectObject> root, std::unique_ptr<ResourceModule> resources);
    // The client size changed: the paint module's buffers, the view and the root's layout follow.
    virtual void OnResize();
    // One engine tick under the run lock.
    virtual void RunTick();
    // The last non-zero client size WM_SIZE reported.
    virtual int GetClientWidth() { return clientWidth_; }
    virtual int GetClientHeight() { return clientHeight_; }

    // The root object while the engine runs; null before the start and after WM_DESTROY.
    RectObject* GetRootObject();
    GameCore& GetCore() { return core_; }
    UINT GetTimerId() const { return timerId_; }
    // The engine timer's present period: kTickMs while something moves, longer while idle.
    UINT GetTickPeriod() const { return tickPeriod_; }
    // The window on the display; null before Create and after WM_DESTROY.
    platform::HostWindow* GetHostWindow() { return host_.get(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Create with a window class of this style (CS_DBLCLKS for double clicks) and class cursor
    // (0: none; the engine sets the cursor itself on WM_SETCURSOR). With a published class name the
    // window is published under it, so that other programs of the user can send to it; when it
    // cannot be published (no private runtime folder) it is made as a plain window, with a log line.
    // fromOutside: the messages a published window takes from other programs (Window::CreatePublished).
    // A style of WS_POPUP without WS_CAPTION makes a window without the window manager's frame.
    BOOL CreateWithClass(UINT classStyle, HCURSOR classCursor, DWORD style, const char* title, const RECT& rect,
                         const char* publishedClass = nullptr, std::vector<UINT> fromOutside = {});
    // What Windows does with a message nobody handles: WM_CLOSE destroys the window, WM_PAINT
    // validates the update region; everything else answers 0.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    // InputHost.
    bool IsPointerInWindow() override;
    int ShowCursor(bool show) override;
    void SetCursor(CursorHandle cursor) override;

    InputModule* Input();
    void OnSize(WPARAM kind, LPARAM size);
    void OnDestroy();
    // The mouse messages with client coordinates in lParam and the key flags in wParam.
    void OnMouse(UINT message, WPARAM wParam, LPARAM lParam);
    void OnMouseWheel(WPARAM wParam, LPARAM lParam);
    void OnKey(UINT message, WPARAM wParam, LPARAM lParam);
    // Sets the engine timer's period when it differs from the present one.
    void SetTickPeriod(UINT ms);
    // After a tick: the 5 ms period while work is due within it, else a wait for the earliest due.
    void ScheduleNextTick();

    int rootId_ = 0;
    UINT timerId_ = 0;
    UINT tickPeriod_ = kTickMs;
    bool alwaysTick_ = false;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    HCURSOR classCursor_ = 0;
    std::unique_ptr<platform::HostWindow> host_;
    GameCore core_;
};
