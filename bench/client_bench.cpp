// The real client at a table, as a player's machine runs it: a private Xvfb, the table server with
// four robots, the stand-in lobby and mrvt from this build's bin folder, in a fresh home folder.
// Measured from outside, as a player would see it in a task manager: the time from starting the
// client to the table's first drawn frame (the felt showing in the window), beside the anchor of
// opening and reading the six skin packs; then, with nothing moving at the table, the client's CPU
// time over a fixed span (from its own /proc/<pid>/stat), its resident size and its threads.
// Without Xvfb the client run is skipped with a message and its goal lines say so.
// Goals: start-up within twice the packs' read; an idle table below 2% of one core; at most 100 MB
// resident; no more threads than the jobs the program has (the display, sound, MIDI, the network,
// the relay), each named. The table where only the turn clock counts (below 5%) needs a round in
// play, which the table view does not start yet: its line says it was not measured.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

#include "tests/support/XvfbServer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr double kStartupGoal = 2.0;
constexpr double kIdleCpuGoalPercent = 2.0;
constexpr double kClockCpuGoalPercent = 5.0;
constexpr double kResidentGoalMb = 100.0;
constexpr int kThreadGoal = 5;
constexpr auto kStartDeadline = std::chrono::seconds(60);
constexpr auto kSettle = std::chrono::seconds(3);
constexpr auto kSpan = std::chrono::seconds(20);
// A point of the table's felt, well inside the table area of the window at the screen's corner.
constexpr int kFeltX = 300;
constexpr int kFeltY = 300;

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

// A child process with its own environment; its standard output to outFd when not -1.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int outFd)
{
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    setpgid(0, 0);
    if (outFd >= 0) {
        dup2(outFd, STDOUT_FILENO);
    }
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDERR_FILENO);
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

void Stop(pid_t pid)
{
    if (pid > 0) {
        kill(-pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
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
    double startupMs = -1;
    double idleCpuPercent = -1;
    double residentMb = -1;
    std::vector<std::string> threads;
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

ClientFigures RunClient()
{
    ClientFigures figures;
    testsupport::XvfbServer xvfb;
    std::string error;
    if (!xvfb.Start(kScreenWidth, kScreenHeight, &error)) {
        figures.skipped = "Xvfb is missing or did not start (" + error + ")";
        return figures;
    }
    Display* display = XOpenDisplay(xvfb.Display().c_str());
    if (display == nullptr) {
        figures.skipped = "the private X server cannot be opened";
        return figures;
    }
    const std::string bin = BinFolder();
    const std::string home = MakeHome();
    const std::string keys = home + "/.config/mrvt/keys";
    const std::vector<std::string> env = {"HOME=" + home,
                                          "PATH=/usr/bin:/bin",
                                          "DISPLAY=" + xvfb.Display(),
                                          "XDG_RUNTIME_DIR=" + home + "/run",
                                          "XDG_CONFIG_HOME=" + home + "/.config",
                                          "XDG_STATE_HOME=" + home + "/.local/state"};
    int serverOut[2];
    int lobbyOut[2];
    if (pipe(serverOut) != 0 || pipe(lobbyOut) != 0) {
        figures.skipped = "no pipes";
        XCloseDisplay(display);
        return figures;
    }
    const auto deadline = Clock::now() + kStartDeadline;
    const pid_t server = Spawn({bin + "/tableserver", "--port", "0", "--key-file", keys}, env, serverOut[1]);
    close(serverOut[1]);
    const std::optional<std::string> port = ReadLineStarting(serverOut[0], "listening port=", deadline);
    pid_t lobby = -1;
    if (port) {
        const auto started = Clock::now();
        lobby = Spawn({bin + "/lobbystub", "--server", "127.0.0.1:" + port->substr(15), "--key-file", keys,
                       "--client-output", home + "/mrvt.out", "--", bin + "/mrvt"},
                      env, lobbyOut[1]);
        close(lobbyOut[1]);
        while (Clock::now() < deadline && !FeltShows(display)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (FeltShows(display)) {
            figures.startupMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        }
        const std::vector<pid_t> children = Children(lobby);
        if (!children.empty() && figures.startupMs >= 0) {
            const pid_t client = children.front();
            std::this_thread::sleep_for(kSettle);
            const long before = CpuTicks(client);
            const auto from = Clock::now();
            std::this_thread::sleep_for(kSpan);
            const long after = CpuTicks(client);
            const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
            if (before >= 0 && after >= before) {
                figures.idleCpuPercent =
                    100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
            }
            figures.residentMb = ResidentMb(client);
            figures.threads = ThreadNames(client);
        } else {
            figures.skipped = "the client did not draw its table in time";
        }
    } else {
        figures.skipped = "the table server did not start";
        close(lobbyOut[1]);
    }
    Stop(lobby);
    Stop(server);
    close(serverOut[0]);
    close(lobbyOut[0]);
    XCloseDisplay(display);
    std::system(("rm -rf '" + home + "'").c_str());
    return figures;
}

void PrintGoals(const ClientFigures& f, double packMs)
{
    std::printf("\n");
    if (!f.skipped.empty()) {
        std::printf("client_bench: the client run is skipped: %s\n", f.skipped.c_str());
    } else {
        std::printf("client at an idle table: start-up %.0f ms (packs read in %.2f ms), CPU %.2f%% of a core over "
                    "%lld s, %.1f MB resident, %zu threads:",
                    f.startupMs, packMs, f.idleCpuPercent, static_cast<long long>(kSpan.count()), f.residentMb,
                    f.threads.size());
        for (const std::string& name : f.threads) {
            std::printf(" %s", name.c_str());
        }
        std::printf("\n");
    }
    const bool measured = f.skipped.empty();
    if (measured && packMs > 0) {
        const double ratio = f.startupMs / packMs;
        std::printf("goal client_startup_vs_reading_skin_packs: %.1f x (goal <= %.1f) %s\n", ratio, kStartupGoal,
                    ratio <= kStartupGoal ? "met" : "not met");
    } else {
        std::printf("goal client_startup_vs_reading_skin_packs: not measured (goal <= %.1f) not met\n", kStartupGoal);
    }
    if (measured && f.idleCpuPercent >= 0) {
        std::printf("goal client_idle_table_cpu: %.2f %% (goal < %.1f) %s\n", f.idleCpuPercent, kIdleCpuGoalPercent,
                    f.idleCpuPercent < kIdleCpuGoalPercent ? "met" : "not met");
    } else {
        std::printf("goal client_idle_table_cpu: not measured (goal < %.1f) not met\n", kIdleCpuGoalPercent);
    }
    std::printf("goal client_turn_clock_cpu: not measured, no round is played at the table yet (goal < %.1f) not met\n",
                kClockCpuGoalPercent);
    if (measured && f.residentMb >= 0) {
        std::printf("goal client_resident_at_table: %.1f MB (goal <= %.0f) %s\n", f.residentMb, kResidentGoalMb,
                    f.residentMb <= kResidentGoalMb ? "met" : "not met");
    } else {
        std::printf("goal client_resident_at_table: not measured (goal <= %.0f) not met\n", kResidentGoalMb);
    }
    if (measured) {
        std::size_t unnamed = 0;
        for (std::size_t i = 1; i < f.threads.size(); ++i) {
            unnamed += f.threads[i] == f.threads[0] ? 1 : 0;
        }
        const bool met = f.threads.size() <= static_cast<std::size_t>(kThreadGoal) && unnamed == 0;
        std::printf("goal client_threads_each_named: %zu threads, %zu unnamed (goal <= %d, 0 unnamed) %s\n",
                    f.threads.size(), unnamed, kThreadGoal, met ? "met" : "not met");
    } else {
        std::printf("goal client_threads_each_named: not measured (goal <= %d, 0 unnamed) not met\n", kThreadGoal);
    }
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
    const double packMs = PackReadMs();
    const ClientFigures figures = RunClient();
    PrintGoals(figures, packMs);
    return 0;
}
