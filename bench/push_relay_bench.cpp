// The push relay: bursts of 10 000 pushed messages from a network thread through the communication
// thread to their handler on the main thread (the frame window's place hands each to the
// notification dispatcher, as the frame window does), side by side with the same bursts handed over
// the same two hops by plain mutex-and-condition-variable queues. Each message carries the time the
// network thread posted it; the handler keeps its latency.
//
// A burst goes out three times: as fast as the network thread can post (the rate the relay
// reaches), spread at 100 000 a second (whether the relay keeps up at that rate without a queue
// building), and spread at 1 000 a second, the most a table really sees (a burst of 1 000 there, so
// that a run stays short). Posted as fast as possible, the last messages of a burst wait behind the
// whole burst in any queue, the plain ones too; the table shows that figure beside the others. The
// run ends with the relay's rate and its 99th-percentile latency at the table's rate (the goal) and
// at 100 000 a second as goal lines.
//
// The network thread stands in for the connection's own: it makes the pair of heap records the
// library makes for a pushed message and posts it to the communication thread as the library does.
//
// Paced, the relay's p99 is the machine's wake-up time more than the relay's: each push wakes two
// sleeping threads in turn, in the relay as in the plain queues. On the development machine (a
// virtual machine with 15 processors) a scheduler trace of the 1 000-a-second run (perf sched, load
// about 6) found the bench's threads running a median 33 us after their wake-up, but 2.2 ms at the
// 99th percentile; 478 of 18 085 wake-ups waited over 1 ms, 131 of them onto an idle processor (the
// host not running the virtual one), the rest behind other programs. Run under chrt -f, which takes
// the other programs' threads out of the way, both contenders fall to 0.1-0.3 ms at that rate.
//
// The relay's own costs are cut: a post wakes a waiting thread once and after letting go of its
// lock (the relay now makes about two context switches per push, as the plain queues do), look-ups
// share the window registry, a busy queue polls its watched descriptors every 16th fetch (the rate
// as fast as posted rose by half), and a thread in a stream (its last sleep under 50 us) waits awake
// before it sleeps. At 100 000 a second that last takes almost every push without a wake-up (1 631
// context switches for 200 000 pushes, 74 654 before), and in quiet runs (load 3-5) the relay's
// p99 there is 17-77 us against the plain queues' 2.3-2.5 ms. It helps only where a processor is
// free: on a machine loaded past its processors the awake threads are preempted instead, and the
// relay's p99 at 100 000 a second was 6-8 ms there against 3-6 ms without it.
//
// At 1 000 a second nothing is left to cut but the wake-ups, and the relay stays a little above
// the plain queues (quiet runs: 1.8-3.4 ms against 0.2-1.7 ms; its goal line misses): the
// communication thread waits in poll, since it watches its published wait dialog's socket, and a
// poll wake-up costs more here than a futex one. A trace gives its wake-ups a median of 44 us and
// 618 us at the 90th percentile, most of the long ones onto an idle processor, against 29-40 us
// and 104-199 us for the plain queue's relaying thread; two threads alone, one waking the other a
// thousand times a second, show the same through poll (p90 590-720 us) and a condition variable
// (430-530 us) at load 15. That is this machine's floor for a relay that must also watch a socket.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GoalLine.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameCommThread.h"
#include "framework/core/CGameNotify.h"
#include "framework/core/FrameworkTimes.h"
#include "net/ZekEnvelope.h"
#include "net/ZekMessage.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"

namespace {

constexpr int kBurst = 10000;
// Indexed by the spacing of the posts: 0 (as fast as possible), kFloodSpacingNs or kTableSpacingNs.
constexpr int kFloodSpacingNs = 10000;
constexpr int kTableSpacingNs = 1000000;

// Pushes per burst: fewer at the table's rate, where a burst of 10 000 would take ten seconds.
int BurstFor(int spacingNs)
{
    return spacingNs >= kTableSpacingNs ? 1000 : kBurst;
}
constexpr std::int32_t kSerial = 7;
// A notification the dispatcher hands to its handler (the sign-up answer).
constexpr std::int32_t kPushId = 211203;

using SteadyClock = std::chrono::steady_clock;

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}

// Every latency of every burst, per contender.
struct Latencies {
    std::vector<double> us;
    double Percentile(double p) const
    {
        if (us.empty()) {
            return -1.0;
        }
        std::vector<double> sorted = us;
        const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at), sorted.end());
        return sorted[at];
    }
};
std::map<int, Latencies> g_relay;
std::map<int, Latencies> g_queues;

// Waits until the i-th post of a burst that began at start is due.
void WaitForSlot(std::int64_t start, int i, int spacingNs)
{
    if (spacingNs <= 0) {
        return;
    }
    const std::int64_t due = start + static_cast<std::int64_t>(i) * spacingNs;
    while (NowNs() < due) {
    }
}

class BenchApp : public CGameApp {
public:
    BenchApp() : CGameApp("PushRelayBench", 21651, 2, 1) {}
    int GetSeatCount() override { return 5; }
    CGameNotify* GetNotify() override { return &notify; }
    CGameNotify notify{*this};
};

// The frame window's place on the main thread.
class FrameWindow : public platform::Window {
public:
    FrameWindow(BenchApp& app, Latencies& latencies) : app_(app), latencies_(latencies) {}
    ~FrameWindow() override { Destroy(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kZekNotifyMessage) {
            return Window::WindowProc(message, wParam, lParam);
        }
        std::unique_ptr<ZekEnvelope> envelope(reinterpret_cast<ZekEnvelope*>(wParam));
        std::unique_ptr<ZekMessage> pushed(reinterpret_cast<ZekMessage*>(lParam));
        std::int64_t posted = 0;
        std::memcpy(&posted, pushed->body, sizeof posted);
        app_.notify.HandlePushed(*envelope, *pushed, kSerial);
        latencies_.us.push_back(static_cast<double>(NowNs() - posted) / 1000.0);
        ++received;
        return 0;
    }
    void OnDroppedMessage(const MSG& msg) override
    {
        if (msg.message == kZekNotifyMessage) {
            std::unique_ptr<ZekEnvelope> envelope(reinterpret_cast<ZekEnvelope*>(msg.wParam));
            std::unique_ptr<ZekMessage> pushed(reinterpret_cast<ZekMessage*>(msg.lParam));
        }
    }

    int received = 0;

private:
    BenchApp& app_;
    Latencies& latencies_;
};

void PostBurst(DWORD commThread, int spacingNs)
{
    const std::int64_t start = NowNs();
    const int burst = BurstFor(spacingNs);
    for (int i = 0; i < burst; ++i) {
        WaitForSlot(start, i, spacingNs);
        auto envelope = std::make_unique<ZekEnvelope>();
        envelope->connectionSerial = kSerial;
        envelope->replyExpected = 0;
        auto pushed = std::make_unique<ZekMessage>();
        pushed->header.id = kPushId;
        std::uint8_t body[32] = {};
        const std::int64_t now = NowNs();
        std::memcpy(body, &now, sizeof now);
        pushed->SetBody(body, sizeof body);
        if (PostThreadMessage(commThread, kZekNotifyMessage, reinterpret_cast<WPARAM>(envelope.get()),
                              reinterpret_cast<LPARAM>(pushed.get()))) {
            envelope.release();
            pushed.release();
        }
    }
}

void BM_PushRelayToHandler(benchmark::State& state)
{
    FrameworkTimes::Set(FrameworkTimes{});
    const int spacingNs = static_cast<int>(state.range(0));
    BenchApp app;
    FrameWindow window(app, g_relay[spacingNs]);
    if (!window.Create() || app.StartCommThread() != 1) {
        state.SkipWithError("no communication thread");
        return;
    }
    const DWORD commThread = app.GetCommThread()->ThreadId();
    PostThreadMessage(commThread, kCommFrameWindow, window.GetSafeHwnd(), 0);
    const int burst = BurstFor(spacingNs);
    for (auto _ : state) {
        window.received = 0;
        std::thread network(PostBurst, commThread, spacingNs);
        MSG msg;
        const auto deadline = SteadyClock::now() + std::chrono::seconds(30);
        while (window.received < burst && SteadyClock::now() < deadline) {
            if (GetMessage(&msg)) {
                DispatchMessage(msg);
            }
        }
        network.join();
        if (window.received < burst) {
            state.SkipWithError("pushes were lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * burst);
    app.StopCommThread();
}

// The anchor: the same stamps over two hops of plain queues (network -> relay -> main).
class PlainQueue {
public:
    void Push(std::int64_t stamp)
    {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(stamp);
        }
        ready_.notify_one();
    }
    std::int64_t Pop()
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !items_.empty(); });
        const std::int64_t stamp = items_.front();
        items_.pop_front();
        return stamp;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::int64_t> items_;
};

void BM_PlainQueuesTwoHops(benchmark::State& state)
{
    const int spacingNs = static_cast<int>(state.range(0));
    Latencies& latencies = g_queues[spacingNs];
    const int burst = BurstFor(spacingNs);
    for (auto _ : state) {
        PlainQueue toRelay;
        PlainQueue toMain;
        std::thread network([&] {
            const std::int64_t start = NowNs();
            for (int i = 0; i < burst; ++i) {
                WaitForSlot(start, i, spacingNs);
                toRelay.Push(NowNs());
            }
        });
        std::thread relay([&] {
            for (int i = 0; i < burst; ++i) {
                toMain.Push(toRelay.Pop());
            }
        });
        for (int i = 0; i < burst; ++i) {
            const std::int64_t posted = toMain.Pop();
            latencies.us.push_back(static_cast<double>(NowNs() - posted) / 1000.0);
        }
        network.join();
        relay.join();
    }
    state.SetItemsProcessed(state.iterations() * burst);
}

BENCHMARK(BM_PushRelayToHandler)
    ->Arg(0)
    ->Arg(kFloodSpacingNs)
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PushRelayToHandler)->Arg(kTableSpacingNs)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQueuesTwoHops)
    ->Arg(0)
    ->Arg(kFloodSpacingNs)
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQueuesTwoHops)->Arg(kTableSpacingNs)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// Keeps each benchmark's real time per burst.
class BurstReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.iterations > 0) {
                // Seconds per burst.
                seconds_[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Seconds(const std::string& name) const
    {
        const auto it = seconds_.find(name);
        return it == seconds_.end() ? -1.0 : it->second;
    }

private:
    std::map<std::string, double> seconds_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BurstReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double relaySeconds = reporter.Seconds("BM_PushRelayToHandler/0");
    const double relayRate = relaySeconds > 0 ? kBurst / relaySeconds : 0.0;
    std::printf("\n%-44s %12s %10s %10s %10s\n", "bursts of pushes", "per second", "p50 us", "p99 us", "max us");
    const auto row = [&](const char* what, const char* name, int spacingNs, std::map<int, Latencies>& latencies) {
        const double seconds = reporter.Seconds(std::string(name) + "/" + std::to_string(spacingNs));
        const Latencies& l = latencies[spacingNs];
        std::printf("%-44s %12.0f %10.1f %10.1f %10.1f\n", what, seconds > 0 ? BurstFor(spacingNs) / seconds : 0.0,
                    l.Percentile(0.5), l.Percentile(0.99), l.Percentile(1.0));
    };
    row("relay to the handler, as fast as posted", "BM_PushRelayToHandler", 0, g_relay);
    row("relay to the handler, 100 000 a second", "BM_PushRelayToHandler", kFloodSpacingNs, g_relay);
    row("relay to the handler, 1 000 a second", "BM_PushRelayToHandler", kTableSpacingNs, g_relay);
    row("plain queues, two hops, as fast as posted", "BM_PlainQueuesTwoHops", 0, g_queues);
    row("plain queues, two hops, 100 000 a second", "BM_PlainQueuesTwoHops", kFloodSpacingNs, g_queues);
    row("plain queues, two hops, 1 000 a second", "BM_PlainQueuesTwoHops", kTableSpacingNs, g_queues);
    bench::PrintGoal({"push_relay_rate", bench::Comparison::kAtLeast, 100000, "per second", 0, 0},
                     bench::Measured(relayRate));
    const auto latencyGoal = [](const char* name, const Latencies& paced) {
        bench::PrintGoal({name, bench::Comparison::kBelow, 1.0, "ms", 3, 1},
                         paced.us.empty() ? std::nullopt : std::optional<double>(paced.Percentile(0.99) / 1000.0));
    };
    // Paced, the 99th percentile is mostly the time a woken thread waits for a processor (see the
    // top of this file); as fast as posted, a push waits behind the rest of its burst.
    latencyGoal("push_relay_p99_latency_1000_per_second", g_relay[kTableSpacingNs]);
    latencyGoal("push_relay_p99_latency_100000_per_second", g_relay[kFloodSpacingNs]);
    return 0;
}
