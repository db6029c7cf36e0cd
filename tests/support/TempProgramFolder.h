// A temporary folder (TempFolder) that stands in for the program's folder while the object lives.
// The engine's logs go to the user's state folder, which each test has of its own. Test thread.
#pragma once

#include <filesystem>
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
    // The folder the logs go to ($XDG_STATE_HOME/mrvt/), and a log's bytes (empty when missing).
    static std::filesystem::path LogFolder();
    static std::string ReadLog(const std::string& name);
};
