#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileTypes.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/ProcessWatch.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include "tests/support/TestNeeds.h"
#include "tests/support/WaitUntil.h"

namespace {

using testsupport::ReadTestFile;

using platform::testing::ScopedEnv;
using testsupport::TempFolder;

// The value of a key of the desktop entry's group, as a desktop reads it (raw, before unescaping).
std::optional<std::string> EntryValue(const std::string& entry, const std::string& key)
{
    std::istringstream lines(entry);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return std::nullopt;
}

// What a desktop runs for an Exec value and one file, by the desktop entry rules: the string escapes
// are undone first, then the quoting (the arguments split at blanks outside quotes; inside quotes a
// backslash takes the next character when it is one of " ` $ \), then the field codes (%f the file,
// %% a percent sign). Nullopt for a value the rules do not allow (an unclosed quote, a bad escape,
// an unescaped $ or ` inside quotes, a reserved character outside them, an unknown field code).
std::optional<std::vector<std::string>> RunExec(const std::string& value, const std::string& file)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            text.push_back(value[i]);
            continue;
        }
        if (++i == value.size()) {
            return std::nullopt;
        }
        switch (value[i]) {
        case '\\':
            text.push_back('\\');
            break;
        case 's':
            text.push_back(' ');
            break;
        case 'n':
            text.push_back('\n');
            break;
        case 't':
            text.push_back('\t');
            break;
        case 'r':
            text.push_back('\r');
            break;
        default:
            // Kept for the quoting step, as the string rules leave unknown escapes alone.
            text.push_back('\\');
            text.push_back(value[i]);
        }
    }
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::string word;
        if (text[i] == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const char c = text[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    if (i == text.size()) {
                        return std::nullopt;
                    }
                    const char next = text[i++];
                    if (next != '"' && next != '`' && next != '$' && next != '\\') {
                        return std::nullopt;
                    }
                    word.push_back(next);
                    continue;
                }
                if (c == '$' || c == '`') {
                    return std::nullopt; // must be escaped inside quotes
                }
                word.push_back(c);
            }
            if (!closed) {
                return std::nullopt;
            }
        } else {
            while (i < text.size() && text[i] != ' ') {
                if (std::string("\t\n\"'\\><~|&;$*?#()`").find(text[i]) != std::string::npos) {
                    return std::nullopt; // a reserved character outside quotes
                }
                word.push_back(text[i++]);
            }
        }
        words.push_back(word);
    }
    for (std::string& word : words) {
        std::string expanded;
        for (std::size_t k = 0; k < word.size(); ++k) {
            if (word[k] != '%') {
                expanded.push_back(word[k]);
                continue;
            }
            if (k + 1 == word.size()) {
                return std::nullopt;
            }
            const char code = word[++k];
            if (code == '%') {
                expanded.push_back('%');
            } else if (code == 'f') {
                expanded += file;
            } else {
                return std::nullopt;
            }
        }
        word = expanded;
    }
    return words;
}

platform::FileType ReplayType(const std::string& program, const std::string& icon = "/opt/lq/replayico.ico")
{
    return {".lqrep", "LqReplay", "\xC0\xBD\xC6\xDC\xB7\xBB\xB4\xE6\xC5\xCC\xCE\xC4\xBC\xFE", // 澜栖坊存盘文件
            icon, program};
}

// A square PNG picture of side pixels.
std::string PngIcon(int side)
{
    const testimages::Picture picture{side, side, std::vector<std::uint32_t>(std::size_t(side) * side, 0xFF244A73u)};
    const testimages::Bytes png = testimages::EncodePngRgba(picture);
    return std::string(png.begin(), png.end());
}

// What the command writes to its standard output, run by the shell.

TEST(FileTypesTest, TheOpenerRunsWithThePathAndTheFileAsTwoArgumentsWhateverTheyHold)
{
    TempFolder home;
    ScopedEnv data("XDG_DATA_HOME", home.Path().c_str());
    const std::string file = "/home/u/my $(rm -rf ~) `id` \"x\" 100%.lqrep";
    const std::vector<std::string> programs = {
        "/opt/lq/Veravudu.exe",
        "/opt/l q/a b/Veravudu.exe",
        "/opt/$(touch pwned)/Veravudu.exe",
        "/opt/`id`/Veravudu.exe",
        "/opt/a\"b/Veravudu.exe",
        "/opt/a'b/Veravudu.exe",
        "/opt/50%/p%f%%u",
        "/opt/a;b|c&d>e<f*?#()~/Veravudu.exe",
        // A path of the file API may hold a backslash of its own, which is no separator.
        "/opt/a\\b/p",
        "/opt/a\\\\b\\/p",
        "/opt/\\\"$`/p",
    };
    for (const std::string& program : programs) {
        ASSERT_TRUE(platform::RegisterFileType(ReplayType(program))) << program;
        const std::string entry = ReadTestFile(platform::FileTypeDesktopEntry(ReplayType(program)));
        const std::optional<std::string> exec = EntryValue(entry, "Exec");
        ASSERT_TRUE(exec.has_value()) << entry;
        const auto argv = RunExec(*exec, file);
        ASSERT_TRUE(argv.has_value()) << "not a valid Exec value: " << *exec;
        EXPECT_EQ(*argv, (std::vector<std::string>{program, file})) << "Exec=" << *exec;
    }
}

// The opener comes as the file API names it, the icon and the description as the program's text
// (GBK): the entry holds them all in UTF-8.
TEST(FileTypesTest, TheEntryNamesTheOpenerAndTheIconInUtf8)
{
    TempFolder home;
    ScopedEnv data("XDG_DATA_HOME", home.Path().c_str());
    std::filesystem::create_directories(home / "澜栖坊");
    home.Write("澜栖坊/replayico.ico", "icon");
    const platform::FileType type =
        ReplayType("/opt/澜栖坊/Veravudu.exe",
                   home.Path().string() + "/\xC0\xBD\xC6\xDC\xB7\xBB/replayico.ico"); // 澜栖坊
    ASSERT_TRUE(platform::RegisterFileType(type));
    const std::string entry = ReadTestFile(home / "applications/mrvt-lqreplay.desktop");
    const auto argv = RunExec(EntryValue(entry, "Exec").value_or(""), "f");
    EXPECT_EQ(argv, (std::vector<std::string>{"/opt/澜栖坊/Veravudu.exe", "f"}));
    EXPECT_EQ(EntryValue(entry, "Name"), "澜栖坊存盘文件");
    EXPECT_EQ(EntryValue(entry, "Icon"), (home / "澜栖坊/replayico.ico").string());
    EXPECT_EQ(EntryValue(entry, "MimeType"), "application/x-lqreplay;");
    EXPECT_EQ(EntryValue(entry, "Type"), "Application");
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
}

TEST(FileTypesTest, TheMimeTypeGlobsTheExtensionAndCarriesTheDescription)
{
    TempFolder home;
    ScopedEnv data("XDG_DATA_HOME", home.Path().c_str());
    platform::FileType type = ReplayType("/opt/lq/Veravudu.exe");
    type.description = "<replays & \"saves\">";
    ASSERT_TRUE(platform::RegisterFileType(type));
    const std::string package = ReadTestFile(home / "mime/packages/mrvt-lqreplay.xml");
    EXPECT_NE(package.find("<mime-type type=\"application/x-lqreplay\">"), std::string::npos) << package;
    EXPECT_NE(package.find("<glob pattern=\"*.lqrep\"/>"), std::string::npos) << package;
    EXPECT_NE(package.find("<comment>&lt;replays &amp; &quot;saves&quot;&gt;</comment>"), std::string::npos) << package;
}

// A start writes a file only where its text differs from what the last start wrote there: a file the
// user edited or removed stays so while the program's own text is the same, and a new text (the
// program moved) replaces it.
TEST(FileTypesTest, AStartWritesOnlyWhatChangedSinceTheLastAndKeepsTheUsersEdits)
{
    const std::string edited = "[Desktop Entry]\nType=Application\nName=my replays\nExec=/usr/bin/true %f\n";
    enum class User { kNothing, kEdits, kRemoves };
    struct Step {
        const char* what;
        User user;           // what the user does to the entry before the start
        const char* program; // the start's opener
        const char* after;   // the entry's opener after it; "edited": the user's text; "": none
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"an edit is kept by the same program",
         {{"the first start", User::kNothing, "/opt/old/p", "/opt/old/p"},
          {"a start after the user's edit", User::kEdits, "/opt/old/p", "edited"},
          {"another one", User::kNothing, "/opt/old/p", "edited"}}},
        {"a moved program writes its new entry",
         {{"the first start", User::kNothing, "/opt/old/p", "/opt/old/p"},
          {"the program moved", User::kNothing, "/opt/new/p", "/opt/new/p"},
          {"a start after the user's edit", User::kEdits, "/opt/new/p", "edited"},
          {"the program moved again", User::kNothing, "/opt/old/p", "/opt/old/p"}}},
        {"a removed entry stays removed",
         {{"the first start", User::kNothing, "/opt/old/p", "/opt/old/p"},
          {"a start after the user removed it", User::kRemoves, "/opt/old/p", ""}}},
        {"an entry no start of this program recorded is replaced",
         {{"a start over an older version's entry", User::kEdits, "/opt/old/p", "/opt/old/p"}}},
    };
    for (const Case& c : cases) {
        TempFolder home;
        ScopedEnv data("XDG_DATA_HOME", home.Path().c_str());
        const std::filesystem::path entry = home / "applications/mrvt-lqreplay.desktop";
        for (const Step& step : c.steps) {
            const std::string what = std::string(c.what) + ", " + step.what;
            if (step.user == User::kEdits) {
                std::filesystem::create_directories(entry.parent_path());
                home.Write("applications/mrvt-lqreplay.desktop", edited);
            } else if (step.user == User::kRemoves) {
                std::filesystem::remove(entry);
            }
            ASSERT_TRUE(platform::RegisterFileType(ReplayType(step.program))) << what;
            const std::string text = ReadTestFile(entry);
            if (std::string(step.after) == "edited") {
                EXPECT_EQ(text, edited) << what;
            } else if (*step.after == '\0') {
                EXPECT_FALSE(std::filesystem::exists(entry)) << what;
            } else {
                EXPECT_EQ(RunExec(EntryValue(text, "Exec").value_or(""), "f"),
                          (std::vector<std::string>{step.after, "f"}))
                    << what << "\n"
                    << text;
            }
        }
        for (const auto& item : std::filesystem::recursive_directory_iterator(home.Path())) {
            EXPECT_EQ(item.path().filename().string().find(".tmp-"), std::string::npos)
                << c.what << ": a temporary file was left behind: " << item.path();
        }
    }
    // The MIME type the user changed is kept the same way.
    TempFolder home;
    ScopedEnv data("XDG_DATA_HOME", home.Path().c_str());
    ASSERT_TRUE(platform::RegisterFileType(ReplayType("/opt/lq/Veravudu.exe")));
    const std::string mine =
        "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\"/>\n";
    home.Write("mime/packages/mrvt-lqreplay.xml", mine);
    ASSERT_TRUE(platform::RegisterFileType(ReplayType("/opt/lq/Veravudu.exe")));
    EXPECT_EQ(home.Read("mime/packages/mrvt-lqreplay.xml"), mine);
}

// The entry names only an icon that is there; a square PNG of an icon theme's size also becomes the
// icon of the type's files in the user's icon theme.
TEST(FileTypesTest, TheEntryNamesAnIconThatIsThereAndAThemeSizedPngBecomesTheFilesIcon)
{
    struct Case {
        const char* what;
        const char* file;
        std::string bytes; // none: no file
        bool named;
        int themeSize; // 0: not in the theme
    };
    const Case cases[] = {
        {"a missing icon", "gone.png", "", false, 0},
        {"a Windows icon", "replayico.ico", std::string("\0\0\1\0\1\0", 6) + std::string(40, 'x'), true, 0},
        {"a 48-pixel PNG", "replay.png", PngIcon(48), true, 48},
        {"a 32-pixel PNG", "replay.png", PngIcon(32), true, 32},
        {"a PNG of no theme size", "replay.png", PngIcon(40), true, 0},
        {"a file named as a PNG that is none", "replay.png", "not a picture at all, only text", true, 0},
    };
    for (const Case& c : cases) {
        TempFolder home;
        ScopedEnv data("XDG_DATA_HOME", (home / "data").c_str());
        if (!c.bytes.empty()) {
            home.Write(c.file, c.bytes);
        }
        const platform::FileType type = ReplayType("/opt/lq/Veravudu.exe", (home / c.file).string());
        ASSERT_TRUE(platform::RegisterFileType(type)) << c.what;
        const std::string entry = ReadTestFile(platform::FileTypeDesktopEntry(type));
        EXPECT_EQ(EntryValue(entry, "Icon"), c.named ? std::optional((home / c.file).string()) : std::nullopt)
            << c.what;
        for (const int size : {16, 32, 48, 64}) {
            const std::filesystem::path themed = platform::FileTypeThemeIcon(type, size);
            EXPECT_EQ(themed, home / "data/icons/hicolor" / (std::to_string(size) + "x" + std::to_string(size)) /
                                  "mimetypes/application-x-lqreplay.png");
            EXPECT_EQ(ReadTestFile(themed), size == c.themeSize ? c.bytes : std::string()) << c.what << " at " << size;
        }
    }
}

// A desktop asked about a replay file, as a file manager asks, knows its type and its opener at
// once: the desktop reads its databases, which the registration brings up to date; before, a fresh
// account's desktop took the file for plain bytes until something else updated them.
TEST(FileTypesTest, TheDesktopKnowsTheFilesTypeAndItsOpenerAtOnce)
{
    MRVT_NEEDS_PROGRAMS("xdg-mime", "gio", "update-mime-database", "update-desktop-database");
    TempFolder home;
    ScopedEnv data("XDG_DATA_HOME", (home / "data").c_str());
    // A desktop offers only an opener whose program is there.
    home.Write("Veravudu.exe", "#!/bin/sh\n");
    std::filesystem::permissions(home / "Veravudu.exe", std::filesystem::perms::owner_all);
    ASSERT_TRUE(platform::RegisterFileType(ReplayType((home / "Veravudu.exe").string())));
    // The updaters run on by themselves.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        return std::filesystem::exists(home / "data/mime/mime.cache") &&
               std::filesystem::exists(home / "data/applications/mimeinfo.cache");
    })) << "the desktop's databases were not made";
    home.Write("round 1.lqrep", std::string("\x01\x00\x00\x00replay", 10));
    // A private account: its own folders, the system's MIME types and applications, no session.
    const std::string account = "env -i PATH=/usr/local/bin:/usr/bin:/bin HOME='" + home.Path().string() +
                                "' XDG_DATA_HOME='" + (home / "data").string() + "' XDG_CONFIG_HOME='" +
                                (home / "config").string() + "' XDG_DATA_DIRS=/usr/local/share:/usr/share ";
    const std::string file = "'" + (home / "round 1.lqrep").string() + "'";
    EXPECT_EQ(testsupport::CommandOutput(account + "XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype " + file +
                                         " 2>/dev/null"),
              "application/x-lqreplay\n")
        << "as GNOME's file manager reads the file's type";
    EXPECT_EQ(testsupport::CommandOutput(account + "xdg-mime query default application/x-lqreplay 2>/dev/null"),
              "mrvt-lqreplay.desktop\n");
    const std::string gio = testsupport::CommandOutput(account + "gio mime application/x-lqreplay 2>/dev/null");
    EXPECT_NE(gio.find(": mrvt-lqreplay.desktop\n"), std::string::npos) << "GLib's default opener:\n" << gio;
    EXPECT_EQ(gio.find("No default"), std::string::npos) << gio;

    // The user picks another opener as the default; a start that writes its entry again (the
    // program moved) and updates the databases leaves the user's choice as it is.
    const std::string choice = "[Default Applications]\napplication/x-lqreplay=other-player.desktop\n";
    std::filesystem::create_directories(home / "config");
    home.Write("config/mimeapps.list", choice);
    home.Write("data/applications/other-player.desktop",
               "[Desktop Entry]\nType=Application\nName=other\nExec=/bin/true %f\nMimeType=application/x-lqreplay;\n");
    home.Write("Moved.exe", "#!/bin/sh\n");
    std::filesystem::permissions(home / "Moved.exe", std::filesystem::perms::owner_all);
    ASSERT_TRUE(platform::RegisterFileType(ReplayType((home / "Moved.exe").string())));
    EXPECT_EQ(home.Read("config/mimeapps.list"), choice);
    EXPECT_EQ(testsupport::CommandOutput(account + "xdg-mime query default application/x-lqreplay 2>/dev/null"),
              "other-player.desktop\n");
}

// The desktop's updaters are the system's own: a program of that name in the working folder (an
// empty element of PATH) or in a folder PATH names first is never started.
TEST(FileTypesTest, TheUpdatersAreTheSystemsOwnWhateverPathSays)
{
    TempFolder home;
    std::filesystem::create_directories(home / "fakes");
    for (const char* updater : {"update-mime-database", "update-desktop-database"}) {
        home.Write(std::filesystem::path("fakes") / updater,
                   "#!/bin/sh\ntouch \"" + (home / "ran-").string() + updater + "\"\n");
        std::filesystem::permissions(home / "fakes" / updater, std::filesystem::perms::owner_all);
    }
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(home / "fakes");
    const std::string fakes = (home / "fakes").string();
    for (const std::string& path :
         std::vector<std::string>{":/usr/bin:/bin", "/usr/bin::/bin", fakes + ":/usr/bin:/bin", "", "fakes"}) {
        TempFolder data;
        ScopedEnv dataHome("XDG_DATA_HOME", data.Path().c_str());
        ScopedEnv search("PATH", path.c_str());
        std::string error;
        EXPECT_TRUE(platform::RegisterFileType(ReplayType("/opt/lq/Veravudu.exe"), &error)) << path << ": " << error;
        for (const char* updater : {"update-mime-database", "update-desktop-database"}) {
            EXPECT_FALSE(std::filesystem::exists(home / (std::string("ran-") + updater)))
                << "PATH=" << path << " started " << updater << " of the working folder";
        }
    }
    std::filesystem::current_path(before);
}

// An install brings the type's files in its data folder, where a client run from the install's
// program folder finds them and registers nothing of its own.
TEST(FileTypesTest, AnInstallsFilesAreFoundFromItsProgramFolder)
{
    TempFolder prefix;
    const platform::FileType type = ReplayType((prefix / "games/mrvt").string());
    ASSERT_TRUE(platform::FileTypeInstallFiles(type, "mrvt", prefix / "share"));
    const std::string entry = prefix.Read("share/applications/mrvt-lqreplay.desktop");
    EXPECT_EQ(RunExec(EntryValue(entry, "Exec").value_or(""), "f"),
              (std::vector<std::string>{(prefix / "games/mrvt").string(), "f"}))
        << entry;
    EXPECT_EQ(EntryValue(entry, "Icon"), "mrvt") << entry;
    EXPECT_NE(prefix.Read("share/mime/packages/mrvt-lqreplay.xml").find("<glob pattern=\"*.lqrep\"/>"),
              std::string::npos);
    struct Case {
        std::filesystem::path folder;
        bool installed;
    };
    const Case cases[] = {
        {prefix / "lib/mrvt", true},
        {prefix.Path().string() + "/lib/mrvt/", true},
        {prefix / "lib/mrvt/../mrvt", true},
        {prefix / "build/bin", false},
        {prefix / "lib/other", false},
        {prefix / "lib", false},
        {"/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::FileTypeInstalledWith(type, c.folder), c.installed) << c.folder;
    }
    // Without its MIME type the install is not whole: the client registers the type itself.
    std::filesystem::remove(prefix / "share/mime/packages/mrvt-lqreplay.xml");
    EXPECT_FALSE(platform::FileTypeInstalledWith(type, prefix / "lib/mrvt"));
    std::string error;
    EXPECT_FALSE(platform::FileTypeInstallFiles(ReplayType("games/mrvt"), "mrvt", prefix / "share", &error));
    EXPECT_NE(error.find("absolute"), std::string::npos) << error;
}

TEST(FileTypesTest, FieldsThatBreakTheirRuleAreRefusedAndNothingIsWritten)
{
    struct Case {
        const char* what;
        platform::FileType type;
    };
    const platform::FileType good = ReplayType("/opt/lq/Veravudu.exe");
    auto with = [&](auto change) {
        platform::FileType type = good;
        change(type);
        return type;
    };
    const Case cases[] = {
        {"relative opener (looked up in PATH)", with([](auto& t) { t.program = "Veravudu.exe"; })},
        {"empty opener", with([](auto& t) { t.program = ""; })},
        {"opener with '='", with([](auto& t) { t.program = "/opt/a=b/Veravudu.exe"; })},
        {"opener with a newline", with([](auto& t) { t.program = "/opt/a\nExec=/bin/sh/x"; })},
        {"icon with a newline", with([](auto& t) { t.iconPath = "/i.ico\nExec=/bin/sh"; })},
        {"description with a newline", with([](auto& t) { t.description = "x\n[Desktop Entry]"; })},
        {"extension without its dot", with([](auto& t) { t.extension = "lqrep"; })},
        {"extension with a slash", with([](auto& t) { t.extension = ".a/b"; })},
        {"class name with a slash", with([](auto& t) { t.className = "../../x"; })},
        {"empty class name", with([](auto& t) { t.className = ""; })},
    };
    for (const Case& c : cases) {
        TempFolder home;
        ScopedEnv data("XDG_DATA_HOME", home.Path().c_str());
        std::string error;
        EXPECT_FALSE(platform::RegisterFileType(c.type, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(std::filesystem::is_empty(home.Path())) << c.what << ": something was written";
    }
}

// The error names the folder as the program's text (GBK), which the log takes, also in a home such
// as /home/张三/.
TEST(FileTypesTest, AFolderThatCannotBeMadeIsAnErrorThatNamesIt)
{
    TempFolder home;
    std::filesystem::create_directories(home / "\xE5\xBC\xA0\xE4\xB8\x89");            // 张三 in UTF-8
    home.Write("\xE5\xBC\xA0\xE4\xB8\x89/file", "x");                                  // 张三 in UTF-8
    ScopedEnv data("XDG_DATA_HOME", (home / "\xE5\xBC\xA0\xE4\xB8\x89/file").c_str()); // 张三 in UTF-8
    std::string error;
    EXPECT_FALSE(platform::RegisterFileType(ReplayType("/opt/lq/Veravudu.exe"), &error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
    EXPECT_NE(error.find("\xD5\xC5\xC8\xFD/file/"), std::string::npos) << error; // 张三
}

} // namespace
