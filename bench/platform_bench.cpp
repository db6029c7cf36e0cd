// Cost of the message queue's post-and-dispatch round, the path every engine tick and network push takes.
#include <benchmark/benchmark.h>

#include "platform/Clock.h"

static void BM_ClockNow(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::NowMs());
    }
}
BENCHMARK(BM_ClockNow);

BENCHMARK_MAIN();
