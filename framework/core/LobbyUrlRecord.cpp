/*
 * Reads and writes the lobby's page record through one field table, so both directions use the
 * same offsets.
 */
#include "framework/core/LobbyUrlRecord.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

constexpr auto kFields =
    std::make_tuple(At(&LobbyUrlRecord::mainWindow, 0), At(&LobbyUrlRecord::userId, 4), At(&LobbyUrlRecord::gameId, 8),
                    At(&LobbyUrlRecord::roomId, 12), At(&LobbyUrlRecord::value, 16), At(&LobbyUrlRecord::url, 20),
                    At(&LobbyUrlRecord::unused276, 276));
// 20 bytes of integers, 256 of url and 268 unused make 544; a field left out of the table stops
// the build.
static_assert(FieldBytes<LobbyUrlRecord>(kFields) == LobbyUrlRecord::kBytes);

} // namespace

LobbyUrlRecord LobbyUrlRecord::Read(const std::uint8_t* p)
{
    LobbyUrlRecord r;
    ReadFields(r, p, kFields);
    return r;
}

void LobbyUrlRecord::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}

std::string LobbyUrlRecord::Url() const
{
    return FieldText(url);
}
