/*
 * Checks the codec in both directions: known pairs, the line breaks of the text form, and what the
 * decoder skips, stops at or rejects.
 */
#include <gtest/gtest.h>

#include "net/CBase64.h"

namespace {

// Copies by the string's length, so zero bytes inside it survive.
std::vector<std::uint8_t> B(const std::string& s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

TEST(CBase64, EncodesTheStandardVectors)
{
    // RFC 4648, section 10, and a user:password token as the HTTP proxy sends it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"user:pass", "dXNlcjpwYXNz"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    // One codec serves all the cases, so state left over from one call would show in the next. The
    // last pair gives its length explicitly to keep the trailing zero byte, and covers "/" in the
    // output.
    CBase64 codec;
    for (const auto& [plain, encoded] : cases) {
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(codec.EncodeBytes(B(plain), bytes), 1);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), encoded) << "plain " << plain;
        std::vector<std::uint8_t> back;
        EXPECT_EQ(codec.DecodeText(encoded, back), 1) << encoded;
        EXPECT_EQ(back, B(plain)) << encoded;
    }
}

TEST(CBase64, TextFormBreaksLinesAfter72Characters)
{
    CBase64 codec;
    std::string text;
    // 60 bytes make 20 groups of 4 characters. One break after the 72nd adds 2, giving 82, and the
    // last 8 characters get no break behind them.
    codec.EncodeText(std::vector<std::uint8_t>(60, 'a'), text); // 80 characters
    ASSERT_EQ(text.size(), 82u);
    EXPECT_EQ(text.substr(72, 2), "\r\n");
    std::vector<std::uint8_t> back;
    EXPECT_EQ(codec.DecodeText(text, back), 1) << "line breaks are skipped when decoding";
    EXPECT_EQ(back, std::vector<std::uint8_t>(60, 'a'));
}

TEST(CBase64, DecodeRules)
{
    struct Case {
        std::string text;
        int result;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"Zm9v YmFy\r\n\t", 1, "foobar"}, // skipped characters
        {"Zm9vYg==IGNORED", 1, "foob"},   // "=" ends the decode
        {"Zm9vY===", 1, "foo"},           // "=" in the second position: nothing for that group
        {"Zm9vYmE=", 1, "fooba"},
        {"Zm9vYm", 0, ""},   // a group cut short
        {"Zm9v!mFy", 0, ""}, // an invalid character empties the output
        {"=Zm9", 0, ""},
        {"", 1, ""},
    };
    CBase64 codec;
    for (const auto& c : cases) {
        // Starts out filled, so a decode that fails, or that yields nothing, must clear the old
        // content and not merely leave it alone.
        std::vector<std::uint8_t> out = B("stale");
        EXPECT_EQ(codec.DecodeText(c.text, out), c.result) << c.text;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.text;
    }
}

} // namespace
