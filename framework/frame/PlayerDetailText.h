// The texts of the player detail box: the rates (a player who has played nothing shows "0.00%"
// for breaks and "100%" for wins, rather than a division by zero) and the lines of the lobby form
// in their order (a silver room puts the silver first). Texts are GBK. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GamePlayerRecord;

// won / (won + lost + drawn) as "%.2f%%", or "100%" when no game was played.
std::string WinRateText(std::int64_t won, std::int64_t lost, std::int64_t drawn);
// breaks / (won + lost + drawn) as "%.2f%%", or "0.00%" when no game was played.
std::string BreakRateText(std::int64_t breaks, std::int64_t won, std::int64_t lost, std::int64_t drawn);
// The eleven lines of the lobby form, one every 18 pixels from y 70.
std::vector<std::string> LobbyDetailLines(const GamePlayerRecord& player, bool silverRoom);
