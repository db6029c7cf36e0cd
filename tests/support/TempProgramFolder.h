// A fresh folder under the system's temporary folder that stands in for the program's folder
// (where the engine's logs go) while the object lives; removed with its contents at the end.
#pragma once

#include "tests/support/TempFolder.h"

#include <filesystem>
#include <string>

class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    const std::filesystem::path& Path() const { return folder_.Path(); }
    // The folder as a system path ending in '/', ready for names to be appended.
    std::string SystemFolder() const;
    // The file's bytes, empty when missing.
    std::string Read(const std::string& name) const;

private:
    testsupport::TempFolder folder_{"mrvt-engine-"};
};
