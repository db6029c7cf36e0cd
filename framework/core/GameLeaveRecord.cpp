/*
 * Converts the 96-byte leave request body to a GameLeaveRecord and back. Read and Write walk the
 * same table of members and byte offsets, so a layout change made in that table reaches both
 * directions at once.
 */
#include "framework/core/GameLeaveRecord.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

constexpr auto kFields = std::make_tuple(At(&GameLeaveRecord::targetUserId, 0), At(&GameLeaveRecord::roomId, 4),
                                         At(&GameLeaveRecord::table, 8), At(&GameLeaveRecord::targetSeat, 12),
                                         At(&GameLeaveRecord::notOwn, 16), At(&GameLeaveRecord::ownTable, 20),
                                         At(&GameLeaveRecord::ownSeat, 24), At(&GameLeaveRecord::ownUserId, 28),
                                         At(&GameLeaveRecord::machineId, 32), At(&GameLeaveRecord::unused64, 64));
static_assert(FieldBytes<GameLeaveRecord>(kFields) == GameLeaveRecord::kBytes);

} // namespace

// No length is passed, so the caller must make sure beforehand that kBytes bytes can be read at p.
GameLeaveRecord GameLeaveRecord::Read(const std::uint8_t* p)
{
    GameLeaveRecord r;
    ReadFields(r, p, kFields);
    return r;
}

void GameLeaveRecord::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}
