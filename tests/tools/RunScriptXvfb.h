// The fixture of the tests that play the game in the real window: tools/run.sh starts the built
// programs, as a user starts it, on a private X server of its own, and the test clicks with
// xdotool, reads the table server's log and, with MRVT_SCREENSHOT_DIR set, leaves PNG pictures of
// the screen there. Its program folder links every built file (or copies the client and the folders
// of the files a test leaves out), with a lobby that ends on its own and a table server given the
// test's own options after run.sh's. Test thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "tests/support/ProcessGroup.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbServer.h"
#include "tests/tools/PollFor.h"

class RunScriptXvfb : public ::testing::Test {
public:
    struct Point {
        int x;
        int y;
    };
    // What the X server shows: width x height pixels 0x00RRGGBB, rows top down.
    struct Screenshot {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> rgb;
        // 0 outside the screen.
        std::uint32_t At(int x, int y) const;
    };
    // A window's place and size on the screen.
    struct Frame {
        unsigned long window = 0; // the X window's id
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    // Whether each channel of the pixel lies within tolerance of the colour's (both 0x00RRGGBB).
    static bool Near(std::uint32_t pixel, std::uint32_t colour, int tolerance);
    // The side panel's chat, its text area in a window of 1280 x 800.
    static constexpr int kChatLeft = 1000;
    static constexpr int kChatRight = 1270;
    static constexpr int kChatTop = 428;
    static constexpr int kChatBottom = 728;
    // The lowest row of the chat holding text (a new line stands below the last one); 0 for none.
    static int LastChatRow(const Screenshot& screen);

protected:
    // The screen the window fills, and options the table server takes after run.sh's. Files of the
    // program folder named in leftOut (relative paths, "skins/common.qvr") are not there: the client
    // then runs from a copy of its own, so that its program folder is the test's.
    RunScriptXvfb(Point screen, std::string serverOptions, std::vector<std::string> leftOut = {});

    void SetUp() override;
    void TearDown() override;

    // How many times the lobby starts the client, one after the other (set before SetUp): a test
    // that kills the client sees it come back into the same run, as a player who starts it again.
    int lobbyRuns = 1;
    // A folder the run sees read-only (set before StartGame), as an install's is to its users: the
    // run goes in a mount namespace of its own. Empty: none.
    std::filesystem::path readOnlyFolder;

    // run.sh with its arguments in the background on the private display, from an empty working
    // folder (WorkFolder); environment holds more NAME=value words for it and the programs it starts.
    void StartGame(const std::string& arguments = "", const std::string& environment = "");
    // Ends the run and removes its logs, so that another StartGame begins afresh.
    void StopGame();
    void Click(Point at);
    void RightClick(Point at);
    // The pointer moves there without a click.
    void MoveTo(Point at);
    // The text typed on the keyboard into the window that has the focus (ASCII only).
    void Type(const std::string& text);
    // One key pressed and released, named as xdotool names it ("Return").
    void Key(const std::string& name);
    // The client's main window (its largest) as the X server places it; false while it has none.
    bool ClientWindow(Frame* out);
    // Every window of the client's: the main window and its boxes.
    std::vector<Frame> ClientWindows();
    // Every window the screen shows, the client's own among them (SDL's own message box, which has
    // no class of the program's).
    std::vector<Frame> VisibleWindows();
    // Sizes the client's window from outside, as another program (a window manager) may.
    void SizeClientWindow(int width, int height);
    // What a command run by the shell on the private display (DISPLAY set) writes to its standard
    // output.
    std::string OnDisplay(const std::string& command) const;
    // With MRVT_SCREENSHOT_DIR set, the screen is written there as name.png.
    void Picture(const std::string& name);
    // The screen now; empty (with a failure recorded) when it cannot be read.
    Screenshot Screen();
    // Sends the signal to the run's table server (SIGSTOP stalls it, SIGCONT lets it go on); false
    // when it is not running.
    bool SignalTableServer(int signal);
    // Sends the signal to the run's program of that file name ("mrvt"); false when none runs.
    bool SignalProgram(const std::string& name, int signal);
    // The process id of the run's program of that file name; -1 when none runs.
    pid_t ProgramPid(const std::string& name) const;
    // Plays the round that runs to its end by clicks, as a player who leads with a card of the
    // middle of the hand and else follows the hint: the card, the hint and the throw button on every
    // turn. each is told the clicks' count after each turn. False when the round did not end within
    // ten minutes.
    bool PlayRoundByClicks(Point card, Point hint, Point throwButton, const std::function<void(int)>& each = {});
    std::string ServerLog() const;
    // The log of run.sh's web server (one line a request).
    std::string WebLog() const;
    bool Logged(const std::string& text) const;
    // How many times the server's log holds the text.
    int TimesLogged(const std::string& text) const;
    // Clicks the start button once a second, as the window may still be drawing its first picture,
    // until the server has sent the round's start record; false when it did not within the limit.
    bool StartRound(Point start);
    std::string RunOutput() const;
    // What the client wrote to its standard output and error (a sanitizer's report among it).
    std::string ClientOutput() const;
    // The program folder the run starts the client from.
    std::filesystem::path ProgramFolder() const { return Bin(); }
    // The home folder of the run's user (its XDG folders below it).
    std::filesystem::path Home() const { return top_.Path(); }
    // The working folder the run starts in, empty at first.
    std::filesystem::path WorkFolder() const { return top_.Path() / "work"; }

    // The chat's last text row once it has stood still for a second (the welcome and the room's
    // notice come in after the start).
    int SettledChat();
    // Polls done every 200 ms for up to seconds.
    template <class Done> static bool WaitFor(Done done, int seconds) { return PollFor(done, seconds); }

private:
    // The screen as a PNG file (RGB); empty with *why set when it cannot be read.
    std::vector<std::uint8_t> ScreenPng(std::string* why);
    std::filesystem::path Bin() const { return top_.Path() / "bin"; }

    Point screen_;
    std::string serverOptions_;
    std::vector<std::string> leftOut_;
    testsupport::TempFolder top_{"mrvt-run-"};
    testsupport::XvfbServer xvfb_;
    testsupport::ProcessGroup game_; // run.sh and everything it starts
    std::string display_;
};
