// The client's frame window for the shell's tests: a CGameFrameWnd on the null display over a work
// area the test chooses, its engine on the manual clock with a TestGameFrame whose skin images are
// small pictures of known sizes, and the framework's test application (connection, dispatcher,
// game data, the lobby key) with the window as its main window. "MainGame" and "SubSystem" are
// recording views. Test thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/RectObject.h"
#include "framework/core/CGameData.h"
#include "framework/core/CGameView.h"
#include "framework/frame/CGameFrameWnd.h"
#include "framework/frame/GameFrame.h"
#include "framework/frame/ShellBoxes.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/framework/core/TableTestApp.h"
#include "tests/support/PrivateRuntimeFolder.h"

class TestGameData : public CGameData {
public:
    int IsGameRunning() override { return 0; }
    int GetStartFlag() override { return 0; }
    int IsSeatStarted(int) override { return 0; }
    DWORD GetStatus() override { return 0; }
    void SetStatus(DWORD) override {}
    int GetBout() override { return 0; }
    std::int32_t GetBaseSilver() override { return 0; }
    std::int32_t GetBaseScore() override { return 0; }
    int GetCurrentChair() override { return 0; }
    int GetBanker() override { return 0; }
    void ResetTableRecord() override {}
    void SetCurrentChair(int) override {}
    void MarkSeatStarted(const std::uint8_t*, std::size_t) override {}
};

class FrameTestApp : public TableTestApp {
public:
    CGameData* GetGameData() override { return &gameData; }
    void ShowTextAndClose(const std::string& text) override { CGameApp::ShowTextAndClose(text); }
    // Entering the table succeeds as if a server had let the client in, when the test says so.
    int EnterTable() override { return entersTable ? 1 : TableTestApp::EnterTable(); }

    TestGameData gameData;
    bool entersTable = false;
};

// What a recording view saw; kept apart from it, since the engine deletes the view.
struct ViewLog {
    struct Event {
        std::int32_t code = 0;
        EventParam param1 = 0;
        EventParam param2 = 0;
        std::string text;        // param1 read as a text, for the chat line and the room notice
        int idleKickSeconds = 0; // the view's idle-kick time when the event came
    };
    std::vector<Event> events;
    std::vector<RECT> rects;
    int starts = 0;
    int playStops = 0; // StopPlay calls
    // The codes received, in order.
    std::vector<std::int32_t> Codes() const;
};

// A table view, so that what the root object asks of "MainGame" reaches it as it would the game's.
class RecordingView : public CGameView {
public:
    explicit RecordingView(std::shared_ptr<ViewLog> log) : log_(std::move(log)) {}
    int OnEvent(EventRecord* record) override;
    void Layout() override;
    void Start() override { ++log_->starts; }
    void StopPlay() override { ++log_->playStops; }

private:
    std::shared_ptr<ViewLog> log_;
};

struct SkinImageSpec {
    std::string name;
    int width = 0;
    int height = 0;
    int frames = 1;
};

// Every image the root object draws, at sizes that tell them apart.
std::vector<SkinImageSpec> TestShellSkin();
// The test skin without the images of these names.
std::vector<SkinImageSpec> TestShellSkinWithout(const std::vector<std::string>& names);
// The test skin with the images of the match screens.
std::vector<SkinImageSpec> TestMatchSkin();

// The root object with the test skin; it writes down the application events it gets.
class TestGameFrame : public GameFrame {
public:
    TestGameFrame(std::vector<SkinImageSpec> skin, std::shared_ptr<ViewLog> mainGame,
                  std::shared_ptr<ViewLog> subSystem, std::shared_ptr<std::vector<std::int32_t>> codes);
    void LoadResources() override;
    void CreateChildren() override;
    // "SubSystem" made by the maker instead of a recording view.
    void SetSubSystemMaker(std::function<std::unique_ptr<RectObject>()> maker) { makeSubSystem_ = std::move(maker); }
    int OnEvent(EventRecord* record) override;

protected:
    // While a FakeShellBoxes lives, fakes that write down what they were asked for; else the real
    // boxes.
    BaseObject* MakeInfoBox(const InfoBoxSpec& spec) override;
    BaseObject* MakeForceQuitBox(const ForceQuitBoxSpec& spec) override;
    BaseObject* MakeQuitRequestBox(const QuitRequestBoxSpec& spec) override;

private:
    std::vector<SkinImageSpec> skin_;
    std::shared_ptr<ViewLog> mainGame_;
    std::shared_ptr<ViewLog> subSystem_;
    std::shared_ptr<std::vector<std::int32_t>> codes_;
    std::function<std::unique_ptr<RectObject>()> makeSubSystem_;
};

// The root object's boxes, stood in for while the object lives: each is a 100 x 60 canvas
// registered through the root object, and what it was asked for is written down.
class FakeShellBoxes {
public:
    struct Made {
        std::string kind; // "info", "forceQuit" or "quitRequest"
        InfoBoxSpec info;
        ForceQuitBoxSpec forceQuit;
        QuitRequestBoxSpec quitRequest;
        int id = 0;
    };
    static constexpr int kWidth = 100;
    static constexpr int kHeight = 60;

    FakeShellBoxes();
    ~FakeShellBoxes();
    FakeShellBoxes(const FakeShellBoxes&) = delete;
    FakeShellBoxes& operator=(const FakeShellBoxes&) = delete;

    static std::vector<Made>& Boxes();
    static bool Active();
    // Registers the fake through owner and writes it down.
    static BaseObject* Make(SceneObject& owner, Made made);
};

// A window that stands in for the lobby's: it writes down what is posted and sent to it.
class RecordingLobby : public platform::Window {
public:
    RecordingLobby();
    ~RecordingLobby() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    struct Received {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        std::uintptr_t copyType = 0; // for WM_COPYDATA
    };
    std::vector<Received> received;
    // Its answer to a copy-data record; 0 to a page (type 11): nothing could show it.
    LRESULT copyAnswer = 1;
};

class FrameWindowScene {
public:
    static constexpr RECT kWideArea{0, 0, 1280, 1024};

    FrameWindowScene();
    ~FrameWindowScene();
    FrameWindowScene(const FrameWindowScene&) = delete;
    FrameWindowScene& operator=(const FrameWindowScene&) = delete;

    // Creates the window over the work area and starts its engine with the test root object.
    // withChildren: "MainGame" and "SubSystem" exist.
    void Open(RECT workArea = kWideArea, std::vector<SkinImageSpec> skin = TestShellSkin(), bool withChildren = true);
    // The window without its engine.
    void CreateOnly(RECT workArea = kWideArea);

    HWND Hwnd() const { return window ? window->GetSafeHwnd() : 0; }
    GameFrame& Frame() { return *window->GetGameFrame(); }
    // Runs the window's messages and timers for ms of the manual clock.
    void Run(platform::Millis ms);
    // The rectangle of a recording view as it was last set.
    RECT MainGameRect() const;
    RECT SubSystemRect() const;
    // A lobby copy-data record of the type, enciphered with the test lobby key, sent to the window.
    void SendLobbyRecord(std::uintptr_t type, const std::vector<std::uint8_t>& plain);
    // The image view of a skin image.
    ImageView Image(const char* name);
    // The lobby's command line with the recording lobby's window: user 1001 at table 3, seat 1.
    void CommandLine(std::int32_t flags12 = 0, std::int32_t flags13 = 0, int lookOn = 0);

    SettingsFolders folders;
    RecordingLobby lobby;
    testsupport::PrivateRuntimeFolder runtime;
    platform::ManualClock clock;
    FrameTestApp app;
    std::shared_ptr<ViewLog> mainGame = std::make_shared<ViewLog>();
    std::shared_ptr<ViewLog> subSystem = std::make_shared<ViewLog>();
    std::shared_ptr<std::vector<std::int32_t>> frameCodes = std::make_shared<std::vector<std::int32_t>>();
    // When set, Open makes "SubSystem" with it (the subSystem log then stays empty).
    std::function<std::unique_ptr<RectObject>()> makeSubSystem;
    std::unique_ptr<CGameFrameWnd> window;
};
