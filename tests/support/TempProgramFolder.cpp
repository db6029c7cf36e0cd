#include "tests/support/TempProgramFolder.h"

#include <fstream>
#include <iterator>

#include "platform/Paths.h"

TempProgramFolder::TempProgramFolder()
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

std::string TempProgramFolder::Read(const std::string& name) const
{
    std::ifstream file(Path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
