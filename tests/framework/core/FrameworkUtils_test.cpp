/*
 * Checks the framework's small text helpers: splitting at bars, reading a colour, naming a wealth
 * level and trimming spaces. The first three run through tables of inputs and expected results, so
 * a new edge case is one more row. Titles are compared after conversion from GBK, since the tables
 * are in UTF-8.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/FrameworkUtils.h"
#include "platform/Gbk.h"

namespace {

// A null rest means that no bar followed the last part, while an empty one means that a bar did,
// with nothing after it: "a|b|" with limit 2 leaves "".
struct SplitCase {
    const char* text;
    int limit;
    std::vector<std::string> parts;
    const char* rest; // null: none
};

TEST(SplitBar, SplitsAtBarsUpToTheLimit)
{
    const SplitCase cases[] = {
        {"a|b|c", 2, {"a", "b"}, "c"}, {"a|b|c", 3, {"a", "b", "c"}, nullptr}, {"a|b|c", 30, {"a", "b", "c"}, nullptr},
        {"", 30, {""}, nullptr},       {"a|", 30, {"a", ""}, nullptr},         {"|", 30, {"", ""}, nullptr},
        {"a|b|", 2, {"a", "b"}, ""},   {"only", 1, {"only"}, nullptr},         {"x|y", 1, {"x"}, "y"},
    };
    for (const SplitCase& c : cases) {
        // SplitBar works on a writable buffer, so each literal is copied first. The parts point
        // into that copy and are valid only while it lives.
        std::string text = c.text;
        std::vector<char*> parts(static_cast<std::size_t>(c.limit), nullptr);
        // A pointer that is neither null nor usable, so a null afterwards proves that SplitBar set
        // it.
        char* rest = reinterpret_cast<char*>(1);
        const int n = SplitBar(text.data(), parts.data(), c.limit, &rest);
        ASSERT_EQ(n, static_cast<int>(c.parts.size())) << c.text << " limit " << c.limit;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(std::string(parts[static_cast<std::size_t>(i)]), c.parts[static_cast<std::size_t>(i)]) << c.text;
        }
        if (c.rest == nullptr) {
            EXPECT_EQ(rest, nullptr) << c.text;
        } else {
            ASSERT_NE(rest, nullptr) << c.text;
            EXPECT_EQ(std::string(rest), c.rest) << c.text;
        }
    }
    char* rest = nullptr;
    char* parts[1];
    EXPECT_EQ(SplitBar(nullptr, parts, 1, &rest), 0);
    std::string text = "a|b";
    EXPECT_EQ(SplitBar(text.data(), parts, 0, &rest), 0);
}

// Each number keeps only its low byte: 300 gives 300 - 256 = 44 and -1 gives 255. A word that is
// no number counts as 0, a trailing space doesn't start another number, and only the empty text
// yields the fallback.
TEST(ParseRgb, ReadsThreeNumbersRepeatingTheLast)
{
    const COLORREF fallback = RGB(1, 2, 3);
    struct Case {
        const char* text;
        COLORREF expected;
    } const cases[] = {
        {"", fallback},
        {"8 88 53", RGB(8, 88, 53)},
        {"10 20", RGB(10, 20, 20)},
        {"200", RGB(200, 200, 200)},
        {"300 0 0", RGB(44, 0, 0)},
        {"5    6   7  ", RGB(5, 6, 7)},
        {"10 ", RGB(10, 10, 10)},
        {"-1 x 2", RGB(255, 0, 2)},
        {"99999999999 1 1", RGB(255, 1, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseRgb(c.text, fallback), c.expected) << '"' << c.text << '"';
    }
}

TEST(GetWealthTitle, TheFirstThresholdReachedNamesTheTitle)
{
    // Amounts come in pairs around a threshold, such as 99 and 100. The lowest int is written as a
    // subtraction because 2147483648 doesn't fit an int.
    struct Case {
        std::int32_t silver;
        const char* title;
    } const cases[] = {
        {-1, "负债"},
        {0, "待业"},
        {99, "待业"},
        {100, "临时工"},
        {199, "临时工"},
        {200, "合同工"},
        {6400, "经理"},
        {26214399, "超级大富豪"},
        {26214400, "世界首富"},
        {2147483647, "世界首富"},
        {-2147483647 - 1, "负债"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::GbkToUtf8(GetWealthTitle(c.silver)), c.title) << c.silver;
    }
}

TEST(TrimSpaces, RemovesOnlySpacesAtBothEnds)
{
    std::string text = "  a b \t ";
    // The tab stops the trimming from the right, so the space before it stays too.
    EXPECT_EQ(TrimSpaces(text), "a b \t");
    std::string blank = "    ";
    EXPECT_EQ(TrimSpaces(blank), "");
    EXPECT_EQ(IntToString(-42), "-42");
}

} // namespace
