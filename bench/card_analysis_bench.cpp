// The card layer's hand analysis and hint search, on random hands of 1-64 cards from two and four
// decks, side by side with the tests' brute-force reference (which classifies a set by the rules and
// finds a hand's combinations through every subset of its value groups):
//   analysis/D/N      GetUniteDetails with the full mask (0x81767) on N ids from D decks
//   reference/D/N     the reference's reading of the same sets
//   hint_cycle/D/N    a hint button's whole cycle: SearchHintA from the last throw (a single "3")
//                     with the full mask until nothing more beats it; counted per click
//   complete/D/N      CompleteSelection while following: for each of the ten types it tries, every
//                     combination of the hand that beats the last throw is walked with SearchHintA
//                     and checked against the selection; one click
//   reference_walk/D/N  the reference's combinations of the hand for the same ten types
// All on the card layer's 216-card scratch table (SearchHintA builds one per call).
// Goal: under 1 ms per click at the worst size (64 cards, four decks) for both clicks.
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
#include "cardgame/CCardTable.h"
#include "cardgame/CardHintSearch.h"
#include "tests/cardgame/HandReference.h"

namespace {

constexpr int kDecks[] = {2, 4};
constexpr int kSizes[] = {1, 8, 16, 32, 48, 64};
constexpr int kHandsPerSize = 16;
constexpr double kGoalMs = 1.0;
// The types CompleteSelection walks while following, in its order.
constexpr int kFollowTypes[] = {UT_SINGLE,          UT_PAIR_STRAIGHT, UT_BOMB,     UT_PAIR,  UT_TRIPLE_PAIR,
                                UT_TRIPLE_STRAIGHT, UT_TRIPLE,        UT_STRAIGHT, UT_PLANE, UT_JOKER_BOMB};

std::vector<std::vector<std::int32_t>> Hands(int decks, int size)
{
    std::mt19937 random(static_cast<unsigned>(decks * 100 + size));
    std::vector<std::vector<std::int32_t>> hands;
    std::vector<std::int32_t> all(static_cast<std::size_t>(54 * decks));
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = static_cast<std::int32_t>(i);
    }
    for (int h = 0; h < kHandsPerSize; ++h) {
        std::shuffle(all.begin(), all.end(), random);
        hands.emplace_back(all.begin(), all.begin() + size);
    }
    return hands;
}

CardTableConfig Decks(int decks)
{
    CardTableConfig config = CardLayerScratchConfig();
    config.totalCards = 54 * decks;
    config.decks = decks;
    return config;
}

UniteRecord LowSingle()
{
    UniteRecord r;
    r.nType = UT_SINGLE;
    r.nBeatMask = UT_SINGLE;
    r.nKey = 1; // a "2" at the card layer's level 0: everything but another "2" beats it
    r.nCardCount = 1;
    r.nCardIDs[0] = 0;
    return r;
}

void Analysis(benchmark::State& state, int decks, int size)
{
    const auto hands = Hands(decks, size);
    CCardTable table(-1, -1, 1, 8, 0, 0, 3, Decks(decks), kCardLayerFunctions);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& hand = hands[i++ % hands.size()];
        UniteDetails details;
        table.GetUniteDetails(0, hand.data(), static_cast<int>(hand.size()), details, kFullUniteMask);
        benchmark::DoNotOptimize(details.count);
    }
}

void Reference(benchmark::State& state, int decks, int size)
{
    const auto hands = Hands(decks, size);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto readings = RefClassify(hands[i++ % hands.size()], 0);
        benchmark::DoNotOptimize(readings.data());
    }
}

// One whole cycle of the hint button; the time is given per click (per search).
void HintCycle(benchmark::State& state, int decks, int size)
{
    const auto hands = Hands(decks, size);
    std::size_t i = 0;
    std::int64_t clicks = 0;
    for (auto _ : state) {
        const auto& hand = hands[i++ % hands.size()];
        UniteRecord previous = LowSingle();
        UniteRecord result;
        std::int32_t out[64];
        while (SearchHintA(hand.data(), static_cast<int>(hand.size()), out, 64, previous, result, kFullUniteMask, 1) ==
               1) {
            previous = result;
            ++clicks;
        }
        ++clicks; // the click that finds nothing and starts over
    }
    state.counters["click_us"] =
        benchmark::Counter(static_cast<double>(clicks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["clicks_per_cycle"] = static_cast<double>(clicks) / static_cast<double>(state.iterations());
}

// The selection is the hand's first card; a combination covers it when it holds that card's value.
void Complete(benchmark::State& state, int decks, int size)
{
    const auto hands = Hands(decks, size);
    CCardTable table(-1, -1, 1, 8, 0, 0, 3, Decks(decks), kCardLayerFunctions);
    std::size_t i = 0;
    std::int64_t finds = 0;
    for (auto _ : state) {
        const auto& hand = hands[i++ % hands.size()];
        const int selectedValue = table.CardValue(hand[0]);
        int covering = 0;
        for (int type : kFollowTypes) {
            UniteRecord previous = LowSingle();
            UniteRecord result;
            std::int32_t out[64];
            while (SearchHintA(hand.data(), static_cast<int>(hand.size()), out, 64, previous, result, type, 0) == 1) {
                ++finds;
                for (int k = 0; k < result.nCardCount; ++k) {
                    if (table.CardValue(out[k]) == selectedValue) {
                        ++covering;
                        break;
                    }
                }
                previous = result;
            }
        }
        benchmark::DoNotOptimize(covering);
    }
    state.counters["finds_per_click"] = static_cast<double>(finds) / static_cast<double>(state.iterations());
}

void ReferenceWalk(benchmark::State& state, int decks, int size)
{
    const auto hands = Hands(decks, size);
    std::size_t i = 0;
    for (auto _ : state) {
        const RefHand reference(hands[i++ % hands.size()], decks, 0);
        std::size_t keys = 0;
        for (int type : kFollowTypes) {
            const bool runs = type == UT_PAIR_STRAIGHT || type == UT_TRIPLE_STRAIGHT || type == UT_PLANE;
            const int first = runs ? 2 : type == UT_STRAIGHT ? 5 : 0;
            const int last = runs ? 12 : first;
            for (int length = first; length <= last; ++length) {
                keys += reference.CandidateKeys(type, length).size();
            }
        }
        benchmark::DoNotOptimize(keys);
    }
}

std::string Name(const char* what, int decks, int size)
{
    return std::string(what) + "/" + std::to_string(decks) + "/" + std::to_string(size);
}

// The goal lines ("goal <name>: <value> ... met") come from bench/GoalLine.h.
void PrintGoal(const char* name, double us)
{
    std::optional<double> ms;
    if (us >= 0) {
        ms = us / 1000.0;
    }
    bench::PrintGoal({name, bench::Comparison::kBelow, kGoalMs, "ms", 4, 1}, ms);
}

} // namespace

int main(int argc, char** argv)
{
    for (int decks : kDecks) {
        for (int size : kSizes) {
            const auto reg = [&](const char* what, void (*fn)(benchmark::State&, int, int)) {
                benchmark::RegisterBenchmark(Name(what, decks, size).c_str(), [fn, decks, size](benchmark::State& s) {
                    fn(s, decks, size);
                })->Unit(benchmark::kMicrosecond);
            };
            reg("analysis", Analysis);
            reg("reference", Reference);
            reg("hint_cycle", HintCycle);
            reg("complete", Complete);
            reg("reference_walk", ReferenceWalk);
        }
    }
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter("click_us");
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-6s %-5s %12s %12s %12s %12s %14s\n", "decks", "ids", "analysis us", "reference us",
                "hint us/click", "complete us", "ref. walk us");
    for (int decks : kDecks) {
        for (int size : kSizes) {
            std::printf("%-6d %-5d %12.2f %12.2f %12.2f %12.2f %14.2f\n", decks, size,
                        reporter.Us(Name("analysis", decks, size)), reporter.Us(Name("reference", decks, size)),
                        1e6 * reporter.Counter(Name("hint_cycle", decks, size)),
                        reporter.Us(Name("complete", decks, size)), reporter.Us(Name("reference_walk", decks, size)));
        }
    }
    std::printf("\n");
    PrintGoal("card_hint_click_64_ids_4_decks", 1e6 * reporter.Counter(Name("hint_cycle", 4, 64)));
    PrintGoal("card_complete_selection_click_64_ids_4_decks", reporter.Us(Name("complete", 4, 64)));
    benchmark::Shutdown();
    return 0;
}
