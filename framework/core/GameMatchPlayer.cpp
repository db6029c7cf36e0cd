/*
 * Converts one 288-byte match player between its struct and its bytes. A single table of members
 * and offsets drives both Read and Write, so the layout is stated once for the two.
 */
#include "framework/core/GameMatchPlayer.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

// This layout is not that of GamePlayerRecord: secondName takes 32 bytes here, from 52 to 84,
// against 16 there, and gender stands at 8 instead of 68. Bytes of one kind must not be read as
// the other.
constexpr auto kFields = std::make_tuple(
    At(&GameMatchPlayer::userId, 0), At(&GameMatchPlayer::flags, 4), At(&GameMatchPlayer::gender, 8),
    At(&GameMatchPlayer::passThrough, 12), At(&GameMatchPlayer::character, 16), At(&GameMatchPlayer::name, 20),
    At(&GameMatchPlayer::secondName, 52), At(&GameMatchPlayer::unused84, 84), At(&GameMatchPlayer::value88, 88),
    At(&GameMatchPlayer::unused92, 92), At(&GameMatchPlayer::rankLevel, 96), At(&GameMatchPlayer::rankPoints, 100),
    At(&GameMatchPlayer::unused104, 104), At(&GameMatchPlayer::won, 108), At(&GameMatchPlayer::lost, 112),
    At(&GameMatchPlayer::drawn, 116), At(&GameMatchPlayer::detail120, 120), At(&GameMatchPlayer::detail124, 124),
    At(&GameMatchPlayer::unused128, 128), At(&GameMatchPlayer::rankKey, 184), At(&GameMatchPlayer::matchScore, 188),
    At(&GameMatchPlayer::matchSilver, 192), At(&GameMatchPlayer::playerWon, 196), At(&GameMatchPlayer::playerLost, 200),
    At(&GameMatchPlayer::playerDrawn, 204), At(&GameMatchPlayer::playerPlayed, 208),
    At(&GameMatchPlayer::disconnections, 212), At(&GameMatchPlayer::experienceSeconds, 216),
    At(&GameMatchPlayer::unused220, 220), At(&GameMatchPlayer::nextLevelPoints, 264),
    At(&GameMatchPlayer::unused268, 268));
// Changing kBytes without changing the table stops the build here.
static_assert(FieldBytes<GameMatchPlayer>(kFields) == GameMatchPlayer::kBytes);

} // namespace

GameMatchPlayer GameMatchPlayer::Read(const std::uint8_t* p)
{
    GameMatchPlayer r;
    ReadFields(r, p, kFields);
    return r;
}

void GameMatchPlayer::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}
