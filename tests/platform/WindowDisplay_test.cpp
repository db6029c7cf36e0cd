/*
 * Checks how windows collect invalid areas and repaint them, and the window state kept beside
 * that: minimised flag, screen origin and cursor clip. The window records each message and each
 * paint rectangle it gets; a test invalidates areas, pumps the message loop until idle and
 * compares the records. The clock is a manual one, so timers fall due only when a test advances
 * it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "platform/WindowDisplay.h"

namespace {

class PaintedWindow : public platform::Window {
public:
    // Destroyed here, while this class's WindowProc and its vectors still exist; by the base
    // destructor's time both are gone.
    ~PaintedWindow() override { Destroy(); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        order.push_back(message);
        if (message == WM_PAINT) {
            PAINTSTRUCT ps;
            BeginPaint(GetSafeHwnd(), &ps);
            painted.push_back(ps.rcPaint);
            EndPaint(GetSafeHwnd(), &ps);
        }
        return 0;
    }
    std::vector<UINT> order;
    std::vector<RECT> painted;
};

class WindowDisplayTest : public ::testing::Test {
protected:
    platform::ManualClock clock;
    PaintedWindow window;
    HWND hwnd = 0;
    void SetUp() override
    {
        ASSERT_TRUE(window.Create());
        hwnd = window.GetSafeHwnd();
        platform::SetWindowClientSize(hwnd, 800, 600);
        // Drops whatever creating and sizing the window sent, so a test sees only its own
        // messages.
        window.order.clear();
    }
};

TEST_F(WindowDisplayTest, InvalidationsMergeIntoOnePaintAfterThePostedMessagesAndBeforeTimers)
{
    SetTimer(hwnd, 1, 10);
    // The timer is due before anything is invalidated or posted, so its last place in the order
    // comes from priority and not from time.
    clock.Advance(10);
    const RECT a{10, 10, 20, 20};
    const RECT b{100, 50, 120, 70};
    InvalidateRect(hwnd, &a, FALSE);
    InvalidateRect(hwnd, &b, FALSE);
    PostMessage(hwnd, WM_APP, 0, 0);
    platform::PumpUntilIdle();
    EXPECT_EQ(window.order, (std::vector<UINT>{WM_APP, WM_PAINT, WM_TIMER}));
    ASSERT_EQ(window.painted.size(), 1u);
    // The smallest rectangle around both: left and top from a, right and bottom from b.
    EXPECT_EQ(window.painted[0], (RECT{10, 10, 120, 70}));
    RECT update;
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
}

TEST_F(WindowDisplayTest, TheWholeClientAreaAndClippingToIt)
{
    InvalidateRect(hwnd, nullptr, FALSE);
    // Wholly outside the 800 by 600 client area, so it must neither widen the pending paint nor
    // cause one by itself.
    const RECT outside{900, 700, 950, 750};
    InvalidateRect(hwnd, &outside, FALSE);
    platform::PumpUntilIdle();
    ASSERT_EQ(window.painted.size(), 1u);
    EXPECT_EQ(window.painted[0], (RECT{0, 0, 800, 600}));

    InvalidateRect(hwnd, &outside, FALSE);
    platform::PumpUntilIdle();
    EXPECT_EQ(window.painted.size(), 1u) << "nothing visible was invalidated";
}

TEST_F(WindowDisplayTest, ValidatingEverythingCancelsThePaint)
{
    const RECT a{0, 0, 5, 5};
    InvalidateRect(hwnd, &a, FALSE);
    ValidateRect(hwnd, nullptr);
    platform::PumpUntilIdle();
    EXPECT_TRUE(window.painted.empty());
}

TEST_F(WindowDisplayTest, MinimisedStateScreenOriginAndCursorClip)
{
    EXPECT_FALSE(IsIconic(hwnd));
    platform::SetWindowMinimised(hwnd, true);
    EXPECT_TRUE(IsIconic(hwnd));

    platform::SetWindowScreenOrigin(hwnd, POINT{100, 200});
    POINT p{5, 6};
    ClientToScreen(hwnd, &p);
    EXPECT_EQ(p, (POINT{105, 206}));
    ScreenToClient(hwnd, &p);
    EXPECT_EQ(p, (POINT{5, 6}));

    const RECT clip{1, 2, 3, 4};
    ClipCursor(&clip);
    RECT got;
    GetClipCursor(&got);
    EXPECT_EQ(got, clip);
    ClipCursor(nullptr);
    GetClipCursor(&got);
    EXPECT_EQ(got, platform::kVirtualScreen);

    const HWND gone = hwnd;
    window.Destroy();
    EXPECT_FALSE(IsIconic(gone));
    EXPECT_FALSE(InvalidateRect(gone, nullptr, FALSE));
}

} // namespace
