/*
 * Tests the host window of the null display backend, which keeps size, position, title, icon and
 * other state as records that a test can read back. Each test creates a platform::Window for its
 * handle and, where it needs one, opens a HostWindow on that handle. Win32-style calls such as
 * MoveWindow and FlashWindow then find the host window through the handle, and fail once it is
 * gone even though the handle still exists. The work area is shared by all windows, so the test
 * that changes it puts it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/HostWindow.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "platform/WindowDisplay.h"
#include "platform/null/NullHostWindow.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"

namespace {

class PlainWindow : public platform::Window {
public:
    // Destroy is called in the derived class because a virtual call made from the base destructor
    // would no longer reach an override here.
    ~PlainWindow() override { Destroy(); }
};

// Writes down the sizes and paints it is sent.
class SizeWindow : public platform::Window {
public:
    ~SizeWindow() override { Destroy(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SIZE) {
            // The low word of lParam is the width and the high word the height; wParam tells a
            // restored window from a minimised one.
            sizes.push_back(
                {wParam, LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam))});
        } else if (message == WM_PAINT) {
            PAINTSTRUCT ps;
            // BeginPaint marks the region as painted. Without it the window would go on asking for
            // WM_PAINT, and the paint counts below would not hold.
            BeginPaint(GetSafeHwnd(), &ps);
            ++paints;
        }
        return 0;
    }
    struct Size {
        WPARAM kind;
        int width;
        int height;
        friend bool operator==(const Size&, const Size&) = default;
    };
    std::vector<Size> sizes;
    int paints = 0;
};

TEST(NullHostWindow, OpensBoundToItsHandleAndClosesUnbound)
{
    // The casts to NullHostWindow below are valid only with this backend, so the test stops here
    // under another one.
    ASSERT_EQ(platform::SelectedDisplayBackend(), platform::DisplayBackend::Null);
    PlainWindow window;
    ASSERT_TRUE(window.Create());
    const HWND hwnd = window.GetSafeHwnd();
    std::string error;
    // 标题
    auto host = platform::HostWindow::Open(hwnd, {"\xB1\xEA\xCC\xE2", 320, 200, false}, &error);
    ASSERT_NE(host, nullptr) << error;
    EXPECT_EQ(platform::FindHostWindow(hwnd), host.get());
    EXPECT_EQ(platform::FindPresenter(hwnd), &host->GetPresenter());
    EXPECT_EQ(host->GetPresenter().Width(), 320);
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(client, (RECT{0, 0, 320, 200}));

    // One host window per handle; sizes must be positive.
    EXPECT_EQ(platform::HostWindow::Open(hwnd, {"", 320, 200, false}, &error), nullptr);
    PlainWindow other;
    ASSERT_TRUE(other.Create());
    // The refused width of 0 leaves this handle without a host window, which the FlashWindow and
    // SetForegroundWindow checks below rely on.
    EXPECT_EQ(platform::HostWindow::Open(other.GetSafeHwnd(), {"", 0, 200, false}, &error), nullptr);
    EXPECT_FALSE(error.empty());

    auto* null = static_cast<platform::NullHostWindow*>(host.get());
    // 标题
    EXPECT_EQ(null->Title(), "\xB1\xEA\xCC\xE2");
    EXPECT_FALSE(host->IsPointerInside());
    null->SetPointerInside(true);
    EXPECT_TRUE(host->IsPointerInside());
    host->SetTextInputRect(RECT{10, 20, 30, 40});
    EXPECT_EQ(host->GetTextInputRect(), (RECT{10, 20, 30, 40}));
    platform::ShowMessageBox(hwnd, "text", "caption");
    ASSERT_EQ(null->Messages().size(), 1u);
    EXPECT_EQ(null->Messages()[0], "text");
    EXPECT_TRUE(platform::FlashWindow(hwnd));
    EXPECT_EQ(null->FlashCount(), 1);
    EXPECT_FALSE(platform::FlashWindow(other.GetSafeHwnd())); // no host window
    EXPECT_TRUE(SetForegroundWindow(hwnd));
    EXPECT_EQ(null->RaiseCount(), 1);
    EXPECT_FALSE(SetForegroundWindow(other.GetSafeHwnd()));

    // Destroying the host window removes both bindings, the host's and its presenter's, while the
    // Window and its handle live on.
    host.reset();
    EXPECT_EQ(platform::FindHostWindow(hwnd), nullptr);
    EXPECT_EQ(platform::FindPresenter(hwnd), nullptr);
}

TEST(NullHostWindow, MoveWindowAndShowWindowChangeTheRecordsAndSendTheSizes)
{
    SizeWindow window;
    ASSERT_TRUE(window.Create());
    const HWND hwnd = window.GetSafeHwnd();
    auto host = platform::HostWindow::Open(hwnd, {"", 320, 200, false});
    ASSERT_NE(host, nullptr);
    using Size = SizeWindow::Size;

    ASSERT_TRUE(MoveWindow(hwnd, 100, 50, 320, 200, TRUE));
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(hwnd, &rect));
    // The rectangle holds edges, not a size: 100 + 320 = 420 and 50 + 200 = 250.
    EXPECT_EQ(rect, (RECT{100, 50, 420, 250}));
    EXPECT_TRUE(window.sizes.empty()) << "a move alone sends no size";

    ASSERT_TRUE(MoveWindow(hwnd, 0, 0, 800, 600, TRUE));
    EXPECT_EQ(window.sizes, (std::vector<Size>{{SIZE_RESTORED, 800, 600}}));
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect, (RECT{0, 0, 800, 600}));
    // A width of 0 is refused, as it is in Open.
    EXPECT_FALSE(MoveWindow(hwnd, 0, 0, 0, 600, TRUE));

    ASSERT_TRUE(ShowWindow(hwnd, SW_SHOWMINIMIZED));
    EXPECT_TRUE(IsIconic(hwnd));
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_EQ(window.sizes, (std::vector<Size>{{SIZE_RESTORED, 800, 600}, {SIZE_MINIMIZED, 0, 0}}))
        << "minimising twice is one change";
    // Placing a minimised window at its old size brings it back.
    MoveWindow(hwnd, 0, 0, 800, 600, TRUE);
    EXPECT_FALSE(IsIconic(hwnd));
    EXPECT_EQ(window.sizes.back(), (Size{SIZE_RESTORED, 800, 600}));

    // UpdateWindow paints at once, and only what waits for painting.
    platform::PumpUntilIdle();
    const int paints = window.paints;
    // Succeeds with nothing to paint, and sends no WM_PAINT.
    EXPECT_TRUE(UpdateWindow(hwnd));
    EXPECT_EQ(window.paints, paints);
    InvalidateRect(hwnd, nullptr, FALSE);
    EXPECT_TRUE(UpdateWindow(hwnd));
    EXPECT_EQ(window.paints, paints + 1);
    platform::PumpUntilIdle();
    EXPECT_EQ(window.paints, paints + 1) << "no second paint after the region was painted";

    host.reset();
    EXPECT_FALSE(MoveWindow(hwnd, 0, 0, 10, 10, TRUE)) << "no host window";
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWMINIMIZED));
}

TEST(NullHostWindow, TheWorkAreaAndTheScreenAreTheNullDisplaysUntilATestSetsAnother)
{
    RECT area{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area, (RECT{0, 0, 1280, 1024}));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    platform::SetNullWorkArea(RECT{0, 30, 1024, 738});
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_EQ(area, (RECT{0, 30, 1024, 738}));
    // The screen's size is taken from the right and bottom edges, not from the area's own size:
    // the height is 738, not 738 - 30 = 708.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024) << "the screen reaches to the work area's edges";
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 738);
    EXPECT_EQ(GetSystemMetrics(2), 0) << "only the screen's size is known";
    // Puts the starting area back for later tests. The checks above are EXPECTs, which do not
    // leave the test when they fail, so this line is still reached.
    platform::SetNullWorkArea(RECT{0, 0, 1280, 1024});
    EXPECT_FALSE(SystemParametersInfo(0x0001, 0, &area, 0)) << "only the work area is known";
    EXPECT_FALSE(SystemParametersInfo(SPI_GETWORKAREA, 0, nullptr, 0));
}

// The window's icon comes from a PNG file; a file that is no such picture, or one too large for an
// icon, leaves the window as it was and says why.
TEST(NullHostWindow, TheIconIsAPngPictureOfAtMostAnIconsSize)
{
    PlainWindow window;
    ASSERT_TRUE(window.Create());
    std::string error;
    auto host = platform::HostWindow::Open(window.GetSafeHwnd(), {"", 64, 64, false}, &error);
    ASSERT_NE(host, nullptr) << error;
    auto& null = static_cast<platform::NullHostWindow&>(*host);
    testsupport::TempFolder folder;
    // The pixels are ARGB with full, half and zero alpha. Comparing them unchanged at the end
    // shows that colour is not multiplied by alpha, which would turn 0x80FFFFFF into 0x80808080.
    const testimages::Picture picture{
        3, 2, {0xFF102030u, 0x80FFFFFFu, 0x00000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u}};
    ASSERT_TRUE(testsupport::WriteTestFile(folder / "icon.png", testimages::EncodePngRgba(picture)));
    // One pixel too wide but only one high, so a single side over the limit is enough for a
    // refusal.
    const testimages::Picture large{platform::kMaxWindowIconSide + 1, 1,
                                    std::vector<std::uint32_t>(platform::kMaxWindowIconSide + 1, 0xFF000000u)};
    ASSERT_TRUE(testsupport::WriteTestFile(folder / "large.png", testimages::EncodePngRgba(large)));
    // BMP data under a .png name: the content decides, not the extension.
    ASSERT_TRUE(testsupport::WriteTestFile(folder / "bitmap.png", testimages::EncodeBmp24(picture)));
    const testimages::Bytes png = testimages::EncodePngRgba(picture);
    // A PNG signature and its IHDR chunk take 8 + 25 = 33 bytes, so 40 bytes keep a complete
    // header with a valid size but lose the pixels.
    ASSERT_TRUE(testsupport::WriteTestFile(folder / "cut.png", testimages::Bytes(png.begin(), png.begin() + 40)));

    // The refused files come before the good one, so an icon size of 0 by 0 shows that none of
    // them left anything behind. The error is cleared each time so that an earlier reason cannot
    // satisfy the check.
    for (const char* refused : {"missing.png", "large.png", "bitmap.png", "cut.png"}) {
        error.clear();
        EXPECT_FALSE(platform::SetWindowIconFile(window.GetSafeHwnd(), (folder / refused).string(), &error)) << refused;
        EXPECT_NE(error.find(refused), std::string::npos) << "the reason names the file: " << error;
        EXPECT_EQ(null.IconSize(), (SIZE{0, 0})) << refused;
    }
    ASSERT_TRUE(platform::SetWindowIconFile(window.GetSafeHwnd(), (folder / "icon.png").string(), &error)) << error;
    EXPECT_EQ(null.IconSize(), (SIZE{3, 2}));
    EXPECT_EQ(null.IconPixels(), picture.argb);

    PlainWindow closed;
    ASSERT_TRUE(closed.Create());
    EXPECT_FALSE(platform::SetWindowIconFile(closed.GetSafeHwnd(), (folder / "icon.png").string(), &error))
        << "a window without a host window";
}

} // namespace
