#include "tests/support/TempProgramFolder.h"

#include "platform/Paths.h"

TempProgramFolder::TempProgramFolder() : TempFolder("mrvt-engine-")
{
    platform::SetProgramFolderForTesting(Path());
}

TempProgramFolder::~TempProgramFolder()
{
    platform::SetProgramFolderForTesting({});
}

std::string TempProgramFolder::SystemFolder() const
{
    return platform::SystemPath(Path()) + "/";
}
