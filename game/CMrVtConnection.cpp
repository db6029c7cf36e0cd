/*
 * Sends the game's own requests, which differ only in their code; SendSeatRequest reads the
 * identity from the application at each call, so a changed seat or table is picked up.
 */
#include "game/CMrVtConnection.h"

#include <string>

#include "framework/core/CGameApp.h"
#include "game/GameCodes.h"

CMrVtConnection::~CMrVtConnection() = default;

int CMrVtConnection::SendResultShown()
{
    return SendSeatRequest(GM_RESULT_SHOWN);
}

int CMrVtConnection::SendDealDone()
{
    return SendSeatRequest(GM_DEAL_SHOWN);
}

int CMrVtConnection::SendHandCheck()
{
    return SendSeatRequest(GM_HAND_CHECK);
}

int CMrVtConnection::SendSignInClaim()
{
    return SendSeatRequest(GM_SIGN_IN);
}

int CMrVtConnection::SendSeatRequest(int code)
{
    CGameApp& app = GetApp();
    // The code is also given to the body builder, because the order of the fields depends on it.
    const std::string body = GameRequestBody(code, app.GetRoomId(), app.GetTableId(), app.GetUserId(), app.GetSeatNo());
    std::int32_t length = static_cast<std::int32_t>(body.size());
    std::int32_t result = 0;
    return ProcoessRequest(nullptr, code, &length, body.data(), &result, nullptr, 0);
}
