// A temporary folder (TempFolder) that stands in for the program's folder, where the engine's logs
// go, while the object lives.
#pragma once

#include <string>

#include "tests/support/TempFolder.h"

class TempProgramFolder : public testsupport::TempFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    // The folder as a system path ending in '/', ready for names to be appended.
    std::string SystemFolder() const;
};
