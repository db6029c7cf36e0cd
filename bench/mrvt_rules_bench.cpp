// The game's rules per operation, each beside a plain anchor in the same run:
//   grouping_compare   the same-order grouping of a throw and its comparison with the standing throw
//                      (anchor: sorting the two sets' orders and comparing them)
//   hint_cycle_20      the beating search's whole cycle over a 20-card hand against a standing pair,
//                      each search stepping past the last find (anchor: one scan of the hand's orders)
//   deal_bonus_score   a full reset, the deal of 100 cards with the bonus, and the scoring of a game
//                      (anchor: std::shuffle of the 100 ids)
// Each answers a click or a notification, so each must stay within the card layer's 1 ms budget per
// click; the goal lines say so.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "GoalLine.h"
#include "TimeReporter.h"
#include "game/CMrVtTable.h"
#include "platform/Paths.h"

namespace {

// The rules table with the places and the banker the benchmark gives.
class BenchTable : public CMrVtTable {
public:
    int ChooseFirstChair() override { return 0; }
    void SetPlaces(const int (&places)[5]) { std::copy(places, places + 5, places_); }
};

std::vector<std::vector<std::int32_t>> Throws()
{
    // Groups of one to eight cards of one order, and a few of mixed orders.
    std::vector<std::vector<std::int32_t>> throws;
    for (int value = 4; value <= 13; ++value) {
        std::vector<std::int32_t> ids;
        for (int deck = 0; deck < 2; ++deck) {
            for (int suit = 0; suit < 4; ++suit) {
                ids.push_back(54 * deck + 13 * suit + value - 1);
            }
        }
        throws.emplace_back(ids.begin(), ids.begin() + (value % 8) + 1);
    }
    throws.push_back({3, 4, 5});
    throws.push_back({52, 53});
    return throws;
}

UniteRecord Standing(int count)
{
    UniteRecord r;
    r.nType = UT_PAIR;
    r.nBeatMask = UT_PAIR;
    r.nCardCount = count;
    for (int i = 0; i < count; ++i) {
        r.nCardIDs[i] = 3 + 13 * (i % 4) + 54 * (i / 4); // "5"s
    }
    r.nKey = 4;
    return r;
}

void GroupingCompare(benchmark::State& state)
{
    CMrVtTable table;
    const auto throws = Throws();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& ids = throws[i++ % throws.size()];
        UniteDetails details;
        const bool group = table.GetUniteDetails(0, ids.data(), static_cast<int>(ids.size()), details, UT_PAIR);
        bool follows = false;
        if (group) {
            follows = table.CompareCards(Standing(static_cast<int>(ids.size())), details.records[0]);
        }
        benchmark::DoNotOptimize(follows);
    }
}

void GroupingAnchor(benchmark::State& state)
{
    const auto throws = Throws();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& ids = throws[i++ % throws.size()];
        const UniteRecord standing = Standing(static_cast<int>(ids.size()));
        std::vector<int> next;
        std::vector<int> before;
        for (std::size_t k = 0; k < ids.size(); ++k) {
            next.push_back(CMrVtTable::GetCardOrder(ids[k], 1, 0));
            before.push_back(CMrVtTable::GetCardOrder(standing.nCardIDs[k], 1, 0));
        }
        std::sort(next.begin(), next.end());
        std::sort(before.begin(), before.end());
        const bool follows = next.front() == next.back() && next.front() > before.back();
        benchmark::DoNotOptimize(follows);
    }
}

std::vector<std::int32_t> Hand20()
{
    std::mt19937 random(20);
    std::vector<std::int32_t> ids;
    for (int id = 0; id < 108; ++id) {
        if (id != 28 && (GetCardValue(id) != 2 || id == 27)) {
            ids.push_back(id);
        }
    }
    std::shuffle(ids.begin(), ids.end(), random);
    ids.resize(20);
    return ids;
}

void HintCycle(benchmark::State& state)
{
    CMrVtTable table;
    const std::vector<std::int32_t> hand = Hand20();
    const UniteRecord standing = Standing(2);
    std::int64_t searches = 0;
    for (auto _ : state) {
        int stepPast = 0;
        UniteRecord found;
        while (table.SearchGroup(hand.data(), 20, &standing, stepPast, found)) {
            stepPast = found.nKey;
            ++searches;
        }
        ++searches;
    }
    state.counters["searches_per_cycle"] = static_cast<double>(searches) / static_cast<double>(state.iterations());
}

void HintAnchor(benchmark::State& state)
{
    const std::vector<std::int32_t> hand = Hand20();
    for (auto _ : state) {
        int counts[30] = {};
        for (int id : hand) {
            ++counts[CMrVtTable::GetCardOrder(id, 1, 0)];
        }
        int found = 0;
        for (int order = 5; order <= 22; ++order) {
            found += counts[order] >= 2 ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
}

void DealBonusScore(benchmark::State& state)
{
    BenchTable table;
    std::mt19937 random(5);
    table.SetKeySource([&random]() { return static_cast<std::uint32_t>(random()); });
    const int places[5] = {1, 4, 2, 3, 5};
    for (auto _ : state) {
        table.ResetTable(true);
        table.StartHand();
        table.SetMode(kModeOpenGuard);
        table.SetPlaces(places);
        std::int32_t points[8] = {};
        table.CalcScores({}, points);
        benchmark::DoNotOptimize(points);
    }
}

void DealAnchor(benchmark::State& state)
{
    std::mt19937 random(5);
    std::vector<std::int32_t> ids(100);
    for (int i = 0; i < 100; ++i) {
        ids[static_cast<std::size_t>(i)] = i;
    }
    for (auto _ : state) {
        std::shuffle(ids.begin(), ids.end(), random);
        benchmark::DoNotOptimize(ids.data());
    }
}

// Every operation answers a click or a notification: the card layer's budget per click.
constexpr double kGoalMs = 1.0;

void PrintGoal(const std::string& op, double us)
{
    std::optional<double> ms;
    if (us >= 0) {
        ms = us / 1000.0;
    }
    bench::PrintGoal({"mrvt_rules_" + op, bench::Comparison::kBelow, kGoalMs, "ms", 4, 1}, ms);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("mrvt/grouping_compare", GroupingCompare)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("anchor/grouping_compare", GroupingAnchor)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("mrvt/hint_cycle_20", HintCycle)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("anchor/hint_cycle_20", HintAnchor)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("mrvt/deal_bonus_score", DealBonusScore)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("anchor/deal_bonus_score", DealAnchor)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-20s %12s %12s\n", "operation", "rules us", "anchor us");
    for (const char* op : {"grouping_compare", "hint_cycle_20", "deal_bonus_score"}) {
        std::printf("%-20s %12.3f %12.3f\n", op, reporter.Us(std::string("mrvt/") + op),
                    reporter.Us(std::string("anchor/") + op));
    }
    for (const char* op : {"grouping_compare", "hint_cycle_20", "deal_bonus_score"}) {
        PrintGoal(op, reporter.Us(std::string("mrvt/") + op));
    }
    benchmark::Shutdown();
    return 0;
}
