/*
 * Moves a match detail between its 160-byte body and the struct through one table of member
 * offsets, shared by reading and writing so that both directions keep the same layout. FromBody
 * checks the body and hands it to Read; FromMatchPlayer fills the struct straight from a player.
 */
#include "framework/frame/MatchDetailRecord.h"

#include <cstring>

#include "framework/core/GameMatchPlayer.h"
#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

// Each entry ties a member to its byte offset, arrays as a whole: extra4 takes bytes 4 to 15, so
// character starts at 16, and name takes 20 to 51, so secondName starts at 52.
constexpr auto kFields = std::make_tuple(
    At(&MatchDetailRecord::userId, 0), At(&MatchDetailRecord::extra4, 4), At(&MatchDetailRecord::character, 16),
    At(&MatchDetailRecord::name, 20), At(&MatchDetailRecord::secondName, 52), At(&MatchDetailRecord::rankLevel, 68),
    At(&MatchDetailRecord::rankPoints, 72), At(&MatchDetailRecord::nextLevelPoints, 76),
    At(&MatchDetailRecord::won, 80), At(&MatchDetailRecord::lost, 84), At(&MatchDetailRecord::drawn, 88),
    At(&MatchDetailRecord::extra92, 92), At(&MatchDetailRecord::zero100, 100), At(&MatchDetailRecord::extra104, 104),
    At(&MatchDetailRecord::matchWon, 116), At(&MatchDetailRecord::matchLost, 120),
    At(&MatchDetailRecord::matchDrawn, 124), At(&MatchDetailRecord::extra128, 128),
    At(&MatchDetailRecord::unused136, 136));
// Stops the build when the table's fields do not add up to 160 bytes, as when a new member is left
// out of it.
static_assert(FieldBytes<MatchDetailRecord>(kFields) == MatchDetailRecord::kBytes);

} // namespace

std::optional<MatchDetailRecord> MatchDetailRecord::FromBody(const std::uint8_t* body, std::size_t length)
{
    // A longer body is accepted and its tail ignored. Read and Write make no such check: their
    // pointer must cover kBytes.
    if (body == nullptr || length < kBytes) {
        return std::nullopt;
    }
    return Read(body);
}

MatchDetailRecord MatchDetailRecord::FromMatchPlayer(const GameMatchPlayer& player)
{
    // zero100 and unused136 are not set below and keep the zeros of their initialisers.
    MatchDetailRecord r;
    r.userId = player.userId;
    r.extra4[0] = player.flags;
    r.extra4[1] = player.gender;
    r.extra4[2] = player.passThrough;
    r.character = player.character;
    // Copies the whole array, not just up to the text's end, so the player's array must be at
    // least as long as the record's.
    std::memcpy(r.name, player.name, sizeof r.name);
    std::memcpy(r.secondName, player.secondName, sizeof r.secondName);
    r.rankLevel = player.rankLevel;
    r.rankPoints = player.rankPoints;
    r.nextLevelPoints = player.nextLevelPoints;
    r.won = player.won;
    r.lost = player.lost;
    r.drawn = player.drawn;
    r.extra92[0] = player.detail120;
    r.extra92[1] = player.detail124;
    r.extra104[0] = player.rankKey;
    r.extra104[1] = player.matchScore;
    r.extra104[2] = player.matchSilver;
    r.matchWon = player.playerWon;
    r.matchLost = player.playerLost;
    r.matchDrawn = player.playerDrawn;
    r.extra128[0] = player.playerPlayed;
    r.extra128[1] = player.disconnections;
    return r;
}

MatchDetailRecord MatchDetailRecord::Read(const std::uint8_t* p)
{
    MatchDetailRecord r;
    ReadFields(r, p, kFields);
    return r;
}

void MatchDetailRecord::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}

std::string MatchDetailRecord::Name() const
{
    return FieldText(name);
}
