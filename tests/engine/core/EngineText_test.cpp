/*
 * Tests the text helpers for GBK strings: lowering ASCII letters, parsing numbers and booleans,
 * removing quotes, and splitting at commas into strings or ParamValue objects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineText.h"
#include "engine/core/ParamValue.h"

namespace {

TEST(EngineTextTest, LowerCaseSkipsDoubleByteCharacters)
{
    // 0xC1 0x41 is one GBK character whose trail byte is the code of 'A': it stays.
    std::string text = "ABC\xD6\xD0"
                       "D\xC1"
                       "Az";
    LowerCaseAscii(text);
    // The literals are split because A and D are hex digits and would otherwise become part of the
    // escape before them.
    EXPECT_EQ("abc\xD6\xD0"
              "d\xC1"
              "Az",
              text);
    // Stepping two bytes at this lead byte would skip the terminator and run past the array.
    char raw[] = "X\xC1";
    LowerCaseAscii(raw);
    EXPECT_STREQ("x\xC1", raw) << "a lead byte before the end stops the walk";
}

TEST(EngineTextTest, ParseIntAndBooleans)
{
    struct Case {
        const char* text;
        int value;
        int asBool;
    };
    // Parsing skips leading spaces, stops at the first character that is not a digit and clamps to
    // the int range. ToBool knows only the upper-case words and otherwise gives the number itself,
    // so 42 stays 42.
    const Case cases[] = {
        {"42", 42, 42},
        {"  -7x", -7, -7},
        {"+3", 3, 3},
        {"", 0, 0},
        {"abc", 0, 0},
        {"TRUE", 0, 1},
        {"FALSE", 0, 0},
        {"true", 0, 0},
        {"2", 2, 2},
        {"99999999999", 2147483647, 2147483647},
        {"-99999999999", -2147483647 - 1, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value, ParseInt(c.text)) << c.text;
        EXPECT_EQ(c.asBool, ParamValue(c.text).ToBool()) << c.text;
    }
}

TEST(EngineTextTest, UnquoteTakesTheOuterQuotes)
{
    // Takes what lies between the first and the last quote and drops the text outside. A single
    // quote mark has no partner and stays.
    EXPECT_EQ("a \"b\" c", UnquoteText("x\"a \"b\" c\"y"));
    EXPECT_EQ("one\"", UnquoteText("one\""));
    EXPECT_EQ("", UnquoteText("\"\""));
    EXPECT_EQ("plain", UnquoteText("plain"));
}

TEST(EngineTextTest, SplitKeepsEmptyPartsButNoTrailingOne)
{
    struct Case {
        const char* text;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"a,,b", {"a", "", "b"}}, {"a,b,", {"a", "b"}}, {"", {}}, {",", {""}}, {"1,2,3", {"1", "2", "3"}},
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that SplitText appends and returns the size of the whole list,
        // not the number of new parts.
        std::vector<std::string> list{"before"};
        EXPECT_EQ(c.parts.size() + 1, SplitText(c.text, list)) << c.text;
        list.erase(list.begin());
        EXPECT_EQ(c.parts, list) << c.text;
    }
    std::vector<ParamValue> params;
    EXPECT_EQ(3u, SplitParams("1,2,3", params));
    for (const ParamValue& p : params) {
        EXPECT_EQ(ParamValue::kSplitKind, p.GetKind());
        EXPECT_EQ(0, p.GetFlag());
    }
    EXPECT_EQ(3, params[2].ToInt());
}

} // namespace
