// The default skin's generator as the build runs it, beside the compression of the skin's own
// bytes by zlib (the bulk of the work that is not drawing):
//   skingen/whole_skin         skingen --out FOLDER: every image drawn and coded, the sounds, the
//                              voices spoken, the packs and files written; one run an iteration
//   zlib/compress_skin_bytes   CompressBuffer over the bytes of the packs that run wrote
// Goal: the whole skin in under 10 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "GoalLine.h"
#include "engine/core/EngineCompression.h"
#include "platform/Paths.h"
#include "platform/posix/ChildProcess.h"

namespace {

constexpr double kGoalSeconds = 10.0;

double gFastestSeconds = std::numeric_limits<double>::infinity();
std::filesystem::path gOutput;

std::filesystem::path Skingen()
{
    return platform::NativePath(platform::ProgramFolder()) / "skingen";
}

void WholeSkin(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        platform::ChildProcess child;
        std::string error;
        if (!child.Start(Skingen(), {"--out", gOutput.string()}, {}, &error) || child.Wait(120000) != 0) {
            state.SkipWithError(("skingen did not run: " + error).c_str());
            return;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gFastestSeconds = std::min(gFastestSeconds, seconds);
        state.SetIterationTime(seconds);
    }
}

std::vector<std::uint8_t> PackBytes()
{
    std::vector<std::uint8_t> bytes;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(gOutput / "skins", ec)) {
        if (entry.path().extension() == ".qvr") {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return bytes;
}

void CompressSkinBytes(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = PackBytes();
    if (bytes.empty()) {
        state.SkipWithError("no packs to compress");
        return;
    }
    for (auto _ : state) {
        auto packed = CompressBuffer(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(packed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    std::random_device random;
    gOutput = std::filesystem::temp_directory_path() / ("mrvt-skingen-bench-" + std::to_string(random()));
    benchmark::RegisterBenchmark("skingen/whole_skin", WholeSkin)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("zlib/compress_skin_bytes", CompressSkinBytes)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::error_code ec;
    std::filesystem::remove_all(gOutput, ec);
    // The goal lines ("goal <name>: <value> ... met") come from bench/GoalLine.h.
    bench::PrintGoal({"skin_generation", bench::Comparison::kBelow, kGoalSeconds, "s", 2, 1},
                     gFastestSeconds < std::numeric_limits<double>::infinity() ? std::optional<double>(gFastestSeconds)
                                                                               : std::nullopt);
    benchmark::Shutdown();
    return 0;
}
