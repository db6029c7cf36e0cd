// MrVtChatLines: the lines the game's table view writes into the side panel's chat about the course
// of a round (who started, who dropped out and came back, the bout and its base, the roles, the
// round's scores), each as the list of texts it posts one by one, and what a player's chat line
// shows in the speech bubble on his board. Names and chat
// words come from other players: they go into the markup only as literal text.
//
// Free functions; user-interface thread (they keep no state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CGameApp;

// The texts of one chat line, posted in order.
using ChatPosts = std::vector<std::string>;

// The match banner at the start of a round of a knockout match.
ChatPosts MatchRoundLine(int round);
// The bout and its base at a game's start: silver in a silver room, else the score.
ChatPosts BoutLine(bool silverRoom, int bout, int base);
// Another player pressed start.
ChatPosts PlayerStartedLine(std::string_view name);
// A player dropped out; came back (in the view's colour for it).
ChatPosts DroppedLine(std::string_view name);
ChatPosts BackLine(int colour, std::string_view name);
// The answer to a request to see the cards.
ChatPosts CardViewAnswerLine(std::string_view answering, bool allowed, std::string_view asking);
// The emperor card shown and a card request granted, with the card's corner picture when the id is
// a card id (0-131).
ChatPosts EnthronementLine(std::string_view emperor, std::int32_t cardId);
ChatPosts CardRequestLine(std::string_view emperor, std::int32_t cardId);
// An open guard (the guard's name) or an open solo (the emperor's name).
ChatPosts OpenGuardLine(std::string_view guard);
ChatPosts OpenSoloLine(std::string_view emperor);

// One chair's part of the round's end.
struct RoundEndRow {
    std::string name;
    bool own = false;
    std::int32_t score = 0; // the score change
};
// The round's end: the heading, one row per chair (the name padded to 19 bytes with posts of one
// space, then the score change), and a blank line.
ChatPosts RoundEndLines(const std::vector<RoundEndRow>& rows);

// The chat record of notification 211200, as the bubble reads it.
struct ChatBubbleLine {
    std::int32_t userId = 0;
    std::string text; // the bubble's text
};
// A player's chat line (kind 8) as its bubble shows it: the text after its first '>' (all of it
// without one), less its last two bytes. False for a record too short, of another kind, or without
// its text's end inside the record.
bool ReadChatBubbleLine(const std::uint8_t* record, std::size_t length, ChatBubbleLine& out);
// The seat whose board shows the line's bubble: the sender's, when the application holds his
// record and he is seated (not looking on); -1 otherwise.
int ChatBubbleSeat(CGameApp& app, const ChatBubbleLine& line);
