/*
 * Converts the 16-byte notice that a player left, four 32-bit integers in a row, using one offset
 * table for both directions.
 */
#include "framework/core/LobbyPlayerLeft.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

constexpr auto kFields = std::make_tuple(At(&LobbyPlayerLeft::lobbyWindow, 0), At(&LobbyPlayerLeft::userId, 4),
                                         At(&LobbyPlayerLeft::table, 8), At(&LobbyPlayerLeft::seat, 12));
static_assert(FieldBytes<LobbyPlayerLeft>(kFields) == LobbyPlayerLeft::kBytes);

} // namespace

// ReadLobbyCopyData admits type 6 only at exactly kBytes, the length p must have.
LobbyPlayerLeft LobbyPlayerLeft::Read(const std::uint8_t* p)
{
    LobbyPlayerLeft r;
    ReadFields(r, p, kFields);
    return r;
}

void LobbyPlayerLeft::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}
