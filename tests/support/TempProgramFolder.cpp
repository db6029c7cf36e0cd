/*
 * Points the platform layer at the temporary folder, which the base class has already made when
 * the constructor body runs.
 */
#include "tests/support/TempProgramFolder.h"

#include "platform/Paths.h"
#include "tests/support/TestFiles.h"

TempProgramFolder::TempProgramFolder() : TempFolder("mrvt-engine-")
{
    platform::SetProgramFolderForTesting(Path());
}

TempProgramFolder::~TempProgramFolder()
{
    // This runs before the base destructor, so the setting goes before the folder does.
    platform::SetProgramFolderForTesting({});
}

std::string TempProgramFolder::SystemFolder() const
{
    return platform::SystemPath(Path()) + "/";
}

std::filesystem::path TempProgramFolder::LogFolder()
{
    return platform::UserStateFolder();
}

std::string TempProgramFolder::ReadLog(const std::string& name)
{
    return testsupport::ReadTestFile(LogFolder() / name);
}
