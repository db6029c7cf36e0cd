/*
 * Runs the build folder's cmake install into a temporary prefix through a shell and judges the
 * outcome from the captured text alone.
 */
#include "tests/tools/InstalledCopy.h"

#include "platform/Paths.h"
#include "tests/support/ProcessWatch.h"

std::filesystem::path InstalledCopy::BuildFolder()
{
    return platform::NativePath(platform::ProgramFolder()).parent_path().parent_path();
}

bool InstalledCopy::Install(std::string* log)
{
    const std::string said = testsupport::CommandOutput("cmake --install '" + BuildFolder().string() + "' --prefix '" +
                                                        Prefix().string() + "' 2>&1 && echo installed");
    *log = said;
    // The shell echoes the marker after a zero exit, so a failed install lacks these last ten
    // characters.
    return said.size() >= 10 && said.compare(said.size() - 10, 10, "installed\n") == 0;
}
