// The object module's per-frame cost: a scene of N objects of which 50 move every frame, each
// update turning the changes into dirty rectangles and a display list; and picking per mouse move.
// The cost must grow linearly with N at a fixed number of moving objects. After the runs the
// program prints the cost ratio of N = 10 000 to N = 1 000 for both measures as goal lines; each
// side of a ratio is the fastest of its repetitions, so that a busy machine moves it least.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "GoalLine.h"
#include "engine/core/GameCore.h"
#include "engine/scene/BaseObject.h"
#include "engine/scene/ObjectModule.h"

namespace {

constexpr int kMoving = 50;
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;

// An object that the painter would draw; the image pointer is a stand-in that nobody reads here.
class PaintedObject : public BaseObject {
public:
    ImageRef* GetDrawImage() override
    {
        alignas(16) static unsigned char image[64];
        return reinterpret_cast<ImageRef*>(image);
    }
};

struct Scene {
    explicit Scene(int count)
    {
        auto module = std::make_unique<ObjectModule>();
        objects = module.get();
        core.LoadModule(std::move(module), true, false);
        objects->SetViewCentre(kViewWidth / 2, kViewHeight / 2);
        objects->SetViewSize(kViewWidth, kViewHeight);
        std::mt19937 random(1);
        for (int i = 0; i < count; ++i) {
            auto object = std::make_unique<PaintedObject>();
            BaseObject* raw = object.get();
            objects->AddObject(std::move(object), nullptr);
            raw->SetSize(20, 20);
            raw->SetPos(random() % kViewWidth, random() % kViewHeight);
            raw->SetEnabled(true);
            raw->Show();
            raw->Invalidate();
            all.push_back(raw);
        }
        for (int i = 0; i < kMoving && i < count; ++i) {
            moving.push_back(all[(static_cast<std::size_t>(i) * all.size()) / kMoving]);
        }
        objects->Update();
    }

    void Frame()
    {
        for (BaseObject* object : moving) {
            const double x = object->GetX() + 1 >= kViewWidth ? 0 : object->GetX() + 1;
            object->SetPos(x, object->GetY());
            object->Invalidate();
        }
        objects->Update();
    }

    GameCore core;
    ObjectModule* objects = nullptr; // owned by the core
    std::vector<BaseObject*> all;
    std::vector<BaseObject*> moving;
};

// Nanoseconds per iteration, by benchmark and N: the fastest repetition, for the goal lines.
std::map<std::pair<int, int>, double>& Means()
{
    static std::map<std::pair<int, int>, double> means;
    return means;
}

void Record(int which, int n, std::chrono::steady_clock::duration spent, benchmark::IterationCount iterations)
{
    if (iterations == 0) {
        return;
    }
    const double mean = std::chrono::duration<double, std::nano>(spent).count() / static_cast<double>(iterations);
    const auto [it, added] = Means().emplace(std::pair{which, n}, mean);
    if (!added) {
        it->second = std::min(it->second, mean);
    }
}

void BM_UpdateWithMovingObjects(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.Frame();
    }
    Record(0, n, std::chrono::steady_clock::now() - start, state.iterations());
    state.counters["objects"] = n;
}

void BM_PickPerMouseMove(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    std::mt19937 random(2);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.objects->PickObject(random() % kViewWidth, random() % kViewHeight));
    }
    Record(1, n, std::chrono::steady_clock::now() - start, state.iterations());
    state.counters["objects"] = n;
}

BENCHMARK(BM_UpdateWithMovingObjects)->Arg(100)->Arg(1000)->Arg(10000)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickPerMouseMove)->Arg(100)->Arg(1000)->Arg(10000)->Repetitions(3)->Unit(benchmark::kMicrosecond);

void PrintGoals()
{
    // Linear growth is a ratio of about 10.
    const bench::Goal goals[] = {{"object_update_10000_vs_1000", bench::Comparison::kAtMost, 11.0, "x", 2, 0},
                                 {"object_pick_10000_vs_1000", bench::Comparison::kAtMost, 12.0, "x", 2, 0}};
    for (int which = 0; which < 2; ++which) {
        const auto small = Means().find({which, 1000});
        const auto large = Means().find({which, 10000});
        const bool ran = small != Means().end() && large != Means().end();
        bench::PrintGoal(goals[which], ran ? bench::Ratio(large->second, small->second) : std::nullopt);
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
    PrintGoals();
    return 0;
}
