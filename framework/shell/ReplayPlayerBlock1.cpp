/*
 * Converts a player's state between the live GamePlayerRecord and a fixed 192-byte block. One
 * field table drives both Read and Write, so the two directions agree on the byte layout.
 * FromPlayer and Write lead from the record to bytes; Read and ToPlayer lead back. The copies in
 * FromPlayer and ToPlayer must stay in step, or a value is stored but not restored.
 */
#include "framework/shell/ReplayPlayerBlock1.h"

#include "framework/core/GamePlayerRecord.h"
#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

// Offsets are positions in the stored block, so moving one changes how existing replays are read.
// Each entry starts where the one before ends: name at 28 takes 32 bytes, which puts secondName at
// 60.
constexpr auto kFields = std::make_tuple(
    At(&ReplayPlayerBlock1::userId, 0), At(&ReplayPlayerBlock1::flags, 4), At(&ReplayPlayerBlock1::state, 8),
    At(&ReplayPlayerBlock1::seat, 12), At(&ReplayPlayerBlock1::gender, 16), At(&ReplayPlayerBlock1::passThrough, 20),
    At(&ReplayPlayerBlock1::character, 24), At(&ReplayPlayerBlock1::name, 28), At(&ReplayPlayerBlock1::secondName, 60),
    At(&ReplayPlayerBlock1::silver, 76), At(&ReplayPlayerBlock1::level, 80), At(&ReplayPlayerBlock1::levelTitle, 84),
    At(&ReplayPlayerBlock1::score, 100), At(&ReplayPlayerBlock1::disconnections, 104),
    At(&ReplayPlayerBlock1::won, 108), At(&ReplayPlayerBlock1::lost, 112), At(&ReplayPlayerBlock1::drawn, 116),
    At(&ReplayPlayerBlock1::played, 120), At(&ReplayPlayerBlock1::experienceSeconds, 124),
    At(&ReplayPlayerBlock1::zero128, 128));
// Catches a field left out of the table: without zero128 the sum would be 128, not 192.
static_assert(FieldBytes<ReplayPlayerBlock1>(kFields) == ReplayPlayerBlock1::kBytes);

} // namespace

// The caller must have checked that kBytes bytes are readable at p, since no length is passed.
ReplayPlayerBlock1 ReplayPlayerBlock1::Read(const std::uint8_t* p)
{
    ReplayPlayerBlock1 r;
    ReadFields(r, p, kFields);
    return r;
}

void ReplayPlayerBlock1::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}

ReplayPlayerBlock1 ReplayPlayerBlock1::FromPlayer(const GamePlayerRecord& player)
{
    // zero128 is not set below and keeps its zero initializer.
    ReplayPlayerBlock1 b;
    b.userId = player.userId;
    b.flags = player.flags;
    b.state = player.state;
    b.seat = player.seat;
    b.gender = player.gender;
    b.passThrough = player.passThrough;
    b.character = player.character;
    CopyFieldText(b.name, player.name);
    CopyFieldText(b.secondName, player.secondName);
    b.silver = player.silver;
    b.level = player.level;
    CopyFieldText(b.levelTitle, player.levelTitle);
    b.score = player.score;
    b.disconnections = player.disconnections;
    b.won = player.won;
    b.lost = player.lost;
    b.drawn = player.drawn;
    b.played = player.played;
    b.experienceSeconds = player.experienceSeconds;
    return b;
}

void ReplayPlayerBlock1::ToPlayer(GamePlayerRecord* player) const
{
    player->userId = userId;
    player->flags = flags;
    player->state = state;
    player->seat = seat;
    player->gender = gender;
    player->passThrough = passThrough;
    player->character = character;
    // The record's other fields are left alone, so the target must already be a valid record.
    CopyFieldText(player->name, name);
    CopyFieldText(player->secondName, secondName);
    player->silver = silver;
    player->level = level;
    CopyFieldText(player->levelTitle, levelTitle);
    player->score = score;
    player->disconnections = disconnections;
    player->won = won;
    player->lost = lost;
    player->drawn = drawn;
    player->played = played;
    player->experienceSeconds = experienceSeconds;
}
