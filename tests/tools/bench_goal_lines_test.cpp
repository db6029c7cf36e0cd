// The benchmarks' goal lines: every benchmark prints one for each of its goals, and a goal whose
// runs a filter left out says "not measured", never "met"; after a run's table each goal line begins
// its line. Each program built beside the tests runs with a filter that matches none of its runs,
// and once more with its first run alone. The client's benchmark, whose first run only reads the
// skin, runs once more with the run that measures the client at a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Paths.h"
#include "tests/support/TestNeeds.h"
#include "tests/tools/ToolRunner.h"

namespace {

namespace fs = std::filesystem;

// The benchmark programs.
std::vector<std::string> Benchmarks()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(platform::NativePath(platform::ProgramFolder()))) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("bench_", 0) == 0) {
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

// The goal lines of a run's output; each must begin its line, so that a reader of the lines that
// begin with "goal" finds them all.
std::vector<std::string> GoalLinesAfterATable(const std::string& bench, const std::string& output)
{
    static const std::regex goalLine("goal [A-Za-z0-9_]+: ");
    EXPECT_NE(output.find("Iterations"), std::string::npos) << bench << " made no table";
    std::vector<std::string> goals;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, goalLine)) {
            continue;
        }
        goals.push_back(line.substr(static_cast<std::size_t>(match.position(0))));
        EXPECT_EQ(match.position(0), 0) << bench << ": the goal line begins with \""
                                        << line.substr(0, static_cast<std::size_t>(match.position(0))) << "\"";
    }
    EXPECT_FALSE(goals.empty()) << bench << " printed no goal line\n" << output;
    return goals;
}

// After the table of a run that was made, each goal line begins its line. One run of each
// benchmark, its first, one iteration.
TEST(BenchGoalLines, AfterARunsTableEveryGoalLineBeginsItsLine)
{
    const std::vector<std::string> benchmarks = Benchmarks();
    ASSERT_FALSE(benchmarks.empty()) << "no benchmark is built beside the tests";
    for (const std::string& bench : benchmarks) {
        ToolRunner lister;
        ASSERT_EQ(lister.Run(bench, {"--benchmark_list_tests"}), 0) << bench << "\n" << lister.Errors();
        const std::string first = lister.Output().substr(0, lister.Output().find('\n'));
        ASSERT_FALSE(first.empty()) << bench << " lists no run";
        ToolRunner runner;
        EXPECT_EQ(runner.Run(bench, {"--benchmark_filter=" + Exactly(first), "--benchmark_min_time=0"}), 0)
            << bench << "\n"
            << runner.Errors();
        GoalLinesAfterATable(bench + " (" + first + ")", runner.Output());
    }
}

// The client's run starts the built client at a table on a private Xvfb and takes every figure its
// goals are judged on (met or not: speed is the benchmark's to say); its goal lines come after its
// table. About a minute and a half.
TEST(BenchGoalLines, TheClientsRunMeasuresEveryGoalOfTheClient)
{
    MRVT_NEEDS_PROGRAMS("Xvfb", "xdotool");
    ToolRunner runner;
    ASSERT_EQ(runner.Run("bench_client_bench", {"--benchmark_filter=^BM_ClientAtTable$"}), 0) << runner.Errors();
    for (const std::string& goal : GoalLinesAfterATable("bench_client_bench", runner.Output())) {
        EXPECT_EQ(goal.find("not measured"), std::string::npos) << goal << "\n" << runner.Output();
    }
}

} // namespace
