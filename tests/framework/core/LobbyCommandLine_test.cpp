/*
 * Feeds literal command lines to LobbyCommandLine::Parse and compares the result code and the
 * parsed fields. Fields are split at '|'; nine are required, and the later ones fall back to zero,
 * an empty title or the port handed to Parse. The cases sit on both sides of the limits, such as
 * eight fields against nine or port 65535 against 65536. A refusal comes back as a result code
 * with an error text, while an overlong title is shortened and accepted.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/core/LobbyCommandLine.h"

namespace {

constexpr int kDefaultPort = 21651;

TEST(LobbyCommandLine, NineFieldsAreEnough)
{
    LobbyCommandLine line;
    // Counting from 0, field 4 (the 5 here) is the one value this test does not compare; userId is
    // field 5, not field 4.
    ASSERT_EQ(line.Parse("7|game.example|3|4097|5|1001|12|2|0", kDefaultPort), LobbyCommandLine::Result::kOk);
    EXPECT_EQ(line.gameId, 7);
    EXPECT_EQ(line.serverHost, "game.example");
    EXPECT_EQ(line.roomId, 3);
    EXPECT_EQ(line.lobbyWindow, 4097u);
    EXPECT_EQ(line.userId, 1001);
    EXPECT_EQ(line.table, 12);
    EXPECT_EQ(line.seat, 2);
    EXPECT_EQ(line.lookOn, 0);
    EXPECT_EQ(line.title, "");
    EXPECT_EQ(line.port, kDefaultPort);
    EXPECT_EQ(line.flags12, 0);
    EXPECT_EQ(line.flags13, 0);
    EXPECT_EQ(line.flags14, 0);
}

TEST(LobbyCommandLine, EveryFieldAndTheQuotedForm)
{
    // Seventeen fields: indexes 9 to 14 are field9, the title, the port and the three flags, and
    // the two after them are ignored.
    const std::string plain = "7|10.0.0.1|3|4097|5|1001|12|2|1|1|Title|8000|4|66|131072|extra|more";
    for (const std::string& text : {plain, "\"" + plain + "\""}) {
        LobbyCommandLine line;
        ASSERT_EQ(line.Parse(text, kDefaultPort), LobbyCommandLine::Result::kOk) << text;
        EXPECT_EQ(line.lookOn, 1);
        EXPECT_EQ(line.field9, 1);
        EXPECT_EQ(line.title, "Title");
        EXPECT_EQ(line.port, 8000);
        EXPECT_EQ(line.flags12, 4);
        EXPECT_EQ(line.flags13, 66);
        EXPECT_EQ(line.flags14, 131072);
    }
}

TEST(LobbyCommandLine, BadInputIsRefusedOrBounded)
{
    using R = LobbyCommandLine::Result;
    struct Case {
        const char* what;
        std::string text;
        R result;
    };
    const std::string host31(31, 'h');
    const Case cases[] = {
        {"empty", "", R::kTooFewFields},
        {"a lone quote", "\"", R::kTooFewFields},
        {"two quotes", "\"\"", R::kTooFewFields},
        {"eight fields", "1|h|3|4|5|6|7|8", R::kTooFewFields},
        {"eight fields quoted", "\"1|h|3|4|5|6|7|8\"", R::kTooFewFields},
        {"a host of 31 characters", "1|" + host31 + "|3|4|5|6|7|8|9", R::kOk},
        {"a host of 32 characters", "1|" + host31 + "h|3|4|5|6|7|8|9", R::kInvalid},
        {"port 65535", "1|h|3|4|5|6|7|8|9|0|t|65535", R::kOk},
        {"port 65536", "1|h|3|4|5|6|7|8|9|0|t|65536", R::kInvalid},
        {"port -1", "1|h|3|4|5|6|7|8|9|0|t|-1", R::kInvalid},
        {"port beyond int", "1|h|3|4|5|6|7|8|9|0|t|99999999999999", R::kInvalid},
        {"an unmatched opening quote", "\"1|h|3|4|5|6|7|8|9", R::kOk},
        {"integers that are not numbers", "x|h|y|z|5|q|7|8|9", R::kOk},
        {"forty fields",
         [] {
             // Nine fields plus 31 times "|x" make forty; the port field is then "x", which is
             // accepted, unlike a number out of range.
             std::string text = "1|h|3|4|5|6|7|8|9";
             for (int i = 9; i < 40; ++i) {
                 text += "|x";
             }
             return text;
         }(),
         R::kOk},
    };
    for (const Case& c : cases) {
        // A new object for each case, so the error text checked below cannot be left over from an
        // earlier refusal.
        LobbyCommandLine line;
        EXPECT_EQ(line.Parse(c.text, kDefaultPort), c.result) << c.what;
        if (c.result != R::kOk) {
            EXPECT_FALSE(line.Error().empty()) << c.what;
        }
    }
}

TEST(LobbyCommandLine, PortZeroAndTitlesBeyondTheirLimit)
{
    LobbyCommandLine line;
    ASSERT_EQ(line.Parse("1|h|3|4|5|6|7|8|9|0|t|0", kDefaultPort), LobbyCommandLine::Result::kOk);
    EXPECT_EQ(line.port, kDefaultPort);
    // With 126 bytes of 't', the next character would need bytes 127 and 128. Parse drops it whole
    // instead of keeping half of it, so 126 bytes remain.
    std::string title(126, 't');
    // 中文
    title += "\xD6\xD0\xCE\xC4"; // two double-byte characters: the first crosses the limit of 127
    ASSERT_EQ(line.Parse("1|h|3|4|5|6|7|8|9|0|" + title, kDefaultPort), LobbyCommandLine::Result::kOk);
    EXPECT_EQ(line.title, std::string(126, 't'));
    ASSERT_EQ(line.Parse("1|h|3|4|5|6|7|8|9|0|" + std::string(500, 'u'), kDefaultPort), LobbyCommandLine::Result::kOk);
    EXPECT_EQ(line.title, std::string(127, 'u'));
    ASSERT_EQ(line.Parse("1|" + std::string(31, 'h') + "|3|4|5|6|7|8|9", kDefaultPort), LobbyCommandLine::Result::kOk);
    EXPECT_EQ(line.serverHost, std::string(31, 'h'));
}

} // namespace
