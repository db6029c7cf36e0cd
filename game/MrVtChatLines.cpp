/*
 * Builds the GBK chat texts for the course of a round, and picks the speech bubble's text out of a
 * raw chat record. Each line builder returns a list of posts whose order matters, since one line
 * may be spread over several posts with its line break in the last. Player names pass through
 * Literal before they are formatted into the markup. In the other direction, ReadChatBubbleLine
 * checks and cuts the record, and ChatBubbleSeat uses the user id stored there to find the board.
 */
#include "game/MrVtChatLines.h"

#include <cstring>

#include "cardgame/ChineseNumerals.h"
#include "engine/controls/richtext/RichTextMarkup.h"
#include "framework/core/CGameApp.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GamePlayerRecord.h"
#include "platform/ByteOrder.h"

namespace {

constexpr int kAnnounceColour = 16711680; // 0xFF0000
constexpr int kOwnColour = 255;
constexpr int kOtherColour = 2302755; // 0x232323
// A name of 6 bytes gets 13 single-space posts, one of 18 bytes gets one, and one of 19 bytes or
// more gets none.
constexpr std::size_t kNameColumn = 19;
// Byte offsets into the chat record: the user id is read at 0, the kind at 8 and the
// zero-terminated text from 36 on.
constexpr std::size_t kKindOffset = 8;
constexpr std::size_t kTextOffset = 36;
constexpr std::int32_t kPlayerChat = 8;

// Another player's word, shown as it stands: a lone lead byte at its end cannot take the markup's
// next character with it.
std::string Literal(std::string_view text)
{
    return EscapeMarkup(text);
}

bool IsCardId(std::int32_t id)
{
    return id >= 0 && id <= 131;
}

// A line that names a player in the announcement colour and shows a card picture after it.
ChatPosts CardLine(const char* format, std::string_view name, std::int32_t cardId)
{
    // The format must take the colour as %d first and the name as %s second. The name is an
    // argument, not part of the format, so a percent sign in it stays plain text.
    ChatPosts posts{FormatText(format, kAnnounceColour, Literal(name).c_str())};
    if (IsCardId(cardId)) {
        // The picture number repeats every 54 ids: 6, 60 and 114 all give 6. An id outside the
        // range only leaves the picture out; the line is still closed below.
        posts.push_back(FormatText("<z=\xC5\xC6\xBD\xC7,%d>", cardId % 54)); // <z=牌角,%d>
    }
    posts.emplace_back("\r\n");
    return posts;
}

} // namespace

ChatPosts MatchRoundLine(int round)
{
    // The temporary string from NumberToChinese lives until the whole expression ends, so its
    // pointer stays valid during the formatting.
    return {FormatText(" <c=%d><size=16>\xCC\xD4\xCC\xAD\xC8\xFC\xB5\xDA%s\xC2\xD6\r\n", kOwnColour,
                       NumberToChinese(round).c_str())}; //  <c=%d><size=16>淘汰赛第%s轮
}

ChatPosts BoutLine(bool silverRoom, int bout, int base)
{
    if (silverRoom) {
        return {FormatText(
            "\r\n<size=12>\xA1\xBE\xB5\xDA%d\xBE\xD6\xA1\xBF\xBB\xF9\xB4\xA1\xD2\xF8\xA3\xBA<c=255>%d<>\xC1\xBD\r\n",
            bout, base)}; // <size=12>【第%d局】基础银：<c=255>%d<>两
    }
    return {FormatText(
        "\r\n<size=12>\xA1\xBE\xB5\xDA%d\xBE\xD6\xA1\xBF\xBB\xF9\xB4\xA1\xB7\xD6\xA3\xBA<c=255>%d<>\xB7\xD6\r\n", bout,
        base)}; // <size=12>【第%d局】基础分：<c=255>%d<>分
}

ChatPosts PlayerStartedLine(std::string_view name)
{
    return {FormatText("<c=%d> %s \xD2\xD1\xBE\xAD\xBF\xAA\xCA\xBC\r\n", 8421504,
                       Literal(name).c_str())}; // <c=%d> %s 已经开始
}

ChatPosts DroppedLine(std::string_view name)
{
    return {FormatText(" <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> <c=%d>%s\xB5\xF4\xCF\xDF\xC1\xCB!\r\n", 4953725,
                       Literal(name).c_str())}; //  <z=lq系统通知> <c=%d>%s掉线了!
}

ChatPosts BackLine(int colour, std::string_view name)
{
    return {FormatText(
        " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> <c=%d>%s\xD6\xD8\xD0\xC2\xBB\xD8\xB5\xBD\xC1\xCB\xD3\xCE\xCF\xB7!\r\n",
        colour, Literal(name).c_str())}; //  <z=lq系统通知> <c=%d>%s重新回到了游戏!
}

ChatPosts CardViewAnswerLine(std::string_view answering, bool allowed, std::string_view asking)
{
    return {FormatText(" <c=%d>%s%s%s\xBF\xB4\xC5\xC6 \r\n", 2906200, Literal(answering).c_str(),
                       allowed ? "\xD4\xCA\xD0\xED" : "\xBD\xFB\xD6\xB9", //  <c=%d>%s%s%s看牌  允许 禁止
                       Literal(asking).c_str())};
}

ChatPosts EnthronementLine(std::string_view emperor, std::int32_t cardId)
{
    return CardLine("\xA1\xBE\xB5\xC7\xBB\xF9\xA1\xBF\xCD\xE6\xBC\xD2<c=%d>%s<c=0>\xB5\xC7\xBB\xF9\xA3\xA1", emperor,
                    cardId); // 【登基】玩家<c=%d>%s<c=0>登基！
}

ChatPosts CardRequestLine(std::string_view emperor, std::int32_t cardId)
{
    return CardLine("\xA1\xBE\xD2\xAA\xC5\xC6\xA1\xBF\xCD\xE6\xBC\xD2<c=%d>%s<c=0>\xD2\xAA\xC5\xC6\xA3\xA1", emperor,
                    cardId); // 【要牌】玩家<c=%d>%s<c=0>要牌！
}

ChatPosts OpenGuardLine(std::string_view guard)
{
    // The first post has no line break; the second finishes the sentence and the line, so the two
    // must stay together and in this order.
    return {FormatText("\xA1\xBE\xB1\xA3\xB7\xB4\xA1\xBF<c=%d>%s<c=0>", kAnnounceColour, Literal(guard).c_str()),
            "\xC3\xF7\xB1\xA3!\r\n"}; // 【保反】<c=%d>%s<c=0> 明保!
}

ChatPosts OpenSoloLine(std::string_view emperor)
{
    return {FormatText("\xA1\xBE\xB1\xA3\xB7\xB4\xA1\xBF<c=%d>%s<c=0>", kAnnounceColour, Literal(emperor).c_str()),
            "\xC3\xF7\xB6\xC0!\r\n"}; // 【保反】<c=%d>%s<c=0> 明独!
}

ChatPosts RoundEndLines(const std::vector<RoundEndRow>& rows)
{
    ChatPosts posts{"\r\n", FormatText(" <c=%d><size=14>===\xB1\xBE\xBE\xD6\xBD\xE1\xCA\xF8===\r\n",
                                       0)}; //  <c=%d><size=14>===本局结束===
    for (const RoundEndRow& row : rows) {
        const int colour = row.own ? kOwnColour : kOtherColour;
        posts.push_back(FormatText(" <c=%d>[%s]", colour, Literal(row.name).c_str()));
        // The padding counts the name as it stands, not as it is written into the markup.
        if (row.name.size() <= kNameColumn - 1) {
            // Starts at the raw name's length, so characters that escaping adds do not shorten the
            // padding.
            for (std::size_t i = row.name.size(); i < kNameColumn; ++i) {
                posts.emplace_back(" ");
            }
        }
        // Zero and gains get an explicit plus sign, so 0 reads "+0"; a loss already carries its
        // minus from %d.
        posts.push_back(FormatText(row.score >= 0 ? "<c=%d>+%d\xB7\xD6\r\n" : "<c=%d>%d\xB7\xD6\r\n", colour,
                                   row.score)); // <c=%d>+%d分 <c=%d>%d分
    }
    posts.emplace_back("\r\n");
    return posts;
}

bool ReadChatBubbleLine(const std::uint8_t* record, std::size_t length, ChatBubbleLine& out)
{
    // At least one byte of text must follow the header, which also makes the fixed-offset reads
    // below stay inside the record.
    if (record == nullptr || length <= kTextOffset) {
        return false;
    }
    if (platform::LoadLe32Signed(record + kKindOffset) != kPlayerChat) {
        return false;
    }
    const auto* text = reinterpret_cast<const char*>(record + kTextOffset);
    const std::size_t room = length - kTextOffset;
    // The search is bounded by the bytes left, so text without a terminator is refused instead of
    // being read past the record.
    const void* end = std::memchr(text, '\0', room);
    if (end == nullptr) {
        return false;
    }
    std::string line(text, static_cast<const char*>(end) - text);
    const std::size_t tag = line.find('>');
    if (tag != std::string::npos) {
        line.erase(0, tag + 1);
    }
    // The size test keeps the unsigned subtraction from wrapping. "<c=255>Hi" followed by CR LF
    // loses its tag, then its last two bytes, and leaves "Hi"; a rest shorter than two bytes gives
    // an empty text and still succeeds.
    line.resize(line.size() >= 2 ? line.size() - 2 : 0);
    // Written only after the checks have passed, so a refused record leaves out untouched.
    out.userId = platform::LoadLe32Signed(record);
    out.text = std::move(line);
    return true;
}

int ChatBubbleSeat(CGameApp& app, const ChatBubbleLine& line)
{
    // The record must be looked up first: an unknown sender and one who is looking on both end
    // here, before a seat is asked for.
    GamePlayerRecord* sender = app.FindPlayer(line.userId);
    if (sender == nullptr || sender->lookOn != 0) {
        return -1;
    }
    return app.GetPlayerSeat(line.userId);
}
