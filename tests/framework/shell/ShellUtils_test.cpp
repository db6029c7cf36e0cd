// Fitting texts into fixed fields with dots, and the attention flash of the main window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/shell/ShellUtils.h"
#include "platform/HostWindow.h"
#include "platform/Window.h"
#include "platform/WindowInput.h"
#include "platform/null/NullHostWindow.h"
#include "tests/framework/shell/ShellTestApp.h"

namespace {

// 你好世界啊: five double-byte characters.
constexpr char kFiveWide[] = "\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7\xB0\xA1";

// Each case runs CopyTextEllipsis on a field of the given width and compares every byte of it.
// Expected strings that hold a zero byte are built with an explicit length, because a plain
// literal would end at that byte.
TEST(CopyTextEllipsis, FitsTheFieldWithoutSplittingACharacterAndWritesNothingPastIt)
{
    struct Case {
        const char* what;
        std::string src;
        std::size_t width;
        std::string expected; // the whole field afterwards; '#' marks bytes left as they were
    };
    // Whole characters come first, then dots, then the terminator. In eight bytes, three
    // double-byte characters take 6, leaving room for one dot and the zero. With a leading 'a',
    // two characters reach byte 5, so two dots and the zero follow. A source of four bytes that is
    // longer than its field leaves the field untouched.
    const Case cases[] = {
        {"fits exactly: no terminator", "0123456789", 10, "0123456789"},
        {"room for the terminator", "0123456789", 11, std::string("0123456789\0", 11)},
        {"short text", "abc", 8, std::string("abc\0####", 8)},
        {"single bytes cut", "abcdefghi", 8, std::string("abcde..\0", 8)},
        {"seven into eight", "abcdefg", 8, std::string("abcdefg\0", 8)},
        // 你好世.
        {"double bytes, one dot", kFiveWide, 8, std::string("\xC4\xE3\xBA\xC3\xCA\xC0.\0", 8)},
        // a你好..
        {"a character across the mark", "a" + std::string(kFiveWide), 8, std::string("a\xC4\xE3\xBA\xC3..\0", 8)},
        {"0x80 is a single byte", "\x80\x80\x80\x80\x80\x80\x80\x80\x80", 8,
         std::string("\x80\x80\x80\x80\x80..\0", 8)},
        {"over the field but four bytes at most", "abcd", 3, "###"},
        {"three bytes wide", "abcdefgh", 3, std::string("..\0", 3)},
        {"two bytes wide", "abcdefgh", 2, std::string(".\0", 2)},
        {"one byte wide", "abcdefgh", 1, std::string("\0", 1)},
        {"no field", "abcdefgh", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The field sits between guard bytes that must stay as they are.
        std::string buffer(c.width + 4, '#');
        CopyTextEllipsis(c.src, buffer.data() + 2, c.width);
        // substr takes the width as its length, so bytes after the terminator are compared too:
        // "abc" in eight bytes must keep its four '#'.
        EXPECT_EQ(buffer.substr(2, c.width), c.expected);
        EXPECT_EQ(buffer.substr(0, 2), "##");
        EXPECT_EQ(buffer.substr(c.width + 2), "##");
    }
}

class PlainWindow : public platform::Window {
public:
    // Destroy runs here, while the object is still a PlainWindow, and not from the base
    // destructor.
    ~PlainWindow() override { Destroy(); }
};

TEST(FlashMainWindow, FlashesOnlyWhileAnotherWindowIsInFront)
{
    // The focus notes are kept outside the window objects, so they are cleared before the first
    // check and again at the end.
    platform::ResetWindowInput();
    PlainWindow main;
    ASSERT_TRUE(main.Create());
    std::string error;
    auto host = platform::HostWindow::Open(main.GetSafeHwnd(), {"", 64, 48, false}, &error);
    ASSERT_NE(host, nullptr) << error;
    // The cast is unchecked: it relies on Open giving the null host, the class whose FlashCount
    // the checks read.
    auto* null = static_cast<platform::NullHostWindow*>(host.get());

    // Without an application or its main window there is nothing to flash.
    FlashMainWindow();
    ShellTestApp app;
    FlashMainWindow();
    EXPECT_EQ(null->FlashCount(), 0);

    app.SetMainWindow(main.GetSafeHwnd());
    platform::NoteFocusChange(main.GetSafeHwnd(), true);
    FlashMainWindow();
    EXPECT_EQ(null->FlashCount(), 0);
    platform::NoteFocusChange(main.GetSafeHwnd(), false);
    FlashMainWindow();
    EXPECT_EQ(null->FlashCount(), 1);
    platform::ResetWindowInput();
}

} // namespace
