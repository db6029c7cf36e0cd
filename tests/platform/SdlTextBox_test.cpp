#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/SdlTextBox.h"

namespace {

using platform::SdlTextBox;

constexpr const char* kOk = "\xC8\xB7\xB6\xA8"; // 确定

// However many lines a text has (a path of thousands of folders, a command line of 70 000 lines),
// the box shows at most kMaxLines, the last of them dots, and its picture stays screen-sized.
TEST(SdlTextBoxLayout, ALongTextIsCutToTheLinesABoxShows)
{
    struct Case {
        const char* what;
        std::string text;
        std::size_t lines;
    };
    std::string many;
    for (int i = 0; i < 70000; ++i) {
        many += "a line\n";
    }
    const Case cases[] = {
        {"a few lines", "one\r\ntwo\nthree", 3},
        {"exactly the most", std::string(SdlTextBox::kMaxLines - 1, '\n'), SdlTextBox::kMaxLines},
        {"70 000 lines", many, SdlTextBox::kMaxLines},
        {"one line wrapped 5000 times", std::string(5000 * 80, 'x'), SdlTextBox::kMaxLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SdlTextBox::Layout layout = SdlTextBox::LayOut({c.text, "mrvt", {kOk}, 0, 0});
        ASSERT_EQ(layout.lines.size(), c.lines);
        EXPECT_LE(layout.height, static_cast<int>(SdlTextBox::kMaxLines) * SdlTextBox::kLineHeight + 200);
        if (c.lines == SdlTextBox::kMaxLines && c.text.size() > SdlTextBox::kMaxLines) {
            EXPECT_EQ(layout.lines.back(), "\xA1\xAD\xA1\xAD") << "a cut text ends in dots"; // ……
        }
    }
}

} // namespace
