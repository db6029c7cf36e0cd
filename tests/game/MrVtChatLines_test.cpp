/*
 * Pins the exact bytes of the game's chat lines, and the way from a chat record to the bubble at a
 * player's seat. A line is built as a list of posts whose colours, sizes and pictures are tags
 * inside the text, so a player's name has to be escaped before it is joined in. For a bubble, the
 * record is first read into a sender and a text, and the sender is then looked up among the app's
 * seated players.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/CGameApp.h"
#include "game/MrVtChatLines.h"
#include "platform/ByteOrder.h"

namespace {

// The split into posts is checked as well as the text: a card's picture is a post of its own
// between the words and the line break.
TEST(ChatLines, EachLineWithItsColoursAndArguments)
{
    struct Case {
        const char* name;
        ChatPosts posts;
        ChatPosts expected;
    };
    // Some literals are cut in two after a hex escape, because an escape takes in every hex digit
    // that follows it: the digit 4, or the B of "Bo", would become part of the byte before it.
    // Card 70 becomes picture 70 % 54 = 16, while -1 and 132 give no picture, which leaves two
    // posts instead of three.
    const Case cases[] = {
        {"match banner",
         MatchRoundLine(3),
         {" <c=255><size=16>\xCC\xD4\xCC\xAD\xC8\xFC\xB5\xDA\xC8\xFD\xC2\xD6\r\n"}}, //  <c=255><size=16>淘汰赛第三轮
        {"match banner beyond twenty",
         MatchRoundLine(21),
         {" <c=255><size=16>\xCC\xD4\xCC\xAD\xC8\xFC\xB5\xDAN\xC2\xD6\r\n"}}, //  <c=255><size=16>淘汰赛第N轮
        {"bout, silver",
         BoutLine(true, 4, 500),
         {"\r\n<size=12>\xA1\xBE\xB5\xDA"
          "4\xBE\xD6\xA1\xBF\xBB\xF9\xB4\xA1\xD2\xF8\xA3\xBA<c=255>500<>\xC1\xBD\r\n"}}, // <size=12>【第4局】基础银：<c=255>500<>两
        {"bout, score",
         BoutLine(false, 1, 20),
         {"\r\n<size=12>\xA1\xBE\xB5\xDA"
          "1\xBE\xD6\xA1\xBF\xBB\xF9\xB4\xA1\xB7\xD6\xA3\xBA<c=255>20<>\xB7\xD6\r\n"}}, // <size=12>【第1局】基础分：<c=255>20<>分
        {"started",
         PlayerStartedLine("Ann"),
         {"<c=8421504> Ann \xD2\xD1\xBE\xAD\xBF\xAA\xCA\xBC\r\n"}}, // <c=8421504> Ann 已经开始
        {"dropped",
         DroppedLine("Bo"),
         {" <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> <c=4953725>Bo\xB5\xF4\xCF\xDF\xC1\xCB!\r\n"}}, //  <z=lq系统通知>
                                                                                                  //  <c=4953725>Bo掉线了!
        {"back",
         BackLine(1234, "Bo"),
         {" <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> "
          "<c=1234>Bo\xD6\xD8\xD0\xC2\xBB\xD8\xB5\xBD\xC1\xCB\xD3\xCE\xCF\xB7!\r\n"}}, //  <z=lq系统通知>
                                                                                       //  <c=1234>Bo重新回到了游戏!
        {"card view allowed",
         CardViewAnswerLine("Ann", true, "Bo"),
         {" <c=2906200>Ann\xD4\xCA\xD0\xED"
          "Bo\xBF\xB4\xC5\xC6 \r\n"}}, //  <c=2906200>Ann允许Bo看牌
        {"card view refused",
         CardViewAnswerLine("Ann", false, "Bo"),
         {" <c=2906200>Ann\xBD\xFB\xD6\xB9"
          "Bo\xBF\xB4\xC5\xC6 \r\n"}}, //  <c=2906200>Ann禁止Bo看牌
        {"enthronement, the card modulo 54",
         EnthronementLine("Cy", 70),
         {"\xA1\xBE\xB5\xC7\xBB\xF9\xA1\xBF\xCD\xE6\xBC\xD2<c=16711680>Cy<c=0>\xB5\xC7\xBB\xF9\xA3\xA1",
          "<z=\xC5\xC6\xBD\xC7,16>", "\r\n"}}, // 【登基】玩家<c=16711680>Cy<c=0>登基！ <z=牌角,16>
        {"enthronement without a card",
         EnthronementLine("Cy", -1),
         {"\xA1\xBE\xB5\xC7\xBB\xF9\xA1\xBF\xCD\xE6\xBC\xD2<c=16711680>Cy<c=0>\xB5\xC7\xBB\xF9\xA3\xA1",
          "\r\n"}}, // 【登基】玩家<c=16711680>Cy<c=0>登基！
        {"card request",
         CardRequestLine("Cy", 53),
         {"\xA1\xBE\xD2\xAA\xC5\xC6\xA1\xBF\xCD\xE6\xBC\xD2<c=16711680>Cy<c=0>\xD2\xAA\xC5\xC6\xA3\xA1",
          "<z=\xC5\xC6\xBD\xC7,53>", "\r\n"}}, // 【要牌】玩家<c=16711680>Cy<c=0>要牌！ <z=牌角,53>
        {"card request, an id past the decks",
         CardRequestLine("Cy", 132),
         {"\xA1\xBE\xD2\xAA\xC5\xC6\xA1\xBF\xCD\xE6\xBC\xD2<c=16711680>Cy<c=0>\xD2\xAA\xC5\xC6\xA3\xA1",
          "\r\n"}}, // 【要牌】玩家<c=16711680>Cy<c=0>要牌！
        {"open guard",
         OpenGuardLine("Di"),
         {"\xA1\xBE\xB1\xA3\xB7\xB4\xA1\xBF<c=16711680>Di<c=0>",
          "\xC3\xF7\xB1\xA3!\r\n"}}, // 【保反】<c=16711680>Di<c=0> 明保!
        {"open solo",
         OpenSoloLine("Cy"),
         {"\xA1\xBE\xB1\xA3\xB7\xB4\xA1\xBF<c=16711680>Cy<c=0>",
          "\xC3\xF7\xB6\xC0!\r\n"}}, // 【保反】<c=16711680>Cy<c=0> 明独!
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.posts, c.expected) << c.name;
    }
}

// The escape puts a '#' before each '<', '>' and '#', so "<url=x>#a" becomes "#<url=x#>##a".
TEST(ChatLines, APlayersNameIsWrittenAsLiteralTextNotAsMarkup)
{
    // A name is another player's word: a tag in it must not become a picture, a link or a colour.
    const ChatPosts posts = DroppedLine("<url=x>#a");
    // This has to stop the test on failure: posts[0] is read next, which is undefined for an empty
    // list.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(
        posts[0],
        " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> <c=4953725>#<url=x#>##a\xB5\xF4\xCF\xDF\xC1\xCB!\r\n"); //  <z=lq系统通知>
                                                                                                         //  <c=4953725>#<url=x#>##a掉线了!
    EXPECT_EQ(RoundEndLines({{"ab\x81", false, 1}})[2], " <c=2302755>[ab?]") << "a lone lead byte cannot eat the ']'";
    // Only the name's own tag is escaped; the colour tags the line puts around the name stay as
    // they are.
    EXPECT_EQ(EnthronementLine("a<c=1>", 1)[0],
              "\xA1\xBE\xB5\xC7\xBB\xF9\xA1\xBF\xCD\xE6\xBC\xD2<c=16711680>a#<c=1#><c=0>"
              "\xB5\xC7\xBB\xF9\xA3\xA1"); // 【登基】玩家<c=16711680>a#<c=1#><c=0>登基！
}

// A name is followed by 19 minus its length posts of one space: 16 for "Ann", one for the 18-byte
// name, none for the 19-byte one. A score that is not negative takes a plus sign, so 0 shows as
// +0. The flag in each entry picks the colour of both the name and the score.
TEST(ChatLines, TheRoundsEndPadsEachNameTo19BytesAndSignsTheScores)
{
    const std::string long19(19, 'x');
    const std::string long18(18, 'y');
    const ChatPosts posts = RoundEndLines({{"Ann", true, 0}, {long18, false, -12}, {long19, false, 7}});
    ChatPosts expected = {"\r\n", " <c=0><size=14>===\xB1\xBE\xBE\xD6\xBD\xE1\xCA\xF8===\r\n",
                          " <c=255>[Ann]"}; //  <c=0><size=14>===本局结束===
    // This adds sixteen separate posts, not one post of sixteen spaces.
    expected.insert(expected.end(), 16, " ");
    expected.push_back("<c=255>+0\xB7\xD6\r\n"); // <c=255>+0分
    expected.push_back(" <c=2302755>[" + long18 + "]");
    expected.push_back(" ");
    expected.push_back("<c=2302755>-12\xB7\xD6\r\n"); // <c=2302755>-12分
    expected.push_back(" <c=2302755>[" + long19 + "]");
    expected.push_back("<c=2302755>+7\xB7\xD6\r\n"); // <c=2302755>+7分
    expected.push_back("\r\n");
    EXPECT_EQ(posts, expected);
}

// The width counts the two raw bytes of "<<", which gives 17 spaces. The escaped "#<#<" has four
// bytes and would give 15, so the score would stand two spaces too far left.
TEST(ChatLines, TheRoundsEndPadsByTheNameNotByItsEscapedForm)
{
    const ChatPosts posts = RoundEndLines({{"<<", false, 1}});
    ASSERT_GE(posts.size(), 3u);
    EXPECT_EQ(posts[2], " <c=2302755>[#<#<]");
    // In order: the two heading posts, the name, its spaces, the score and the closing line break.
    EXPECT_EQ(posts.size(), 2u + 1u + 17u + 1u + 1u);
}

// Lays out a record with the sender's id at byte 0 and the kind at byte 8, both little-endian, and
// the text from byte 36. The vector starts zeroed and is one byte longer than header and text
// together, which gives the text its terminating zero.
std::vector<std::uint8_t> ChatRecord(std::int32_t user, std::int32_t kind, const std::string& text)
{
    std::vector<std::uint8_t> record(36 + text.size() + 1, 0);
    platform::StoreLe32(record.data(), user);
    platform::StoreLe32(record.data() + 8, kind);
    std::memcpy(record.data() + 36, text.data(), text.size());
    return record;
}

// The tag is removed first and the two bytes after that: "<c=255>hello\r\n" loses its tag, then
// its line break, and leaves "hello". The last two bytes go whatever they are, and a rest of one
// byte leaves an empty text. Such a record still counts as read.
TEST(ChatBubbleLine, TheTextAfterTheFirstTagLessItsLastTwoBytes)
{
    struct Case {
        const char* name;
        std::string text;
        std::string bubble;
    };
    const Case cases[] = {
        {"a styled line", "<c=255>hello\r\n", "hello"},
        {"only the first tag goes", "<a>b<c>d\r\n", "b<c>d"},
        {"no tag: only the last two bytes", "hello!!", "hello"},
        {"shorter than two bytes", "<x>a", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        // Kind 8 is the one kind these tests expect a bubble from.
        const std::vector<std::uint8_t> record = ChatRecord(42, 8, c.text);
        ChatBubbleLine line;
        ASSERT_TRUE(ReadChatBubbleLine(record.data(), record.size(), line)) << c.name;
        EXPECT_EQ(line.userId, 42) << c.name;
        EXPECT_EQ(line.text, c.bubble) << c.name;
    }
}

// A record of kind 3 is refused although its text is whole, and a null pointer although the length
// beside it says 100.
TEST(ChatBubbleLine, OtherKindsAndDamagedRecordsShowNoBubble)
{
    ChatBubbleLine line;
    const std::vector<std::uint8_t> notice = ChatRecord(42, 3, "<c=1>hi\r\n");
    EXPECT_FALSE(ReadChatBubbleLine(notice.data(), notice.size(), line)) << "another kind";
    EXPECT_FALSE(ReadChatBubbleLine(nullptr, 100, line));
    std::vector<std::uint8_t> record = ChatRecord(42, 8, "hello\r\n");
    // The first 36 bytes are the header alone, without even a terminating zero.
    EXPECT_FALSE(ReadChatBubbleLine(record.data(), 36, line)) << "no text at all";
    // Every cut of the record: it is read only while its text ends inside it.
    for (std::size_t length = 0; length < record.size(); ++length) {
        // Each cut gets a vector of its own, so its bytes really end where the given length ends.
        // The longest cut, 43 of 44 bytes, holds the whole text and lacks just the terminating
        // zero.
        std::vector<std::uint8_t> cut(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(ReadChatBubbleLine(cut.data(), cut.size(), line)) << length;
    }
    // The uncut record is accepted, so the refusals above came from the cuts and not from its
    // content.
    EXPECT_TRUE(ReadChatBubbleLine(record.data(), record.size(), line));
}

// An app with seat and looker-on records for ChatBubbleSeat to search, fixed at five seats.
class BubbleApp : public CGameApp {
public:
    BubbleApp() : CGameApp("mrvt", 21651, 2, 1) {}
    int GetSeatCount() override { return 5; }
};

// User 88 looks on at seat 3, so his record names a seat too. The answer must still be -1, or his
// words would appear as those of the player sitting there. User 99 is in no record.
TEST(ChatBubbleSeat, TheSendersSeatWhenHeIsSeatedAndNoneForALookerOnOrAStranger)
{
    BubbleApp app;
    app.SeatRecords()[3].userId = 77;
    app.SeatRecords()[3].seat = 3;
    app.LookOnRecords()[0].userId = 88;
    app.LookOnRecords()[0].lookOn = 1;
    app.LookOnRecords()[0].seat = 3;
    EXPECT_EQ(ChatBubbleSeat(app, {77, "hi"}), 3);
    EXPECT_EQ(ChatBubbleSeat(app, {88, "hi"}), -1);
    EXPECT_EQ(ChatBubbleSeat(app, {99, "hi"}), -1);
}

} // namespace
