// What the stand-ins of this machine (the table server and the stand-in lobby) give a player whom no
// record of the platform describes, so that the player holds the same wherever it is shown.
// Free functions and constants; any thread.
#pragma once

#include <cstdint>

// The silver a stand-in player brings to the table.
inline constexpr std::int32_t kStandInPlayerSilver = 10000;
