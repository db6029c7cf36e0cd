/*
 * Checks the ASCII text helpers: hex digits, trimming, and lowering or comparing without regard to
 * case. GBK bytes run through the tests because the helpers must pass them over unchanged,
 * whatever ctype rules or char signedness would make of them. Each test is a set of independent
 * calls with no shared state.
 */
#include <gtest/gtest.h>

#include "platform/AsciiText.h"

namespace {

TEST(AsciiText, HexDigitsBothWays)
{
    // The refused characters are mostly the direct neighbours of the accepted ranges: '/' and ':'
    // around the digits, '@' before 'A', '`' before 'a'. '\xC4' is negative where char is signed.
    for (const auto& [c, value] : {std::pair{'0', 0},
                                   {'9', 9},
                                   {'a', 10},
                                   {'f', 15},
                                   {'A', 10},
                                   {'F', 15},
                                   {'g', -1},
                                   {'G', -1},
                                   {'/', -1},
                                   {':', -1},
                                   {'@', -1},
                                   {'`', -1},
                                   {' ', -1},
                                   {'\xC4', -1}}) {
        EXPECT_EQ(platform::HexDigitValue(c), value) << c;
    }
    const std::uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    std::string text = "x:";
    platform::AppendHex(bytes, sizeof bytes, text);
    EXPECT_EQ(text, "x:000fa5ff");
    // A null pointer appends nothing, even with a count of 3.
    platform::AppendHex(nullptr, 3, text);
    EXPECT_EQ(text, "x:000fa5ff");
}

TEST(AsciiText, TrimTakesOnlyAsciiBlanksAtTheEnds)
{
    // All six blanks go at both ends, while those around '=' stay.
    EXPECT_EQ(platform::Trim(" \t\r\n\v\fkey = a b\f\v\n\r\t "), "key = a b");
    EXPECT_EQ(platform::Trim(""), "");
    EXPECT_EQ(platform::Trim(" \t "), "");
    // A GBK character's bytes are never blanks.
    EXPECT_EQ(platform::Trim("\xA1\xA1"), "\xA1\xA1");
}

} // namespace

// 0xC4 and 0xE4 differ by 0x20 just as 'A' and 'a' do, so folding by that bit alone would wrongly
// match them.
TEST(AsciiText, CaseIsIgnoredForAsciiLettersOnly)
{
    // LqFNew:ABC-z你 lqfnew:abc-z你
    EXPECT_EQ(platform::AsciiLowered("LqFNew:ABC-z\xC4\xE3"), "lqfnew:abc-z\xC4\xE3");
    EXPECT_TRUE(platform::EqualsIgnoringAsciiCase("About:Blank", "about:blank"));
    EXPECT_FALSE(platform::EqualsIgnoringAsciiCase("about:blank ", "about:blank"));
    // A GBK byte is not a letter of either case.
    EXPECT_FALSE(platform::EqualsIgnoringAsciiCase("\xC4", "\xE4"));
    EXPECT_TRUE(platform::StartsWithIgnoringAsciiCase("HTTP://x", "http://"));
    // The text is shorter than the prefix, so the comparison must stop at its end.
    EXPECT_FALSE(platform::StartsWithIgnoringAsciiCase("http:", "http://"));
    EXPECT_TRUE(platform::StartsWithIgnoringAsciiCase("", ""));
}
