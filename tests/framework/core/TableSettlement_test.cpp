// The settlement's arithmetic as tables of cases: the fee of each mode, the loss cap with the
// winners' give-back, the zero-sum guard and the robot's loss softening.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "framework/core/TableSettlement.h"

namespace {

using Seats = std::array<std::int32_t, 5>;

// Joins the first n values with commas, so one comparison of two texts covers all seats and a
// failure prints every seat.
std::string Show(const std::int32_t* values, int n)
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += (i != 0 ? "," : "") + std::to_string(values[i]);
    }
    return text;
}

TEST(TableSettlement, FeeOnWinnings)
{
    struct Case {
        std::int64_t winnings;
        std::int32_t feePer100;
        std::int32_t fee;
    };
    // The fee counts whole hundreds: 150 at 3 pays 3, and winnings of 100 or less pay nothing.
    // Larger winnings multiply the rate, but never beyond 5 per 100: 30000 at 2 pays 300 x 4 =
    // 1200, at 3 it pays 300 x 5 = 1500 rather than 1800, and 40001 at 1 pays 400 x 3 = 1200. A
    // rate of 0 stays free at any size.
    const Case cases[] = {
        {0, 3, 0},         {100, 3, 0},       {101, 3, 3},       {150, 3, 3},
        {150, 7, 5}, // at most 5 per 100
        {10000, 2, 200},   {10001, 1, 100},   {30000, 2, 1200},  {30000, 3, 1500},
        {40001, 1, 1200},  {100000, 1, 5000}, {100001, 1, 5000}, {1'000'000, 1, 50000},
        {1'000'000, 0, 0}, {-500, 3, 0},
    };
    TableFeeRules rules;
    rules.mode = kFeeOnWinnings;
    for (const Case& c : cases) {
        rules.feePer100 = c.feePer100;
        EXPECT_EQ(FeeOnWinnings(c.winnings, rules), c.fee) << c.winnings << " at " << c.feePer100;
    }
}

// One round for five seats: the silver before it and the raw change go in, and the change after
// the fee and the fee itself come out. In each case the expected change is the raw change minus
// that seat's fee.
struct ChangeCase {
    const char* name;
    Seats before;
    Seats change;
    Seats expectChange;
    Seats expectFee;
};

void RunChangeCases(const TableFeeRules& rules, const std::vector<ChangeCase>& cases, bool lastSeatEmpty = false)
{
    for (const ChangeCase& c : cases) {
        SeatAmounts a;
        a.n = 5;
        for (int i = 0; i < 5; ++i) {
            a.before[i] = c.before[i];
            a.change[i] = c.change[i];
            // Only the last seat can be made a non-payer, whatever silver the case gives it.
            a.paying[i] = !(lastSeatEmpty && i == 4);
        }
        // Works in place, lowering the changes and filling in the fees, so each case starts from a
        // new SeatAmounts.
        ChargeFeeOnChanges(a, rules);
        EXPECT_EQ(Show(a.change, 5), Show(c.expectChange.data(), 5)) << c.name;
        EXPECT_EQ(Show(a.fee, 5), Show(c.expectFee.data(), 5)) << c.name;
    }
}

TEST(TableSettlement, WinningsFeeTakesOnlyFromWinners)
{
    TableFeeRules rules;
    rules.mode = kFeeOnWinnings;
    rules.feePer100 = 2;
    // In the first case 300 holds three hundreds and pays 6, while 150 holds one and pays 2. In
    // the second the rate is doubled, so 30000 pays 300 x 4 = 1200. Losers keep their change.
    RunChangeCases(rules, {
                              {"two winners",
                               {500, 500, 500, 500, 500},
                               {300, 150, -200, -250, 0},
                               {294, 148, -200, -250, 0},
                               {6, 2, 0, 0, 0}},
                              {"a big winner",
                               {0, 0, 0, 0, 0},
                               {30000, -10000, -10000, -10000, 0},
                               {28800, -10000, -10000, -10000, 0},
                               {1200, 0, 0, 0, 0}},
                          });
}

TEST(TableSettlement, FixedFeeCollectsWhatAPlayerCannotPayFromTheWinners)
{
    TableFeeRules rules;
    rules.mode = kFeeFixed;
    rules.fixedFee = 10;
    // A seat pays out of its silver before plus its change, so a seat with no change still owes
    // the fee. In the second case seats 0 and 4 have 10 and 6 of their winnings left after their
    // own fee, which together cover the missing 16 exactly. Where no seat has anything, the fee is
    // dropped instead of driving a seat below zero.
    RunChangeCases(rules,
                   {
                       {"everyone pays",
                        {100, 100, 100, 100, 100},
                        {30, -10, -10, -10, 0},
                        {20, -20, -20, -20, -10},
                        {10, 10, 10, 10, 10}},
                       // Seat 1 ends with 4 left and pays 4; seat 2 has nothing left. The 16 missing come
                       // from seat 0 first, then seat 4; seat 3 has no winnings left to give.
                       {"two cannot pay",
                        {100, 24, 20, 100, 100},
                        {20, -20, -20, 10, 16},
                        {0, -24, -20, 0, 0},
                        {20, 4, 0, 10, 16}},
                       {"nobody has winnings left", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
                   });
    // A seat without a playing player neither pays nor leaves its fee to the others.
    RunChangeCases(rules,
                   {{"an empty seat",
                     {100, 100, 100, 100, 0},
                     {30, -10, -10, -10, 0},
                     {20, -20, -20, -20, 0},
                     {10, 10, 10, 10, 0}}},
                   true);
}

TEST(TableSettlement, FeesFromTheSilverBefore)
{
    struct Case {
        int mode;
        std::int32_t silver;
        std::int32_t lowest;
        std::int32_t fee;
    };
    // Fixed fee 30, rate 150 per 10000, minimum 1000.
    const Case cases[] = {
        {kFeeFixedFromSilver, 500, 0, 30},  {kFeeFixedFromSilver, 12, 0, 12},   {kFeeFixedFromSilver, 0, 0, 0},
        {kFeeRateOnLowest, 5000, 1000, 15}, {kFeeRateOnLowest, 5000, 1001, 16}, // ceil(15.015)
        {kFeeRateOnLowest, 10, 4000, 10},   {kFeeRateOnLowest, 5000, 999, 0},   // below the minimum
        {kFeeRateOnLowest, 5000, 0, 0},     {kFeeRateOnEach, 1000, 0, 15},      {kFeeRateOnEach, 999, 0, 0},
        {kFeeRateOnEach, 2001, 0, 31},      {kFeeOnWinnings, 5000, 1000, 0},    {0, 5000, 1000, 0},
    };
    TableFeeRules rules;
    rules.fixedFee = 30;
    rules.rate = 150;
    rules.minimum = 1000;
    // Rate fees round up and never exceed the seat's own silver. 1001 x 150 / 10000 is 15.015 and
    // becomes 16, and a lowest of 4000 would ask 60 of a seat that holds only 10, so it pays 10.
    // The minimum is inclusive: 1000 pays 15 and 999 pays nothing. Modes that do not charge from
    // the silver before give 0 here.
    for (const Case& c : cases) {
        rules.mode = c.mode;
        EXPECT_EQ(FeeFromSilver(c.silver, c.lowest, rules), c.fee)
            << "mode " << c.mode << " silver " << c.silver << " lowest " << c.lowest;
    }
    SeatAmounts a;
    a.n = 5;
    const Seats before = {4000, 1200, 900, 3000, 0};
    for (int i = 0; i < 5; ++i) {
        a.before[i] = before[i];
        a.paying[i] = i != 4;
    }
    rules.mode = kFeeRateOnEach;
    // Each seat pays by its own silver in this mode: 4000 gives 60, 1200 gives 18 and 3000 gives
    // 45, while 900 is under the minimum of 1000. Seat 4 is not paying.
    ChargeFeeFromSilver(a, rules, LowestPositive(a.before, a.paying, 5));
    EXPECT_EQ(Show(a.fee, 5), "60,18,0,45,0");
    rules.mode = kFeeRateOnLowest;
    // The lowest silver among the paying seats is 900, so the minimum has to come down to 900 for
    // any fee to arise. 900 x 150 / 10000 = 13.5 rounds up to 14 for each payer, and these fees
    // replace the ones from the charge before.
    rules.minimum = 900;
    ChargeFeeFromSilver(a, rules, LowestPositive(a.before, a.paying, 5));
    EXPECT_EQ(Show(a.fee, 5), "14,14,14,14,0");
}

TEST(TableSettlement, LossCapGivesTheCutBackFromTheWinners)
{
    struct Case {
        const char* name;
        // When true, a loss is limited by the loser's own silver alone; when false, the lowest
        // positive silver at the table limits it as well.
        bool ownOnly;
        Seats available;
        Seats change;
        Seats expected;
    };
    // Each winner's share of the cut rounds up, so the total may drop slightly below zero but not
    // above it. With own silver as the limit the cut is 400: seat 0 returns ceil(266.7) = 267 and
    // seat 4 ceil(133.3) = 134, leaving 333 and 166 and a sum of -1. With no winners, the cut has
    // nobody to come back from. In the extreme case the cut is one more than INT32_MAX, so it does
    // not fit in 32 bits.
    const Case cases[] = {
        {"nothing to cap",
         false,
         {1000, 1000, 1000, 1000, 1000},
         {300, -100, -100, -100, 0},
         {300, -100, -100, -100, 0}},
        // Lowest positive silver 200: each loser loses at most 200; the 300 cut of seat 1 comes back
        // from seat 0 (ceil(300 x 600 / 900) = 200) and seat 4 (100).
        {"at most the lowest silver",
         false,
         {1000, 1000, 200, 1000, 1000},
         {600, -500, -200, -200, 300},
         {400, -200, -200, -200, 200}},
        {"at most its own silver",
         true,
         {1000, 100, 200, 1000, 1000},
         {600, -500, -200, -200, 300},
         {333, -100, -200, -200, 166}},
        // A seat with nothing loses nothing, even when others have silver.
        {"a loser with no silver", false, {1000, 0, 300, 1000, 1000}, {200, -200, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"winners never go below 0", true, {1000, 0, 0, 1000, 1000}, {10, -500, -500, 0, 0}, {0, 0, 0, 0, 0}},
        {"no winners", true, {50, 50, 50, 50, 50}, {-100, -100, 0, 0, 0}, {-50, -50, 0, 0, 0}},
        {"extreme amounts", true, {INT32_MAX, 0, 5, 5, 5}, {INT32_MAX, INT32_MIN, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // CapLosses changes the array it is given, so it gets a copy and the case stays intact.
        Seats change = c.change;
        CapLosses(change.data(), c.available.data(), 5, c.ownOnly);
        EXPECT_EQ(Show(change.data(), 5), Show(c.expected.data(), 5)) << c.name;
    }
}

TEST(TableSettlement, ZeroSumGuard)
{
    struct Case {
        Seats change;
        Seats fee;
        bool fires;
    };
    // The guard fires when changes plus fees add up to more than 0, that is, when silver would be
    // created: 95 - 100 + 6 = 1 fires, 90 - 100 + 5 = -5 does not. The last case needs a 64-bit
    // sum, because two INT32_MAX wrapped to 32 bits would give -2 and go unnoticed.
    const Case cases[] = {
        {{100, -100, 0, 0, 0}, {0, 0, 0, 0, 0}, false},
        {{90, -100, 0, 0, 0}, {10, 0, 0, 0, 0}, false},
        {{90, -100, 0, 0, 0}, {5, 0, 0, 0, 0}, false}, // silver vanishing is allowed
        {{101, -100, 0, 0, 0}, {0, 0, 0, 0, 0}, true},
        {{95, -100, 0, 0, 0}, {6, 0, 0, 0, 0}, true},
        {{INT32_MAX, INT32_MAX, 0, 0, 0}, {0, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        Seats change = c.change;
        Seats fee = c.fee;
        EXPECT_EQ(ApplyZeroSumGuard(change.data(), fee.data(), 5), c.fires) << Show(c.change.data(), 5);
        if (c.fires) {
            // A firing guard voids the whole round, fees included, rather than correcting single
            // seats.
            EXPECT_EQ(Show(change.data(), 5), "0,0,0,0,0");
            EXPECT_EQ(Show(fee.data(), 5), "0,0,0,0,0");
        } else {
            EXPECT_EQ(change, c.change);
        }
    }
}

TEST(TableSettlement, RobotLossSoftening)
{
    struct Case {
        std::int32_t loss;
        int first;
        int second;
        std::int32_t softened;
    };
    // The first draw decides whether a loss is softened at all, up to 55, and the second by how
    // much: up to 83 a tenth, up to 95 half, from 96 the whole loss. A tenth of 1 would be
    // nothing, hence the step of at least 1 that turns -1 into 0. Gains such as 250 pass through,
    // and INT32_MIN, which has no positive counterpart in 32 bits, must still come out as 0.
    const Case cases[] = {
        {-1, 0, 0, 0},         // grows by at least 1
        {-1000, 56, 0, -1000}, // above the threshold the loss stays
        {-1000, 55, 0, -900},  {-1000, 0, 83, -900}, {-1000, 0, 84, -500}, {-1000, 0, 95, -500},  {-1000, 0, 96, 0},
        {-1000, 0, 99, 0},     {-15, 0, 0, -14},     {250, 0, 0, 250},     {INT32_MIN, 0, 99, 0},
    };
    for (const Case& c : cases) {
        // Both draws are passed in, so the result is repeatable; the thresholds are those of a
        // default-built RobotTiers, and changing its defaults changes these cases.
        EXPECT_EQ(SoftenLossWith(c.loss, c.first, c.second, RobotTiers{}), c.softened)
            << c.loss << " drawn " << c.first << "/" << c.second;
    }
}

} // namespace
