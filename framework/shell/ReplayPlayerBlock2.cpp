/*
 * Converts a match player's state between the live GameMatchPlayer and a fixed 180-byte block.
 * Read and Write share one field table, so what one stores the other finds at the same offset.
 * FromMatchPlayer fills a block that Write turns into bytes; after Read, ToMatchPlayer puts the
 * values back. A new value needs a place in the table and in both copy methods.
 */
#include "framework/shell/ReplayPlayerBlock2.h"

#include "framework/core/GameMatchPlayer.h"
#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

// The reserved ranges are listed too, so Read followed by Write carries their bytes through.
// zero80 fills bytes 80 to 83, which keeps rankKey at 84.
constexpr auto kFields = std::make_tuple(
    At(&ReplayPlayerBlock2::userId, 0), At(&ReplayPlayerBlock2::flags, 4), At(&ReplayPlayerBlock2::gender, 8),
    At(&ReplayPlayerBlock2::passThrough, 12), At(&ReplayPlayerBlock2::character, 16), At(&ReplayPlayerBlock2::name, 20),
    At(&ReplayPlayerBlock2::secondName, 52), At(&ReplayPlayerBlock2::rankLevel, 68),
    At(&ReplayPlayerBlock2::rankPoints, 72), At(&ReplayPlayerBlock2::nextLevelPoints, 76),
    At(&ReplayPlayerBlock2::zero80, 80), At(&ReplayPlayerBlock2::rankKey, 84), At(&ReplayPlayerBlock2::matchScore, 88),
    At(&ReplayPlayerBlock2::matchSilver, 92), At(&ReplayPlayerBlock2::playerWon, 96),
    At(&ReplayPlayerBlock2::playerLost, 100), At(&ReplayPlayerBlock2::playerDrawn, 104),
    At(&ReplayPlayerBlock2::playerPlayed, 108), At(&ReplayPlayerBlock2::disconnections, 112),
    At(&ReplayPlayerBlock2::zero116, 116));
// Leaving zero80 out of the table would give 176 and stop the build.
static_assert(FieldBytes<ReplayPlayerBlock2>(kFields) == ReplayPlayerBlock2::kBytes);

} // namespace

ReplayPlayerBlock2 ReplayPlayerBlock2::Read(const std::uint8_t* p)
{
    ReplayPlayerBlock2 r;
    ReadFields(r, p, kFields);
    return r;
}

// The buffer at p must have room for kBytes bytes.
void ReplayPlayerBlock2::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}

ReplayPlayerBlock2 ReplayPlayerBlock2::FromMatchPlayer(const GameMatchPlayer& player)
{
    // zero80 and zero116 have no source in the player and stay zero in a newly made block.
    ReplayPlayerBlock2 b;
    b.userId = player.userId;
    b.flags = player.flags;
    b.gender = player.gender;
    b.passThrough = player.passThrough;
    b.character = player.character;
    CopyFieldText(b.name, player.name);
    CopyFieldText(b.secondName, player.secondName);
    b.rankLevel = player.rankLevel;
    b.rankPoints = player.rankPoints;
    b.nextLevelPoints = player.nextLevelPoints;
    b.rankKey = player.rankKey;
    b.matchScore = player.matchScore;
    b.matchSilver = player.matchSilver;
    b.playerWon = player.playerWon;
    b.playerLost = player.playerLost;
    b.playerDrawn = player.playerDrawn;
    b.playerPlayed = player.playerPlayed;
    b.disconnections = player.disconnections;
    return b;
}

// The block holds no seat, so the caller must pair it with the right player; that record must
// exist, as the pointer is used unchecked.
void ReplayPlayerBlock2::ToMatchPlayer(GameMatchPlayer* player) const
{
    player->userId = userId;
    player->flags = flags;
    player->gender = gender;
    player->passThrough = passThrough;
    player->character = character;
    CopyFieldText(player->name, name);
    CopyFieldText(player->secondName, secondName);
    player->rankLevel = rankLevel;
    player->rankPoints = rankPoints;
    player->nextLevelPoints = nextLevelPoints;
    player->rankKey = rankKey;
    player->matchScore = matchScore;
    player->matchSilver = matchSilver;
    player->playerWon = playerWon;
    player->playerLost = playerLost;
    player->playerDrawn = playerDrawn;
    player->playerPlayed = playerPlayed;
    player->disconnections = disconnections;
}
