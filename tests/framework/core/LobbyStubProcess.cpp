/*
 * Runs the lobbystub program as a child process that keeps its journal and output in a temporary
 * folder, and gives a test the journal as lines. Nothing is cached: every query opens and reads
 * the whole file again, so a later call sees lines added since. WaitForLine repeats such a query
 * while it pumps messages, and the destructor stops the process before the folder member goes.
 */
#include "tests/framework/core/LobbyStubProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/MessageLoop.h"
#include "tests/support/WaitUntil.h"

LobbyStubProcess::LobbyStubProcess(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"--journal", (folder_.Path() / "journal").string(), "--exit-after", "60000"};
    all.insert(all.end(), args.begin(), args.end());
    std::string error;
    // A failed start is recorded as a nonfatal failure, so the test body still runs.
    if (!process_.Start(ProgramsFolder() / "lobbystub", all, folder_.Path() / "output", &error)) {
        ADD_FAILURE() << "lobbystub did not start: " << error;
    }
}

LobbyStubProcess::~LobbyStubProcess()
{
    process_.Stop();
}

std::filesystem::path LobbyStubProcess::ProgramsFolder()
{
    // Following the link of the running executable keeps the result independent of the working
    // directory.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::vector<std::string> LobbyStubProcess::Lines() const
{
    std::ifstream in(folder_.Path() / "journal");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> LobbyStubProcess::LinesWith(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& line : Lines()) {
        // With position 0, rfind can match only at the start of the line, so a prefix further
        // along does not count.
        if (line.rfind(prefix, 0) == 0) {
            found.push_back(line.substr(prefix.size()));
        }
    }
    return found;
}

std::string LobbyStubProcess::WaitForLine(const std::string& prefix)
{
    std::string found;
    testsupport::WaitUntil([&] {
        // Pumps before each look, because the lobby may need this thread's windows to answer
        // before it writes the awaited line.
        platform::PumpUntilIdle();
        const std::vector<std::string> lines = LinesWith(prefix);
        if (lines.empty()) {
            return false;
        }
        found = lines.front();
        return true;
    });
    return found;
}

std::string LobbyStubProcess::Output() const
{
    std::ifstream in(folder_.Path() / "output");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
