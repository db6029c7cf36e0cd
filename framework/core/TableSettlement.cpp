/*
 * Does the money arithmetic of a settlement: caps losses, charges fees, cancels a result that
 * would create money, and softens a loss by given draws. Sums and products are worked out in 64
 * bits, and results are mostly brought back to 32 through ClampToInt. Seat loops clamp n to
 * SeatAmounts::kSeats. Fees come by two routes, chosen by rules.mode: ChargeFeeOnChanges takes
 * them out of the changes, while ChargeFeeFromSilver works them out from the silver held before
 * and leaves the changes alone.
 */
#include "framework/core/TableSettlement.h"

#include <algorithm>
#include <climits>

namespace {

// ceil(a / b) for a >= 0 and b > 0.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b)
{
    return (a + b - 1) / b;
}

// ceil(x x rate / 10000), never negative.
std::int64_t RateOf(std::int64_t x, std::int64_t rate)
{
    // The rate is in ten-thousandths: 250 at rate 150 is 3.75 and gives 4.
    const std::int64_t product = x * rate;
    return product <= 0 ? 0 : CeilDiv(product, 10000);
}

} // namespace

std::int32_t ClampToInt(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::int32_t LowestPositive(const std::int32_t* values, const bool* marked, int n)
{
    // 0 doubles as "none found yet", so it is also the result when no marked value is positive. A
    // null marked counts every seat.
    std::int32_t lowest = 0;
    for (int i = 0; i < n; ++i) {
        if ((marked == nullptr || marked[i]) && values[i] > 0 && (lowest == 0 || values[i] < lowest)) {
            lowest = values[i];
        }
    }
    return lowest;
}

void CapLosses(std::int32_t* change, const std::int32_t* available, int n, bool ownOnly)
{
    n = std::clamp(n, 0, SeatAmounts::kSeats);
    // The winnings are noted before any cut, so each capped loser's cut is shared by the original
    // proportions, not by changes already reduced for an earlier loser.
    std::int64_t winnings[SeatAmounts::kSeats] = {};
    std::int64_t total = 0;
    for (int i = 0; i < n; ++i) {
        winnings[i] = std::max<std::int64_t>(change[i], 0);
        total += winnings[i];
    }
    const std::int32_t lowest = LowestPositive(available, nullptr, n);
    for (int i = 0; i < n; ++i) {
        if (change[i] >= 0) {
            continue;
        }
        // A loser never pays more than it has, whichever rule caps it.
        const std::int64_t own = std::max<std::int64_t>(available[i], 0);
        const std::int64_t limit = ownOnly ? own : std::min<std::int64_t>(lowest, own);
        // Widened before the sign is turned, since the lowest 32-bit value has no positive
        // counterpart.
        const std::int64_t loss = -static_cast<std::int64_t>(change[i]);
        if (loss <= limit) {
            continue;
        }
        const std::int64_t cut = loss - limit;
        change[i] = ClampToInt(-limit);
        if (total <= 0) {
            continue;
        }
        for (int j = 0; j < n; ++j) {
            if (winnings[j] > 0) {
                // Each winner gives back its share of the cut, rounded up. With changes 300, -500,
                // 200 and a limit of 200, the cut is 300 and the winners give back 180 and 120,
                // leaving 120, -200, 80.
                const std::int64_t back = CeilDiv(cut * winnings[j], total);
                change[j] = ClampToInt(std::max<std::int64_t>(change[j] - back, 0));
            }
        }
    }
}

std::int32_t FeeOnWinnings(std::int64_t b, const TableFeeRules& rules)
{
    if (b <= 100) {
        return 0;
    }
    // Only full hundreds count. With feePer100 2 and capPer100 5, winnings of 25050 give 250 x 2 =
    // 500, doubled by ceil(25050 / 20000) to 1000, under the cap of 1250. The factor reaches 5 at
    // 100000 and stays there.
    const std::int64_t hundreds = b / 100;
    std::int64_t fee = static_cast<std::int64_t>(rules.feePer100) * hundreds;
    if (b > 100000) {
        fee *= 5;
    } else if (b > 10000) {
        fee *= CeilDiv(b, 20000);
    }
    fee = std::min(fee, static_cast<std::int64_t>(rules.capPer100) * hundreds);
    return ClampToInt(std::max<std::int64_t>(fee, 0));
}

void ChargeFeeOnChanges(SeatAmounts& a, const TableFeeRules& rules)
{
    const int n = std::clamp(a.n, 0, SeatAmounts::kSeats);
    if (rules.mode == kFeeOnWinnings) {
        for (int i = 0; i < n; ++i) {
            if (a.paying[i] && a.change[i] > 0) {
                const std::int32_t fee = FeeOnWinnings(a.change[i], rules);
                a.change[i] -= fee;
                a.fee[i] = ClampToInt(static_cast<std::int64_t>(a.fee[i]) + fee);
            }
        }
        return;
    }
    if (rules.mode != kFeeFixed) {
        return;
    }
    const std::int64_t fixed = std::max<std::int32_t>(rules.fixedFee, 0);
    std::int64_t shortfall = 0;
    for (int i = 0; i < n; ++i) {
        if (!a.paying[i]) {
            continue;
        }
        // What the seat has after the settlement; it pays no more than that. With 30 before, a
        // change of -10 and a fixed fee of 50, it pays 20 and adds 30 to the shortfall.
        const std::int64_t left = static_cast<std::int64_t>(a.change[i]) + a.before[i];
        const std::int64_t pay = std::clamp<std::int64_t>(left, 0, fixed);
        a.change[i] = ClampToInt(a.change[i] - pay);
        a.fee[i] = ClampToInt(a.fee[i] + pay);
        shortfall += fixed - pay;
    }
    // Paying winners cover the shortfall in seat order, each down to a change of 0 at most. What
    // they cannot cover is not collected.
    for (int j = 0; j < n && shortfall > 0; ++j) {
        if (a.paying[j] && a.change[j] > 0) {
            const std::int64_t take = std::min<std::int64_t>(shortfall, a.change[j]);
            a.change[j] = ClampToInt(a.change[j] - take);
            a.fee[j] = ClampToInt(a.fee[j] + take);
            shortfall -= take;
        }
    }
}

std::int32_t FeeFromSilver(std::int32_t silver, std::int32_t lowest, const TableFeeRules& rules)
{
    std::int64_t fee = 0;
    switch (rules.mode) {
    case kFeeFixedFromSilver:
        fee = std::min(silver, rules.fixedFee);
        break;
    case kFeeRateOnLowest:
        // The minimum is tested against the lowest amount here, but against the seat's own silver
        // in the next case.
        if (lowest > 0 && lowest >= rules.minimum) {
            fee = RateOf(lowest, rules.rate);
        }
        break;
    case kFeeRateOnEach:
        if (silver >= rules.minimum) {
            fee = RateOf(silver, rules.rate);
        }
        break;
    default:
        break;
    }
    // No seat is charged more than it holds, even when the fee was worked out from another seat's
    // amount.
    return ClampToInt(std::clamp<std::int64_t>(fee, 0, std::max<std::int32_t>(silver, 0)));
}

void ChargeFeeFromSilver(SeatAmounts& a, const TableFeeRules& rules, std::int32_t lowestPositive)
{
    const int n = std::clamp(a.n, 0, SeatAmounts::kSeats);
    for (int i = 0; i < n; ++i) {
        // Replaces the stored fee, where ChargeFeeOnChanges adds to it.
        a.fee[i] = a.paying[i] ? FeeFromSilver(a.before[i], lowestPositive, rules) : 0;
    }
}

bool ApplyZeroSumGuard(std::int32_t* change, std::int32_t* fee, int n)
{
    n = std::clamp(n, 0, SeatAmounts::kSeats);
    std::int64_t sum = 0;
    for (int i = 0; i < n; ++i) {
        // Adding the fee restores what ChargeFeeOnChanges took from the change. Changes of 95 and
        // -60 with fees of 5 and 0 sum to 40, so everything is set to zero; a sum of 0 or less
        // stands.
        sum += static_cast<std::int64_t>(change[i]) + fee[i];
    }
    if (sum <= 0) {
        return false;
    }
    std::fill(change, change + n, 0);
    std::fill(fee, fee + n, 0);
    return true;
}

std::int32_t SoftenLossWith(std::int32_t c, int firstDraw, int secondDraw, const RobotTiers& tiers)
{
    if (c >= 0 || firstDraw > tiers.threshold) {
        return c;
    }
    int cut = 0;
    int reach = 0;
    for (int k = 0; k < 3; ++k) {
        // The weights are added up into ranges: with weights 50, 30, 20, a second draw of 60 falls
        // in the second tier. A draw beyond all three leaves the cut at 0.
        reach += tiers.weights[k];
        if (secondDraw < reach) {
            cut = tiers.cuts[k];
            break;
        }
    }
    const std::int64_t loss = -static_cast<std::int64_t>(c);
    // The loss shrinks by at least 1, even with a cut of 0. A loss of 45 with a cut of 20 shrinks
    // by 9 to 36.
    const std::int64_t grow = std::max<std::int64_t>(1, loss * cut / 100);
    return ClampToInt(std::min<std::int64_t>(static_cast<std::int64_t>(c) + grow, 0));
}
