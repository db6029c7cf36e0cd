/*
 * Sends a call to another player, then feeds the local notification handler a record of the same
 * call. The send's result is dropped, so true means only that there was a connection.
 */
#include "framework/panel/PlayerCall.h"

#include <cstdint>

#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/CGameNotify.h"
#include "framework/core/RecordFields.h"

bool CallPlayer(CGameApp& app, std::int32_t targetUserId)
{
    CGameConnection* connection = app.GetConnection();
    if (connection == nullptr) {
        return false;
    }
    (void)connection->SendCallSeat(targetUserId);
    CGameNotify* notify = app.GetNotify();
    if (notify == nullptr) {
        return true;
    }
    // Six 4-byte fields fill bytes 0 to 23; the initializer keeps bytes 24 to 39 zero.
    std::uint8_t record[40] = {};
    recordfields::PutInt(record, 0, app.GetUserId());
    recordfields::PutInt(record, 4, app.GetRoomId());
    recordfields::PutInt(record, 8, app.GetTableId());
    recordfields::PutInt(record, 12, app.GetSeatNo());
    recordfields::PutInt(record, 16, targetUserId);
    recordfields::PutInt(record, 20, app.GetPlayerSeat(targetUserId));
    (void)notify->OnPlayerCall(record, sizeof record);
    return true;
}
