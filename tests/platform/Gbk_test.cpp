/*
 * Pins down the conversion between GBK, as code page 936 has it, and UTF-8, along with the tests
 * for lead and trail bytes. Tables cover good text in both directions and bad input in each
 * direction by itself, since a replaced byte cannot be turned back. A long text and a sweep over
 * two-byte values then look for what short samples miss.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Gbk.h"

namespace {

std::string Hex(const std::string& s)
{
    std::string out;
    // The bytes are read as unsigned because a negative char would give a negative index; 0xD6
    // prints as "d6 ".
    for (unsigned char c : s) {
        out += "0123456789abcdef"[c >> 4];
        out += "0123456789abcdef"[c & 15];
        out += ' ';
    }
    return out;
}

constexpr const char* kFffd = "\xEF\xBF\xBD";

struct RoundTrip {
    const char* what;
    std::string gbk;
    std::string utf8;
};

TEST(GbkTest, ConvertsBothWaysAndBack)
{
    // Some literals are split because a hex escape takes in every hex digit after it: "\xC4"
    // followed directly by "cd" would be read as one number. The control-byte row passes its
    // length, 7, so that the NUL does not end the string.
    const RoundTrip cases[] = {
        {"empty", "", ""},
        {"ascii", "Hello, world 123 !~", "Hello, world 123 !~"},
        {"mixed",
         "ab\xD6\xD0\xCE\xC4"
         "cd",
         "ab中文cd"}, // ab中文cd
        {"trail byte equal to a backslash",
         "\x81\x5C"
         "\\",
         "乗\\"}, // 乗
        // 癆癮
        {"trail bytes that are ASCII letters", "\xB0\x41\xB0\x61", "癆癮"},
        {"euro sign of code page 936", "\x80", "€"},
        {"game text", "\xC4\xA3\xBF\xE9:<%s>", "模块:<%s>"}, // 模块:<%s>
        {"control bytes pass", std::string("a\0b\tc\r\n", 7), std::string("a\0b\tc\r\n", 7)},
    };
    for (const RoundTrip& c : cases) {
        EXPECT_EQ(platform::GbkToUtf8(c.gbk), c.utf8) << c.what << ": got " << Hex(platform::GbkToUtf8(c.gbk));
        EXPECT_EQ(platform::Utf8ToGbk(c.utf8), c.gbk) << c.what << ": got " << Hex(platform::Utf8ToGbk(c.utf8));
    }
}

TEST(GbkTest, BytesThatAreNotGbkBecomeReplacementCharacters)
{
    // A lead byte without a valid trail is replaced alone and the next byte is read afresh, so D6
    // 31 gives U+FFFD and "1". A pair of valid form but with no character, A2 A0, is replaced as a
    // whole.
    const RoundTrip cases[] = {
        {"byte 0xFF",
         "a\xFF"
         "b",
         std::string("a") + kFffd + "b"},
        {"lead byte at the end", "a\xD6", std::string("a") + kFffd},
        {"lead byte before ASCII keeps the ASCII",
         "\xD6"
         "1x",
         std::string(kFffd) + "1x"},
        {"lead byte before 0x7F", "\xD6\x7F", std::string(kFffd) + "\x7F"},
        {"four-byte GB18030 form is not GBK", "\x81\x30\x81\x30", std::string(kFffd) + "0" + kFffd + "0"},
        {"unassigned pair is one character",
         "\xA2\xA0"
         "z",
         std::string(kFffd) + "z"},
        {"good text after bad bytes survives", "\xFF\xFF\xD6\xD0", std::string(kFffd) + kFffd + "中"},
    };
    for (const RoundTrip& c : cases) {
        EXPECT_EQ(platform::GbkToUtf8(c.gbk), c.utf8) << c.what << ": got " << Hex(platform::GbkToUtf8(c.gbk));
    }
}

TEST(GbkTest, Utf8ThatGbkCannotHoldBecomesQuestionMarks)
{
    // Here the second string is the input and the first the expected result. A sequence that is
    // well formed as far as it goes costs one question mark, as E4 B8 does; bytes that can never
    // form a character cost one each, so C0 AF gives two.
    const RoundTrip cases[] = {
        {"emoji is one character", "a?b", "a😀b"},
        {"Thai letter", "?", "ก"},
        // x涓 蜡
        {"truncated sequence", "x?", "x\xE4\xB8"},
        {"overlong slash", "??", "\xC0\xAF"},
        // ?中
        {"surrogate half", "???", "\xED\xA0\x80"},
        {"stray continuation byte", "?\xD6\xD0", "\x80中"},
        {"above U+10FFFF", "????", "\xF4\x90\x80\x80"},
    };
    for (const RoundTrip& c : cases) {
        EXPECT_EQ(platform::Utf8ToGbk(c.utf8), c.gbk) << c.what << ": got " << Hex(platform::Utf8ToGbk(c.utf8));
    }
}

// Long texts run through the converter's buffer more than once, and a bad byte may sit on the seam.
TEST(GbkTest, LongTextsConvertWhole)
{
    std::string gbk;
    std::string utf8;
    // The rounds make 9000 bytes of GBK, and the five bad bytes, at i = 0, 700, 1400, 2100 and
    // 2800, each shift the three-byte pattern by one against any fixed buffer size.
    for (int i = 0; i < 3000; ++i) {
        // 中a
        gbk += "\xD6\xD0"
               "a";
        utf8 += "中a";
        if (i % 700 == 0) {
            gbk += "\xFF";
            utf8 += kFffd;
        }
    }
    EXPECT_EQ(platform::GbkToUtf8(gbk), utf8);
}

TEST(GbkTest, CharacterTestsMatchCodePage936)
{
    // 0x80 is no lead byte although it converts: it stands alone as the euro sign.
    EXPECT_FALSE(platform::IsGbkLeadByte(0x80));
    EXPECT_TRUE(platform::IsGbkLeadByte(0x81));
    EXPECT_TRUE(platform::IsGbkLeadByte(0xFE));
    EXPECT_FALSE(platform::IsGbkLeadByte(0xFF));
    EXPECT_FALSE(platform::IsGbkTrailByte(0x3F));
    EXPECT_TRUE(platform::IsGbkTrailByte(0x40));
    EXPECT_FALSE(platform::IsGbkTrailByte(0x7F));
    EXPECT_TRUE(platform::IsGbkTrailByte(0x80));
    EXPECT_FALSE(platform::IsGbkTrailByte(0xFF));
}

// Every two-byte value: a GBK character converts to one character and back to the same two bytes;
// anything else gives replacement characters and no crash.
TEST(GbkTest, EveryPairConvertsOrIsReplaced)
{
    int characters = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            // Braces with two chars build a string of exactly those two bytes, a zero trail
            // included.
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = platform::GbkToUtf8(pair);
            if (!platform::IsGbkTrailByte(static_cast<unsigned char>(trail))) {
                // Only the first three bytes are compared, since the second byte is converted
                // separately: an ASCII one follows the replacement unchanged.
                ASSERT_EQ(utf8.substr(0, 3), kFffd) << Hex(pair);
                continue;
            }
            // Unassigned pairs are passed over without a failure, so the count at the end is what
            // catches a converter that replaces too much.
            if (utf8 == kFffd) {
                continue;
            }
            ++characters;
            // Two or three bytes mean a single character here; a replacement followed by a kept
            // ASCII byte would be four.
            ASSERT_TRUE(utf8.size() == 2 || utf8.size() == 3) << Hex(pair) << "gave " << Hex(utf8);
            ASSERT_EQ(platform::Utf8ToGbk(utf8), pair) << Hex(pair) << "gave " << Hex(utf8);
        }
    }
    // The sweep meets 126 lead bytes with 190 valid trail bytes each, 23,940 pairs, of which the
    // unassigned ones are not counted.
    EXPECT_GT(characters, 21000) << "code page 936 holds about 21,886 characters";
}

} // namespace
