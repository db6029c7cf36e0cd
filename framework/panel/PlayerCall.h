// PlayerCall: what the user list and the match list do when the player calls another player.
// Free functions; user-interface thread.
#pragma once

#include <cstdint>

class CGameApp;

// Sends the call request for the target (without waiting for a reply) and shows the own call at
// once, as if its notification had come back: the dispatcher gets the 40-byte record {own user id,
// room id, table id, own seat, target user id, target seat, zeros}. False, with nothing shown, when
// the application has no connection.
bool CallPlayer(CGameApp& app, std::int32_t targetUserId);
