/*
 * Translates between flat little-endian bodies and plain values. Readers test the length before
 * the first IntAt, then the chair where the record has one, and return false through Refuse when a
 * test fails. Builders start from a zero-filled body of the record's fixed size and place ints by
 * offset, so whatever they don't write goes out as zero. IntAt and PutInt check no bounds
 * themselves; the length test or the allocation before them is what keeps the offsets inside the
 * body.
 */
#include "tools/tableserver/SessionBodies.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "framework/core/RecordFields.h"
#include "game/GameCodes.h"
#include "platform/ByteOrder.h"

namespace {

constexpr int kChairs = kMrVtChairs;
constexpr std::size_t kVersionReplyBytes = 28;
constexpr std::size_t kLeftBytes = 64;
constexpr std::size_t kChatLineBytes = 128;
constexpr std::size_t kChatTextOffset = 36;
constexpr std::int32_t kChatKindPlayer = 8;
constexpr std::int32_t kChatKindPlain = 2;
// The reason field ends exactly at the record's end: 20 + 64 = 84. A change to one of these three
// sizes must keep that sum, because ReadQuitRequest writes a terminator into the field's last
// byte.
constexpr std::size_t kQuitRequestBytes = 84;
constexpr std::size_t kQuitReasonOffset = 20;
constexpr std::size_t kQuitReasonBytes = 64;
constexpr std::size_t kQuitAnswerBytes = 40;
constexpr std::size_t kGameEndedBytes = 28;
constexpr std::size_t kSafeBoxRequestBytes = 76;
constexpr std::size_t kSilverTransferBytes = 112;
constexpr std::size_t kSafeBoxBytes = 32;
constexpr std::size_t kSilverNoticeBytes = 24;

// The result is false in every case, so a reader can record the reason and leave in one return
// statement. A caller that doesn't want the reason may pass null.
bool Refuse(std::string* why, const char* reason)
{
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

// The body must hold at least offset + 4 bytes.
std::int32_t IntAt(std::span<const std::uint8_t> body, std::size_t offset)
{
    return platform::LoadLe32Signed(body.data() + offset);
}

void PutInt(Body& body, std::size_t offset, std::int32_t value)
{
    platform::StoreLe32(body.data() + offset, value);
}

} // namespace

bool ReadSeatHead(std::span<const std::uint8_t> body, std::size_t minLength, SeatHead& out, std::string* why)
{
    // The head's four ints take 16 bytes, so a smaller minLength is raised to 16. Longer bodies
    // are accepted and their tail is left to the caller.
    if (body.size() < std::max<std::size_t>(minLength, 16)) {
        return Refuse(why, "a body shorter than its record");
    }
    const SeatHead head{IntAt(body, 0), IntAt(body, 4), IntAt(body, 8), IntAt(body, 12)};
    if (head.chair < 0 || head.chair >= kChairs) {
        return Refuse(why, "a chair out of range");
    }
    // Written only after the chair has passed, so a refused body leaves the caller's head as it
    // was.
    out = head;
    return true;
}

bool ReadGameCodeRequest(int code, std::span<const std::uint8_t> body, SeatHead& out, std::string* why)
{
    if (body.size() < 16) {
        return Refuse(why, "a body shorter than its record");
    }
    SeatHead head;
    switch (code) {
    case GM_RESULT_SHOWN:
    case GM_SIGN_IN:
        // These two codes send room, table, user, chair, so the user is read from +8 and the room
        // from +0. The codes below send user, room, table, chair. Only the chair sits at +12 in
        // both, and mixing up the orders would make HeadMatches compare the wrong numbers.
        head = {IntAt(body, 8), IntAt(body, 0), IntAt(body, 4), IntAt(body, 12)};
        break;
    case GM_DEAL_SHOWN:
    case GM_HAND_CHECK:
        head = {IntAt(body, 0), IntAt(body, 4), IntAt(body, 8), IntAt(body, 12)};
        break;
    default:
        return Refuse(why, "not a game request");
    }
    if (head.chair < 0 || head.chair >= kChairs) {
        return Refuse(why, "a chair out of range");
    }
    out = head;
    return true;
}

bool HeadMatches(const SeatHead& head, std::int32_t userId, std::int32_t roomId, std::int32_t table, int chair)
{
    // The readers only check that the chair is in range; whether the head belongs to the sender is
    // decided by this comparison with the values the caller knows.
    return head.userId == userId && head.roomId == roomId && head.table == table && head.chair == chair;
}

Body VersionReplyBody(std::int32_t major, std::int32_t minor)
{
    Body body(kVersionReplyBytes, 0);
    PutInt(body, 0, major);
    PutInt(body, 4, minor);
    return body;
}

Body SeatHeadBody(const SeatHead& head)
{
    // The four ints fill the first 16 bytes and the other 16 stay zero.
    Body body(32, 0);
    PutInt(body, 0, head.userId);
    PutInt(body, 4, head.roomId);
    PutInt(body, 8, head.table);
    PutInt(body, 12, head.chair);
    return body;
}

Body WireBody(const GameWiveRavudu& player)
{
    Body body(GameWiveRavudu::kBytes, 0);
    player.Write(body.data());
    return body;
}

Body LeftBody(std::int32_t userId, int chair, std::int32_t table)
{
    Body body(kLeftBytes, 0);
    PutInt(body, 0, userId);
    PutInt(body, 4, chair);
    PutInt(body, 28, table);
    return body;
}

Body OfflineBody(std::int32_t userId, std::int32_t roomId, std::int32_t table, int chair)
{
    return SeatHeadBody({userId, roomId, table, chair});
}

namespace {

Body ChatBody(std::int32_t userId, std::int32_t kind, const std::string& text)
{
    Body body(kChatLineBytes, 0);
    PutInt(body, 0, userId);
    PutInt(body, 8, kind);
    // The line ends in CR LF, which the table's chat bubble takes off again; a cut keeps whole
    // characters.
    const std::string_view whole(text);
    // The 3 bytes held back are CR, LF and the terminator. That leaves 128 - 36 - 3 = 89 bytes for
    // the text; a full line is then 91 bytes and ends at +126, so the last byte stays zero from
    // the fill.
    const std::string line =
        std::string(whole.substr(0, recordfields::GbkCutLength(whole, kChatLineBytes - kChatTextOffset - 3))) + "\r\n";
    std::memcpy(body.data() + kChatTextOffset, line.data(), line.size());
    return body;
}

} // namespace

Body ChatLineBody(std::int32_t userId, const std::string& text)
{
    return ChatBody(userId, kChatKindPlayer, text);
}

Body ChatNoticeBody(std::int32_t userId, const std::string& text)
{
    return ChatBody(userId, kChatKindPlain, text);
}

bool ReadQuitRequest(std::span<const std::uint8_t> body, SeatHead& head, Body& relayed, std::string& reason,
                     std::string* why)
{
    if (!ReadSeatHead(body, kQuitRequestBytes, head, why)) {
        return false;
    }
    // Exactly 84 bytes are passed on, so extra bytes at the end of a longer request don't reach
    // the other players.
    relayed.assign(body.begin(), body.begin() + kQuitRequestBytes);
    // The terminator goes into the copy before the text is measured, so the relayed record and the
    // reason end at the same place. A field filled to its last byte loses that byte, giving a
    // reason of at most 63 bytes.
    relayed[kQuitReasonOffset + kQuitReasonBytes - 1] = 0;
    const auto* text = reinterpret_cast<const char*>(relayed.data() + kQuitReasonOffset);
    reason.assign(text, strnlen(text, kQuitReasonBytes));
    return true;
}

bool ReadQuitAnswer(std::span<const std::uint8_t> body, SeatHead& head, std::int32_t& askingUserId, bool& agreed,
                    std::string* why)
{
    // 24 bytes reach just past the answer at +20, the last int read here.
    if (!ReadSeatHead(body, 24, head, why)) {
        return false;
    }
    askingUserId = IntAt(body, 16);
    agreed = IntAt(body, 20) != 0;
    return true;
}

Body QuitAnswerBody(const SeatHead& answering, std::int32_t askingUserId, bool agreed)
{
    Body body(kQuitAnswerBytes, 0);
    PutInt(body, 0, answering.userId);
    PutInt(body, 4, answering.roomId);
    PutInt(body, 8, answering.table);
    PutInt(body, 12, answering.chair);
    PutInt(body, 16, askingUserId);
    // The answer goes out as exactly 1 or 0, whatever non-zero value the answering client sent.
    PutInt(body, 20, agreed ? 1 : 0);
    return body;
}

Body GameEndedBody(const SeatHead& leaving, bool forced, std::int32_t scoreChange, std::int32_t silverChange)
{
    // Seven ints fill the 28 bytes completely. The chair comes second here, ahead of room and
    // table, unlike in a seat head, so SeatHeadBody's layout can't be reused.
    Body body(kGameEndedBytes, 0);
    PutInt(body, 0, leaving.userId);
    PutInt(body, 4, leaving.chair);
    PutInt(body, 8, forced ? 1 : 0);
    PutInt(body, 12, leaving.roomId);
    PutInt(body, 16, leaving.table);
    PutInt(body, 20, scoreChange);
    PutInt(body, 24, silverChange);
    return body;
}

bool ReadSafeBoxRequest(std::span<const std::uint8_t> body, std::int32_t& userId, std::string* why)
{
    // The whole 76-byte record is required although only the user at its front is read.
    if (body.size() < kSafeBoxRequestBytes) {
        return Refuse(why, "a body shorter than its record");
    }
    userId = IntAt(body, 0);
    return true;
}

bool ReadSilverTransfer(std::span<const std::uint8_t> body, SeatHead& head, std::int32_t& amount, std::string* why)
{
    if (body.size() < kSilverTransferBytes) {
        return Refuse(why, "a body shorter than its record");
    }
    // The user is at +0 but the room starts at +8, so ReadSeatHead can't read this record; the int
    // at +4 is skipped. The head is assigned before the chair test, so its contents count only
    // when the result is true.
    head = {IntAt(body, 0), IntAt(body, 8), IntAt(body, 12), IntAt(body, 16)};
    if (head.chair < 0 || head.chair >= kChairs) {
        return Refuse(why, "a chair out of range");
    }
    amount = IntAt(body, 20);
    return true;
}

Body SafeBoxBody(std::int32_t userId, std::int32_t balance)
{
    Body body(kSafeBoxBytes, 0);
    PutInt(body, 0, userId);
    PutInt(body, 4, balance);
    return body;
}

Body SilverNoticeBody(const SeatHead& seat, std::int32_t kind, std::int32_t amount, std::int32_t silverNow)
{
    // The base silver at +20 is left at zero from the fill.
    Body body(kSilverNoticeBytes, 0);
    PutInt(body, 0, seat.userId);
    PutInt(body, 4, seat.chair);
    PutInt(body, 8, kind);
    PutInt(body, 12, amount);
    PutInt(body, 16, silverNow);
    return body;
}

Body IntBody(std::int32_t value)
{
    Body body(4, 0);
    PutInt(body, 0, value);
    return body;
}

Body TwoIntBody(std::int32_t a, std::int32_t b)
{
    Body body(8, 0);
    PutInt(body, 0, a);
    PutInt(body, 4, b);
    return body;
}

Body HolderListBody(const PlayState& play, int chair)
{
    Body body(HandCheckBody::kBytes, 0);
    for (int i = 0; i < HandCheckBody::kEntries; ++i) {
        const CardEntry& e = play.entries[i];
        // Only a card still in another chair's hand loses its id; the viewer's own cards and cards
        // in any other state keep theirs. State and holder are sent for hidden cards too, so the
        // viewer can still count how many each chair holds.
        const bool hidden = e.nState == CS_IN_HAND && e.nHolder != chair;
        // Each entry takes 12 bytes, so entry 3 has its id at +36, its state at +40 and its holder
        // at +44.
        PutInt(body, 12 * static_cast<std::size_t>(i), hidden ? -1 : e.nCardID);
        PutInt(body, 12 * static_cast<std::size_t>(i) + 4, e.nState);
        PutInt(body, 12 * static_cast<std::size_t>(i) + 8, e.nHolder);
    }
    return body;
}
