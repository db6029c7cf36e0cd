// The table server with five robot seats and no human, robot delay 0: whole rounds as the server
// plays them (its loop, the rules, the robots' searches, the records it builds and the one log line
// per message, formatted into a sink that only counts), beside the anchor of the same rounds played
// by the rules class and the robots alone. Prints the server's rounds per second, its CPU time per
// round and per message, and the goal lines (goal: a whole round under 5 ms of CPU).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <string>

#include "GoalLine.h"
#include "tools/tableserver/RobotPlayer.h"
#include "tools/tableserver/ServerLog.h"
#include "tools/tableserver/TableServer.h"

namespace {

// Both benchmarks play batches of twenty rounds and add up CPU time over the iterations, dividing
// by the rounds only after the loop. What they store in the state's counters reaches main through
// CounterReporter, which copies the counters of the runs that succeeded into a map before the
// console prints them. Main therefore has to run the benchmarks first and read the map afterwards;
// a figure that is not there comes back as -1 and leaves the goal lines without a value.
constexpr int kRoundsPerRun = 20;
// The other two goals derive from this one: 1000 / 5 gives 200 rounds per second, and 5000 us
// divided by the measured messages per round gives the limit for one message.
constexpr double kGoalRoundMs = 5.0;
// The server takes a span of fixed extent 16, so the array has to keep exactly this size.
constexpr std::array<std::uint8_t, 16> kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The multiplication by a double comes first, so no integer division drops the fraction: with
// 1000000 ticks per second, 2500 ticks give 2.5 ms.
double CpuMs(std::clock_t from, std::clock_t to)
{
    return 1000.0 * static_cast<double>(to - from) / CLOCKS_PER_SEC;
}

void ServerRounds(benchmark::State& state)
{
    // The anchor starts from 11 too and also adds one per iteration, so the n-th iteration has the
    // same seed in both benchmarks.
    std::uint32_t seed = 11;
    double cpuMs = 0;
    std::uint64_t messages = 0;
    std::uint64_t rounds = 0;
    for (auto _ : state) {
        TableServerSettings settings;
        // The rounds-per-second goal uses elapsed time, so any pause before a robot's move would
        // count against it although it costs no CPU.
        settings.table.robotDelayMs = 0;
        settings.table.humansToStart = 0;
        settings.table.rounds = kRoundsPerRun;
        settings.table.seed = seed++;
        std::uint64_t lines = 0;
        // A line counts once even when it holds more than one of the marks, and a line with none
        // of them is not a message. The counter is captured by reference, so it is declared before
        // the log and outlives it.
        ServerLog log([&lines](const std::string& line) {
            lines += line.find(" send id=") != std::string::npos || line.find(" reply ") != std::string::npos ||
                             line.find(" recv ") != std::string::npos
                         ? 1
                         : 0;
        });
        TableServer server(settings, std::span<const std::uint8_t, 16>(kKey), log);
        std::string error;
        // Returning here leaves the counters unset, and the reporter passes over a run with an
        // error, so main finds no server figures.
        if (!server.Listen(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        // The CPU clock starts after construction and Listen, so it covers Run alone. The
        // library's own timer spans the whole loop body, setup included.
        const std::clock_t start = std::clock();
        server.Run();
        cpuMs += CpuMs(start, std::clock());
        messages += lines;
        // The divisor is what the game says it played, not the number asked for in the settings.
        rounds += static_cast<std::uint64_t>(server.Game().RoundsPlayed());
    }
    state.counters["cpu_ms_per_round"] = cpuMs / static_cast<double>(rounds);
    state.counters["messages_per_round"] = static_cast<double>(messages) / static_cast<double>(rounds);
    // Milliseconds become microseconds here: 60 ms over 3000 messages is 20 us each.
    state.counters["cpu_us_per_message"] = 1000.0 * cpuMs / static_cast<double>(messages);
    state.counters["rounds"] = static_cast<double>(rounds);
}

// The same rounds with nothing but the rules and the robots' moves.
void RulesRounds(benchmark::State& state)
{
    std::uint32_t seed = 11;
    double cpuMs = 0;
    std::uint64_t rounds = 0;
    for (auto _ : state) {
        ServerRules rules(1, 0, seed++);
        std::array<CTablePlayer, 5> players{};
        rules.ResetTable(true);
        for (int c = 0; c < 5; ++c) {
            players[static_cast<std::size_t>(c)].userId = 9001 + c;
            players[static_cast<std::size_t>(c)].seat = c;
            // The rules get pointers into the array, whose elements stay at their addresses for
            // the whole iteration.
            rules.AddPlayer(&players[static_cast<std::size_t>(c)]);
        }
        TableStartSettings start;
        start.baseScoreValue = 1;
        // The bounds lie at the far ends of a 32-bit int, so twenty rounds at base score 1 come
        // nowhere near them.
        start.minScore = -2147483647;
        start.maxScore = 2147483647;
        start.playerBoutLimit = 2147483647;
        start.tableBoutLimit = 2147483647;
        const std::clock_t begin = std::clock();
        for (int round = 0; round < kRoundsPerRun; ++round) {
            // The steps build on the same rules object: the first place is noted before the reset,
            // and the mode is cleared before the start check and chosen after it, once the guard
            // chair can be asked for.
            rules.RememberFirstPlace();
            rules.ResetTable(false);
            rules.SetMode(kModeNone);
            int failing = -1;
            rules.CheckStart(failing, start);
            rules.SetMode(RobotPlayer::ChooseMode(rules, rules.GetGuardChair()));
            rules.EnterThrowState();
            rules.SetTurn(rules.GetEmperorChair(), rules.GetThrowWait());
            // A round normally leaves through the break when AfterThrow gives 1; the limit keeps a
            // round that does not end from hanging the benchmark.
            for (int moves = 0; moves < 2000; ++moves) {
                const int chair = rules.GetCurrentChair();
                const RobotPlayer::Move move = RobotPlayer::ChooseMove(rules, chair);
                if (!move.pass) {
                    ThrowRecord record;
                    record.nChairNO = chair;
                    record.unite = move.unite;
                    rules.ApplyThrow(record);
                    if (rules.AfterThrow(record) == 1) {
                        break;
                    }
                    // The next chair is read from the record after ApplyThrow and AfterThrow have
                    // had it. After a pass nothing is set here, and the loop simply asks the rules
                    // for the current chair again.
                    rules.SetTurn(record.nNextChair, rules.GetThrowWait());
                } else {
                    PassRecord record;
                    record.nChairNO = chair;
                    rules.ApplyPass(record);
                }
            }
            // The settlement is inside the timed part, as is this zeroed buffer, though nobody
            // reads the result.
            std::vector<std::uint8_t> result(ResultRecord::kBytes, 0);
            rules.Settle(result, 0, false, {});
            ++rounds;
        }
        cpuMs += CpuMs(begin, std::clock());
    }
    state.counters["cpu_ms_per_round"] = cpuMs / static_cast<double>(rounds);
    state.counters["rounds"] = static_cast<double>(rounds);
}

// Keys are the benchmark's name, a slash and the counter's name. A later run of the same name
// replaces the earlier values.
class CounterReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.iterations > 0) {
                for (const auto& [name, counter] : run.counters) {
                    values_[run.benchmark_name() + "/" + name] = counter.value;
                }
                // Dividing by the unit's multiplier gives seconds and 1e3 turns them into
                // milliseconds, whatever unit the run reports in: 40000 us / 1e6 * 1e3 is 40.
                values_[run.benchmark_name() + "/real_ms_per_iteration"] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // None of the stored figures can be negative, so -1 marks a missing one.
    double Value(const std::string& key) const
    {
        const auto it = values_.find(key);
        return it == values_.end() ? -1.0 : it->second;
    }

private:
    std::map<std::string, double> values_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("tableserver/robot_rounds", ServerRounds)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("anchor/rules_rounds", RulesRounds)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    CounterReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double serverCpu = reporter.Value("tableserver/robot_rounds/cpu_ms_per_round");
    const double rulesCpu = reporter.Value("anchor/rules_rounds/cpu_ms_per_round");
    const double perMessage = reporter.Value("tableserver/robot_rounds/cpu_us_per_message");
    const double messages = reporter.Value("tableserver/robot_rounds/messages_per_round");
    const double realMs = reporter.Value("tableserver/robot_rounds/real_ms_per_iteration");
    std::printf("\n%-26s %14s %14s\n", "per round", "server", "rules alone");
    std::printf("%-26s %14.3f %14.3f\n", "CPU ms", serverCpu, rulesCpu);
    std::printf("%-26s %14.1f %14s\n", "messages", messages, "-");
    std::printf("%-26s %14.2f %14s\n", "CPU us per message", perMessage, "-");
    // The server's figures alone decide this; if a filter left out the anchor, its column shows -1
    // and the goals are still judged.
    const bool ran = serverCpu >= 0 && realMs > 0 && messages > 0;
    const auto when = [ran](double value) { return ran ? std::optional<double>(value) : std::nullopt; };
    bench::PrintGoal({"tableserver_round_cpu", bench::Comparison::kBelow, kGoalRoundMs, "ms", 3, 1}, when(serverCpu));
    // One iteration is twenty rounds, so 80 ms of elapsed time gives 20 * 1000 / 80 = 250 rounds
    // per second. Without a run the quotient is meaningless, and the helper drops it.
    bench::PrintGoal(
        {"tableserver_rounds_per_second", bench::Comparison::kAtLeast, 1000 / kGoalRoundMs, "rounds/s", 0, 0},
        when(kRoundsPerRun * 1000.0 / realMs));
    // The limit needs the measured message count: at 250 messages per round it is 5000 / 250 = 20
    // us. Without a run there is nothing to divide by, so the goal is printed as a formula.
    if (ran) {
        bench::PrintGoal(
            {"tableserver_cpu_per_message", bench::Comparison::kBelow, 1000.0 * kGoalRoundMs / messages, "us", 2, 1},
            perMessage);
    } else {
        bench::PrintGoalLine("tableserver_cpu_per_message", std::nullopt,
                             "< " + bench::Fixed(kGoalRoundMs, 1) + " ms / messages per round", false);
    }
    benchmark::Shutdown();
    return 0;
}
