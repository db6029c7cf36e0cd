// The install: cmake --install puts the game under a prefix in the places the desktop's rules
// give, and the Debian package made from the same rules carries the same tree with its dependencies.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/Paths.h"
#include "tests/support/ProcessWatch.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestNeeds.h"
#include "tests/tools/InstalledCopy.h"

namespace {

namespace fs = std::filesystem;

using testsupport::CommandOutput;
using testsupport::ReadTestFile;

// The value of a key of a desktop entry's group (raw).
std::string EntryValue(const std::string& entry, const std::string& key)
{
    std::smatch value;
    return std::regex_search(entry, value, std::regex("(^|\n)" + key + "=([^\n]*)")) ? value[2].str() : "";
}

bool IsExecutable(const fs::path& file)
{
    return fs::is_regular_file(file) && access(file.c_str(), X_OK) == 0;
}

// The built folder's programs and backends that the client starts or opens beside itself.
std::vector<std::string> BuiltCompanions()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(platform::NativePath(platform::ProgramFolder()))) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("mrvt-", 0) == 0 && (name.ends_with(".so") || name.ends_with("-worker"))) {
            names.push_back(name);
        }
    }
    return names;
}

TEST(Install, PutsTheGameUnderThePrefixWhereTheDesktopFindsIt)
{
    MRVT_NEEDS_PROGRAMS("cmake", "desktop-file-validate", "xdg-mime", "update-mime-database",
                        "update-desktop-database");
    InstalledCopy copy;
    std::string log;
    ASSERT_TRUE(copy.Install(&log)) << log;
    const fs::path prefix = copy.Prefix();
    const fs::path program = copy.ProgramFolder();

    // The program folder holds what the client runs with; the launcher leads to it.
    for (const char* name : {"mrvt", "mrvt-page-worker", "mrvt-picture-worker", "tableserver", "lobbystub"}) {
        EXPECT_TRUE(IsExecutable(program / name)) << name;
    }
    const std::vector<std::string> companions = BuiltCompanions();
    EXPECT_GE(companions.size(), 5u) << "the built backends and workers";
    for (const std::string& name : companions) {
        EXPECT_TRUE(fs::is_regular_file(program / name)) << name << " is built but not installed";
    }
    for (const char* file :
         {"skins/skin.ini", "skins/common.qvr", "Share/Image/Character/0/48x48.png", "Share/Image/common/gameicon.png",
          "Share/Image/common/replayico.png", "web/advert/window/7/qv.htm", "web/notify/game/7.txt"}) {
        EXPECT_TRUE(fs::is_regular_file(program / file)) << file;
    }
    ASSERT_TRUE(fs::is_symlink(prefix / "games/mrvt"));
    EXPECT_TRUE(fs::equivalent(prefix / "games/mrvt", program / "mrvt"));
    EXPECT_TRUE(fs::read_symlink(prefix / "games/mrvt").is_relative()) << "the prefix can move as a whole";

    // Nothing of the tests, the benchmarks or what runs from the build folder wrote there.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix)) {
        const std::string name = entry.path().filename().string();
        const std::string relative = entry.path().lexically_relative(prefix).string();
        EXPECT_FALSE(name.ends_with("_tests") || name.rfind("bench_", 0) == 0 || name.ends_with("_probe") ||
                     name.ends_with(".log") || name == "mrvt.ini" || name == "replays" || name == "temp" ||
                     (name == "advert" && relative.find("/Share/") != std::string::npos) || name == "domain.dat")
            << relative;
    }

    // The desktop's files: the replay files' MIME type, their opener (the launcher) and the icons.
    const fs::path entry = prefix / "share/applications/mrvt-lqreplay.desktop";
    EXPECT_EQ(CommandOutput("desktop-file-validate '" + entry.string() + "' 2>&1"), "");
    const std::string text = ReadTestFile(entry);
    EXPECT_EQ(EntryValue(text, "Exec"), "\"" + (prefix / "games/mrvt").string() + "\" %f") << text;
    EXPECT_EQ(EntryValue(text, "Icon"), "mrvt") << text;
    EXPECT_EQ(EntryValue(text, "MimeType"), "application/x-lqreplay;") << text;
    EXPECT_EQ(ReadTestFile(prefix / "share/icons/hicolor/48x48/apps/mrvt.png"),
              ReadTestFile(program / "Share/Image/common/gameicon.png"));
    EXPECT_EQ(ReadTestFile(prefix / "share/icons/hicolor/48x48/mimetypes/application-x-lqreplay.png"),
              ReadTestFile(program / "Share/Image/common/replayico.png"));

    // A desktop that reads the prefix's data folder knows the type and its opener from the install,
    // with nothing in the user's own folders.
    testsupport::TempFolder home{"mrvt-home-"};
    home.Write("a.lqrep", "no replay, only its name");
    const std::string account = "env -i PATH=/usr/bin:/bin HOME='" + home.Path().string() + "' XDG_DATA_DIRS='" +
                                (prefix / "share").string() + ":/usr/share' ";
    EXPECT_EQ(CommandOutput(account + "XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype '" +
                            (home / "a.lqrep").string() + "' 2>/dev/null"),
              "application/x-lqreplay\n");
    EXPECT_EQ(CommandOutput(account + "xdg-mime query default application/x-lqreplay 2>/dev/null"),
              "mrvt-lqreplay.desktop\n");
    EXPECT_TRUE(fs::exists(prefix / "share/mime/mime.cache")) << "the install updated the MIME database";

    // The installed client, started on a file, registers nothing in the user's data home.
    const std::string said = CommandOutput(account + "SDL_AUDIODRIVER=dummy '" + (prefix / "games/mrvt").string() +
                                           "' '" + (home / "gone.lqrep").string() + "' 2>&1");
    EXPECT_NE(said.find("gone.lqrep"), std::string::npos) << "the installed client ran: " << said;
    for (const char* folder : {".local/share/applications", ".local/share/mime", ".local/share/icons"}) {
        EXPECT_FALSE(fs::exists(home / folder)) << folder;
    }
}

// The package from the same rules: the same tree below /usr, the replay files' opener its launcher
// there, and what the game needs to run as its dependencies, none of the build's or the tests' tools.
TEST(Install, TheDebianPackageCarriesTheTreeAndTheGamesDependencies)
{
    MRVT_NEEDS_PROGRAMS("cpack", "dpkg-deb", "dpkg-shlibdeps");
    testsupport::TempFolder out{"mrvt-deb-"};
    const std::string said =
        CommandOutput("cd '" + out.Path().string() + "' && cpack -G DEB -B '" + out.Path().string() + "' --config '" +
                      (InstalledCopy::BuildFolder() / "CPackConfig.cmake").string() + "' 2>&1");
    fs::path deb;
    for (const fs::directory_entry& file : fs::directory_iterator(out.Path())) {
        if (file.path().extension() == ".deb") {
            deb = file.path();
        }
    }
    ASSERT_FALSE(deb.empty()) << said;
    const std::string quoted = "'" + deb.string() + "'";
    EXPECT_EQ(CommandOutput("dpkg-deb -f " + quoted + " Package"), "mrvt\n");
    EXPECT_EQ(CommandOutput("dpkg-deb -f " + quoted + " Section"), "games\n");
    EXPECT_EQ(CommandOutput("dpkg-deb -f " + quoted + " Architecture"), CommandOutput("dpkg --print-architecture"));
    const std::string depends = CommandOutput("dpkg-deb -f " + quoted + " Depends");
    for (const char* needed : {"libsdl2-2.0-0", "libfreetype6", "libcurl4", "fonts-wqy-microhei", "fonts-arphic-uming",
                               "timgm6mb-soundfont", "fonts-urw-base35", "xdg-utils"}) {
        EXPECT_TRUE(std::regex_search(depends, std::regex(std::string("(^|, )") + needed + "( |,|$)")))
            << needed << " in " << depends;
    }
    for (const char* unneeded :
         {"-dev", "cmake", "clang", "xvfb", "xdotool", "build-essential", "ninja", "gtest", "python3", "espeak"}) {
        EXPECT_EQ(depends.find(unneeded), std::string::npos) << unneeded << " in " << depends;
    }
    const std::string files = CommandOutput("dpkg-deb -c " + quoted);
    for (const char* file :
         {"./usr/games/mrvt -> ../lib/mrvt/mrvt", "./usr/lib/mrvt/mrvt\n", "./usr/lib/mrvt/mrvt-page-worker\n",
          "./usr/lib/mrvt/skins/skin.ini\n", "./usr/share/mime/packages/mrvt-lqreplay.xml\n",
          "./usr/share/icons/hicolor/48x48/apps/mrvt.png\n"}) {
        EXPECT_NE(files.find(file), std::string::npos) << file << " in\n" << files;
    }
    // The system's databases are the system's: a package made them on its own triggers.
    EXPECT_EQ(files.find("mime.cache"), std::string::npos) << files;
    EXPECT_EQ(files.find("mimeinfo.cache"), std::string::npos) << files;
    const std::string entry = CommandOutput("dpkg-deb --fsys-tarfile " + quoted +
                                            " | tar -xOf - ./usr/share/applications/mrvt-lqreplay.desktop");
    EXPECT_EQ(EntryValue(entry, "Exec"), "\"/usr/games/mrvt\" %f") << entry;
}

} // namespace
