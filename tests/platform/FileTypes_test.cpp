#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileTypes.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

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

platform::FileType ReplayType(const std::string& program)
{
    return {".lqrep", "LqReplay", "\xC0\xBD\xC6\xDC\xB7\xBB\xB4\xE6\xC5\xCC\xCE\xC4\xBC\xFE", // 澜栖坊存盘文件
            "/opt/lq/share/Image/common/replayico.ico", program};
}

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
    const platform::FileType type = ReplayType("/opt/\xC0\xBD\xC6\xDC\xB7\xBB/Veravudu.exe"); // 澜栖坊
    ASSERT_TRUE(platform::RegisterFileType(type));
    const std::string entry = ReadTestFile(home / "applications/mrvt-lqreplay.desktop");
    const auto argv = RunExec(EntryValue(entry, "Exec").value_or(""), "f");
    EXPECT_EQ(argv, (std::vector<std::string>{"/opt/澜栖坊/Veravudu.exe", "f"}));
    EXPECT_EQ(EntryValue(entry, "Name"), "澜栖坊存盘文件");
    EXPECT_EQ(EntryValue(entry, "Icon"), "/opt/lq/share/Image/common/replayico.ico");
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
    std::size_t files = 0;
    for (const auto& item : std::filesystem::directory_iterator(home / "applications")) {
        (void)item;
        ++files;
    }
    EXPECT_EQ(files, 1u) << "a temporary file was left behind";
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

TEST(FileTypesTest, AFolderThatCannotBeMadeIsAnError)
{
    TempFolder home;
    home.Write("file", "x");
    ScopedEnv data("XDG_DATA_HOME", (home / "file").c_str());
    std::string error;
    EXPECT_FALSE(platform::RegisterFileType(ReplayType("/opt/lq/Veravudu.exe"), &error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
}

} // namespace
