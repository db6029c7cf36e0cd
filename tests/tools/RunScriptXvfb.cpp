/*
 * Starts the game through its shell script on a private X server and plays it from outside. SetUp
 * fills a temporary program folder and opens the display, and StartGame runs the script there in a
 * process group. Input and window queries are shell commands carrying display_, so they need a
 * finished SetUp. Screens are dumped by xwd, turned into PNG and decoded to pixels, while progress
 * is mostly judged by polling the table server's log for a text. The temporary folder is also the
 * run's home, which is where the log readers look and what StopGame clears.
 */
#include "tests/tools/RunScriptXvfb.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <signal.h>

#include "platform/ByteOrder.h"
#include "platform/ImageDecode.h"
#include "platform/Paths.h"
#include "tests/support/ProcessWatch.h"
#include "tests/support/SanitizerOptions.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestNeeds.h"
#include "tests/tools/XwdPicture.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ReadTestFile;

// Inside single quotes the shell takes spaces and $ literally, but a single quote would end the
// word early, so such a text is refused.
std::string Quote(const std::string& text)
{
    if (text.find('\'') != std::string::npos) {
        throw std::invalid_argument("quote in a test path");
    }
    return "'" + text + "'";
}

// The stream is a temporary that closes at the end of its statement, so the script is complete
// before it is made executable; the mode becomes 0700.
void WriteScript(const fs::path& path, const std::string& body)
{
    std::ofstream(path) << "#!/usr/bin/env bash\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
}

} // namespace

RunScriptXvfb::RunScriptXvfb(Point screen, std::string serverOptions, std::vector<std::string> leftOut)
    : screen_(screen), serverOptions_(std::move(serverOptions)), leftOut_(std::move(leftOut))
{
}

void RunScriptXvfb::SetUp()
{
    MRVT_NEEDS_PROGRAMS("Xvfb", "xdotool");
    if (std::getenv("MRVT_SCREENSHOT_DIR") != nullptr) {
        MRVT_NEEDS_PROGRAMS("xwd");
    }
    const fs::path built = platform::NativePath(platform::ProgramFolder());
    fs::create_directories(Bin());
    for (const fs::directory_entry& entry : fs::directory_iterator(built)) {
        const std::string name = entry.path().filename().string();
        // Scripts of these names are written further down. A link made here would be followed by
        // WriteScript, which would then overwrite the built program itself.
        if (name == "lobbystub" || name == "tableserver") {
            continue;
        }
        // The temporary folder starts empty: the clients of other tests write and remove their
        // files in the built one while it would be copied.
        if (name == "temp") {
            fs::create_directories(Bin() / name);
            continue;
        }
        // The folders are this test's own copies (the client and the lobby write in the user's
        // folders, but an older build's runs left files in the built ones); the skins are only read.
        // The client finds its folder through its own file, not a link to it.
        const bool holdsLeftOut = std::any_of(leftOut_.begin(), leftOut_.end(), [&](const std::string& file) {
            return fs::path(file).begin()->string() == name;
        });
        if (entry.is_directory() && (name != "skins" || holdsLeftOut)) {
            fs::copy(entry.path(), Bin() / name, fs::copy_options::recursive);
        } else if (name == "mrvt" && !leftOut_.empty()) {
            fs::copy_file(entry.path(), Bin() / name);
        } else {
            fs::create_symlink(entry.path(), Bin() / name);
        }
    }
    for (const std::string& file : leftOut_) {
        // remove gives false when nothing was there, so a misspelt name fails the test instead of
        // leaving the file in place unnoticed. For a linked file at the top level only the link
        // goes.
        ASSERT_TRUE(fs::remove(Bin() / file)) << file << " is not among the built files";
    }
    // A lobby that ends on its own, so that the client ends with it.
    const std::string lobby = Quote((built / "lobbystub").string()) + " --exit-after 400000 \"$@\"";
    // One run replaces the shell by exec. With lobbyRuns 3 the loop starts the lobby three times
    // in a row and exits with the status of the last.
    WriteScript(Bin() / "lobbystub", lobbyRuns <= 1 ? "exec " + lobby
                                                    : "for _ in $(seq " + std::to_string(lobbyRuns) + "); do " + lobby +
                                                          "; status=$?; done; exit $status");
    // The extra options stand unquoted, so one string may hold several words.
    WriteScript(Bin() / "tableserver", "exec " + Quote((built / "tableserver").string()) + " \"$@\" " + serverOptions_);
    fs::create_directories(WorkFolder());
    fs::create_directories(top_.Path() / "runtime");
    // The XDG runtime folder has to be open to its owner alone.
    fs::permissions(top_.Path() / "runtime", fs::perms::owner_all);
    std::string error;
    ASSERT_TRUE(xvfb_.Start(screen_.x, screen_.y, &error)) << error;
    display_ = xvfb_.Display();
}

void RunScriptXvfb::TearDown()
{
    // The run ends before its X server, so the client does not lose its display while it is still
    // alive.
    EXPECT_TRUE(game_.Stop()) << "a process of the run outlived the end of its group";
    xvfb_.Stop();
}

void RunScriptXvfb::StartGame(const std::string& arguments, const std::string& environment)
{
    const fs::path script = fs::path(MRVT_SOURCE_DIR) / "tools/run.sh";
    // env -i drops the caller's environment, and PATH survives because the outer shell expands it
    // first. The environment and arguments strings are not quoted, so each can carry several
    // words. With HOME in the temporary folder, the run's logs land where ServerLog and the other
    // readers look.
    const std::string command =
        "cd " + Quote(WorkFolder().string()) + " && exec env -i PATH=\"$PATH\" " + testsupport::SanitizerOptionWords() +
        environment + " HOME=" + Quote(top_.Path().string()) + " DISPLAY=" + display_ +
        " SDL_AUDIODRIVER=dummy MRVT_RUN_BIN=" + Quote(Bin().string()) +
        " XDG_RUNTIME_DIR=" + Quote((top_.Path() / "runtime").string()) + " bash " + Quote(script.string()) + " " +
        arguments + " >" + Quote((top_.Path() / "run.out").string()) + " 2>&1";
    std::string error;
    game_.SetReadOnlyFolder(readOnlyFolder);
    ASSERT_TRUE(game_.Start(command, &error)) << error;
}

void RunScriptXvfb::StopGame()
{
    EXPECT_TRUE(game_.Stop()) << "a process of the run outlived the end of its group";
    std::error_code ignored; // a log the run never wrote
    // Logged searches the whole log, so a line left from an earlier run would satisfy the next
    // StartRound or PlayRoundByClicks at once.
    fs::remove_all(top_.Path() / ".local/state/mrvt", ignored);
    fs::remove(top_.Path() / "run.out", ignored);
}

// system returns once xdotool has ended, so clicks made one after another keep their order. Its
// status is ignored: a click that failed shows only in what the test waits for next.
void RunScriptXvfb::Click(Point at)
{
    const std::string command = "DISPLAY=" + display_ + " xdotool mousemove " + std::to_string(at.x) + " " +
                                std::to_string(at.y) + " click 1 >/dev/null 2>&1";
    (void)std::system(command.c_str());
}

void RunScriptXvfb::RightClick(Point at)
{
    // Button 3 is the right one in X's numbering.
    const std::string command = "DISPLAY=" + display_ + " xdotool mousemove " + std::to_string(at.x) + " " +
                                std::to_string(at.y) + " click 3 >/dev/null 2>&1";
    (void)std::system(command.c_str());
}

void RunScriptXvfb::MoveTo(Point at)
{
    const std::string command = "DISPLAY=" + display_ + " xdotool mousemove " + std::to_string(at.x) + " " +
                                std::to_string(at.y) + " >/dev/null 2>&1";
    (void)std::system(command.c_str());
}

void RunScriptXvfb::Type(const std::string& text)
{
    // The keys come 60 ms apart. A text with a single quote throws in Quote.
    const std::string command = "DISPLAY=" + display_ + " xdotool type --delay 60 " + Quote(text) + " >/dev/null 2>&1";
    (void)std::system(command.c_str());
}

void RunScriptXvfb::Key(const std::string& name)
{
    const std::string command = "DISPLAY=" + display_ + " xdotool key " + Quote(name) + " >/dev/null 2>&1";
    (void)std::system(command.c_str());
}

namespace {

// The places and sizes of the X windows an xdotool search found, from the --shell lines of its
// getwindowgeometry (WINDOW=id first, then one NAME=value a line for each window).
std::vector<RunScriptXvfb::Frame> FoundWindows(const std::string& shell)
{
    std::vector<RunScriptXvfb::Frame> found;
    std::istringstream lines(shell);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string name = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        if (name == "WINDOW") {
            // Each WINDOW line opens a new frame and the lines after it fill that frame:
            // WINDOW=42, X=10, WIDTH=1280 gives window 42 at x 10, 1280 wide, and fields not named
            // stay 0.
            found.emplace_back();
            // Read again as unsigned long, the type of the id, which an int need not hold.
            found.back().window = std::strtoul(line.c_str() + equals + 1, nullptr, 10);
        } else if (found.empty()) {
            // A value before the first WINDOW line has no frame to go to, and back() on an empty
            // vector is undefined.
            continue;
        } else if (name == "X") {
            found.back().x = value;
        } else if (name == "Y") {
            found.back().y = value;
        } else if (name == "WIDTH") {
            found.back().width = value;
        } else if (name == "HEIGHT") {
            found.back().height = value;
        }
    }
    return found;
}

} // namespace

std::vector<RunScriptXvfb::Frame> RunScriptXvfb::ClientWindows()
{
    // The client's SDL windows have the program's name for their class.
    return FoundWindows(OnDisplay("xdotool search --class '^mrvt$' getwindowgeometry --shell %@ 2>/dev/null"));
}

std::vector<RunScriptXvfb::Frame> RunScriptXvfb::VisibleWindows()
{
    // The empty pattern matches any name, and %@ hands every window found to getwindowgeometry. No
    // match gives no lines, and so an empty list.
    return FoundWindows(OnDisplay("xdotool search --onlyvisible --name '' getwindowgeometry --shell %@ 2>/dev/null"));
}

bool RunScriptXvfb::ClientWindow(Frame* out)
{
    const std::vector<Frame> found = ClientWindows();
    // Compared by area: 1280 x 800 (1024000) wins over a box of 400 x 300 (120000). Of equal
    // windows the first is taken.
    const auto largest = std::max_element(found.begin(), found.end(), [](const Frame& a, const Frame& b) {
        return a.width * a.height < b.width * b.height;
    });
    if (largest == found.end()) {
        return false;
    }
    *out = *largest;
    return true;
}

void RunScriptXvfb::SizeClientWindow(int width, int height)
{
    Frame window;
    if (!ClientWindow(&window)) {
        ADD_FAILURE() << "the client has no window to size";
        return;
    }
    // Without --sync xdotool does not wait for the new size, so a caller has to poll ClientWindow
    // for it.
    const std::string command = "DISPLAY=" + display_ + " xdotool windowsize " + std::to_string(window.window) + " " +
                                std::to_string(width) + " " + std::to_string(height) + " >/dev/null 2>&1";
    (void)std::system(command.c_str());
}

std::string RunScriptXvfb::OnDisplay(const std::string& command) const
{
    // The prefix sets DISPLAY for the first command only; in a pipeline the later ones do not get
    // it.
    return testsupport::CommandOutput("DISPLAY=" + display_ + " " + command);
}

std::vector<std::uint8_t> RunScriptXvfb::ScreenPng(std::string* why)
{
    const fs::path dump = top_.Path() / "screen.xwd";
    // A window of the client that goes while xwd reads the screen (the wait dialog at a reply) ends
    // xwd with an X error and no picture: the screen is read again.
    std::vector<std::uint8_t> png;
    for (int attempt = 0; attempt < 3 && png.empty(); ++attempt) {
        // The old dump goes first, so that a failed xwd cannot pass off the previous screen as the
        // present one.
        fs::remove(dump);
        (void)std::system(
            ("xwd -root -display " + display_ + " -out " + Quote(dump.string()) + " 2>/dev/null").c_str());
        const std::string bytes = ReadTestFile(dump);
        png = XwdToPng(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), why);
    }
    // An earlier attempt may have left a reason in *why although a later one worked, so callers go
    // by whether the result is empty.
    return png;
}

RunScriptXvfb::Screenshot RunScriptXvfb::Screen()
{
    std::string why;
    const std::vector<std::uint8_t> png = ScreenPng(&why);
    platform::DecodedImage image;
    if (png.empty() || !platform::DecodeImage(png.data(), png.size(), platform::ImageFileType::Png, &image, &why)) {
        ADD_FAILURE() << "the screen cannot be read: " << why;
        return {};
    }
    Screenshot shot{image.width, image.height, {}};
    shot.rgb.reserve(image.pixels.size() / 4);
    for (std::size_t i = 0; i + 4 <= image.pixels.size(); i += 4) {
        // Four bytes a pixel, read with the lowest first: 33 22 11 FF loads as 0xFF112233, and the
        // mask drops the top byte to leave 0x112233.
        shot.rgb.push_back(platform::LoadLe32(image.pixels.data() + i) & 0xFFFFFFu);
    }
    return shot;
}

std::uint32_t RunScriptXvfb::Screenshot::At(int x, int y) const
{
    // The empty Screenshot that Screen returns on failure has width and height 0, so reading it
    // gives 0 everywhere and never indexes rgb.
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

bool RunScriptXvfb::Near(std::uint32_t pixel, std::uint32_t colour, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        // The channels are subtracted as signed ints, so the order of the two does not matter.
        // 0x102030 and 0x10205C differ by 44 in the low channel: near at tolerance 60, not at 40.
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) >
            tolerance) {
            return false;
        }
    }
    return true;
}

int RunScriptXvfb::LastChatRow(const Screenshot& screen)
{
    // The background colour is sampled from the screen itself, at (1266, 724) near the lower right
    // corner, so no fixed colour is assumed.
    const std::uint32_t paper = screen.At(kChatRight - 4, kChatBottom - 4);
    // Searched upwards from row 720, so the first row with a pixel unlike the paper is the lowest
    // one. Found rows are at least 428, which keeps 0 free to mean none.
    for (int y = kChatBottom - 8; y >= kChatTop; --y) {
        for (int x = kChatLeft; x < kChatRight; ++x) {
            if (!Near(screen.At(x, y), paper, 60)) {
                return y;
            }
        }
    }
    return 0;
}

int RunScriptXvfb::SettledChat()
{
    // LastChatRow never gives -1, so the first look cannot count as still and at least two are
    // compared.
    int last = -1;
    WaitFor(
        [&] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const int now = LastChatRow(Screen());
            const bool still = now == last;
            last = now;
            return still;
        },
        30);
    // After 30 seconds without rest this is simply the row seen last.
    return last;
}

void RunScriptXvfb::Picture(const std::string& name)
{
    const char* folder = std::getenv("MRVT_SCREENSHOT_DIR");
    if (folder == nullptr) {
        return;
    }
    std::string why;
    const std::vector<std::uint8_t> png = ScreenPng(&why);
    // The assertion returns from Picture alone: the failure is recorded, no file is written and
    // the calling test goes on.
    ASSERT_FALSE(png.empty()) << name << ": " << why;
    fs::create_directories(folder);
    std::ofstream(fs::path(folder) / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

bool RunScriptXvfb::SignalTableServer(int signal)
{
    return SignalProgram("tableserver", signal);
}

bool RunScriptXvfb::SignalProgram(const std::string& name, int signal)
{
    const pid_t pid = ProgramPid(name);
    // The test for pid > 0 matters: kill with -1, which ProgramPid gives for none, would signal
    // every process the user may signal.
    return pid > 0 && ::kill(pid, signal) == 0;
}

pid_t RunScriptXvfb::ProgramPid(const std::string& name) const
{
    for (const pid_t pid : game_.Members()) {
        const std::string commandLine = ReadTestFile("/proc/" + std::to_string(pid) + "/cmdline");
        // The arguments in cmdline are separated by NUL bytes, so this is the program's path
        // alone. A wrapper script still in bash shows bash here, so its name does not match and
        // the program it started is found.
        const std::string program = commandLine.substr(0, commandLine.find('\0'));
        if (fs::path(program).filename() == name) {
            return pid;
        }
    }
    return -1;
}

bool RunScriptXvfb::PlayRoundByClicks(Point card, Point hint, Point throwButton, const std::function<void(int)>& each)
{
    int clicks = 0;
    return WaitFor(
        [&] {
            Click(card);
            Click(hint);
            Click(throwButton);
            if (each) {
                // Counted from 1, and only when a callback was given.
                each(++clicks);
            }
            // Gives the game time to act on the clicks before the log is read.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            return Logged("send id=211080");
        },
        600);
}

std::string RunScriptXvfb::ServerLog() const
{
    return ReadTestFile(top_.Path() / ".local/state/mrvt/tableserver.log");
}

std::string RunScriptXvfb::WebLog() const
{
    return ReadTestFile(top_.Path() / ".local/state/mrvt/web.log");
}

bool RunScriptXvfb::Logged(const std::string& text) const
{
    return ServerLog().find(text) != std::string::npos;
}

int RunScriptXvfb::TimesLogged(const std::string& text) const
{
    const std::string log = ServerLog();
    int n = 0;
    // Steps on by one character, so overlapping hits count too: "aa" is found twice in "aaa".
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        ++n;
    }
    return n;
}

bool RunScriptXvfb::StartRound(Point start)
{
    return WaitFor(
        [&] {
            Click(start);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            // The server's log decides that the round has begun, not the picture on the screen.
            return Logged("send id=211040");
        },
        120);
}

std::string RunScriptXvfb::RunOutput() const
{
    // This file lies outside the state folder of the other logs, which is why StopGame removes it
    // separately.
    return ReadTestFile(top_.Path() / "run.out");
}

std::string RunScriptXvfb::ClientOutput() const
{
    return ReadTestFile(top_.Path() / ".local/state/mrvt/mrvt.out");
}
