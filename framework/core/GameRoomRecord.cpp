/*
 * Maps the 444-byte room record to and from its struct through one offset table that Read and
 * Write share.
 */
#include "framework/core/GameRoomRecord.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

// The runs named unused are carried as well, so they are kept on a round trip. unused280 covers
// bytes 280 to 291, and LobbyMatchStartupRecord reads its notice period from byte 288, inside that
// run.
constexpr auto kFields = std::make_tuple(
    At(&GameRoomRecord::roomId, 0), At(&GameRoomRecord::unused4, 4), At(&GameRoomRecord::noticeNumber, 12),
    At(&GameRoomRecord::flags12, 16), At(&GameRoomRecord::zoneName, 20), At(&GameRoomRecord::advertHost, 84),
    At(&GameRoomRecord::noticeHost, 148), At(&GameRoomRecord::roomName, 212), At(&GameRoomRecord::signInValue, 276),
    At(&GameRoomRecord::unused280, 280), At(&GameRoomRecord::flags13, 292), At(&GameRoomRecord::matchRoomValue, 296),
    At(&GameRoomRecord::unused300, 300), At(&GameRoomRecord::enterRoomValue, 304), At(&GameRoomRecord::flags14, 308),
    At(&GameRoomRecord::unused312, 312), At(&GameRoomRecord::hasTitleList, 320), At(&GameRoomRecord::unused324, 324),
    At(&GameRoomRecord::roomListCount, 328), At(&GameRoomRecord::unused332, 332));
static_assert(FieldBytes<GameRoomRecord>(kFields) == GameRoomRecord::kBytes);

} // namespace

// The caller guarantees kBytes readable bytes at p, as LobbyMatchStartupRecord::Parse does with
// its length check.
GameRoomRecord GameRoomRecord::Read(const std::uint8_t* p)
{
    GameRoomRecord r;
    ReadFields(r, p, kFields);
    return r;
}

void GameRoomRecord::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}
