// The built programs installed into a temporary prefix of a test's own, as a user installs them
// (cmake --install of the build folder the test programs stand in). Test thread.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"

class InstalledCopy {
public:
    InstalledCopy() = default;
    InstalledCopy(const InstalledCopy&) = delete;
    InstalledCopy& operator=(const InstalledCopy&) = delete;

    // Installs; false with *log set to what the install said when it failed.
    [[nodiscard]] bool Install(std::string* log);
    // The build folder the programs were built in (its bin/ holds the test programs).
    static std::filesystem::path BuildFolder();

    const std::filesystem::path& Prefix() const { return prefix_.Path(); }
    // Where the install puts the client and everything it finds beside it.
    std::filesystem::path ProgramFolder() const { return Prefix() / "lib/mrvt"; }

private:
    testsupport::TempFolder prefix_{"mrvt-prefix-"};
};
