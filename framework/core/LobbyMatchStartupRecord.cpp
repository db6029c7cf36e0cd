/*
 * Splits the lobby's match start-up record into its room, table, player and match parts, once the
 * length is known to cover them all.
 */
#include "framework/core/LobbyMatchStartupRecord.h"

#include "platform/ByteOrder.h"

bool LobbyMatchStartupRecord::Parse(const std::uint8_t* record, std::size_t length, LobbyMatchStartupRecord* out,
                                    std::string* error)
{
    // Only a short record is refused; bytes beyond kBytes are ignored. On failure *out is left as
    // it was.
    if (record == nullptr || length < kBytes) {
        *error =
            "the lobby's match start-up record has " + std::to_string(length) + " bytes, not " + std::to_string(kBytes);
        return false;
    }
    LobbyMatchStartupRecord r;
    r.room = GameRoomRecord::Read(record);
    r.noticePeriodSeconds = platform::LoadLe32(record + kNoticePeriodAt);
    r.table = GameTableRecord::Read(record + kTableAt);
    r.own = GamePlayerRecord::Read(record + kPlayerAt);
    r.match = GameMatchRecord::Read(record + kMatchAt);
    *out = r;
    return true;
}
