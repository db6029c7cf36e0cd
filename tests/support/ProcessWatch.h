// What a test sees of a process from outside: whether it still runs, the processor time it has
// used, and the processes this test program has started. Linux's /proc. Any thread.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace testsupport {

// True when the process has ended, reaped or not (a zombie uses nothing and does not run).
bool ProcessEnded(pid_t pid);
// The processor time the process has used so far (its own threads), or -1 ms when it is gone.
std::chrono::milliseconds ProcessCpuTime(pid_t pid);
// The processor time this program's own threads have used so far.
std::chrono::milliseconds OwnCpuTime();
// The processes this program has started that have not been reaped, zombies aside.
std::vector<pid_t> RunningChildren();
// What a shell command wrote on its standard output, once it has ended; empty when it could not
// be started.
std::string CommandOutput(const std::string& shellCommand);

} // namespace testsupport
