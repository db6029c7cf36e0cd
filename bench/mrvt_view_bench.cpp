// The game's full table in the headless engine (the tests' scene: 1280 x 800, five boards, 100
// cards, the clock), timed per frame beside one full-screen memcpy in the same run: a frame in the
// middle of the deal animation, and the frame that shows another chair's throw; then a click on
// an own card through the engine's input until the selection is drawn again, in processor time.
// Each is repeated and taken at its median. Goals: each frame within 4 screen copies, the click
// under 1 ms of processor time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GoalLine.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtConnection.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtNotify.h"
#include "tests/game/GameScene.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kOwnChair = 0;

// The view's requests go nowhere.
class SilentConnection : public CMrVtConnection {
public:
    using CMrVtConnection::CMrVtConnection;

    int ProcoessRequest(std::string* text, std::int32_t id, std::int32_t* length, const void* body,
                        std::int32_t* result, Reply* reply, int wait) override
    {
        (void)text, (void)id, (void)length, (void)body, (void)reply, (void)wait;
        if (result != nullptr) {
            *result = 0;
        }
        return 1;
    }
};

class Table {
public:
    Table() : connection_(scene_.App()), notify_(scene_.App(), data_)
    {
        scene_.App().gameData = &data_;
        scene_.App().connection = &connection_;
        scene_.App().SetIdentity(1001, 0, kOwnChair, 0);
        for (int chair = 0; chair < 5; ++chair) {
            scene_.Seat(chair, 1001 + chair, "P", 0);
            scene_.App().SeatRecord(chair).seat = chair;
        }
        view_ = scene_.AddView<CMrVtMainView>(kWidth - 2 * CardScene::kLeft, kHeight - 2 * CardScene::kTop);
    }
    ~Table()
    {
        scene_.App().gameData = nullptr;
        scene_.App().connection = nullptr;
    }

    // The start record arrives and the deal animation begins.
    void StartDeal()
    {
        StartRecord start = InitialTableRecord().start;
        start.nBanker = 0;
        start.nEmperorChair = 0;
        start.nGuardChair = 1;
        for (int i = 0; i < 20; ++i) {
            start.nHand[i] = 2 * i + (i % 3);
        }
        std::vector<std::uint8_t> body(StartRecord::kBytes);
        start.Write(body.data());
        notify_.DispatchNotify(CMrVtNotify::kGameStart, body.data(), body.size());
    }
    void FinishDeal()
    {
        for (int i = 0; i < 200 && view_->IsDealing() != 0; ++i) {
            scene_.Scene().AdvanceMs(30);
        }
        scene_.Scene().AdvanceMs(2000);
    }
    // The next chair after the last one throws a card of its hand, which starts its flight to
    // the middle; false when the other chairs have no cards left.
    bool ThrowByAnother()
    {
        for (int tries = 0; tries < 4; ++tries) {
            thrower_ = thrower_ % 4 + 1;
            if (!HoldsCards(thrower_)) {
                continue;
            }
            // Another chair's cards are face down without ids: the throw names one the own hand
            // does not hold.
            const int id = 60 + (nextId_++ % 40);
            data_.SetStatus(0x101);
            ThrowRecord record;
            record.nChairNO = thrower_;
            record.nNextChair = thrower_ % 4 + 1;
            record.nSeconds = 20;
            record.unite.nCardCount = 1;
            record.unite.nCardIDs[0] = id;
            const std::vector<std::uint8_t> body = record.ToBody();
            notify_.DispatchNotify(221170, body.data(), body.size());
            return true;
        }
        return false;
    }
    // Lets the animations end.
    void Settle() { scene_.Scene().AdvanceMs(1500); }
    // The own hand takes the pointer; the leftmost own card.
    CMrVtCard* OwnCard()
    {
        view_->EnableOwnInput();
        CMrVtCard* leftmost = nullptr;
        for (int k = 0; k < CMrVtMainView::kCards; ++k) {
            CMrVtCard* card = view_->GetCard(k);
            if (card->GetChair() == kOwnChair && card->GetCardState() == CCardSprite::kStateInHand &&
                (leftmost == nullptr || card->GetPositionIndex() < leftmost->GetPositionIndex())) {
                leftmost = card;
            }
        }
        return leftmost;
    }

    GameScene& Scene() { return scene_; }
    CMrVtMainView& View() { return *view_; }

private:
    GameScene scene_{kWidth, kHeight};
    CMrVtGameData data_;
    SilentConnection connection_;
    CMrVtNotify notify_;
    CMrVtMainView* view_ = nullptr;
    int thrower_ = 0;

    int nextId_ = 0;

    bool HoldsCards(int chair)
    {
        for (int k = 0; k < CMrVtMainView::kCards; ++k) {
            CMrVtCard* card = view_->GetCard(k);
            if (card->GetChair() == chair && card->GetCardState() == CCardSprite::kStateInHand) {
                return true;
            }
        }
        return false;
    }
};

void BM_DealFrame(benchmark::State& state)
{
    Table table;
    table.StartDeal();
    int frames = 0;
    for (auto _ : state) {
        if (table.View().IsDealing() == 0) {
            state.PauseTiming();
            table.StartDeal();
            state.ResumeTiming();
        }
        table.Scene().Scene().NextUpdate();
        ++frames;
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_DealFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TableFrameAfterThrow(benchmark::State& state)
{
    Table table;
    table.StartDeal();
    table.FinishDeal();
    for (auto _ : state) {
        state.PauseTiming();
        table.Settle();
        if (!table.ThrowByAnother()) {
            table.StartDeal();
            table.FinishDeal();
            table.ThrowByAnother();
        }
        state.ResumeTiming();
        // The frame that shows the throw: the card leaves its hand for the middle, the hand
        // closes up, the clock moves on.
        table.Scene().Scene().NextUpdate();
    }
}
BENCHMARK(BM_TableFrameAfterThrow)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ClickOwnCard(benchmark::State& state)
{
    Table table;
    table.StartDeal();
    table.FinishDeal();
    CMrVtCard* card = table.OwnCard();
    if (card == nullptr) {
        state.SkipWithError("no own card");
        return;
    }
    const int x = static_cast<int>(card->GetLeft()) + 4;
    const int y = static_cast<int>(card->GetY());
    table.Scene().Scene().User().Move(x, y);
    table.Scene().Scene().NextUpdate();
    int raised = 0;
    for (auto _ : state) {
        // Down and up on the card raise or lower it; the next frame draws it so.
        table.Scene().Scene().User().Click(x, y);
        table.Scene().Scene().NextUpdate();
        raised += card->IsSelected() ? 1 : 0;
    }
    // Every other click raises the card: a click that did nothing would leave it one way.
    state.counters["raised_share"] = static_cast<double>(raised) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ClickOwnCard)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The anchor: one screen of pixels copied between two buffers of the window's size.
void BM_MemcpyOneScreen(benchmark::State& state)
{
    std::vector<std::uint32_t> from(std::size_t(kWidth) * kHeight, 0xFF204060u);
    std::vector<std::uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyOneScreen)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps each benchmark's median real and processor time per iteration in microseconds.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")) {
                continue;
            }
            realUs[run.run_name.function_name] = run.GetAdjustedRealTime();
            cpuUs[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> realUs;
    std::map<std::string, double> cpuUs;
};

double Find(const std::map<std::string, double>& values, const char* name)
{
    const auto it = values.find(name);
    return it == values.end() ? 0.0 : it->second;
}

// The goal lines ("goal <name>: <value> ... met") come from bench/GoalLine.h.
void PrintGoals(const MedianReporter& reporter)
{
    const double copy = Find(reporter.realUs, "BM_MemcpyOneScreen");
    const auto frameGoal = [&](const char* name, const char* run) {
        bench::PrintGoal({name, bench::Comparison::kAtMost, 4.0}, bench::Ratio(Find(reporter.realUs, run), copy));
    };
    std::printf("\n");
    frameGoal("view_deal_frame_vs_memcpy", "BM_DealFrame");
    frameGoal("view_frame_after_throw_vs_memcpy", "BM_TableFrameAfterThrow");
    const std::optional<double> click = bench::Measured(Find(reporter.cpuUs, "BM_ClickOwnCard") / 1000.0);
    bench::PrintGoal({"view_card_click_cpu", bench::Comparison::kBelow, 1.0, "ms", 3, 1}, click);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintGoals(reporter);
    benchmark::Shutdown();
    return 0;
}
