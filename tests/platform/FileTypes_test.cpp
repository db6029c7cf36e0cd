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
    // A system path's backslash is a separator; a file API path may hold one of its own.
    for (const std::string program : {"/opt/a\\b/p", "/opt/a\\\\b\\/p", "/opt/\\\"$`/p"}) {
        EXPECT_EQ(RunExec(platform::DesktopExecValue(program), file), (std::vector<std::string>{program, file}))
            << platform::DesktopExecValue(program);
    }
}

TEST(FileTypesTest, AGbkProgramPathIsWrittenAsUtf8)
{
    TempFolder home;
    ScopedEnv data("XDG_DATA_HOME", home.Path().c_str());
    home.Write("replayico.ico", "icon");
    const platform::FileType type = ReplayType("/opt/\xC0\xBD\xC6\xDC\xB7\xBB/Veravudu.exe", // 澜栖坊
                                               (home / "replayico.ico").string());
    ASSERT_TRUE(platform::RegisterFileType(type));
    const std::string entry = ReadTestFile(home / "applications/mrvt-lqreplay.desktop");
    const auto argv = RunExec(EntryValue(entry, "Exec").value_or(""), "f");
    EXPECT_EQ(argv, (std::vector<std::string>{"/opt/澜栖坊/Veravudu.exe", "f"}));
    EXPECT_EQ(EntryValue(entry, "Name"), "澜栖坊存盘文件");
    EXPECT_EQ(EntryValue(entry, "Icon"), (home / "replayico.ico").string());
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

TEST(FileTypesTest, EachStartReplacesWhatTheLastOneWrote)
{
    TempFolder home;
    ScopedEnv data("XDG_DATA_HOME", home.Path().c_str());
    ASSERT_TRUE(platform::RegisterFileType(ReplayType("/opt/old/Veravudu.exe")));
    ASSERT_TRUE(platform::RegisterFileType(ReplayType("/opt/new/Veravudu.exe")));
    const std::string entry = ReadTestFile(home / "applications/mrvt-lqreplay.desktop");
    EXPECT_EQ(RunExec(EntryValue(entry, "Exec").value_or(""), "f"),
              (std::vector<std::string>{"/opt/new/Veravudu.exe", "f"}));
    for (const auto& item : std::filesystem::directory_iterator(home / "applications")) {
        EXPECT_EQ(item.path().filename().string().find(".tmp-"), std::string::npos)
            << "a temporary file was left behind: " << item.path();
    }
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
