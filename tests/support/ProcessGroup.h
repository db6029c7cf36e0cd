// ProcessGroup: a shell command line that a test starts in a session of its own, so that what it
// starts in turn (servers, a client, their helpers) stays in one process group, which Stop ends
// whole. Start returns once that session exists: a Stop straight after it cannot miss the group.
// The command gets no descriptor of the test program's beyond the standard three, and its shell
// ends when the thread that started it does (also when a time limit kills the test program). The
// destructor stops what is left. The thread that started it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

#include "tests/support/TestFiles.h"
#include "tests/support/WaitUntil.h"

namespace testsupport {

class ProcessGroup {
public:
    ProcessGroup() = default;
    ~ProcessGroup();
    ProcessGroup(const ProcessGroup&) = delete;
    ProcessGroup& operator=(const ProcessGroup&) = delete;

    // Runs `/bin/sh -c commandLine` as the leader of a new session. False, with *error set, when
    // it could not be started or a group is running already.
    bool Start(const std::string& commandLine, std::string* error);
    // Start runs the command from then on in a mount namespace of its own (in a user namespace of its
    // own when the test is not root, as the same user), where the folder and everything below it is
    // read-only, as an install's folder is to its users; empty: none.
    void SetReadOnlyFolder(std::filesystem::path folder) { readOnly_ = std::move(folder); }
    // Whether the system lets a process make such a namespace; false with *why set when not.
    static bool CanMakeFoldersReadOnly(std::string* why);
    // Ends the group: SIGTERM to every member, SIGKILL to what is left after grace, then waits until
    // no member is left. False when some member outlived the wait limit even so.
    bool Stop(std::chrono::milliseconds grace = kWaitLimit);

    // The group's id (its leader's process id), or -1 before Start.
    pid_t Id() const { return group_; }
    // The processes in the group now, zombies aside.
    std::vector<pid_t> Members() const;
    // The members of the group with the id, zombies aside.
    static std::vector<pid_t> MembersOf(pid_t group);

private:
    void ReapLeader();
    bool WaitEmpty(std::chrono::milliseconds limit);

    pid_t group_ = -1;
    bool leaderReaped_ = true;
    std::filesystem::path readOnly_;
};

} // namespace testsupport
