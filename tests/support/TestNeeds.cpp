/*
 * Splits PATH at its colons to look for programs, joins the names it cannot find into one text,
 * and records a lack as a gtest failure or skip, depending on the CI variable.
 */
#include "tests/support/TestNeeds.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <unistd.h>

namespace testsupport {

namespace {

bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty entry, as between the colons of "/bin::/usr/bin", stands for the current
        // folder.
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / program;
        // For a directory X_OK only means that it may be entered, so a folder named like the
        // program must be ruled out separately.
        if (access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool MustHaveEverything()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

std::string MissingPrograms(std::initializer_list<const char*> programs)
{
    std::string missing;
    for (const char* program : programs) {
        if (!OnPath(program)) {
            missing += (missing.empty() ? "" : ", ") + std::string(program);
        }
    }
    return missing;
}

// Only records the result at the caller's file and line; leaving the test is up to the return in
// MRVT_LACKING.
void RecordLack(const char* file, int line, const std::string& what)
{
    const bool fail = MustHaveEverything();
    const std::string message =
        (fail ? "this machine lacks what the test needs (CI=true): " : "skipped, lacking: ") + what;
    ::testing::internal::AssertHelper(fail ? ::testing::TestPartResult::kFatalFailure
                                           : ::testing::TestPartResult::kSkip,
                                      file, line, message.c_str()) = ::testing::Message();
}

} // namespace testsupport
