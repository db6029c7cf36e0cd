// The benchmarks' goal lines: every benchmark prints one for each of its goals, and a goal whose
// runs a filter left out says "not measured", never "met"; after a run's table each goal line begins
// its line. Each program built beside the tests runs with a filter that matches none of its runs,
// and once more with its first run alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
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

// The name as a regular expression of its own: the benchmark's filter reads one.
std::string Exactly(const std::string& name)
{
    std::string pattern = "^";
    for (const char c : name) {
        if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern + "$";
}

// After the table of a run that was made, each goal line begins its line: a reader of the lines
// that begin with "goal" finds them all. One run of each benchmark, its first, one iteration.
TEST(BenchGoalLines, AfterARunsTableEveryGoalLineBeginsItsLine)
{
    const std::vector<std::string> benchmarks = Benchmarks();
    ASSERT_FALSE(benchmarks.empty()) << "no benchmark is built beside the tests";
    const std::regex goalLine("goal [A-Za-z0-9_]+: ");
    for (const std::string& bench : benchmarks) {
        ToolRunner lister;
        ASSERT_EQ(lister.Run(bench, {"--benchmark_list_tests"}), 0) << bench << "\n" << lister.Errors();
        const std::string first = lister.Output().substr(0, lister.Output().find('\n'));
        ASSERT_FALSE(first.empty()) << bench << " lists no run";
        ToolRunner runner;
        EXPECT_EQ(runner.Run(bench, {"--benchmark_filter=" + Exactly(first), "--benchmark_min_time=0"}), 0)
            << bench << "\n"
            << runner.Errors();
        EXPECT_NE(runner.Output().find("Iterations"), std::string::npos) << bench << " made no table for " << first;
        std::istringstream lines(runner.Output());
        int goals = 0;
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            if (!std::regex_search(line, match, goalLine)) {
                continue;
            }
            ++goals;
            EXPECT_EQ(match.position(0), 0) << bench << ": the goal line begins with \""
                                            << line.substr(0, static_cast<std::size_t>(match.position(0))) << "\"";
        }
        EXPECT_GT(goals, 0) << bench << " printed no goal line\n" << runner.Output();
    }
}

} // namespace
