// What every test program does before its first test: tests/CMakeLists.txt links this file into
// each program itself (a library's object that nothing calls would be left out).
#include <cstdlib>

#include "platform/FileTypes.h"
#include "tests/support/ChildDescriptors.h"

namespace {

bool StartTestProgram()
{
    testsupport::CloseInheritedDescriptorsOnExec();
    // Without XDG_RUNTIME_DIR the programs fall back to one folder per user, which the tests that
    // run at once would share, finding each other's windows there. A test that publishes windows
    // makes a runtime folder of its own (PrivateRuntimeFolder); for the others the variable names
    // no folder, and nothing is published, as on a machine without a runtime folder.
    setenv("XDG_RUNTIME_DIR", "/nonexistent/mrvt-test-runtime", 0);
    // The desktop's databases in a test's data folder are made before the test goes on, and never
    // after it removed the folder.
    platform::WaitForDesktopUpdatersForTesting(true);
    return true;
}

[[maybe_unused]] const bool kStarted = StartTestProgram();

} // namespace
