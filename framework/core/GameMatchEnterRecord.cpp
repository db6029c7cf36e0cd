/*
 * Converts the 176-byte match enter request between its struct and its bytes. Read and Write share
 * one offset table, so they cannot disagree about where a member stands.
 */
#include "framework/core/GameMatchEnterRecord.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

// Each offset is the previous one plus that member's size: machineId starts at 28 and takes 32
// bytes, so lookOn stands at 60.
constexpr auto kFields = std::make_tuple(
    At(&GameMatchEnterRecord::userId, 0), At(&GameMatchEnterRecord::flags, 4), At(&GameMatchEnterRecord::gameId, 8),
    At(&GameMatchEnterRecord::matchValue, 12), At(&GameMatchEnterRecord::roomId, 16),
    At(&GameMatchEnterRecord::table, 20), At(&GameMatchEnterRecord::seat, 24), At(&GameMatchEnterRecord::machineId, 28),
    At(&GameMatchEnterRecord::lookOn, 60), At(&GameMatchEnterRecord::matchRoomValue, 64),
    At(&GameMatchEnterRecord::enterRoomValue, 68), At(&GameMatchEnterRecord::unused72, 72));
static_assert(FieldBytes<GameMatchEnterRecord>(kFields) == GameMatchEnterRecord::kBytes);

} // namespace

GameMatchEnterRecord GameMatchEnterRecord::Read(const std::uint8_t* p)
{
    GameMatchEnterRecord r;
    ReadFields(r, p, kFields);
    return r;
}

void GameMatchEnterRecord::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}
