// What every test program does before its first test: tests/CMakeLists.txt links this file into
// each program itself (a library's object that nothing calls would be left out).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include "platform/FileTypes.h"
#include "platform/Paths.h"
#include "tests/support/ChildDescriptors.h"
#include "tests/support/TempFolder.h"

namespace {

// The user's folders the programs write in: settings, logs, the temporary folder, replays.
constexpr std::pair<const char*, const char*> kUserFolders[] = {
    {"XDG_CONFIG_HOME", "config"}, {"XDG_STATE_HOME", "state"}, {"XDG_CACHE_HOME", "cache"}, {"XDG_DATA_HOME", "data"}};

void NameUserFolders(const std::filesystem::path& home)
{
    for (const auto& [variable, folder] : kUserFolders) {
        setenv(variable, (home / folder).c_str(), 1);
    }
}

// Each test starts as a user of its own, whose folders hold nothing, as a private program folder
// did when the programs wrote there: what one test leaves (a setting it changed, a log) never meets
// another, whatever order they run in. Between tests the folders are the build folder's.
class FreshUserFolders : public ::testing::EmptyTestEventListener {
public:
    explicit FreshUserFolders(std::filesystem::path between) : between_(std::move(between)) {}

    void OnTestStart(const ::testing::TestInfo&) override
    {
        home_ = std::make_unique<testsupport::TempFolder>("mrvt-user-");
        NameUserFolders(home_->Path());
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        NameUserFolders(between_);
        home_.reset();
    }

private:
    std::filesystem::path between_;
    std::unique_ptr<testsupport::TempFolder> home_;
};

bool StartTestProgram()
{
    testsupport::CloseInheritedDescriptorsOnExec();
    // Without XDG_RUNTIME_DIR the programs fall back to one folder per user, which the tests that
    // run at once would share, finding each other's windows there. A test that publishes windows
    // makes a runtime folder of its own (PrivateRuntimeFolder); for the others the variable names
    // no folder, and nothing is published, as on a machine without a runtime folder.
    setenv("XDG_RUNTIME_DIR", "/nonexistent/mrvt-test-runtime", 0);
    // The user's own folders are never written by a test: outside a test the programs' writes go
    // below the build folder, beside the test programs.
    const std::filesystem::path between = platform::ExecutablePath().parent_path().parent_path() / "test-home";
    NameUserFolders(between);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshUserFolders(between));
    // The desktop's databases in a test's data folder are made before the test goes on, and never
    // after it removed the folder.
    platform::WaitForDesktopUpdatersForTesting(true);
    return true;
}

[[maybe_unused]] const bool kStarted = StartTestProgram();

} // namespace
