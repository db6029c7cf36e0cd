/*
 * Gives a test its own settings world by pointing four XDG variables and the program folder at
 * subfolders of one temporary root. The constructor sets these up, after which the path methods
 * only compose names and the write methods create files where those names point. An object must
 * therefore exist before the code under test looks up its folders, and it must outlive that use.
 */
#include "tests/framework/core/SettingsFolders.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/Ini.h"
#include "platform/Paths.h"

// The root is declared before the four variables, so its path exists when they are built and it is
// destroyed after them.
SettingsFolders::SettingsFolders()
    : config_("XDG_CONFIG_HOME", (root_.Path() / "config").c_str()),
      cache_("XDG_CACHE_HOME", (root_.Path() / "cache").c_str()),
      data_("XDG_DATA_HOME", (root_.Path() / "data").c_str()),
      state_("XDG_STATE_HOME", (root_.Path() / "state").c_str())
{
    std::filesystem::create_directories(root_.Path() / "program");
    std::filesystem::create_directories(root_.Path() / "platform");
    platform::SetProgramFolderForTesting(root_.Path() / "program");
}

SettingsFolders::~SettingsFolders()
{
    // Runs before any member is destroyed, so the program folder stops naming a path below the
    // root while the root still exists.
    platform::SetProgramFolderForTesting({});
}

std::string SettingsFolders::Program() const
{
    return platform::SystemPath(root_.Path() / "program") + "/";
}

std::string SettingsFolders::Platform() const
{
    return platform::SystemPath(root_.Path() / "platform") + "/";
}

std::string SettingsFolders::SharedIni() const
{
    return platform::SystemPath(root_.Path() / "config" / "mrvt" / "wqzs.ini");
}

std::string SettingsFolders::UserData() const
{
    return platform::SystemPath(root_.Path() / "data" / "mrvt") + "/";
}

std::string SettingsFolders::UserIni() const
{
    return platform::SystemPath(root_.Path() / "config" / "mrvt" / "mrvt.ini");
}

void SettingsFolders::WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the method returns; an existing file is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

void SettingsFolders::WriteProgramFile(const std::string& name, const std::string& text) const
{
    WriteFile(root_.Path() / "program" / name, text);
}

void SettingsFolders::SetPlatformProgram() const
{
    // The constructor does not create this folder, so it is made before the ini is written.
    std::filesystem::create_directories(root_.Path() / "config" / "mrvt");
    ASSERT_TRUE(WritePrivateProfileString("SYSTEM", "ExePath", (Platform() + "lobby").c_str(), SharedIni()));
}

std::filesystem::path SettingsFolders::KeyFile() const
{
    return root_.Path() / "config" / "mrvt" / "keys";
}

void SettingsFolders::WriteKeyFile(const std::string& text) const
{
    WriteFile(KeyFile(), text);
    // Replacing sets exactly owner read and write, whatever mode the umask gave the new file.
    std::filesystem::permissions(KeyFile(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace);
}
