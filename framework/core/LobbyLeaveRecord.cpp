/*
 * Converts the 188-byte leave record in both directions through one offset table.
 */
#include "framework/core/LobbyLeaveRecord.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

// Ten integers fill bytes 0 to 39 and unused40 the other 37 * 4 = 148, which makes 188. The two
// required version numbers are not adjacent: major is at 16, minor at 32.
constexpr auto kFields = std::make_tuple(
    At(&LobbyLeaveRecord::reason, 0), At(&LobbyLeaveRecord::userId, 4), At(&LobbyLeaveRecord::table, 8),
    At(&LobbyLeaveRecord::seat, 12), At(&LobbyLeaveRecord::requiredMajor, 16), At(&LobbyLeaveRecord::lookOn, 20),
    At(&LobbyLeaveRecord::playingAtBreak, 24), At(&LobbyLeaveRecord::gameId, 28),
    At(&LobbyLeaveRecord::requiredMinor, 32), At(&LobbyLeaveRecord::roomId, 36), At(&LobbyLeaveRecord::unused40, 40));
static_assert(FieldBytes<LobbyLeaveRecord>(kFields) == LobbyLeaveRecord::kBytes);

} // namespace

LobbyLeaveRecord LobbyLeaveRecord::Read(const std::uint8_t* p)
{
    LobbyLeaveRecord r;
    ReadFields(r, p, kFields);
    return r;
}

void LobbyLeaveRecord::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}
