// The client started on a replay file from a clean environment, on a private X server of its own,
// and what the replay window tests do with it: pointer clicks (xdotool), screen dumps (xwd), and
// waits for the screen to change or to settle. Test thread.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/ProcessGroup.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbServer.h"

class ReplayWindow {
public:
    struct Point {
        int x;
        int y;
    };

    // A file's bytes; empty when it cannot be read.
    static std::string Slurp(const std::filesystem::path& path);
    // The text in single quotes for the shell; a quote in it throws.
    static std::string Quote(const std::string& text);

    // Starts the X server (1280 x 800); false with *error set when it does not start.
    bool Start(std::string* error);
    // Stops the client and the X server; false when a process of the client outlived its group.
    bool Stop();

    // The program (a path to mrvt) on the replay file, with the test's folder as its home.
    bool StartClient(const std::filesystem::path& program, const std::filesystem::path& replay, std::string* error);
    bool StopClient() { return client_.Stop(); }
    void Click(Point at);
    // The screen now, as an X window dump.
    std::string Screen();
    // The screen once two dumps two seconds apart are the same (a failure after a minute).
    std::string SteadyScreen();
    // With MRVT_SCREENSHOT_DIR set, the dump is written there under the name.
    static void Keep(const std::string& name, const std::string& screen);
    // What the client printed.
    std::string ClientOutput() const;
    const std::filesystem::path& Folder() const { return top_.Path(); }

private:
    testsupport::TempFolder top_{"mrvt-replay-window-"};
    testsupport::XvfbServer xvfb_;
    testsupport::ProcessGroup client_;
};
