// A card table's frame through the GDI paint module into its back buffers: about 1000 x 700 pixels
// and 200 nodes (108 cards, translucent panels, a few turned cards, small sprites), once with the
// whole screen dirty and once with a tenth of it, beside a memcpy of one screen in the same run,
// each repeated and taken at its median. Goals: the whole screen within 8 screen copies, the tenth
// within 2.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GoalLine.h"
#include "engine/core/GameCore.h"
#include "engine/core/ResourceModule.h"
#include "engine/render/GdiPaintModule.h"
#include "engine/render/RotatedRect.h"
#include "platform/Window.h"
#include "platform/WindowDisplay.h"
#include "platform/null/NullPresenter.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 700;

ImageRecord Image(int width, int height, bool alpha, std::uint32_t seed)
{
    ImageRecord r;
    r.width = static_cast<std::uint16_t>(width);
    r.height = static_cast<std::uint16_t>(height);
    r.frameCount = 1;
    r.flags = alpha ? static_cast<std::uint32_t>(kImageAlpha) : 0u;
    r.dataSize = static_cast<std::uint32_t>(width * height * 4);
    r.pixels = std::make_unique<std::uint8_t[]>(r.dataSize);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = r.pixels.get() + (y * width + x) * 4;
            p[0] = static_cast<std::uint8_t>(seed + x);
            p[1] = static_cast<std::uint8_t>(seed + y);
            p[2] = static_cast<std::uint8_t>(seed * 7);
            // Cards have clear rounded corners; panels are translucent all over.
            const bool corner = (x < 3 || x >= width - 3) && (y < 3 || y >= height - 3);
            p[3] = !alpha ? 255 : (corner ? 0 : (seed % 2 == 0 ? 255 : 160));
        }
    }
    return r;
}

class TableFrame {
public:
    TableFrame()
    {
        if (!window_.Create()) {
            throw std::runtime_error("the host window could not be made");
        }
        platform::SetWindowClientSize(window_.GetSafeHwnd(), kWidth, kHeight);
        platform::BindPresenter(window_.GetSafeHwnd(), &presenter_);
        core_.Init(window_.GetSafeHwnd());
        core_.LoadModule(std::make_unique<ResourceModule>(), true, true);
        auto paint = std::make_unique<GdiPaintModule>();
        paint_ = paint.get();
        core_.LoadModule(std::move(paint), true, true);
        paint_->Resize(kWidth, kHeight);
        paint_->ClearBackground(RGB(20, 90, 40));
        refs_.reserve(200);

        Add("card", 71, 96, true, 2);
        Add("panel", 300, 80, true, 3);
        Add("sprite", 40, 20, false, 4);
        // 108 cards: four hands of 27, overlapping as cards in a hand do.
        for (int i = 0; i < 108; ++i) {
            const int hand = i / 27;
            const int at = i % 27;
            Node("card", 120.0 + at * 28.0, 120.0 + hand * 150.0, 71, 96, 0.0, 1.0);
        }
        // Translucent panels: the players' boards and the chat.
        for (int i = 0; i < 12; ++i) {
            Node("panel", 160.0 + (i % 3) * 320.0, 80.0 + (i / 3) * 170.0, 300, 80, 0.0, 0.7);
        }
        // A few turned cards in the middle of the table.
        for (int i = 0; i < 6; ++i) {
            Node("card", 420.0 + i * 30.0, 360.0, 71, 96, 15.0 * (i + 1), 1.0);
        }
        // Small opaque sprites: names, scores, buttons.
        for (int i = 0; i < 74; ++i) {
            Node("sprite", 30.0 + (i % 20) * 48.0, 620.0 + (i / 20) * 22.0, 40, 20, 0.0, 1.0);
        }
    }

    ~TableFrame()
    {
        core_.UnloadAll();
        platform::BindPresenter(window_.GetSafeHwnd(), nullptr);
        window_.Destroy();
    }

    // The list the object module would send for these dirty rectangles: the nodes touching them.
    DisplayList ListFor(const RECT& dirty) const
    {
        DisplayList list;
        list.rects.push_back(dirty);
        for (const DrawRecord& node : nodes_) {
            if (StateIntersectsRect(&dirty, &node.state) != 0) {
                list.records.push_back(node);
            }
        }
        return list;
    }

    GdiPaintModule& Paint() { return *paint_; }
    std::size_t NodeCount() const { return nodes_.size(); }

private:
    void Add(const char* name, int width, int height, bool alpha, std::uint32_t seed)
    {
        ImageRecord record = Image(width, height, alpha, seed);
        paint_->AddImageRecord(MakeNameKey(std::string(name) + ".imge"), &record);
    }

    void Node(const char* name, double x, double y, double w, double h, double angle, double alpha)
    {
        ImageView view;
        paint_->GetImage(&view, name, 0);
        refs_.emplace_back();
        refs_.back().SetView(&view);
        DrawRecord record;
        record.state.x = x;
        record.state.y = y;
        record.state.width = w;
        record.state.height = h;
        record.state.angle = angle;
        record.state.alpha = alpha;
        record.state.shown = 1;
        record.image = &refs_.back();
        nodes_.push_back(record);
    }

    platform::Window window_;
    platform::NullPresenter presenter_;
    GameCore core_;
    GdiPaintModule* paint_ = nullptr;
    std::vector<ImageRef> refs_;
    std::vector<DrawRecord> nodes_;
};

void BM_PaintWholeScreenDirty(benchmark::State& state)
{
    TableFrame table;
    const DisplayList list = table.ListFor(RECT{0, 0, kWidth, kHeight});
    for (auto _ : state) {
        table.Paint().RenderFrame(&list);
        benchmark::DoNotOptimize(table.Paint().OutputBuffer());
    }
    state.counters["nodes"] = static_cast<double>(list.records.size());
}
BENCHMARK(BM_PaintWholeScreenDirty)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PaintTenthDirty(benchmark::State& state)
{
    TableFrame table;
    // A band a tenth of the screen high across one hand of cards.
    const DisplayList list = table.ListFor(RECT{0, 230, kWidth, 300});
    for (auto _ : state) {
        table.Paint().RenderFrame(&list);
        benchmark::DoNotOptimize(table.Paint().OutputBuffer());
    }
    state.counters["nodes"] = static_cast<double>(list.records.size());
}
BENCHMARK(BM_PaintTenthDirty)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The anchor: one screen of pixels copied between two buffers of the frame's size.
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

// Keeps each benchmark's median time per iteration over its repetitions (or its one time when it
// ran once) for the goal lines after the console table.
class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") {
                continue;
            }
            microseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> microseconds;
};

void PrintGoals(const TimeReporter& reporter)
{
    const auto time = [&reporter](const char* name) {
        const auto it = reporter.microseconds.find(name);
        return it == reporter.microseconds.end() ? 0.0 : it->second;
    };
    const double copy = time("BM_MemcpyOneScreen");
    const auto goal = [copy, &time](const char* name, const char* run, double target) {
        bench::PrintGoal({name, bench::Comparison::kAtMost, target}, bench::Ratio(time(run), copy));
    };
    std::printf("\n");
    goal("paint_whole_screen_vs_memcpy", "BM_PaintWholeScreenDirty", 8.0);
    goal("paint_tenth_dirty_vs_memcpy", "BM_PaintTenthDirty", 2.0);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintGoals(reporter);
    benchmark::Shutdown();
    return 0;
}
