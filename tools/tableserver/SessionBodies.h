// The bodies the table server reads and writes besides the records that have their own classes:
// the seat head that opens most requests, the 16-byte bodies of the game's own requests (their four
// ints in the order fixed per code), the version reply, the ready, join, leave and offline
// notifications, the chat line as the table gets it, the forced quit's request, answers and end,
// the safe box's requests and notices, and the card holder list. Readers check the length and every chair
// and user before anything is used, and say why they refused a body. Free functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/core/GameWiveRavudu.h"
#include "game/GameRecords.h"

using Body = std::vector<std::uint8_t>;

// Own user, room, table and own chair, as most requests begin.
struct SeatHead {
    std::int32_t userId = 0;
    std::int32_t roomId = 0;
    std::int32_t table = 0;
    std::int32_t chair = 0;
};

// The seat head at the front of a body of at least minLength bytes.
bool ReadSeatHead(std::span<const std::uint8_t> body, std::size_t minLength, SeatHead& out, std::string* why);
// The 16-byte body of a game code sent as a request, in that code's order of the four ints.
bool ReadGameCodeRequest(int code, std::span<const std::uint8_t> body, SeatHead& out, std::string* why);
// True when the head names this user, room, table and chair.
bool HeadMatches(const SeatHead& head, std::int32_t userId, std::int32_t roomId, std::int32_t table, int chair);

// The version reply: major, minor, then zeros to 28 bytes.
Body VersionReplyBody(std::int32_t major, std::int32_t minor);
// The seat head as the ready notification (201160) carries it: the chair at +12.
Body SeatHeadBody(const SeatHead& head);
Body WireBody(const GameWiveRavudu& player);
// The leave notification (211010): {user, seat, ..., +28 table, +32 agreed 0}.
Body LeftBody(std::int32_t userId, int chair, std::int32_t table);
// The offline notification (211240): {user, room, table, chair}.
Body OfflineBody(std::int32_t userId, std::int32_t roomId, std::int32_t table, int chair);
// The chat line to the table (211200): {+0 sender, +8 kind 8, +36 the text, CR LF and a terminator}.
Body ChatLineBody(std::int32_t userId, const std::string& text);
// A line of the server's own in the chat (211200, kind 2): shown as it stands, without a sender.
Body ChatNoticeBody(std::int32_t userId, const std::string& text);

// A request to quit the running round (201212): the seat head, +20 the reason (64 bytes). *relayed
// is the body as the others get it, the reason cut at its field's end; *reason its text.
bool ReadQuitRequest(std::span<const std::uint8_t> body, SeatHead& head, Body& relayed, std::string& reason,
                     std::string* why);
// An answer to another's request to quit (201213): the seat head, +16 the asking user, +20 the
// answer (non-zero: agreed).
bool ReadQuitAnswer(std::span<const std::uint8_t> body, SeatHead& head, std::int32_t& askingUserId, bool& agreed,
                    std::string* why);
// The answer as the table gets it (201213): the answering seat's head, +16 the asking user, +20
// 1 agreed or 0 refused.
Body QuitAnswerBody(const SeatHead& answering, std::int32_t askingUserId, bool agreed);
// The table's game ended because a player left it (211000): {+0 user, +4 chair, +8 1 when it was a
// forced quit, +12 room, +16 table, +20 its score change, +24 its silver change}.
Body GameEndedBody(const SeatHead& leaving, bool forced, std::int32_t scoreChange, std::int32_t silverChange);

// The safe box's balance query (200040) and password check (200043): +0 the user, 76 bytes.
bool ReadSafeBoxRequest(std::span<const std::uint8_t> body, std::int32_t& userId, std::string* why);
// A silver transfer (200041 from the safe box to the table, 200042 back): +0 user, +8 room, +12
// table, +16 seat as a seat head holds them, +20 the amount; 112 bytes.
bool ReadSilverTransfer(std::span<const std::uint8_t> body, SeatHead& head, std::int32_t& amount, std::string* why);
// The safe box's balance record (32 bytes): +0 the user, +4 the balance.
Body SafeBoxBody(std::int32_t userId, std::int32_t balance);
// The silver notice (211600): {+0 user, +4 seat, +8 kind (1 taken from the safe box, 2 stored in
// it), +12 amount, +16 the silver at the table now, +20 the base silver (0: unchanged)}.
Body SilverNoticeBody(const SeatHead& seat, std::int32_t kind, std::int32_t amount, std::int32_t silverNow);

// One int, as the mode (19840352), a chair payload and the emperor's choice carry it.
Body IntBody(std::int32_t value);
// Two ints: the new guard {chair, card id} (19840354), the voice {chair, phrase} (19840343).
Body TwoIntBody(std::int32_t a, std::int32_t b);

// The card holder list (19840344) as one chair may see it: 100 x {id, state, holder}; the ids of the
// cards in the other chairs' hands are -1.
Body HolderListBody(const PlayState& play, int chair);
