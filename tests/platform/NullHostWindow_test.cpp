#include "platform/null/NullHostWindow.h"

#include <gtest/gtest.h>

#include "platform/HostWindow.h"
#include "platform/Window.h"
#include "platform/WindowDisplay.h"

namespace {

class PlainWindow : public platform::Window {
public:
    ~PlainWindow() override { Destroy(); }
};

TEST(NullHostWindow, OpensBoundToItsHandleAndClosesUnbound)
{
    ASSERT_EQ(platform::SelectedDisplayBackend(), platform::DisplayBackend::Null);
    PlainWindow window;
    ASSERT_TRUE(window.Create());
    const HWND hwnd = window.GetSafeHwnd();
    std::string error;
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
    EXPECT_EQ(platform::HostWindow::Open(other.GetSafeHwnd(), {"", 0, 200, false}, &error), nullptr);
    EXPECT_FALSE(error.empty());

    auto* null = static_cast<platform::NullHostWindow*>(host.get());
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

    host.reset();
    EXPECT_EQ(platform::FindHostWindow(hwnd), nullptr);
    EXPECT_EQ(platform::FindPresenter(hwnd), nullptr);
}

} // namespace
