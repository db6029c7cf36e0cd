// The benchmarks' goal lines: every benchmark prints one for each of its goals, and a goal whose
// runs a filter left out says "not measured", never "met". Each program built beside the tests runs
// with a filter that matches none of its runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "tests/tools/ToolRunner.h"

namespace {

namespace fs = std::filesystem;

// The benchmark programs; the client's measures the built client outside its runs (about a
// minute).
std::vector<std::string> Benchmarks()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(platform::NativePath(platform::ProgramFolder()))) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("bench_", 0) == 0 && name != "bench_client_bench") {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(BenchGoalLines, AFilterThatLeavesEveryRunOutLeavesEveryGoalNotMeasured)
{
    const std::vector<std::string> benchmarks = Benchmarks();
    ASSERT_FALSE(benchmarks.empty()) << "no benchmark is built beside the tests";
    for (const std::string& bench : benchmarks) {
        ToolRunner runner;
        EXPECT_EQ(runner.Run(bench, {"--benchmark_filter=^no_such_run$"}), 0) << bench << "\n" << runner.Errors();
        std::istringstream lines(runner.Output());
        int goals = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("goal ", 0) != 0) {
                continue;
            }
            ++goals;
            EXPECT_NE(line.find(": not measured"), std::string::npos) << bench << ": " << line;
            EXPECT_EQ(line.substr(line.size() - 8), " not met") << bench << ": " << line;
        }
        EXPECT_GT(goals, 0) << bench << " printed no goal line\n" << runner.Output();
    }
}

} // namespace
