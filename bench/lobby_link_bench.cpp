// The lobby link's round trip: SendMessageTimeout with a 544-byte WM_COPYDATA record (the size of
// the URL record the client sends the lobby) to a published window of another process, side by side
// with a raw Unix-socket ping-pong of the same 544 bytes with the same process. The run ends with
// the ratio of the fastest of five repetitions as a goal line (at most 2 times the raw ping-pong).
//
// The other process is this program started again with --peer: its main thread runs the published
// window's message loop, a second thread echoes the raw socket.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "GoalLine.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "platform/posix/ChildProcess.h"

namespace {

// Both ends must agree on this size: the peer echoes a record only after reading this many bytes,
// so a shorter one would leave the two sides waiting for each other.
constexpr std::size_t kRecordBytes = 544;
constexpr UINT kQuit = WM_APP + 1;
const char kClass[] = "LobbyLinkBenchPeer";

class PeerWindow : public platform::Window {
public:
    // Destroying here, not in the base destructor, means a message sent while the window goes away
    // can still reach this class's WindowProc.
    ~PeerWindow() override { Destroy(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COPYDATA) {
            // The answer is the record's size, 544 here, which the sender compares with
            // kRecordBytes to know that this window handled the message.
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            return static_cast<LRESULT>(data->cbData);
        }
        if (message == kQuit) {
            PostQuitMessage(0);
        }
        return Window::WindowProc(message, wParam, lParam);
    }
};

// A stream socket may deliver a record in pieces: if 300 of 544 bytes arrive, the next pass asks
// for the other 244. False means an error or that the other end closed, and the bytes read so far
// are then incomplete.
bool ReadExactly(int fd, std::uint8_t* bytes, std::size_t n)
{
    while (n > 0) {
        const ssize_t r = recv(fd, bytes, n, 0);
        if (r <= 0) {
            return false;
        }
        bytes += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t n)
{
    while (n > 0) {
        // With MSG_NOSIGNAL a closed connection comes back as an error instead of a SIGPIPE that
        // would end the process.
        const ssize_t r = send(fd, bytes, n, MSG_NOSIGNAL);
        if (r <= 0) {
            return false;
        }
        bytes += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

sockaddr_un Address(const std::string& path)
{
    // The zeroed structure and the limit of one less than the array keep the path null-terminated.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// The other process: the published window and the raw echo, until the window is told to quit.
int RunPeer(const std::string& rawPath)
{
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = Address(rawPath);
    // The socket listens before the window is published, so a parent that finds the window can
    // connect at once.
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0) {
        return 2;
    }
    // Accepts a single connection and echoes whole records until a read or write fails. The
    // descriptor is captured by value because the thread can outlast this function's locals.
    std::thread echo([listener] {
        const int fd = accept(listener, nullptr, nullptr);
        std::array<std::uint8_t, kRecordBytes> buffer{};
        while (fd >= 0 && ReadExactly(fd, buffer.data(), buffer.size()) && WriteAll(fd, buffer.data(), buffer.size())) {
        }
        if (fd >= 0) {
            close(fd);
        }
    });
    // Destroying a joinable std::thread calls std::terminate, and this one may still be blocked in
    // accept or recv when the message loop ends.
    echo.detach(); // ends with the process
    PeerWindow window;
    std::string error;
    if (!window.CreatePublished(kClass, {WM_COPYDATA, kQuit}, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }
    MSG msg;
    // Runs until the PostQuitMessage in WindowProc makes GetMessage return zero.
    while (GetMessage(&msg)) {
        DispatchMessage(msg);
    }
    return 0;
}

// Benchmark functions receive only their State, so main hands them the socket path and the peer's
// window through these globals, set before the benchmarks run.
std::string g_rawPath;
HWND g_peer = 0;

void BM_SendMessageTimeoutCopyData(benchmark::State& state)
{
    std::vector<std::uint8_t> record(kRecordBytes, 0x5A);
    // The structure only points at the record's bytes, so the vector must live as long as the
    // sends.
    COPYDATASTRUCT data{11, static_cast<DWORD>(record.size()), record.data()};
    for (auto _ : state) {
        LRESULT answer = 0;
        // A round trip counts only if the send succeeds within 5000 ms and the answer is 544.
        // After SkipWithError the loop has to be left explicitly.
        if (!SendMessageTimeout(g_peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), 5000, &answer) ||
            answer != static_cast<LRESULT>(kRecordBytes)) {
            state.SkipWithError("no answer");
            break;
        }
    }
}

void BM_RawUnixSocketPingPong(benchmark::State& state)
{
    // The library calls this function several times, for its iteration trials and repetitions, but
    // the peer accepts just one connection. Keeping the descriptor static reuses it; a second
    // connection would never be echoed.
    static int fd = -1;
    if (fd < 0) {
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = Address(g_rawPath);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            state.SkipWithError("cannot connect");
            return;
        }
    }
    std::vector<std::uint8_t> out(kRecordBytes, 0xA5);
    std::vector<std::uint8_t> in(kRecordBytes);
    for (auto _ : state) {
        if (!WriteAll(fd, out.data(), out.size()) || !ReadExactly(fd, in.data(), in.size())) {
            state.SkipWithError("ping-pong broke");
            break;
        }
    }
}

// Time spent waiting for the other process is not CPU time of this one, so the runs are measured
// by wall clock.
BENCHMARK(BM_SendMessageTimeoutCopyData)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_RawUnixSocketPingPong)->Repetitions(5)->UseRealTime();

// Keeps each benchmark's fastest repetition for the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Repetitions also produce aggregate rows such as mean and standard deviation. Without
            // this test a small deviation would be taken for the fastest time.
            if (run.run_type == Run::RT_Iteration) {
                // The function name leaves out the suffixes for repetitions and real time, so all
                // five repetitions share one key.
                auto at = fastest_.find(run.run_name.function_name);
                if (at == fastest_.end() || run.GetAdjustedRealTime() < at->second) {
                    fastest_[run.run_name.function_name] = run.GetAdjustedRealTime();
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintGoal()
    {
        const auto ours = fastest_.find("BM_SendMessageTimeoutCopyData");
        const auto raw = fastest_.find("BM_RawUnixSocketPingPong");
        const bench::Goal goal{"lobby_link_round_trip_vs_raw_unix_socket", bench::Comparison::kAtMost, 2.0};
        if (ours == fastest_.end() || raw == fastest_.end()) {
            bench::PrintGoal(goal, std::nullopt);
            return;
        }
        // The times are in nanoseconds, the library's default unit, so 12000 prints as 12.0 us.
        std::printf("lobby link round trip %zu bytes: SendMessageTimeout %.1f us, raw Unix socket %.1f us\n",
                    kRecordBytes, ours->second / 1000.0, raw->second / 1000.0);
        bench::PrintGoal(goal, bench::Ratio(ours->second, raw->second));
    }

private:
    std::map<std::string, double> fastest_;
};

// A private runtime folder for the two processes' windows when the session has none.
std::string MakeRuntimeFolder()
{
    // mkdtemp writes the generated name over the X's, so this must be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/mrvt-bench-runtime-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made == nullptr ? std::string() : std::string(made);
}

} // namespace

int main(int argc, char** argv)
{
    // The peer branches off before a folder is made or the benchmark library reads the arguments.
    if (argc == 3 && std::strcmp(argv[1], "--peer") == 0) {
        return RunPeer(argv[2]);
    }
    const std::string folder = MakeRuntimeFolder();
    // Set before the peer is started and before the first window lookup. The final 1 replaces any
    // value the session already has.
    if (folder.empty() || setenv("XDG_RUNTIME_DIR", folder.c_str(), 1) != 0) {
        std::fprintf(stderr, "no runtime folder\n");
        return 1;
    }
    g_rawPath = folder + "/raw.sock";
    platform::ChildProcess peer;
    std::string error;
    const std::filesystem::path self = platform::NativePath(platform::ProgramFolder() + platform::ProgramFileName());
    if (!peer.Start(self, {"--peer", g_rawPath}, {}, &error)) {
        std::fprintf(stderr, "the peer did not start: %s\n", error.c_str());
        return 1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 5 ms, for up to ten seconds, until both the window and the socket file exist.
    while ((g_peer = FindWindow(kClass)) == 0 || access(g_rawPath.c_str(), F_OK) != 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "the peer's window did not appear\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Interleaving mixes the repetitions of the two benchmarks, so a change in machine load does
    // not fall on one alone. The flag goes in right after the program name, ahead of the user's
    // own arguments.
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintGoal();
    benchmark::Shutdown();

    // The posted message ends the peer's loop. Waiting for its exit comes before removing the
    // folder, which holds the peer's socket.
    PostMessage(g_peer, kQuit, 0, 0);
    peer.Wait(5000);
    std::filesystem::remove_all(folder);
    return 0;
}
