// The real client at a table, as a player's machine runs it: a private Xvfb, the table server with
// four robots, the stand-in lobby and mrvt from this build's bin folder, in a fresh home folder.
// Measured from outside, as a player would see it in a task manager: the time from starting the
// client to the table's first drawn frame (the felt showing in the window), beside a bare SDL2
// window's; then, with nothing moving at the table, the client's CPU time and wake-ups over a fixed
// span (from its own /proc/<pid>/stat and task status), its resident size and its threads; then
// a round is started with a click on the start button (xdotool), and when the client's own turn
// comes, its CPU time over a span in which only its turn clock counts (no message reaches the
// table and the turn is still the client's at the end).
// Without Xvfb the client run is skipped with a message and its goal lines say so; a benchmark
// filter that leaves the client's run (BM_ClientAtTable) out leaves its goals not measured.
// Goals: start-up within 2.5 times a bare SDL2 window's (bench/floor/bare_window_floor.cpp, started
// and timed the same way: the lobby starts it, and the time runs from the lobby's start; the bare
// window started by the benchmark itself is printed beside it); an idle table at most 0.3% of one
// core and at most 20 wake-ups a second (voluntary context switches of all its threads), with the
// sound output as the run command opens it (the SDL_AUDIODRIVER the benchmark runs under, SDL's
// dummy driver when none, as CI runs), both beside the same table with no audio device and with the
// engine ticking every 5 ms for ever (MRVT_ENGINE_ALWAYS_TICK=1); a
// table where only the turn clock counts below 5%; at most 100 MB resident; no more threads than
// the jobs the program has (the display, sound, MIDI, the network, the relay), each named. The skin
// packs' read is printed for reference.
//
// Where the start goes, in wall time on a quiet machine (the client's own marks at each step, the
// main thread's processor time beside; about 95 ms in all against the bare window's 40 through the
// lobby, 34 started directly): the lobby's own start and its fork, about 5 ms (the bare window pays
// it too); from the fork to the client's main(), about 15 ms, nearly all of it the dynamic loader
// mapping and relocating the 68 shared libraries the client links (a program that links the same
// libraries and does nothing takes 14 ms to start and end, one that links SDL2's alone 8; libcrypto
// is 3.4 of the difference, libtiff, libgif and SDL2_image with theirs 2); before the window, about
// 7 ms, 2 of them processing: the log, the communication thread, and the table server's connection
// and version check; SDL's video start and the window, about 22 ms, 11 of them processing, the rest
// waiting for the X server (its keyboard map and round trips; the bare window pays the same); the
// engine's start to the scene made, about 30 ms, 17 of them processing: the side panel's bars and
// the table view; their layout about 8 (the felt drawn once, the halo, the chat box), the one frame
// about 5, and the first present about 7, nearly all of it waiting for the X server's copy.
// Already off that way: the sound outputs open from the engine's first tick on, after the first
// frame, on a thread of their own (their libraries and soundfont held the loader's and the memory
// map's locks for tens of milliseconds); the font check and the cipher library's start run on
// threads of their own; the libraries of the sound, the web and the rarer pictures are shared
// objects that the first call needing one opens, and the web backend is opened after the first
// frame; the start's pictures are decoded on the image prefetch's worker threads while the scene
// is made (their zlib parts by libdeflate, their buffers not zeroed first); the popup menus' rows
// and the settings board are made when first opened; the felt is drawn once; the first layout's
// many redraws make one frame; the frame buffers' and the window surface's pages are made
// resident on a thread while the scene is made. What is left is the scene the first frame shows
// (some two hundred objects made and laid out, the frame drawn), the libraries loaded before
// main(), and the waits on the X server that the bare window has too.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "GoalLine.h"
#include "Median.h"
#include "tests/support/ProcessGroup.h"
#include "tests/support/XvfbServer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr double kStartupGoal = 2.5;
constexpr double kIdleCpuGoalPercent = 0.3;
constexpr double kIdleWakeupGoal = 20.0;
constexpr double kClockCpuGoalPercent = 5.0;
constexpr double kResidentGoalMb = 100.0;
constexpr int kThreadGoal = 5;
constexpr auto kStartDeadline = std::chrono::seconds(60);
// The sound output rests a few seconds after it has opened with nothing to play: the idle figures
// are taken after that.
constexpr auto kSettle = std::chrono::seconds(5);
constexpr auto kSpan = std::chrono::seconds(20);
// Start-ups timed, of the client and of the bare window each; the median is taken.
constexpr int kStarts = 5;
// The client's turn lasts 20 s: the clock is measured from a second into it, for 10 s.
constexpr auto kClockSettle = std::chrono::seconds(1);
constexpr auto kClockSpan = std::chrono::seconds(10);
constexpr int kClockAttempts = 3;
constexpr auto kRoundDeadline = std::chrono::seconds(180);
// Where the start button and the face of the hint button stand in the window that fills the
// 1280 x 1024 screen; on the client's own turn the hint button or, when the client leads, the
// throw button alone stands there.
constexpr int kStartButtonX = 623;
constexpr int kStartButtonY = 844;
constexpr int kHintButtonX = 470;
constexpr int kHintButtonY = 795;
// A point of the table's felt, well inside the table area of the window at the screen's corner.
constexpr int kFeltX = 300;
constexpr int kFeltY = 300;

// The skin's packs, the chat's 聊天框资源包.qvr last (its name in UTF-8, as on disk).
const char* const kPacks[] = {
    "common.qvr",         "frame.qvr", "qvface_suisui.qvr",
    "qvfaces_suisui.qvr", "sound.qvr", "\xE8\x81\x8A\xE5\xA4\xA9\xE6\xA1\x86\xE8\xB5\x84\xE6\xBA\x90\xE5\x8C\x85.qvr"};

std::string BinFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return ".";
    }
    std::string exe(path, static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/'));
}

// The anchor: each of the six packs opened and read whole.
void BM_ReadSkinPacks(benchmark::State& state)
{
    const std::string skins = BinFolder() + "/skins/";
    std::vector<char> buffer;
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const char* pack : kPacks) {
            std::ifstream in(skins + pack, std::ios::binary | std::ios::ate);
            if (!in) {
                state.SkipWithError("a skin pack is missing (build the skin first)");
                return;
            }
            buffer.resize(static_cast<std::size_t>(in.tellg()));
            in.seekg(0);
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            bytes += buffer.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadSkinPacks)->Unit(benchmark::kMillisecond);

double PackReadMs()
{
    const std::string skins = BinFolder() + "/skins/";
    double best = -1;
    std::vector<char> buffer;
    for (int run = 0; run < 5; ++run) {
        const auto from = Clock::now();
        for (const char* pack : kPacks) {
            std::ifstream in(skins + pack, std::ios::binary | std::ios::ate);
            if (!in) {
                return -1;
            }
            buffer.resize(static_cast<std::size_t>(in.tellg()));
            in.seekg(0);
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - from).count();
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

// A child process with its own environment; its standard output to outFd when not -1, its
// standard error to the file errPath when given.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int outFd,
            const std::string& errPath = {})
{
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    setpgid(0, 0);
    const int out = outFd >= 0 ? outFd : open("/dev/null", O_WRONLY);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
    }
    const int err =
        errPath.empty() ? open("/dev/null", O_WRONLY) : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) {
        dup2(err, STDERR_FILENO);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// Ends the group the process leads and waits until none of it is left: the client the lobby
// started still writes its settings into the home folder after the lobby has gone, and a home
// removed meanwhile is left half there.
void Stop(pid_t pid)
{
    if (pid <= 0) {
        return;
    }
    kill(-pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (!testsupport::ProcessGroup::MembersOf(pid).empty()) {
        if (Clock::now() >= end) {
            kill(-pid, SIGKILL);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The first line the descriptor gives that starts with prefix, within the deadline.
std::optional<std::string> ReadLineStarting(int fd, const std::string& prefix, Clock::time_point deadline)
{
    std::string pending;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
            return std::nullopt;
        }
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return std::nullopt;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t end = 0;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.rfind(prefix, 0) == 0) {
                return line;
            }
        }
    }
}

std::vector<pid_t> Children(pid_t parent)
{
    std::vector<pid_t> found;
    const std::string folder = "/proc/" + std::to_string(parent) + "/task";
    DIR* tasks = opendir(folder.c_str());
    if (tasks == nullptr) {
        return found;
    }
    while (dirent* task = readdir(tasks)) {
        std::ifstream in(folder + "/" + task->d_name + "/children");
        pid_t child = 0;
        while (in >> child) {
            found.push_back(child);
        }
    }
    closedir(tasks);
    return found;
}

// User and system time of the process, in clock ticks.
long CpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) {
            utime = std::atol(field.c_str());
        } else if (i == 15) {
            stime = std::atol(field.c_str());
            break;
        }
    }
    return utime + stime;
}

double ResidentMb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atof(line.c_str() + 6) / 1024.0;
        }
    }
    return -1;
}

// The names of the process's threads, the main thread first.
std::vector<std::string> ThreadNames(pid_t pid)
{
    std::vector<std::string> names;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(folder.c_str());
    if (tasks == nullptr) {
        return names;
    }
    std::vector<std::pair<long, std::string>> found;
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') {
            continue;
        }
        std::ifstream in(folder + "/" + task->d_name + "/comm");
        std::string name;
        std::getline(in, name);
        found.emplace_back(std::atol(task->d_name), name);
    }
    closedir(tasks);
    std::sort(found.begin(), found.end());
    for (auto& [tid, name] : found) {
        names.push_back(name);
    }
    return names;
}

// Whether the table's felt (green over red and blue) shows at its point of the screen.
bool FeltShows(Display* display)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), kFeltX, kFeltY, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    const int r = static_cast<int>((pixel >> 16) & 0xFF);
    const int g = static_cast<int>((pixel >> 8) & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    return g > r + 20 && g > b;
}

struct ClientFigures {
    std::string skipped; // why nothing was measured, or empty
    std::vector<double> startupMs;
    std::vector<double> floorMs;      // the bare window's start-ups, through the lobby as the client's
    std::vector<double> directMs;     // the bare window's, started by the benchmark itself
    std::vector<double> startupCpuMs; // the client's CPU time by its first frame
    std::vector<double> floorCpuMs;   // the bare window's
    double idleCpuPercent = -1;
    double idleWakeups = -1; // voluntary context switches of all its threads, a second
    // The same with no audio device, and with the engine's tick always on, beside them.
    double noDeviceCpuPercent = -1;
    double noDeviceWakeups = -1;
    double tickingCpuPercent = -1;
    double tickingWakeups = -1;
    std::string audioDriver;
    double residentMb = -1;
    std::vector<std::string> threads;
    std::string clockSkipped; // why the turn clock was not measured, or empty
    double clockCpuPercent = -1;
};

std::string MakeHome()
{
    char folder[] = "/tmp/mrvt-client-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return {};
    }
    const std::string home = folder;
    mkdir((home + "/.config").c_str(), 0700);
    mkdir((home + "/.config/mrvt").c_str(), 0700);
    mkdir((home + "/.local").c_str(), 0700);
    mkdir((home + "/.local/state").c_str(), 0700);
    mkdir((home + "/run").c_str(), 0700);
    std::ofstream keys(home + "/.config/mrvt/keys");
    std::random_device random;
    for (int entry = 0; entry < 4; ++entry) {
        for (int i = 0; i < 16; ++i) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", random() & 0xFF);
            keys << hex;
        }
        keys << "\n";
    }
    keys.close();
    chmod((home + "/.config/mrvt/keys").c_str(), 0600);
    return home;
}

bool Have(const char* program)
{
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Whether the pixel at x, y shows the face of a throw button: the hint button's blue on a turn
// that follows a throw, the throw button's grey (nothing raised yet) on a turn that leads.
bool ButtonFaceAt(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    const int r = static_cast<int>((pixel >> 16) & 0xFF);
    const int g = static_cast<int>((pixel >> 8) & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    const bool blue = b > 150 && b > g + 20 && g > r + 40;
    const bool grey = r > 150 && r < 215 && std::abs(r - g) < 12 && std::abs(g - b) < 12;
    return blue || grey;
}

std::size_t FileSize(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

// What the file holds from offset on, its lines joined by "; ".
std::string FileTail(const std::string& path, std::size_t offset)
{
    std::ifstream in(path);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string line;
    std::string joined;
    while (std::getline(in, line)) {
        joined += (joined.empty() ? "" : "; ") + line;
    }
    return joined;
}

bool FileHas(const std::string& path, const std::string& text)
{
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.find(text) != std::string::npos;
}

double CpuPercentOver(pid_t pid, Clock::duration span)
{
    const long before = CpuTicks(pid);
    const auto from = Clock::now();
    std::this_thread::sleep_for(span);
    const long after = CpuTicks(pid);
    const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    if (before < 0 || after < before) {
        return -1;
    }
    return 100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
}

// The voluntary context switches of every thread of the process: each is a sleep it woke from.
long VoluntarySwitches(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) {
        return -1;
    }
    long total = 0;
    while (const dirent* entry = readdir(dir)) {
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                total += std::atol(line.c_str() + std::strlen("voluntary_ctxt_switches:"));
            }
        }
    }
    closedir(dir);
    return total;
}

struct IdleFigures {
    double cpuPercent = -1;
    double wakeups = -1;
};

// The process's CPU and its wake-ups a second over the span.
IdleFigures IdleOver(pid_t pid, Clock::duration span)
{
    const long switchesBefore = VoluntarySwitches(pid);
    const auto from = Clock::now();
    IdleFigures figures;
    figures.cpuPercent = CpuPercentOver(pid, span);
    const long switchesAfter = VoluntarySwitches(pid);
    const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    if (switchesBefore >= 0 && switchesAfter >= switchesBefore) {
        figures.wakeups = static_cast<double>(switchesAfter - switchesBefore) / seconds;
    }
    return figures;
}

// Waits for the felt at its point of the screen; the milliseconds from `started`, or -1.
double WaitForFelt(Display* display, Clock::time_point started, Clock::time_point deadline)
{
    while (Clock::now() < deadline && !FeltShows(display)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!FeltShows(display)) {
        return -1;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

// The processor time the process's main thread has had, in ms (the scheduler's count, in ns):
// the start's own path, without the threads that work beside it.
double MainThreadCpuMs(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    long long ns = -1;
    if (!(in >> ns)) {
        return -1;
    }
    return static_cast<double>(ns) / 1e6;
}

// The bare SDL2 window on a private Xvfb, started by the benchmark itself (no lobby before it): the
// milliseconds from its start to its first frame, and in *cpuMs the processor time its main thread
// took for that.
double BareWindowMs(double* cpuMs, std::string* error)
{
    testsupport::XvfbServer xvfb;
    if (!xvfb.Start(kScreenWidth, kScreenHeight, error)) {
        return -1;
    }
    Display* display = XOpenDisplay(xvfb.Display().c_str());
    if (display == nullptr) {
        *error = "the private X server cannot be opened";
        return -1;
    }
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "DISPLAY=" + xvfb.Display()};
    const auto started = Clock::now();
    const pid_t bare = Spawn(
        {BinFolder() + "/bare_window_floor", std::to_string(kScreenWidth), std::to_string(kScreenHeight)}, env, -1);
    const double ms = WaitForFelt(display, started, started + kStartDeadline);
    *cpuMs = MainThreadCpuMs(bare);
    if (ms < 0) {
        *error = "the bare window did not show";
    }
    Stop(bare);
    XCloseDisplay(display);
    return ms;
}

// One client at the table: Xvfb, the table server, the lobby and the client, all stopped at the end.
class TableRun {
public:
    ~TableRun()
    {
        Stop(lobby_);
        Stop(server_);
        if (serverOut_ >= 0) {
            close(serverOut_);
        }
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
        if (!home_.empty()) {
            std::system(("rm -rf '" + home_ + "'").c_str());
        }
    }

    // Starts everything and waits for the client's first frame; the start-up in ms, or -1 with *error.
    // clientEnv is added to the environment of the programs it starts. program is what the lobby
    // starts in the client's place (its arguments first; the lobby adds its command line), mrvt
    // when empty.
    double Start(std::string* error, const std::vector<std::string>& clientEnv = {},
                 std::vector<std::string> program = {})
    {
        if (!xvfb_.Start(kScreenWidth, kScreenHeight, error)) {
            *error = "Xvfb is missing or did not start (" + *error + ")";
            return -1;
        }
        display_ = XOpenDisplay(xvfb_.Display().c_str());
        if (display_ == nullptr) {
            *error = "the private X server cannot be opened";
            return -1;
        }
        const std::string bin = BinFolder();
        home_ = MakeHome();
        const std::string keys = home_ + "/.config/mrvt/keys";
        std::vector<std::string> env = {"HOME=" + home_,
                                        "PATH=/usr/bin:/bin",
                                        "DISPLAY=" + xvfb_.Display(),
                                        "XDG_RUNTIME_DIR=" + home_ + "/run",
                                        "XDG_CONFIG_HOME=" + home_ + "/.config",
                                        "XDG_STATE_HOME=" + home_ + "/.local/state"};
        env.insert(env.end(), clientEnv.begin(), clientEnv.end());
        int serverOut[2];
        if (pipe(serverOut) != 0) {
            *error = "no pipes";
            return -1;
        }
        serverOut_ = serverOut[0];
        const auto deadline = Clock::now() + kStartDeadline;
        server_ = Spawn({bin + "/tableserver", "--port", "0", "--key-file", keys}, env, serverOut[1], ServerLog());
        close(serverOut[1]);
        const std::optional<std::string> port = ReadLineStarting(serverOut_, "listening port=", deadline);
        if (!port) {
            *error = "the table server did not start";
            return -1;
        }
        const auto started = Clock::now();
        if (program.empty()) {
            program = {bin + "/mrvt"};
        }
        std::vector<std::string> lobby = {bin + "/lobbystub",  "--server", "127.0.0.1:" + port->substr(15),
                                          "--key-file",        keys,       "--client-output",
                                          home_ + "/mrvt.out", "--"};
        lobby.insert(lobby.end(), program.begin(), program.end());
        lobby_ = Spawn(lobby, env, -1);
        const double ms = WaitForFelt(display_, started, deadline);
        const std::vector<pid_t> children = Children(lobby_);
        if (ms < 0 || children.empty()) {
            *error = "the client did not draw its table in time";
            return -1;
        }
        client_ = children.front();
        cpuAtFrameMs_ = MainThreadCpuMs(client_);
        return ms;
    }

    pid_t Client() const { return client_; }
    // The processor time of the client's main thread when its first frame was seen.
    double CpuAtFrameMs() const { return cpuAtFrameMs_; }

    // Starts a round and waits for the client's own turn; then its CPU over the span in which only
    // its turn clock counts. -1 with *why when that state did not come or did not hold.
    double TurnClockCpu(std::string* why)
    {
        if (!Have("xdotool")) {
            *why = "xdotool is missing";
            return -1;
        }
        const auto deadline = Clock::now() + kRoundDeadline;
        while (!FileHas(ServerLog(), "round 1 starts")) {
            if (Clock::now() > deadline) {
                *why = "the round did not start";
                return -1;
            }
            Click(kStartButtonX, kStartButtonY);
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        for (int attempt = 0; attempt < kClockAttempts; ++attempt) {
            // The client's turn: its throw buttons show. A turn already under way is let go by first.
            while (ButtonFaceAt(display_, kHintButtonX, kHintButtonY) && Clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            while (!ButtonFaceAt(display_, kHintButtonX, kHintButtonY) && Clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (Clock::now() >= deadline) {
                break;
            }
            std::this_thread::sleep_for(kClockSettle);
            const std::size_t logBefore = FileSize(ServerLog());
            const double percent = CpuPercentOver(client_, kClockSpan);
            const std::string moved = FileTail(ServerLog(), logBefore);
            const bool ownTurn = ButtonFaceAt(display_, kHintButtonX, kHintButtonY);
            if (moved.empty() && ownTurn) {
                return percent;
            }
            *why = !moved.empty() ? "the table moved during the span (the server wrote: " + moved + ")"
                                  : "the client's turn ended during the span";
        }
        if (why->empty()) {
            *why = "the client's turn did not come";
        }
        return -1;
    }

private:
    std::string ServerLog() const { return home_ + "/tableserver.log"; }

    void Click(int x, int y) const
    {
        const std::string command = "DISPLAY=" + xvfb_.Display() + " xdotool mousemove " + std::to_string(x) + " " +
                                    std::to_string(y) + " click 1 >/dev/null 2>&1";
        (void)std::system(command.c_str());
    }

    testsupport::XvfbServer xvfb_;
    Display* display_ = nullptr;
    std::string home_;
    int serverOut_ = -1;
    pid_t server_ = -1;
    pid_t lobby_ = -1;
    pid_t client_ = -1;
    double cpuAtFrameMs_ = -1;
};

// The audio driver the run command would have SDL open: the benchmark's own, or the dummy one.
std::string AudioDriver()
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return driver != nullptr && *driver != '\0' ? driver : "dummy";
}

ClientFigures RunClient()
{
    ClientFigures figures;
    std::string error;
    figures.audioDriver = AudioDriver();
    const std::vector<std::string> sound = {"SDL_AUDIODRIVER=" + figures.audioDriver};
    // The floor is started as the client is: the lobby starts it, and the time runs from the
    // lobby's start. The one the benchmark starts itself shows what the lobby's own start adds.
    const std::vector<std::string> bareWindow = {BinFolder() + "/bare_window_floor", std::to_string(kScreenWidth),
                                                 std::to_string(kScreenHeight)};
    for (int run = 0; run < kStarts; ++run) {
        double cpu = -1;
        const double direct = BareWindowMs(&cpu, &error);
        if (direct < 0) {
            figures.skipped = error;
            return figures;
        }
        figures.directMs.push_back(direct);
        TableRun bare;
        const double ms = bare.Start(&error, {}, bareWindow);
        if (ms < 0) {
            figures.skipped = "the bare window through the lobby: " + error;
            return figures;
        }
        figures.floorMs.push_back(ms);
        figures.floorCpuMs.push_back(bare.CpuAtFrameMs());
    }
    // Every start but the last is only timed; the last one stays for the table's figures.
    for (int run = 0; run + 1 < kStarts; ++run) {
        TableRun table;
        const double ms = table.Start(&error, sound);
        if (ms < 0) {
            figures.skipped = error;
            return figures;
        }
        figures.startupMs.push_back(ms);
        figures.startupCpuMs.push_back(table.CpuAtFrameMs());
    }
    TableRun table;
    const double ms = table.Start(&error, sound);
    if (ms < 0) {
        figures.skipped = error;
        return figures;
    }
    figures.startupMs.push_back(ms);
    figures.startupCpuMs.push_back(table.CpuAtFrameMs());
    std::this_thread::sleep_for(kSettle);
    const IdleFigures idle = IdleOver(table.Client(), kSpan);
    figures.idleCpuPercent = idle.cpuPercent;
    figures.idleWakeups = idle.wakeups;
    figures.residentMb = ResidentMb(table.Client());
    figures.threads = ThreadNames(table.Client());
    figures.clockCpuPercent = table.TurnClockCpu(&figures.clockSkipped);
    // Beside them: the same table without an audio device (a driver SDL does not have), and the
    // anchor, the engine ticking every 5 ms for ever.
    TableRun silent;
    if (silent.Start(&error, {"SDL_AUDIODRIVER=none"}) >= 0) {
        std::this_thread::sleep_for(kSettle);
        const IdleFigures quiet = IdleOver(silent.Client(), kSpan);
        figures.noDeviceCpuPercent = quiet.cpuPercent;
        figures.noDeviceWakeups = quiet.wakeups;
    }
    TableRun ticking;
    if (ticking.Start(&error, {sound[0], "MRVT_ENGINE_ALWAYS_TICK=1"}) >= 0) {
        std::this_thread::sleep_for(kSettle);
        const IdleFigures always = IdleOver(ticking.Client(), kSpan);
        figures.tickingCpuPercent = always.cpuPercent;
        figures.tickingWakeups = always.wakeups;
    }
    return figures;
}

// The client's figures once its run was made; the run is left out, and its goals not measured, when
// the benchmark filter does not take it.
std::optional<ClientFigures> g_client;

// The client at the table, measured once (its one iteration takes minutes, past any minimum time
// the benchmark is given): the figures the goals below are judged on.
void BM_ClientAtTable(benchmark::State& state)
{
    for (auto _ : state) {
        if (!g_client) {
            g_client = RunClient();
        }
    }
}
BENCHMARK(BM_ClientAtTable)->Unit(benchmark::kSecond);

std::string List(const std::vector<double>& values)
{
    std::string text;
    for (double v : values) {
        char one[32];
        std::snprintf(one, sizeof one, "%s%.0f", text.empty() ? "" : " ", v);
        text += one;
    }
    return text;
}

void PrintGoals(const ClientFigures& f, double packMs)
{
    std::printf("\n");
    const bool measured = f.skipped.empty();
    const double startup = bench::Median(f.startupMs);
    const double floor = bench::Median(f.floorMs);
    if (!measured) {
        std::printf("client_bench: the client run is skipped: %s\n", f.skipped.c_str());
    } else {
        std::printf("client start-up %.0f ms (median of %s), a bare SDL2 window's %.0f ms (median of %s), both "
                    "started by the lobby, packs read in %.2f ms: %.1f x the bare window\n",
                    startup, List(f.startupMs).c_str(), floor, List(f.floorMs).c_str(), packMs, startup / floor);
        std::printf("the bare window started without the lobby: %.0f ms (median of %s)\n", bench::Median(f.directMs),
                    List(f.directMs).c_str());
        std::printf("main thread's processor time by the first frame: the client's %.0f ms (median of %s), the bare "
                    "window's %.0f ms "
                    "(median of %s)\n",
                    bench::Median(f.startupCpuMs), List(f.startupCpuMs).c_str(), bench::Median(f.floorCpuMs),
                    List(f.floorCpuMs).c_str());
        std::printf("client at an idle table (audio driver %s): CPU %.2f%% of a core over %lld s, %.1f wake-ups a "
                    "second, %.1f MB resident, %zu threads:",
                    f.audioDriver.c_str(), f.idleCpuPercent, static_cast<long long>(kSpan.count()), f.idleWakeups,
                    f.residentMb, f.threads.size());
        for (const std::string& name : f.threads) {
            std::printf(" %s", name.c_str());
        }
        std::printf("\n");
        std::printf("the same with no audio device: CPU %.2f%% of a core, %.1f wake-ups a second\n",
                    f.noDeviceCpuPercent, f.noDeviceWakeups);
        std::printf("the same with the engine ticking every 5 ms: CPU %.2f%% of a core, %.1f wake-ups a second\n",
                    f.tickingCpuPercent, f.tickingWakeups);
    }
    const auto when = [measured](bool has, double value) {
        return measured && has ? std::optional<double>(value) : std::nullopt;
    };
    bench::PrintGoal({"client_startup_vs_bare_window", bench::Comparison::kAtMost, kStartupGoal, "x", 1, 1},
                     when(floor > 0, startup / floor));
    bench::PrintGoal({"client_idle_table_cpu", bench::Comparison::kAtMost, kIdleCpuGoalPercent, "%", 2, 1},
                     when(f.idleCpuPercent >= 0, f.idleCpuPercent));
    bench::PrintGoal({"client_idle_wakeups", bench::Comparison::kAtMost, kIdleWakeupGoal, "a second", 1, 0},
                     when(f.idleWakeups >= 0, f.idleWakeups));
    bench::PrintGoal({"client_turn_clock_cpu", bench::Comparison::kBelow, kClockCpuGoalPercent, "%", 2, 1},
                     when(f.clockCpuPercent >= 0, f.clockCpuPercent),
                     "over " + std::to_string(static_cast<long long>(kClockSpan.count())) + " s",
                     measured ? f.clockSkipped : "the client did not run");
    bench::PrintGoal({"client_resident_at_table", bench::Comparison::kAtMost, kResidentGoalMb, "MB", 1, 0},
                     when(f.residentMb >= 0, f.residentMb));
    std::optional<std::string> threads;
    bool threadsMet = false;
    if (measured) {
        std::size_t unnamed = 0;
        for (std::size_t i = 1; i < f.threads.size(); ++i) {
            unnamed += f.threads[i] == f.threads[0] ? 1 : 0;
        }
        threadsMet = f.threads.size() <= static_cast<std::size_t>(kThreadGoal) && unnamed == 0;
        threads = std::to_string(f.threads.size()) + " threads, " + std::to_string(unnamed) + " unnamed";
    }
    bench::PrintGoalLine("client_threads_each_named", threads, "<= " + std::to_string(kThreadGoal) + ", 0 unnamed",
                         threadsMet);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ClientFigures figures;
    figures.skipped = "the benchmark filter leaves BM_ClientAtTable out";
    double packMs = -1;
    if (g_client) {
        figures = *g_client;
        packMs = PackReadMs();
    }
    PrintGoals(figures, packMs);
    return 0;
}
