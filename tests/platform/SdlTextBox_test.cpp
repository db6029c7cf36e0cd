#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/SdlTextBox.h"

namespace {

using platform::SdlTextBox;

constexpr const char* kOk = "\xC8\xB7\xB6\xA8"; // 确定

constexpr const char* kDots = "\xA1\xAD\xA1\xAD"; // ……

std::string Repeated(const std::string& piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// However many lines a text has (a path of thousands of folders, a command line of 70 000 lines),
// the box shows at most kMaxLines, the last of them dots when text was left out, and its picture
// stays screen-sized. Line breaks after the last line that shows, with no text after them, leave
// nothing out.
TEST(SdlTextBoxLayout, ALongTextIsCutToTheLinesABoxShows)
{
    struct Case {
        const char* what;
        std::string text;
        std::size_t lines;
        std::string last;
    };
    constexpr std::size_t kMost = SdlTextBox::kMaxLines;
    // As many single-byte characters as fill a line; one more wraps.
    const std::string fullLine(74, 'x');
    const Case cases[] = {
        {"a few lines", "one\r\ntwo\nthree", 3, "three"},
        {"exactly the most", std::string(kMost - 1, '\n'), kMost, ""},
        {"the most, each ended by a line break", Repeated("x\n", kMost), kMost, "x"},
        {"the most and line breaks after them", Repeated("x\n", kMost) + std::string(40, '\n'), kMost, "x"},
        {"line breaks only, more than the most", std::string(kMost, '\n'), kMost, ""},
        {"one line more than the most", Repeated("x\n", kMost) + "y", kMost, kDots},
        {"the last line full", Repeated("x\n", kMost - 1) + fullLine + "\n", kMost, fullLine},
        {"the last line wrapped past the most", Repeated("x\n", kMost - 1) + fullLine + "y", kMost, kDots},
        {"70 000 lines", Repeated("a line\n", 70000), kMost, kDots},
        {"one line wrapped 5000 times", std::string(5000 * 80, 'x'), kMost, kDots},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SdlTextBox::Layout layout = SdlTextBox::LayOut({c.text, "mrvt", {kOk}, 0, 0});
        ASSERT_EQ(layout.lines.size(), c.lines);
        EXPECT_EQ(layout.lines.back(), c.last);
        EXPECT_LE(layout.height, static_cast<int>(kMost) * SdlTextBox::kLineHeight + 200);
    }
}

} // namespace
