#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Cursor.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "platform/WindowDisplay.h"
#include "platform/WindowInput.h"
#include "platform/sdl/SdlHostWindow.h"
#include "platform/sdl/SdlTextBox.h"
#include "tests/support/SdlEventScript.h"
#include "tests/support/TestNeeds.h"
#include "tests/support/XvfbWindowTest.h"

namespace {

using testsupport::SdlEventScript;
using Button = SdlEventScript::Button;
using Change = SdlEventScript::Change;

constexpr UINT kReadyTimer = 1;
constexpr UINT kReadyTimeoutMs = 5000;

struct Message {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    friend bool operator==(const Message&, const Message&) = default;
};

std::ostream& operator<<(std::ostream& out, const Message& m)
{
    return out << "{0x" << std::hex << m.message << ", 0x" << m.wParam << ", 0x" << m.lParam << std::dec << "}";
}

// Records the messages that the host window's events become. Paints are counted apart: the window
// system may expose the window at any time.
class RecordingWindow : public platform::Window {
public:
    ~RecordingWindow() override { Destroy(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT) {
            PAINTSTRUCT ps;
            BeginPaint(GetSafeHwnd(), &ps);
            ++paints;
        } else if (message == WM_TIMER && wParam == kReadyTimer) {
            timedOut = true;
        } else if (message != WM_CREATE && message != WM_DESTROY) {
            received.push_back({message, wParam, lParam});
        }
        return 0;
    }
    // What arrived, without the focus messages that the window system may send on its own.
    std::vector<Message> Input() const
    {
        std::vector<Message> out;
        for (const Message& m : received) {
            if (m.message != WM_SETFOCUS && m.message != WM_KILLFOCUS) {
                out.push_back(m);
            }
        }
        return out;
    }

    std::vector<Message> received;
    int paints = 0;
    bool timedOut = false;
};

class SdlHostWindowTest : public testsupport::XvfbWindowTest {
protected:
    void SetUp() override
    {
        XvfbWindowTest::SetUp();
        if (IsSkipped() || HasFailure()) {
            return;
        }
        platform::ResetWindowInput();
        platform::SelectDisplayBackend(platform::DisplayBackend::Sdl);
        ASSERT_TRUE(window_.Create());
        // Small and in the corner, away from the pointer that the server keeps at its centre.
        std::string error;
        // 主窗口
        host_ = platform::HostWindow::Open(hwnd(), {"\xD6\xF7\xB4\xB0\xBF\xDA", 100, 80, doubleClicks_}, &error);
        ASSERT_NE(host_, nullptr) << error;
        script_ = std::make_unique<SdlEventScript>(Sdl().WindowId());
        // The first paint comes once SDL has shown the window; a timer bounds the wait.
        SetTimer(hwnd(), kReadyTimer, kReadyTimeoutMs);
        MSG msg;
        while (window_.paints == 0 && !window_.timedOut && GetMessage(&msg)) {
            DispatchMessage(msg);
        }
        KillTimer(hwnd(), kReadyTimer);
        ASSERT_FALSE(window_.timedOut) << "the window was never shown";
        platform::PumpUntilIdle();
        window_.received.clear();
    }
    void TearDown() override
    {
        host_.reset();
        platform::SelectDisplayBackend(platform::DisplayBackend::Null);
        platform::ResetWindowInput();
    }

    HWND hwnd() const { return window_.GetSafeHwnd(); }
    platform::SdlHostWindow& Sdl() { return static_cast<platform::SdlHostWindow&>(*host_); }
    // Lets the loop read what the script put into SDL's queue and hands back what arrived since
    // the last call.
    std::vector<Message> Run()
    {
        platform::PumpUntilIdle();
        std::vector<Message> out = window_.Input();
        window_.received.clear();
        return out;
    }

    bool doubleClicks_ = false;
    RecordingWindow window_;
    std::unique_ptr<platform::HostWindow> host_;
    std::unique_ptr<SdlEventScript> script_;
};

class SdlDoubleClickWindowTest : public SdlHostWindowTest {
protected:
    SdlDoubleClickWindowTest() { doubleClicks_ = true; }
};

TEST_F(SdlHostWindowTest, PointerMovesAndButtonsBecomeMouseMessages)
{
    const LPARAM at = MAKELPARAM(10, 20);
    script_->MouseMove(10, 20);
    EXPECT_EQ(Run(), (std::vector<Message>{{WM_SETCURSOR, hwnd(), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
                                           {WM_MOUSEMOVE, 0, at}}));
    EXPECT_TRUE(host_->IsPointerInside());

    script_->Press(Button::Left, 10, 20);
    script_->MouseMove(12, 21);
    script_->Release(Button::Left, 12, 21);
    script_->Press(Button::Right, 3, 4);
    script_->Release(Button::Right, 3, 4);
    script_->Press(Button::Middle, 5, 6);
    script_->Release(Button::Middle, 5, 6);
    const std::vector<Message> expected = {
        {WM_LBUTTONDOWN, MK_LBUTTON, at},
        {WM_SETCURSOR, hwnd(), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
        {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(12, 21)},
        {WM_LBUTTONUP, 0, MAKELPARAM(12, 21)},
        {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 4)},
        {WM_RBUTTONUP, 0, MAKELPARAM(3, 4)},
        {WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(5, 6)},
        {WM_MBUTTONUP, 0, MAKELPARAM(5, 6)},
    };
    EXPECT_EQ(Run(), expected);

    // Outside the client area (a captured drag) the window gets the move but chooses no cursor.
    script_->MouseMove(-5, 90);
    EXPECT_EQ(Run(), (std::vector<Message>{{WM_MOUSEMOVE, 0, MAKELPARAM(-5, 90)}}));
    EXPECT_FALSE(host_->IsPointerInside());
    script_->Window(Change::Enter);
    Run();
    EXPECT_TRUE(host_->IsPointerInside());
    script_->Window(Change::Leave);
    Run();
    EXPECT_FALSE(host_->IsPointerInside());
}

TEST_F(SdlHostWindowTest, MovesThatFollowEachOtherAreMergedIntoTheLatest)
{
    for (int x = 1; x <= 30; ++x) {
        script_->MouseMove(x, 7);
    }
    script_->Press(Button::Left, 30, 7);
    script_->MouseMove(31, 8);
    script_->MouseMove(32, 9);
    const std::vector<Message> expected = {
        {WM_SETCURSOR, hwnd(), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
        {WM_MOUSEMOVE, 0, MAKELPARAM(30, 7)},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 7)},
        {WM_SETCURSOR, hwnd(), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
        {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(32, 9)},
    };
    EXPECT_EQ(Run(), expected) << "a button keeps its place after the move before it";
}

TEST_F(SdlHostWindowTest, DoubleClicksArePlainPressesUnlessTheWindowAsksForThem)
{
    script_->Press(Button::Left, 7, 7, 2);
    EXPECT_EQ(Run(), (std::vector<Message>{{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 7)}}));
    script_->Release(Button::Left, 7, 7);
    Run();
}

TEST_F(SdlDoubleClickWindowTest, TheSecondPressOfADoubleClickIsADoubleClickMessage)
{
    script_->Press(Button::Left, 7, 7, 1);
    script_->Release(Button::Left, 7, 7);
    script_->Press(Button::Left, 7, 7, 2);
    script_->Release(Button::Left, 7, 7);
    script_->Press(Button::Right, 7, 7, 2);
    const std::vector<Message> expected = {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 7)},
                                           {WM_LBUTTONUP, 0, MAKELPARAM(7, 7)},
                                           {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(7, 7)},
                                           {WM_LBUTTONUP, 0, MAKELPARAM(7, 7)},
                                           {WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(7, 7)}};
    EXPECT_EQ(Run(), expected);
    script_->Release(Button::Right, 7, 7);
}

TEST_F(SdlHostWindowTest, TheWheelTurnsInNotchesOf120AtTheScreenPosition)
{
    script_->Window(Change::Moved, 30, 40);
    script_->Wheel(1, 10, 20);
    script_->Wheel(-2, 10, 20);
    const std::vector<Message> got = Run();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_MOUSEWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[0].wParam), 120);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[1].wParam), -240);
    EXPECT_EQ(got[0].lParam, MAKELPARAM(40, 60));
}

TEST_F(SdlHostWindowTest, KeysBecomeVirtualKeysWithWindowsScanCodes)
{
    struct Case {
        const char* name;
        UINT virtualKey;
        UINT scan;
        bool extended;
    };
    const Case cases[] = {
        {"A", 'A', 0x1E, false},
        {"Z", 'Z', 0x2C, false},
        {"7", '7', 0x08, false},
        {"Return", VK_RETURN, 0x1C, false},
        {"Keypad Enter", VK_RETURN, 0x1C, true},
        {"Backspace", VK_BACK, 0x0E, false},
        {"Escape", VK_ESCAPE, 0x01, false},
        {"Left", VK_LEFT, 0x4B, true},
        {"Delete", VK_DELETE, 0x53, true},
        {"F5", VK_F1 + 4, 0x3F, false},
        {"F12", VK_F12, 0x58, false},
        {"Keypad 7", VK_NUMPAD0 + 7, 0x47, false},
        {"/", VK_OEM_2, 0x35, false},
        {"Left Shift", VK_SHIFT, 0x2A, false},
        {"Right Ctrl", VK_CONTROL, 0x1D, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(script_->Tap(c.name)) << c.name;
        const LPARAM flags = 1 | (static_cast<LPARAM>(c.scan) << 16) | (c.extended ? KF_EXTENDED_BIT : 0);
        const std::vector<Message> expected = {{WM_KEYDOWN, c.virtualKey, flags},
                                               {WM_KEYUP, c.virtualKey, flags | KF_REPEAT_BIT | KF_UP_BIT}};
        EXPECT_EQ(Run(), expected) << c.name;
    }

    // A held key repeats with its previous-state bit; its state is what GetKeyState reads.
    script_->Key("Left Shift", true);
    script_->Key("Left Shift", true, true);
    const std::vector<Message> held = Run();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[1].lParam & KF_REPEAT_BIT, KF_REPEAT_BIT);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    script_->MouseMove(1, 1);
    EXPECT_EQ(Run().back(), (Message{WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(1, 1)}));
    script_->Key("Left Shift", false);
    Run();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);

    // Alt combinations are the window menu's: system keys.
    script_->Key("Left Alt", true);
    script_->Tap("A");
    script_->Key("Left Alt", false);
    const std::vector<Message> alt = Run();
    ASSERT_EQ(alt.size(), 4u);
    EXPECT_EQ(alt[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(alt[1], (Message{WM_SYSKEYDOWN, 'A', 1 | (0x1E << 16) | KF_ALTDOWN_BIT}));
    EXPECT_EQ(alt[2].message, WM_SYSKEYUP);
    EXPECT_EQ(alt[3].message, WM_SYSKEYUP);
}

TEST_F(SdlHostWindowTest, TypedTextComesAsGbkCharacterBytes)
{
    // 中 文😀
    script_->Text("\xE4\xB8\xAD" // 中
                  "a"
                  "\xE6\x96\x87"     // 文
                  "\xF0\x9F\x98\x80" // an emoji GBK cannot hold
                  "?");
    const std::vector<Message> expected = {{WM_CHAR, 0xD6, 1}, {WM_CHAR, 0xD0, 1}, {WM_CHAR, 'a', 1},
                                           {WM_CHAR, 0xCE, 1}, {WM_CHAR, 0xC4, 1}, {WM_CHAR, '?', 1}};
    EXPECT_EQ(Run(), expected);
}

TEST_F(SdlHostWindowTest, WindowChangesKeepTheRecordsAndBecomeTheirMessages)
{
    script_->Window(Change::Moved, 50, 60);
    script_->Window(Change::SizeChanged, 90, 70);
    EXPECT_EQ(Run(), (std::vector<Message>{{WM_SIZE, SIZE_RESTORED, MAKELPARAM(90, 70)}}));
    RECT client{};
    GetClientRect(hwnd(), &client);
    EXPECT_EQ(client, (RECT{0, 0, 90, 70}));
    POINT p{1, 2};
    ClientToScreen(hwnd(), &p);
    EXPECT_EQ(p, (POINT{51, 62}));

    script_->Window(Change::Minimised);
    EXPECT_EQ(Run(), (std::vector<Message>{{WM_SIZE, SIZE_MINIMIZED, 0}}));
    EXPECT_TRUE(IsIconic(hwnd()));
    const int paints = window_.paints;
    script_->Window(Change::Restored);
    EXPECT_EQ(Run(), (std::vector<Message>{{WM_SIZE, SIZE_RESTORED, MAKELPARAM(90, 70)}}));
    EXPECT_FALSE(IsIconic(hwnd()));
    EXPECT_GT(window_.paints, paints) << "a restored window is painted again";

    script_->Window(Change::Exposed);
    const int before = window_.paints;
    Run();
    EXPECT_EQ(window_.paints, before + 1);

    script_->Window(Change::Close);
    EXPECT_EQ(Run(), (std::vector<Message>{{WM_CLOSE, 0, 0}}));
}

TEST_F(SdlHostWindowTest, MoveWindowSizesTheSdlWindowAndTheWorkAreaAndTheDesktopAreTheScreens)
{
    ASSERT_TRUE(MoveWindow(hwnd(), 20, 30, 140, 90, TRUE));
    // The window system answers with the window's new size; a timer bounds the wait.
    SetTimer(hwnd(), kReadyTimer, kReadyTimeoutMs);
    RECT client{};
    MSG msg;
    while (!window_.timedOut && GetMessage(&msg)) {
        DispatchMessage(msg);
        GetClientRect(hwnd(), &client);
        if (client.right == 140 && client.bottom == 90) {
            break;
        }
    }
    KillTimer(hwnd(), kReadyTimer);
    platform::PumpUntilIdle();
    EXPECT_EQ(client, (RECT{0, 0, 140, 90}));
    bool sized = false;
    for (const Message& m : window_.received) {
        sized = sized || (m.message == WM_SIZE && m.lParam == MAKELPARAM(140, 90));
    }
    EXPECT_TRUE(sized) << "the new size reaches the window procedure";

    RECT area{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_GT(area.right - area.left, 0);
    EXPECT_GT(area.bottom - area.top, 0);
    EXPECT_NE(area, (RECT{0, 0, 1280, 1024})) << "the screen's, not the null display's";
    // The X server's screen is 320 x 240.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 240);
}

TEST_F(SdlHostWindowTest, FocusChangesOfTheWindowSystemAreTheWindowsFocusMessages)
{
    script_->Window(Change::FocusGained);
    script_->Window(Change::FocusLost);
    script_->Window(Change::FocusGained);
    platform::PumpUntilIdle();
    const std::vector<Message>& got = window_.received;
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[got.size() - 2].message, WM_KILLFOCUS);
    EXPECT_EQ(got.back().message, WM_SETFOCUS);
    EXPECT_EQ(GetFocus(), hwnd());
}

// What the player types with the keyboard of the X server, as xdotool types it into the window that
// has the server's input focus (ASCII only).
void TypeOnTheServer(const std::string& text)
{
    const std::string command = "xdotool type --delay 30 '" + text + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The characters of the WM_CHAR messages among the messages.
std::string TypedText(const std::vector<Message>& messages)
{
    std::string text;
    for (const Message& m : messages) {
        if (m.message == WM_CHAR) {
            text += static_cast<char>(m.wParam);
        }
    }
    return text;
}

// A pop-up such as the wait dialog never takes the keyboard: what the player types while it shows
// and after it has closed reaches the window that had it, which never hears that it lost it. A
// pop-up that took the server's focus got the keys meanwhile, and left the focus to no window at
// all when it closed.
TEST_F(SdlHostWindowTest, APopUpLeavesTheKeyboardWithTheWindowThatHasIt)
{
    MRVT_NEEDS_PROGRAMS("xdotool");
    std::vector<Message> main;
    const auto typeAndWait = [&](const std::string& text, const std::string& expected) {
        TypeOnTheServer(text);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (TypedText(main) != expected && std::chrono::steady_clock::now() < deadline) {
            platform::PumpUntilIdle();
            for (const Message& m : window_.received) {
                main.push_back(m);
            }
            window_.received.clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    typeAndWait("ab", "ab");
    ASSERT_EQ(TypedText(main), "ab") << "the window does not take typing before any pop-up";

    RecordingWindow popupWindow;
    ASSERT_TRUE(popupWindow.Create());
    platform::HostWindowSpec spec;
    spec.width = 60;
    spec.height = 20;
    spec.popup = true;
    std::string error;
    auto popup = platform::HostWindow::Open(popupWindow.GetSafeHwnd(), spec, &error);
    ASSERT_NE(popup, nullptr) << error;
    typeAndWait("cd", "abcd");
    EXPECT_EQ(TypedText(main), "abcd") << "keys typed while the pop-up shows";
    popup.reset();
    typeAndWait("ef", "abcdef");
    EXPECT_EQ(TypedText(main), "abcdef") << "keys typed after the pop-up closed";
    EXPECT_EQ(TypedText(popupWindow.received), "");
    for (const Message& m : main) {
        EXPECT_NE(m.message, WM_KILLFOCUS) << "the window lost the focus to the pop-up";
    }
    EXPECT_EQ(GetFocus(), hwnd());
}

// A message box of the program's own takes the keyboard while it asks, and gives it back to the
// window that had it when it closes: without a window manager the focus fell to no window at all,
// and the table took no typing after the box.
TEST_F(SdlHostWindowTest, AMessageBoxGivesTheKeyboardBackWhenItCloses)
{
    MRVT_NEEDS_PROGRAMS("xdotool");
    std::atomic<bool> answered{false};
    // Return, pressed again and again into the window with the focus once the box shows.
    std::thread player([&answered] {
        if (std::system("xdotool search --sync --onlyvisible --name mrvt-focus-box >/dev/null 2>&1") != 0) {
            return;
        }
        while (!answered.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (!answered.load() && std::system("xdotool key Return >/dev/null 2>&1") != 0) {
                return;
            }
        }
    });
    const int answer = platform::SdlTextBox::Run({"?", "mrvt-focus-box", {"OK"}, 0, 0});
    answered = true;
    player.join();
    if (answer < 0) {
        MRVT_LACKING("a font that draws the box's text");
    }
    EXPECT_EQ(answer, 0);

    std::vector<Message> main;
    TypeOnTheServer("gh");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (TypedText(main) != "gh" && std::chrono::steady_clock::now() < deadline) {
        platform::PumpUntilIdle();
        for (const Message& m : window_.received) {
            main.push_back(m);
        }
        window_.received.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(TypedText(main), "gh") << "keys typed after the box closed";
}

TEST_F(SdlHostWindowTest, CursorCaptureAndConfinementReachTheDisplay)
{
    const HCURSOR hand = LoadCursor(IDC_HAND);
    SetCursor(hand);
    EXPECT_EQ(platform::SdlHostWindow::ShownCursor(), hand);
    const std::vector<std::uint32_t> pixels(16 * 16, 0xFF00FF00u);
    const HCURSOR colour = CreateColourCursor(pixels.data(), 16, 16, 8, 8);
    SetCursor(colour);
    EXPECT_EQ(platform::SdlHostWindow::ShownCursor(), colour);
    ShowCursor(FALSE);
    EXPECT_EQ(platform::SdlHostWindow::ShownCursor(), 0u);
    ShowCursor(TRUE);
    EXPECT_EQ(platform::SdlHostWindow::ShownCursor(), colour);
    DestroyCursor(colour);
    EXPECT_EQ(platform::SdlHostWindow::ShownCursor(), 0u);
    SetCursor(LoadCursor(IDC_ARROW));

    SetCapture(hwnd());
    EXPECT_TRUE(platform::SdlHostWindow::IsCapturing());
    ReleaseCapture();
    EXPECT_FALSE(platform::SdlHostWindow::IsCapturing());

    // The confinement is given on the screen and held by the window in client coordinates, cut to
    // the client area.
    script_->Window(Change::Moved, 20, 10);
    Run();
    const RECT screen{30, 15, 200, 50};
    ClipCursor(&screen);
    RECT held{};
    ASSERT_TRUE(Sdl().GetConfinement(&held));
    EXPECT_EQ(held, (RECT{10, 5, 100, 40}));
    ClipCursor(nullptr);
    EXPECT_FALSE(Sdl().GetConfinement(&held));
    // A clip of the whole screen, as GetClipCursor reports a free pointer and a restore puts back,
    // frees it too.
    ClipCursor(&screen);
    ClipCursor(&platform::kVirtualScreen);
    EXPECT_FALSE(Sdl().GetConfinement(&held));
}

// The input method draws the word being composed at the text-input rectangle, which the caret
// sets: SDL is told so (IBus and Fcitx then draw it themselves instead of sending it as editing
// events, which the program does not draw).
TEST_F(SdlHostWindowTest, TheTextInputRectangleAndTheTitleAreKept)
{
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_IME_INTERNAL_EDITING), "1") << "the input method draws the composition";
    host_->SetTextInputRect(RECT{5, 6, 50, 26});
    EXPECT_EQ(host_->GetTextInputRect(), (RECT{5, 6, 50, 26}));
    // 标题
    host_->SetTitle("\xB1\xEA\xCC\xE2");
    EXPECT_EQ(platform::FindPresenter(hwnd()), &host_->GetPresenter());
}

} // namespace
