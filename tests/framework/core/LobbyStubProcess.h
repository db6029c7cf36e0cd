// The stand-in lobby (build/<preset>/bin/lobbystub) run for one test: started with the test's
// arguments, its journal read line by line. Waits pump the test thread's message loop, so that the
// windows the test thread publishes take what the lobby sends them. Test thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/ChildProcess.h"
#include "tests/support/TempFolder.h"

class LobbyStubProcess {
public:
    // Starts lobbystub with the arguments and a journal of its own; it ends by itself after a minute.
    explicit LobbyStubProcess(const std::vector<std::string>& args);
    ~LobbyStubProcess();
    LobbyStubProcess(const LobbyStubProcess&) = delete;
    LobbyStubProcess& operator=(const LobbyStubProcess&) = delete;

    // The first journal line that begins with prefix, without the prefix, waiting (and pumping) up
    // to the wait limit for it; empty when it did not come.
    std::string WaitForLine(const std::string& prefix);
    std::vector<std::string> Lines() const;
    // The lines that begin with prefix, as they are now.
    std::vector<std::string> LinesWith(const std::string& prefix) const;
    // The lobby command line it printed.
    std::string CommandLine() { return WaitForLine("command-line "); }
    // Its process's output (usage and errors).
    std::string Output() const;

    // The folder of the tree's programs (the test program's own folder).
    static std::filesystem::path ProgramsFolder();

private:
    testsupport::TempFolder folder_{"mrvt-lobbystub-"};
    platform::ChildProcess process_;
};
