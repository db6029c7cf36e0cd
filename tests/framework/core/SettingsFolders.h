// The folders the framework reads its settings from and writes to, made fresh for one test: a program
// folder (the game ini, "skins/"), the user's XDG config, cache, data and state folders (the shared
// ini below config), and a platform folder whose program path the shared ini names. Test thread.
#pragma once

#include <filesystem>
#include <string>

#include "tests/platform/ScopedEnv.h"
#include "tests/support/TempFolder.h"

class SettingsFolders {
public:
    SettingsFolders();
    ~SettingsFolders();
    SettingsFolders(const SettingsFolders&) = delete;
    SettingsFolders& operator=(const SettingsFolders&) = delete;

    // System paths ending in '/'.
    std::string Program() const;
    std::string Platform() const;
    std::string SharedIni() const;
    // The user's data folder of the program ($XDG_DATA_HOME/mrvt/) and the user's game ini.
    std::string UserData() const;
    std::string UserIni() const;
    // Writes a file (made with its folders) below the program folder or at an absolute path.
    void WriteProgramFile(const std::string& name, const std::string& text) const;
    static void WriteFile(const std::filesystem::path& path, const std::string& text);
    // Names the platform's program in the shared ini.
    void SetPlatformProgram() const;
    // Writes the key file where the game ini's default names it, readable by its user only.
    void WriteKeyFile(const std::string& text) const;
    std::filesystem::path KeyFile() const;

private:
    testsupport::TempFolder root_{"mrvt-framework-"};
    platform::testing::ScopedEnv config_;
    platform::testing::ScopedEnv cache_;
    platform::testing::ScopedEnv data_;
    platform::testing::ScopedEnv state_;
};
