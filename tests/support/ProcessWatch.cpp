/*
 * Answers questions about processes from /proc, getrusage and a shell pipe. StatFields does the
 * parsing for ProcessEnded and ProcessCpuTime, and RunningChildren filters its list through
 * ProcessEnded. An entry that cannot be read counts as an ended process.
 */
#include "tests/support/ProcessWatch.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The fields of /proc/<pid>/stat after the command's closing parenthesis, from the state on.
bool StatFields(pid_t pid, std::vector<std::string>* fields)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) {
        return false;
    }
    // The command name may itself hold spaces and parentheses, so the last one is searched: "7 (a)
    // b) S 1" gives "S" and "1".
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return false;
    }
    std::istringstream rest(line.substr(close + 1));
    fields->clear();
    for (std::string field; rest >> field;) {
        fields->push_back(field);
    }
    // Field n of the line lands at index n - 3, so index 12 must exist for the callers.
    return fields->size() > 12;
}

std::chrono::milliseconds Ticks(long long ticks)
{
    // Multiplied before the division to keep parts of a second: at 100 ticks per second, 25 ticks
    // give 250 ms.
    return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

} // namespace

bool ProcessEnded(pid_t pid)
{
    std::vector<std::string> fields;
    return !StatFields(pid, &fields) || fields[0] == "Z" || fields[0] == "X";
}

std::chrono::milliseconds ProcessCpuTime(pid_t pid)
{
    std::vector<std::string> fields;
    if (!StatFields(pid, &fields)) {
        return std::chrono::milliseconds(-1);
    }
    // utime and stime: fields 14 and 15 of the line, 12 and 13 after the state.
    return Ticks(std::stoll(fields[11]) + std::stoll(fields[12]));
}

std::chrono::milliseconds OwnCpuTime()
{
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    const auto us = [](const timeval& t) { return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec; };
    // Summed in microseconds first: 600 us of each kind give 1 ms, not 0.
    return std::chrono::milliseconds((us(used.ru_utime) + us(used.ru_stime)) / 1000);
}

std::vector<pid_t> RunningChildren()
{
    std::vector<pid_t> children;
    std::error_code ec;
    // The kernel lists children per thread, under the one that started them, so every thread's
    // list is read.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream in(task.path() / "children");
        for (pid_t pid = 0; in >> pid;) {
            if (!ProcessEnded(pid)) {
                children.push_back(pid);
            }
        }
    }
    return children;
}

std::string CommandOutput(const std::string& shellCommand)
{
    std::string out;
    std::FILE* pipe = popen(shellCommand.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, got);
    }
    // Waits for the shell to end; its exit status is dropped.
    pclose(pipe);
    return out;
}

} // namespace testsupport
