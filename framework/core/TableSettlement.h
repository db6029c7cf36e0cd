// The arithmetic of a table's settlement: the loss cap with its give-back from the winners, the
// table fee of each fee mode, the zero-sum guard and the softening of a robot's loss. The functions
// work on the first n entries of per-seat arrays (n at most eight) in 64-bit arithmetic and keep
// every amount inside an int. Free functions without shared state; any thread.
#pragma once

#include <cstdint>

// How a finished game's table fee is charged.
enum TableFeeMode : int {
    kFeeFixed = 1,           // a fixed fee per player, out of its change
    kFeeOnWinnings = 6,      // a fee per 100 of winnings
    kFeeFixedFromSilver = 7, // a fixed fee out of everyone's silver before the game
    kFeeRateOnLowest = 8,    // a rate on the lowest silver, from everyone
    kFeeRateOnEach = 9,      // a rate on each player's own silver
};

struct TableFeeRules {
    int mode = 0;
    std::int32_t feePer100 = 0; // mode 6
    std::int32_t fixedFee = 0;  // modes 1 and 7
    std::int32_t rate = 0;      // modes 8 and 9, per 10000
    std::int32_t minimum = 0;   // modes 8 and 9: no fee below this silver
    std::int32_t capPer100 = 5; // mode 6: at most this per 100 of winnings
};

// The amounts of one settlement: silver before, silver change and fee per seat; paying marks the
// seats that take part (a seated, playing player).
struct SeatAmounts {
    static constexpr int kSeats = 8;
    int n = 0;
    std::int32_t before[kSeats] = {};
    std::int32_t change[kSeats] = {};
    std::int32_t fee[kSeats] = {};
    bool paying[kSeats] = {};
};

// Caps each loss of change[] against available[]: at most the loser's own amount (ownOnly) or the
// lowest positive amount among the seats, and never more than the loser has. Each cut d of a loss is
// given back by every winner j as ceil(d x w[j] / W) of its winnings, w and W the winnings and their
// sum before the cap; no winner goes below 0.
void CapLosses(std::int32_t* change, const std::int32_t* available, int n, bool ownOnly);

// Mode 6 for one winner of b: (fee per 100) x (b / 100) when b > 100, times ceil(b / 20000) above
// 10000 or 5 above 100000, at most capPer100 x (b / 100); 0 for b <= 100.
std::int32_t FeeOnWinnings(std::int64_t b, const TableFeeRules& rules);
// Modes 6 and 1 on the changes (the change falls by the fee). Mode 1: each paying seat pays
// min(change + before, fixed fee), and what one could not pay is taken in seat order from the
// paying seats whose change is still positive.
void ChargeFeeOnChanges(SeatAmounts& amounts, const TableFeeRules& rules);
// Modes 7-9 from the silver before (fee[] only; the caller caps the losses against what is left and
// lowers the changes). lowestPositive is the lowest positive silver that mode 8 charges on.
void ChargeFeeFromSilver(SeatAmounts& amounts, const TableFeeRules& rules, std::int32_t lowestPositive);
// The fee of modes 7-9 of one seat with silver s; lowest is mode 8's base.
std::int32_t FeeFromSilver(std::int32_t silver, std::int32_t lowest, const TableFeeRules& rules);
// The lowest positive value of the marked entries; 0 when there is none.
std::int32_t LowestPositive(const std::int32_t* values, const bool* marked, int n);
// When the fees and the changes add up to more than 0, every change and fee becomes 0: a settlement
// never makes silver. True when it did so.
bool ApplyZeroSumGuard(std::int32_t* change, std::int32_t* fee, int n);

// The tiers of a robot's loss softening: above the threshold the loss stays; below it the second
// draw picks the cut by the cumulative weights.
struct RobotTiers {
    int threshold = 55;
    int weights[3] = {84, 12, 4};
    int cuts[3] = {10, 50, 100}; // per cent
};
// A loss c softened with the two draws (each 0-99): c grows by max(1, -c x cut / 100) when the first
// draw is at most the threshold; any other change is returned as it is.
std::int32_t SoftenLossWith(std::int32_t c, int firstDraw, int secondDraw, const RobotTiers& tiers);

// An int64 held to the range of an int.
std::int32_t ClampToInt(std::int64_t value);
