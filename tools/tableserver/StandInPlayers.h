// What the stand-ins of this machine (the table server and the stand-in lobby) give a player whom no
// record of the platform describes: one name and one amount of silver, so that the player is named
// and holds the same at the table, in the lobby's records, in the match and in the replays.
// Free functions; any thread.
#pragma once

#include <cstdint>
#include <string>

// The silver a stand-in player brings to the table.
inline constexpr std::int32_t kStandInPlayerSilver = 10000;

// The name of a stand-in player, GBK: "玩家" and its user id.
inline std::string StandInPlayerName(std::int32_t userId)
{
    return "\xCD\xE6\xBC\xD2" + std::to_string(userId); // 玩家
}
