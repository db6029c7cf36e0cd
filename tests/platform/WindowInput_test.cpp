/*
 * Checks keyboard focus, the foreground window, key states and mouse capture, which are held for
 * the whole program and not per window. Two windows write their focus messages to one shared log,
 * so the order between them can be compared. Focus moved by SetFocus reaches the log at once,
 * while a change noted from the window system alters the state at once and its message arrives
 * only when the loop is pumped.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "platform/WindowInput.h"

namespace {

class FocusWindow : public platform::Window {
public:
    explicit FocusWindow(std::vector<std::pair<HWND, UINT>>* log) : log_(log) {}
    ~FocusWindow() override { Destroy(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override
    {
        if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
            log_->push_back({GetSafeHwnd(), message});
            // The window at the other end of the change: the one gaining the focus for
            // WM_KILLFOCUS, the one losing it for WM_SETFOCUS.
            lastOther = static_cast<HWND>(wParam);
        }
        return 0;
    }
    HWND lastOther = 0;

private:
    std::vector<std::pair<HWND, UINT>>* log_;
};

class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The input state outlives a test, so it is cleared before and after each one.
        platform::ResetWindowInput();
        ASSERT_TRUE(a.Create());
        ASSERT_TRUE(b.Create());
    }
    void TearDown() override { platform::ResetWindowInput(); }

    // Declared before the windows so that it is destroyed after them; a focus message sent while a
    // window is being destroyed still has a log to go to.
    std::vector<std::pair<HWND, UINT>> log;
    FocusWindow a{&log};
    FocusWindow b{&log};
};

TEST_F(WindowInputTest, MovingTheFocusTellsTheOldWindowFirstAndNothingWhenItStays)
{
    EXPECT_EQ(SetFocus(a.GetSafeHwnd()), 0u);
    EXPECT_EQ(SetFocus(a.GetSafeHwnd()), a.GetSafeHwnd());
    EXPECT_EQ(SetFocus(b.GetSafeHwnd()), a.GetSafeHwnd());
    EXPECT_EQ(GetFocus(), b.GetSafeHwnd());
    const std::vector<std::pair<HWND, UINT>> expected = {
        {a.GetSafeHwnd(), WM_SETFOCUS}, {a.GetSafeHwnd(), WM_KILLFOCUS}, {b.GetSafeHwnd(), WM_SETFOCUS}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(a.lastOther, b.GetSafeHwnd());
    EXPECT_EQ(b.lastOther, a.GetSafeHwnd());
}

TEST_F(WindowInputTest, TheWindowSystemsFocusChangesArePostedInOrderWithInput)
{
    const HWND hwnd = a.GetSafeHwnd();
    platform::NoteFocusChange(hwnd, true);
    platform::NoteFocusChange(hwnd, true); // no change, no message
    EXPECT_EQ(GetFocus(), hwnd);
    EXPECT_EQ(GetForegroundWindow(), hwnd);
    EXPECT_TRUE(log.empty()); // posted, not sent
    // The program moving its own focus leaves the window in front where it is.
    SetFocus(b.GetSafeHwnd());
    EXPECT_EQ(GetForegroundWindow(), hwnd);
    SetFocus(hwnd);
    // The two SetFocus calls sent their messages directly; clearing them leaves only the posted
    // ones to be compared below.
    log.clear();
    platform::NoteKey(VK_SHIFT, true);
    platform::NoteFocusChange(b.GetSafeHwnd(), false); // b never had it
    EXPECT_EQ(GetForegroundWindow(), hwnd);
    platform::NoteFocusChange(hwnd, false);
    EXPECT_EQ(GetFocus(), 0u);
    EXPECT_EQ(GetForegroundWindow(), 0u); // another program's window is in front
    // Keys held when the focus went are up for this program from then on.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    platform::PumpUntilIdle();
    // Both messages arrive although the focus had already gone before the loop ran: the earlier
    // one is not dropped.
    const std::vector<std::pair<HWND, UINT>> expected = {{hwnd, WM_SETFOCUS}, {hwnd, WM_KILLFOCUS}};
    EXPECT_EQ(log, expected);
}

TEST_F(WindowInputTest, KeyStatesKeepDownAndToggleBits)
{
    // The result is negative while the key is down, and its lowest bit flips at each new press.
    // Here it goes from 0 to down with bit 1, to 1 on release, and after a second press and
    // release back to 0.
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);
    platform::NoteKey(VK_CAPITAL, true);
    EXPECT_LT(GetKeyState(VK_CAPITAL), 0);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    platform::NoteKey(VK_CAPITAL, true); // auto-repeat does not toggle again
    platform::NoteKey(VK_CAPITAL, false);
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
    platform::NoteKey(VK_CAPITAL, true);
    platform::NoteKey(VK_CAPITAL, false);
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);
    // Key codes run from 0 to 255; one outside that range reads as up and not toggled.
    EXPECT_EQ(GetKeyState(-1), 0);
    EXPECT_EQ(GetKeyState(256), 0);
}

TEST_F(WindowInputTest, CaptureIsKeptUntilReleased)
{
    EXPECT_EQ(SetCapture(a.GetSafeHwnd()), 0u);
    EXPECT_EQ(SetCapture(b.GetSafeHwnd()), a.GetSafeHwnd());
    EXPECT_EQ(GetCapture(), b.GetSafeHwnd());
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), 0u);
}

} // namespace
