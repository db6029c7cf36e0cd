/*
 * Checks NumberToChinese around the edges of its range: among the inputs tried, 0 to 20 have a
 * numeral, while -1, 21 and 1000 give "N".
 */
#include <gtest/gtest.h>

#include "cardgame/ChineseNumerals.h"

namespace {

TEST(NumberToChinese, TheNumeralsUpToTwentyAndNBeyond)
{
    struct Case {
        int n;
        const char* text;
    };
    const Case cases[] = {
        {0, "\xC1\xE3"},          {1, "\xD2\xBB"}, {9, "\xBE\xC5"}, {10, "\xCA\xAE"}, {11, "\xCA\xAE\xD2\xBB"},
        {19, "\xCA\xAE\xBE\xC5"},                                                 // 零 一 九 十 十一 十九
        {20, "\xB6\xFE\xCA\xAE"}, {21, "N"},       {-1, "N"},       {1000, "N"}}; // 二十
    for (const Case& c : cases) {
        EXPECT_EQ(NumberToChinese(c.n), c.text) << c.n;
    }
}

} // namespace
