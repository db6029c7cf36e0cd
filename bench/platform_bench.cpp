// Cost of the platform clock, which every engine tick, timer and request wait reads, beside the
// standard library's steady clock that it stands on.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "GoalLine.h"
#include "TimeReporter.h"
#include "platform/Clock.h"

namespace {

void ClockNow(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::NowMs());
    }
}

void SteadyClockAnchor(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::chrono::steady_clock::now());
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("platform/clock_now", ClockNow)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("anchor/steady_clock_now", SteadyClockAnchor)->Unit(benchmark::kNanosecond);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double clock = reporter.Us("platform/clock_now");
    const double anchor = reporter.Us("anchor/steady_clock_now");
    constexpr double kGoalRatio = 2.0;
    // The goal lines ("goal <name>: <value> ... met") come from bench/GoalLine.h.
    bench::PrintGoal({"platform_clock_now_vs_steady_clock", bench::Comparison::kAtMost, kGoalRatio},
                     bench::Ratio(clock, anchor));
    benchmark::Shutdown();
    return 0;
}
