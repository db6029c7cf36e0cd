#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineMessageBox.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputModule.h"
#include "engine/core/ModuleIds.h"
#include "engine/core/MusicModule.h"
#include "engine/core/ResourceModule.h"
#include "engine/render/GdiPaintModule.h"
#include "engine/scene/CVelorinWnd.h"
#include "engine/scene/ObjectModule.h"
#include "engine/scene/RectObject.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/MessageLoop.h"
#include "platform/WindowDisplay.h"
#include "platform/WindowInput.h"
#include "platform/null/NullHostWindow.h"
#include "tests/support/ProbeObject.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

// What the root object saw, kept apart from it since the engine deletes it.
struct RootLog {
    int creates = 0;
    int layouts = 0;
    std::vector<std::uintptr_t> copyData;
    // At the root's deletion: which modules were still there, and whether a timer was still set.
    bool deleted = false;
    bool paintLoaded = false;
    bool resourcesLoaded = false;
    bool inputLoaded = false;
    bool musicLoaded = false;
    bool timerSet = false;
};

class TestRoot : public RectObject {
public:
    explicit TestRoot(std::shared_ptr<RootLog> log) : log_(std::move(log)) {}
    ~TestRoot() override
    {
        log_->deleted = true;
        if (GameCore* core = GetCore()) {
            log_->paintLoaded = core->FindModule(kPaintModuleId) != nullptr;
            log_->resourcesLoaded = core->FindModule(kResourceModuleId) != nullptr;
            log_->inputLoaded = core->FindModule(kInputModuleId) != nullptr;
            log_->musicLoaded = core->FindModule(kMusicModuleId) != nullptr;
        }
        log_->timerSet = platform::NextTimerDue() >= 0;
    }
    int OnCreate() override
    {
        ++log_->creates;
        return 0;
    }
    void Layout() override { ++log_->layouts; }
    void OnCopyData(COPYDATASTRUCT* data) override { log_->copyData.push_back(data->dwData); }

private:
    std::shared_ptr<RootLog> log_;
};

class CVelorinWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ResetWindowInput();
        ASSERT_EQ(platform::SelectedDisplayBackend(), platform::DisplayBackend::Null);
        // 标题
        ASSERT_TRUE(window_->Create("\xB1\xEA\xCC\xE2", 0, 0, RECT{0, 0, 320, 200}, nullptr));
    }
    void TearDown() override { platform::ResetWindowInput(); }

    // Starts the engine with a root that records into log_.
    UINT Start() { return window_->StartEngine(std::make_unique<TestRoot>(log_), nullptr); }
    HWND hwnd() const { return window_->GetSafeHwnd(); }
    platform::NullHostWindow& Host() { return static_cast<platform::NullHostWindow&>(*window_->GetHostWindow()); }
    InputModule& Input() { return *dynamic_cast<InputModule*>(window_->GetCore().FindModule(kInputModuleId)); }
    ObjectModule& Objects() { return *dynamic_cast<ObjectModule*>(window_->GetCore().FindModule(kObjectModuleId)); }
    // Runs the window's messages and timers for ms of the manual clock.
    void Run(platform::Millis ms) { platform::AdvanceAndPump(clock_, ms); }
    void Send(UINT message, WPARAM wParam, LPARAM lParam) { SendMessage(hwnd(), message, wParam, lParam); }

    TempProgramFolder folder_; // the engine's run log goes here
    platform::ManualClock clock_;
    std::shared_ptr<RootLog> log_ = std::make_shared<RootLog>();
    std::unique_ptr<CVelorinWnd> window_ = std::make_unique<CVelorinWnd>();
};

TEST_F(CVelorinWndTest, StartLoadsTheModulesRegistersTheRootAndTicksOnTheTimer)
{
    EXPECT_EQ(window_->GetClientWidth(), 320);
    EXPECT_EQ(window_->GetClientHeight(), 200);
    EXPECT_EQ(window_->GetRootObject(), nullptr);
    const UINT timer = Start();
    EXPECT_GE(timer, CVelorinWnd::kFirstTimerId);
    EXPECT_EQ(timer, window_->GetTimerId());
    GameCore& core = window_->GetCore();
    for (ModuleId id : {kResourceModuleId, kObjectModuleId, kPaintModuleId, kMusicModuleId, kInputModuleId}) {
        EXPECT_NE(core.FindModule(id), nullptr) << id;
    }
    EXPECT_EQ(core.GetHostWindow(), hwnd());
    ASSERT_NE(window_->GetRootObject(), nullptr);
    EXPECT_EQ(log_->creates, 1);
    EXPECT_EQ(log_->layouts, 1);
    // The view is the client area, and the first frame went to the window's picture at once.
    auto* paint = dynamic_cast<GdiPaintModule*>(core.FindModule(kPaintModuleId));
    EXPECT_EQ(paint->GetScreenWidth(), 320);
    RECT view{};
    Objects().GetViewRect(&view);
    EXPECT_EQ(view, (RECT{0, 0, 320, 200}));
    EXPECT_GE(Host().Picture().UpdateCount(), 1);
    EXPECT_EQ(Host().Picture().Width(), 320);

    // One tick per 5 ms period of the timer while the object module has work (here a task that
    // runs at each update): it updates on its own 10 ms rule.
    EventRecord everyUpdate{};
    InitEventRecord(&everyUpdate, window_->GetRootObject()->GetId(), 7000, 0, 0);
    window_->GetRootObject()->AddRepeatTask(1, 0, &everyUpdate);
    const std::uint32_t before = core.GetTime();
    Run(100);
    EXPECT_GE(core.GetTime() - before, 100u);
    EXPECT_GE(Objects().GetLastTickTime(), before + 85);
    // The paint message has the picture shown.
    InvalidateRect(hwnd(), nullptr, FALSE);
    const int presents = Host().Picture().PresentCount();
    platform::PumpUntilIdle();
    EXPECT_EQ(Host().Picture().PresentCount(), presents + 1);
    EXPECT_EQ(SendMessage(hwnd(), WM_ERASEBKGND, 0, 0), 1) << "the engine paints every pixel itself";
}

TEST_F(CVelorinWndTest, EachEngineTakesTheNextTimerId)
{
    const UINT first = Start();
    CVelorinWnd second;
    ASSERT_TRUE(second.Create("", 0, 0, RECT{0, 0, 10, 10}, nullptr));
    EXPECT_EQ(second.StartEngine(nullptr, nullptr), first + 1);
    // The engine's message boxes show over the newest running engine's window, and over the
    // first one again once the second has gone.
    ShowEngineMessageBox("second");
    EXPECT_TRUE(Host().Messages().empty());
    second.Destroy();
    ShowEngineMessageBox("first");
    EXPECT_EQ(Host().Messages(), (std::vector<std::string>{"first"}));
}

// A pop-up window without a caption draws its own title bar and frame: the desktop adds none.
TEST(CVelorinWndStyle, APopUpWithoutACaptionHasNoFrameOfTheDesktop)
{
    struct Case {
        DWORD style;
        bool frameless;
    };
    const Case cases[] = {{0, false}, {WS_POPUP, true}, {WS_POPUP | WS_CAPTION, false}, {0x830A0000, true}};
    for (const Case& c : cases) {
        CVelorinWnd window;
        ASSERT_TRUE(window.Create("", c.style, 0, RECT{0, 0, 10, 10}, nullptr));
        auto* host = static_cast<platform::NullHostWindow*>(window.GetHostWindow());
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->IsFrameless(), c.frameless) << std::hex << c.style;
    }
}

TEST_F(CVelorinWndTest, ResizingRebuildsTheViewOnlyForANewNonZeroSize)
{
    Start();
    struct Case {
        WPARAM kind;
        int width, height;
        int layouts; // after the message
        int storedWidth;
    };
    const Case cases[] = {
        {SIZE_MINIMIZED, 0, 0, 1, 320},    // minimising changes nothing
        {SIZE_RESTORED, 320, 200, 1, 320}, // restoring to the same size neither
        {SIZE_RESTORED, 0, 150, 1, 320},   {SIZE_RESTORED, 400, 300, 2, 400}, {SIZE_MAXIMIZED, 640, 480, 3, 640},
    };
    for (const Case& c : cases) {
        SendMessage(hwnd(), WM_SIZE, c.kind, MAKELPARAM(c.width, c.height));
        EXPECT_EQ(log_->layouts, c.layouts) << c.width << "x" << c.height;
        EXPECT_EQ(window_->GetClientWidth(), c.storedWidth) << c.width << "x" << c.height;
    }
    auto* paint = dynamic_cast<GdiPaintModule*>(window_->GetCore().FindModule(kPaintModuleId));
    EXPECT_EQ(paint->GetScreenWidth(), 640);
    EXPECT_EQ(paint->GetScreenHeight(), 480);
    RECT view{};
    Objects().GetViewRect(&view);
    EXPECT_EQ(view, (RECT{0, 0, 640, 480}));
}

// A root whose layout redraws the scene at each of its steps, as the game's views do.
class RedrawingRoot : public RectObject {
public:
    void Layout() override
    {
        RedrawAll();
        RedrawAll();
    }
};

TEST_F(CVelorinWndTest, TheFirstLayoutAndEachNewSizeAreDrawnOnceThoughTheyRedrawAsTheyGo)
{
    window_->StartEngine(std::make_unique<RedrawingRoot>(), nullptr);
    EXPECT_EQ(Objects().FramesBuilt(), 1u) << "the start drew the scene more than once";
    EXPECT_EQ(Host().Picture().Width(), 320);
    SendMessage(hwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 300));
    EXPECT_EQ(Objects().FramesBuilt(), 2u) << "a new size drew the scene more than once";
    // Outside a layout a redraw is built at once, as before.
    Objects().RedrawAll();
    EXPECT_EQ(Objects().FramesBuilt(), 3u);
}

TEST_F(CVelorinWndTest, WindowMessagesReachTheInputModule)
{
    Start();
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(10, 20));
    EXPECT_EQ(Input().State().x, 10);
    EXPECT_EQ(Input().State().y, 20);

    // A left press takes the focus and the capture; the release gives the capture back.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(11, 21));
    EXPECT_EQ(GetFocus(), hwnd());
    EXPECT_EQ(GetCapture(), hwnd());
    EXPECT_NE(Input().State().flags & InputState::kLeftHeld, 0u);
    Send(WM_LBUTTONUP, 0, MAKELPARAM(11, 21));
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(Input().State().flags & InputState::kLeftHeld, 0u);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(12, 22));
    EXPECT_EQ(GetCapture(), hwnd());
    Send(WM_RBUTTONUP, 0, MAKELPARAM(12, 22));
    EXPECT_EQ(GetCapture(), 0u);

    // The wheel's screen position is turned into client coordinates.
    platform::SetWindowScreenOrigin(hwnd(), POINT{100, 50});
    Send(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, MAKELPARAM(130, 90));
    EXPECT_EQ(Input().State().x, 30);
    EXPECT_EQ(Input().State().y, 40);

    // Keys carry their repeat count and flag word, characters their bytes.
    Send(WM_KEYDOWN, 'A', 1 | (0x1E << 16));
    EXPECT_EQ(Input().State().keyDown, static_cast<std::uint32_t>('A'));
    EXPECT_EQ(Input().State().keyFlags, 0x1Eu);
    EXPECT_EQ(Input().State().repeat, 1u);
    Send(WM_KEYUP, 'A', 1 | (0x1E << 16) | KF_REPEAT_BIT | KF_UP_BIT);
    EXPECT_EQ(Input().State().keyUp, static_cast<std::uint32_t>('A'));
    Send(WM_CHAR, 0xD6, 1);
    Send(WM_CHAR, 0xD0, 1);
    // 中
    EXPECT_STREQ(Input().State().text, "\xD6\xD0");

    // Losing the keyboard focus clears the input state.
    Send(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(Input().State().x, 0);
}

TEST_F(CVelorinWndTest, TheListenerGetsWhatTheWindowMessagesBecome)
{
    Start();
    auto log = std::make_shared<ProbeLog>();
    auto probe = std::make_unique<ProbeObject>(log);
    ProbeObject* listener = probe.get();
    Objects().AddObject(std::move(probe), nullptr);
    Input().SetListener(listener->GetId());
    for (int code : {VELORIN_EVENT_KEY_DOWN, VELORIN_EVENT_CHAR, VELORIN_EVENT_WHEEL_DOWN}) {
        listener->SubscribeSelf(code);
    }
    Send(WM_KEYDOWN, VK_RETURN, 1);
    Send(WM_CHAR, 'x', 1);
    Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-120)) << 16, 0);
    Run(50);
    EXPECT_EQ(log->Count(ProbeLog::Kind::Event, listener->GetId(), VELORIN_EVENT_KEY_DOWN), 1u);
    EXPECT_EQ(log->Count(ProbeLog::Kind::Event, listener->GetId(), VELORIN_EVENT_CHAR), 1u);
    EXPECT_EQ(log->Count(ProbeLog::Kind::Event, listener->GetId(), VELORIN_EVENT_WHEEL_DOWN), 1u);
}

TEST_F(CVelorinWndTest, TheWindowIsTheInputModulesHost)
{
    Start();
    Host().SetPointerInside(true);
    Run(200); // the input module's update notices the pointer in the window
    EXPECT_TRUE(Input().IsPointerInside());
    Host().SetPointerInside(false);
    Run(200);
    EXPECT_FALSE(Input().IsPointerInside());

    const HCURSOR hand = LoadCursor(IDC_HAND);
    Input().SetCursor(hand);
    EXPECT_EQ(GetCursor(), hand);
    Input().SetCursor(0); // the input module's 0 is the arrow
    EXPECT_EQ(GetCursor(), LoadCursor(IDC_ARROW));
    Input().SetCursor(hand);
    SetCursor(LoadCursor(IDC_CROSS)); // someone else changed it; the next WM_SETCURSOR puts it back
    Send(WM_SETCURSOR, hwnd(), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), hand);
    SetCursor(LoadCursor(IDC_ARROW));

    // 错误
    ShowEngineMessageBox("\xB4\xED\xCE\xF3", "");
    ASSERT_EQ(Host().Messages().size(), 1u);
    // 错误
    EXPECT_EQ(Host().Messages()[0], "\xB4\xED\xCE\xF3");
}

TEST_F(CVelorinWndTest, CopyDataGoesToTheRootWhileTheEngineRuns)
{
    COPYDATASTRUCT data{7, 0, nullptr};
    Send(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)); // before the start: no root
    Start();
    Send(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    EXPECT_EQ(log_->copyData, (std::vector<std::uintptr_t>{7}));
    window_->Destroy();
    EXPECT_EQ(window_->GetRootObject(), nullptr);
    EXPECT_EQ(window_->GetHostWindow(), nullptr);
}

TEST_F(CVelorinWndTest, DestroyingKillsTheTimerFirstAndDeletesTheObjectsBeforeTheOtherModulesGo)
{
    Start();
    Run(20);
    const HWND handle = hwnd();
    window_->Destroy();
    EXPECT_TRUE(log_->deleted);
    EXPECT_FALSE(log_->timerSet) << "the engine timer outlived the start of the unloading";
    EXPECT_TRUE(log_->paintLoaded);
    EXPECT_TRUE(log_->resourcesLoaded);
    EXPECT_TRUE(log_->inputLoaded);
    EXPECT_TRUE(log_->musicLoaded);
    EXPECT_EQ(window_->GetCore().ModuleCount(), 0u);
    EXPECT_EQ(platform::FindPresenter(handle), nullptr);
    EXPECT_EQ(platform::NextTimerDue(), -1);
    ShowEngineMessageBox("after"); // no engine runs: no handler, nothing breaks
}

TEST_F(CVelorinWndTest, CloseDestroysTheWindowAndItsDisplay)
{
    Start();
    const HWND handle = hwnd();
    PostMessage(handle, WM_CLOSE, 0, 0);
    platform::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(platform::FindHostWindow(handle), nullptr);
    EXPECT_TRUE(log_->deleted);
}

// Counts the core's ticks; it never has work of its own, so it keeps nobody awake.
class TickCounter : public EngineModule {
public:
    explicit TickCounter(int* ticks) : ticks_(ticks) {}
    bool Init() override { return true; }
    void Release() override {}
    void Update() override {}
    int Tick(std::uint32_t now) override
    {
        ++*ticks_;
        return EngineModule::Tick(now);
    }
    std::uint32_t WorkDueIn(std::uint32_t) const override { return kNoWork; }
    ModuleId GetId() const override { return 7700; }
    const char* GetName() const override { return "TickCounter"; }
    int OnMessage(std::int32_t, ModuleParam, ModuleParam) override { return 0; }

private:
    int* ticks_;
};

class CVelorinWndIdleTest : public CVelorinWndTest {
protected:
    // Starts the engine with a probe as the input listener, lets the start settle (the outputs
    // opened, the first hover raised) and counts the ticks from then on.
    void StartIdle()
    {
        Start();
        auto owned = std::make_unique<ProbeObject>(probeLog_);
        probe_ = owned.get();
        Objects().AddObject(std::move(owned), nullptr);
        Input().SetListener(probe_->GetId());
        probe_->SubscribeSelf(VELORIN_EVENT_HOVER);
        ASSERT_EQ(window_->GetCore().LoadModule(std::make_unique<TickCounter>(&ticks_), true, false), kModuleOk);
        // The sound outputs open on a thread of their own, in real time, and the audio output rests
        // once the synthesiser's silence has been played out, in real time too: the engine watches
        // both until the output has come to rest.
        auto* music = dynamic_cast<MusicModule*>(window_->GetCore().FindModule(kMusicModuleId));
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            Run(100);
            return !music->OutputsOpening() && music->WorkDueIn(Now()) == EngineModule::kNoWork;
        }));
        Run(3000);
        ticks_ = 0;
    }
    std::uint32_t Now() { return window_->GetCore().GetTime(); }
    std::vector<std::uint32_t> EventTimes(int code) const
    {
        std::vector<std::uint32_t> times;
        for (const ProbeLog::Entry& entry : probeLog_->Of(ProbeLog::Kind::Event, probe_->GetId(), code)) {
            times.push_back(entry.time);
        }
        return times;
    }

    std::shared_ptr<ProbeLog> probeLog_ = std::make_shared<ProbeLog>();
    ProbeObject* probe_ = nullptr;
    int ticks_ = 0;
};

TEST_F(CVelorinWndIdleTest, AnEngineWithNothingDueSleeps)
{
    StartIdle();
    Run(10000);
    // At most one tick a second while nothing is due, where the 5 ms timer made 2000.
    EXPECT_LE(ticks_, 12);
    EXPECT_GT(window_->GetTickPeriod(), CVelorinWnd::kTickMs);
}

TEST_F(CVelorinWndIdleTest, WhatReachesASleepingEngineIsHandledAtItsUsualTime)
{
    StartIdle();
    constexpr std::int32_t kBeat = 7001;
    constexpr std::int32_t kPosted = 7002;

    // A repeating task ticks at its own period, whatever sleeps between.
    EventRecord beat{};
    InitEventRecord(&beat, probe_->GetId(), kBeat, 0, 0);
    window_->GetRootObject()->AddRepeatTask(300, 4, &beat);
    const std::uint32_t added = Now();
    Run(2000);
    const std::vector<std::uint32_t> beats = EventTimes(kBeat);
    ASSERT_EQ(beats.size(), 4u);
    for (std::size_t i = 0; i < beats.size(); ++i) {
        const std::uint32_t expected = added + 300 * static_cast<std::uint32_t>(i + 1);
        EXPECT_GE(beats[i] + 20, expected) << "beat " << i;
        EXPECT_LE(beats[i], expected + 20) << "beat " << i;
    }

    // A time-out ends at its time, and the engine sleeps while it waits.
    constexpr std::int32_t kTimedOut = 7003;
    Run(3000);
    EventRecord timedOut{};
    InitEventRecord(&timedOut, probe_->GetId(), kTimedOut, 0, 0);
    window_->GetRootObject()->AddTimeoutTask(700, &timedOut);
    const std::uint32_t timeoutAdded = Now();
    ticks_ = 0;
    Run(1000);
    const std::vector<std::uint32_t> ends = EventTimes(kTimedOut);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_GE(ends[0] - timeoutAdded, 700u);
    EXPECT_LE(ends[0] - timeoutAdded, 720u);
    EXPECT_LE(ticks_, 12) << "a waiting time-out kept the engine awake";

    // An object changed outside any tick (a timer of another window, a server's message) is drawn
    // within the usual period.
    Run(3000);
    const std::uint64_t frames = Objects().FramesBuilt();
    Objects().RedrawAll();
    Run(2 * CVelorinWnd::kTickMs + 10);
    EXPECT_GT(Objects().FramesBuilt(), frames);

    // A module message posted from outside a tick is delivered as soon.
    Run(3000);
    EventRecord posted{};
    InitEventRecord(&posted, probe_->GetId(), kPosted, 0, 0);
    Objects().QueueEvent(&posted);
    Run(2 * CVelorinWnd::kTickMs + 10);
    EXPECT_EQ(EventTimes(kPosted).size(), 1u);

    // The hover comes as long after the last move as it does with the engine awake (the hover
    // time counted from the input update before the move, up to one update later), not at once
    // because the engine slept before the move.
    // The move comes late in a long sleep, when the last input update lies far behind it.
    Run(3000);
    for (int step = 0; step < 200 && Now() - Input().GetLastTickTime() < 900; ++step) {
        Run(10);
    }
    ASSERT_GE(Now() - Input().GetLastTickTime(), 900u) << "the engine did not sleep";
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    const std::uint32_t moved = Now();
    const std::size_t hoversBefore = EventTimes(VELORIN_EVENT_HOVER).size();
    Run(1000);
    const std::vector<std::uint32_t> hovers = EventTimes(VELORIN_EVENT_HOVER);
    ASSERT_EQ(hovers.size(), hoversBefore + 1);
    EXPECT_GE(hovers.back() - moved, 400u);
    EXPECT_LE(hovers.back() - moved, 620u);
}

} // namespace
