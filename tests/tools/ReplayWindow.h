// The client started on a replay file from a clean environment, on a private X server of its own,
// and what the replay window tests do with it: pointer clicks (xdotool), screen dumps (xwd), and
// waits for the screen to change or to settle. Test thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ProcessGroup.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbServer.h"

class ReplayWindow {
public:
    struct Point {
        int x;
        int y;
    };
    // A part of the screen: its left and top edges, and its right and bottom ones (beyond it).
    struct Area {
        int left;
        int top;
        int right;
        int bottom;
    };
    // In a 1280 x 800 screen that the window fills: the rows of the own hand, and the chat box.
    static constexpr Area kHand{0, 625, 1280, 745};
    static constexpr Area kChat{996, 462, 1276, 730};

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
    // The text typed on the keyboard (ASCII), then one key as xdotool names it ("Return").
    void Type(const std::string& text);
    void Key(const std::string& name);
    // The screen now, as an X window dump.
    std::string Screen();
    // The screen once three dumps two seconds apart are the same (a failure after a minute).
    std::string SteadyScreen();
    // The first screen whose area differs from the dump's (a failure after a minute).
    std::string ScreenOnceChanged(const std::string& before, Area area);
    // The pixels of the area in a dump (RGBA rows); empty, with a failure, when it cannot be read.
    static std::vector<std::uint8_t> Pixels(const std::string& dump, Area area);
    // The names of the display's windows, one a line (UTF-8).
    std::string WindowNames();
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
