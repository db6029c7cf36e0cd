// The messages of the platform that name a file of the system, under a folder whose name is not
// ASCII (a user's home such as /home/张三/): each gives the path as the program's text, so that the
// logs, which turn the program's text into UTF-8, and the window show it as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/Gbk.h"
#include "platform/HostWindow.h"
#include "platform/LogFile.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr char kOwnerGbk[] = "\xD5\xC5\xC8\xFD";          // 张三
constexpr char kOwnerUtf8[] = "\xE5\xBC\xA0\xE4\xB8\x89"; // 张三 in UTF-8

class PlainWindow : public platform::Window {
public:
    ~PlainWindow() override { Destroy(); }
};

// What a log line holding the message reads as in the file.
std::string Logged(const fs::path& log, const std::string& message)
{
    std::error_code ignored;
    fs::remove(log, ignored);
    EXPECT_TRUE(platform::WriteLogFile(log, message.data(), message.size(), false));
    return testsupport::ReadTestFile(log);
}

TEST(PathsInMessages, APathUnderAFolderOfAChineseNameReadsAsItIsInTheLog)
{
    testsupport::TempFolder top;
    const fs::path folder = top / kOwnerUtf8;
    fs::create_directories(folder);
    testsupport::WriteTestFile(folder / "plain.txt", std::string("text"));
    testsupport::WriteTestFile(folder / "fails", std::string("#!/bin/sh\nexit 3\n"));
    fs::permissions(folder / "fails", fs::perms::owner_all);
    fs::create_symlink(folder / "plain.txt", folder / "link.log");
    // A runtime folder so deep that a window's socket cannot be named in it.
    const fs::path deep = folder / std::string(100, 'r');
    fs::create_directories(deep);
    fs::permissions(deep, fs::perms::owner_all);
    PlainWindow window;
    ASSERT_TRUE(window.Create());
    std::string error;
    const auto host = platform::HostWindow::Open(window.GetSafeHwnd(), {"", 64, 64, false}, &error);
    ASSERT_NE(host, nullptr) << error;

    const struct {
        const char* what;
        std::function<bool(std::string*)> fails; // false, with the message, as the platform gives it
    } cases[] = {
        {"a program that is not there",
         [&](std::string* why) { return platform::StartProgram(folder / "missing", {}, why); }},
        {"a file that is no program",
         [&](std::string* why) { return platform::StartProgram(folder / "plain.txt", {}, why); }},
        {"a program that fails",
         [&](std::string* why) { return platform::RunProgramFor(folder / "fails", {}, 10000, why); }},
        {"a folder that is not there", [&](std::string* why) { return platform::OpenFolder(folder / "none", why); }},
        {"a window icon that is not there",
         [&](std::string* why) {
             return platform::SetWindowIconFile(window.GetSafeHwnd(), platform::SystemPath(folder / "icon.png"), why);
         }},
        {"a log that is a link",
         [&](std::string* why) { return platform::OpenPrivateAppend(folder / "link.log", why) != nullptr; }},
        {"a window published in a runtime folder too deep",
         [&](std::string* why) {
             const platform::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", deep.c_str());
             PlainWindow published;
             return published.CreatePublished("mrvt-test", {}, why);
         }},
    };
    for (const auto& c : cases) {
        std::string message;
        ASSERT_FALSE(c.fails(&message)) << c.what;
        EXPECT_NE(message.find(std::string(kOwnerGbk) + "/"), std::string::npos)
            << c.what
            << ": the message does not name the folder in the program's text: " << platform::GbkToUtf8(message);
        const std::string logged = Logged(top / "run.log", message);
        EXPECT_NE(logged.find(std::string(kOwnerUtf8) + "/"), std::string::npos)
            << c.what << ": the log reads \"" << logged << "\"";
    }
}

} // namespace
