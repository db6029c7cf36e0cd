/*
 * Converts the enter request between its struct and its 108 bytes, with one offset table serving
 * both Read and Write.
 */
#include "framework/core/GameEnterRecord.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

// The unused ranges are listed too, so their bytes are carried along and the sum below comes out:
// nine 4-byte numbers, 32 bytes of id and 40 unused make 108.
constexpr auto kFields = std::make_tuple(
    At(&GameEnterRecord::userId, 0), At(&GameEnterRecord::flags, 4), At(&GameEnterRecord::gameId, 8),
    At(&GameEnterRecord::roomId, 12), At(&GameEnterRecord::table, 16), At(&GameEnterRecord::seat, 20),
    At(&GameEnterRecord::machineId, 24), At(&GameEnterRecord::lookOn, 56), At(&GameEnterRecord::unused60, 60),
    At(&GameEnterRecord::enterExtra, 72), At(&GameEnterRecord::unused76, 76), At(&GameEnterRecord::roomValue, 88),
    At(&GameEnterRecord::unused92, 92));
static_assert(FieldBytes<GameEnterRecord>(kFields) == GameEnterRecord::kBytes);

} // namespace

GameEnterRecord GameEnterRecord::Read(const std::uint8_t* p)
{
    GameEnterRecord r;
    ReadFields(r, p, kFields);
    return r;
}

void GameEnterRecord::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}
