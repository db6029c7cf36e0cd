// A program started with an argument vector (never through a shell), its standard output and
// error going to a file, that can be waited for and stopped. For tests and tools that run helper
// programs (proxy servers, the probe); the client itself starts programs through Process.h.
// Owned by one thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess(); // stops the program if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program with args (argv[1...]); output (stdout and stderr) goes to outputFile, or is
    // dropped when it is empty. False, with *error set, when it could not be started.
    [[nodiscard]] bool Start(const std::filesystem::path& program, const std::vector<std::string>& args,
                             const std::filesystem::path& outputFile, std::string* error = nullptr);
    bool Running();
    // The program's process id while it has not been waited for; -1 otherwise.
    int Pid() const { return pid_; }
    // Waits up to timeoutMs (real time) for the program to end: its exit status, 128 + the signal
    // that ended it, or -1 when it still runs.
    int Wait(int timeoutMs);
    // SIGTERM, then SIGKILL when it has not ended within graceMs; waits for it.
    void Stop(int graceMs = 2000);

private:
    int pid_ = -1;
    int status_ = -1;
};

// Finds a program by name on PATH (or as given when it holds a slash); empty when there is none.
std::filesystem::path FindProgram(const std::string& name);

} // namespace platform
