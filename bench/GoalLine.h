// The goal lines a benchmark prints after its table, one a goal and all in one form, so that anyone
// can grep them:
//   goal <name>: <value> <unit> (goal <comparison> <target>) met          (or "not met")
//   goal <name>: not measured (goal <comparison> <target>) not met
// A goal whose runs were left out (a filter, a failed run) is not measured: it is never met.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace bench {

enum class Comparison { kBelow, kAtMost, kAtLeast };

struct Goal {
    std::string name;
    Comparison comparison = Comparison::kAtMost;
    double target = 0;
    std::string unit = "x"; // after the value ("x", "ms", "%"); empty: none
    int decimals = 2;       // of the value
    int targetDecimals = 1; // of the target
};

// A number with the given decimals.
inline std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// "<= 2.0": the goal's comparison and target, as the line gives them.
inline std::string GoalText(const Goal& goal)
{
    const char* comparison = goal.comparison == Comparison::kBelow    ? "<"
                             : goal.comparison == Comparison::kAtMost ? "<="
                                                                      : ">=";
    return std::string(comparison) + " " + Fixed(goal.target, goal.targetDecimals);
}

inline bool IsMet(const Goal& goal, double value)
{
    switch (goal.comparison) {
    case Comparison::kBelow:
        return value < goal.target;
    case Comparison::kAtMost:
        return value <= goal.target;
    case Comparison::kAtLeast:
        return value >= goal.target;
    }
    return false;
}

// Before the first goal line of the program, a line end: the console reporter ends each line of its
// table with the newline and then its colour reset ("\e[m"), which would stand at the start of the
// first goal line, and a reader of the lines that begin with "goal" would miss it.
inline void EndTheTablesLastLine()
{
    static bool ended = false;
    if (!ended) {
        std::printf("\n");
        ended = true;
    }
}

// One line in words of the goal's own: measured ("12 threads, 0 unnamed") against goal ("<= 16,
// 0 unnamed"). Without a measure the line says "not measured", with why after it when given.
inline void PrintGoalLine(const std::string& name, const std::optional<std::string>& measured, const std::string& goal,
                          bool met, const std::string& why = std::string())
{
    EndTheTablesLastLine();
    if (!measured) {
        std::printf("goal %s: not measured%s (goal %s) not met\n", name.c_str(),
                    why.empty() ? "" : (", " + why).c_str(), goal.c_str());
        return;
    }
    std::printf("goal %s: %s (goal %s) %s\n", name.c_str(), measured->c_str(), goal.c_str(), met ? "met" : "not met");
}

// The goal's line for value, or "not measured" without one; detail follows the value and unit
// ("over 30 s"), why follows "not measured".
inline void PrintGoal(const Goal& goal, std::optional<double> value, const std::string& detail = std::string(),
                      const std::string& why = std::string())
{
    if (!value) {
        PrintGoalLine(goal.name, std::nullopt, GoalText(goal), false, why);
        return;
    }
    std::string measured = Fixed(*value, goal.decimals);
    measured += goal.unit.empty() ? "" : " " + goal.unit;
    measured += detail.empty() ? "" : " " + detail;
    PrintGoalLine(goal.name, measured, GoalText(goal), IsMet(goal, *value));
}

// A run's figure, or none when the run was left out (TimeReporter's -1) or measured nothing.
inline std::optional<double> Measured(double value)
{
    return value > 0 ? std::optional<double>(value) : std::nullopt;
}

// ours / anchor when both runs were made.
inline std::optional<double> Ratio(double ours, double anchor)
{
    if (!Measured(ours) || !Measured(anchor)) {
        return std::nullopt;
    }
    return ours / anchor;
}

} // namespace bench
