/*
 * Checks what FitTextInBox does with a caption and a box: the text it leaves, the origin it
 * returns and the spacing it writes into the TextStyle. One test compares worked cases exactly;
 * the other runs through awkward sizes and checks only that the call ends with a usable result.
 * Captions are GBK bytes, two for each Chinese character.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/FitTextInBox.h"

namespace {

struct FitCase {
    const char* what;
    int width;
    int height;
    std::string text;
    int marginX;
    int marginY;
    // Zero lets the function choose the size; any other value is the size it has to use.
    int fixed;
    // What comes back.
    std::string fitted;
    POINT origin;
    int size;
    int pitch;
    int rowspace;
};

TEST(FitTextInBoxTest, ChoosesSizeSpacingAndOrigin)
{
    const std::string four = "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4"; // 中文中文
    // The one-row results add up to the box. In the low box four characters of 20 with 10 on each
    // side make 100, and 10 + 20 + 10 make 40. An ASCII character is half as wide as the size, so
    // the eight of "ABCDEF.." at size 12 take 48 and leave 6 on each side of 60.
    const FitCase cases[] = {
        {"four Chinese characters in a square go on two rows", 100, 100, four, 0, 0, 0, four, {16, 12}, 32, 2, 12},
        {"the same in a low box stay on one row", 100, 40, four, 0, 0, 0, four, {10, 10}, 20, 0, 0},
        {"two letters are spread across", 100, 40, "OK", 0, 0, 0, "OK", {24, 7}, 26, 26, 0},
        {"a long caption loses its tail until the size is large enough",
         60,
         20,
         "ABCDEFGHIJ",
         0,
         0,
         0,
         "ABCDEF..",
         {6, 4},
         12,
         0,
         0},
        {"a fixed size shortens the caption until it fits across",
         40,
         20,
         "ABCDEFGH",
         0,
         0,
         10,
         "ABCD..",
         {5, 5},
         10,
         0,
         0},
        {"a fixed size keeps the first character of a short caption",
         20,
         20,
         // 中文
         "\xD6\xD0\xCE\xC4",
         0,
         0,
         12,
         // 中
         "\xD6\xD0",
         {4, 4},
         12,
         0,
         0},
        {"a caption that cannot fit at a fixed size becomes empty", 10, 10, "AB", 0, 0, 20, "", {0, 0}, 0, 0, 0},
        {"margins wider than the box stay signed", 20, 20, "AB", 15, 0, 0, "AB", {15, 15}, 1, 0, 0},
        {"the tail is cut before a character whose second byte is a letter",
         30,
         30,
         // 癆CDE
         "\xB0\x41"
         "CDE",
         0,
         0,
         0,
         // 癆..
         "\xB0\x41..",
         {5, 10},
         10,
         0,
         0},
    };
    for (const FitCase& c : cases) {
        TextStyle style;
        // The function shortens its argument in place, so it gets a copy.
        std::string text = c.text;
        const POINT origin = FitTextInBox(c.width, c.height, text, &style, c.marginX, c.marginY, c.fixed);
        EXPECT_EQ(text, c.fitted) << c.what;
        EXPECT_EQ(origin, c.origin) << c.what << ": got (" << origin.x << ", " << origin.y << ")";
        EXPECT_EQ(style.size, c.size) << c.what;
        // When nothing fits, the size is 0 and these two fields are not compared.
        if (c.size != 0) {
            EXPECT_EQ(style.fullAdvance, c.size) << c.what;
            EXPECT_EQ(style.leftMargin, c.origin.x) << c.what;
        }
        EXPECT_EQ(style.pitch, c.pitch) << c.what;
        EXPECT_EQ(style.rowspace, c.rowspace) << c.what;
    }
}

TEST(FitTextInBoxTest, EndsForEveryBoxAndSize)
{
    // A fixed size below the box's minimum, and boxes of no room at all, come back with an origin.
    for (int side : {-50, 0, 1, 7, 30, 200}) {
        for (int fixed : {0, 1, 6, 40}) {
            // 中文中文中
            for (const char* caption : {"ABCDEFGHIJKLMNOP", "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0", "A"}) {
                TextStyle style;
                std::string text = caption;
                // The height is half the side, so side 1 gives a box without height and -50 gives
                // a negative one.
                FitTextInBox(side, side / 2, text, &style, 0, 0, fixed);
                EXPECT_LE(text.size(), std::string(caption).size());
                EXPECT_TRUE(text.empty() || style.size >= 1) << side << " " << fixed;
            }
        }
    }
}

} // namespace
