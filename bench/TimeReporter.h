// A console reporter that also keeps each run's real time per iteration in microseconds and the
// value of one of its counters, for the tables and goal lines a benchmark prints after the runs.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TimeReporter : public benchmark::ConsoleReporter {
public:
    // counter: the name of a counter to keep (empty: none).
    explicit TimeReporter(std::string counter = std::string()) : counter_(std::move(counter)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations <= 0) {
                continue;
            }
            us_[run.benchmark_name()] =
                run.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto it = run.counters.find(counter_);
            if (!counter_.empty() && it != run.counters.end()) {
                counters_[run.benchmark_name()] = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // -1 when the run is missing.
    double Us(const std::string& name) const { return Find(us_, name); }
    double Counter(const std::string& name) const { return Find(counters_, name); }

private:
    static double Find(const std::map<std::string, double>& values, const std::string& name)
    {
        const auto it = values.find(name);
        return it == values.end() ? -1.0 : it->second;
    }

    std::string counter_;
    std::map<std::string, double> us_;
    std::map<std::string, double> counters_;
};
