// One engine tick of the client's host window, headless, on a card table of 800 x 600: 200
// objects (the table, five player boards with Chinese names and their avatars, 117 cards in the
// hands, on the table and moving, 40 buttons, 20 labels, six highlights, four clocks and two
// spinners), 20 of them running timed tasks at any time (eight cards moving back and forth, six
// blinking highlights, four frame animations, two spinners).
// Each measured tick is one in which the object module updates: queued messages, the due tasks,
// the dirty rectangles and the frame rendered by the paint module into its back buffers and handed
// to the window's picture. Presenting the picture on screen is not part of the tick (it happens on
// WM_PAINT). Beside it, the anchor: one copy of the whole 32-bit frame with memcpy.
// Goal: under 1 ms per tick.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GoalLine.h"
#include "engine/core/GameCore.h"
#include "engine/core/ModuleIds.h"
#include "engine/core/NameKey.h"
#include "engine/render/GdiPaintModule.h"
#include "engine/render/ImageView.h"
#include "engine/render/pps/ImageRecord.h"
#include "engine/scene/CVelorinWnd.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectModule.h"
#include "engine/scene/RectObject.h"
#include "engine/scene/SpriteObject.h"
#include "platform/Clock.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kObjects = 200;
constexpr int kTasks = 20;
constexpr int kMoveCode = 90000001;
// The object module updates when more than 10 ms have passed: every third 5 ms tick.
constexpr platform::Millis kUpdatingTickMs = 15;
constexpr double kGoalMs = 1.0;

ImageRecord Image(int width, int height, int frames, bool alpha, std::uint32_t seed)
{
    ImageRecord r;
    r.width = static_cast<std::uint16_t>(width);
    r.height = static_cast<std::uint16_t>(height);
    r.frameCount = static_cast<std::uint16_t>(frames);
    r.flags = (alpha ? static_cast<std::uint32_t>(kImageAlpha) : 0u) |
              (frames > 1 ? static_cast<std::uint32_t>(kImageAnimated) : 0u);
    r.dataSize = static_cast<std::uint32_t>(width * height * 4 * frames);
    r.pixels = std::make_unique<std::uint8_t[]>(r.dataSize);
    for (std::uint32_t i = 0; i < r.dataSize; i += 4) {
        const std::uint32_t pixel = i / 4;
        r.pixels[i] = static_cast<std::uint8_t>(seed + pixel);
        r.pixels[i + 1] = static_cast<std::uint8_t>(seed * 3 + pixel / width);
        r.pixels[i + 2] = static_cast<std::uint8_t>(seed * 7);
        // Cards and icons have clear corners; panels are translucent.
        const int x = static_cast<int>(pixel % width);
        const int y = static_cast<int>((pixel / width) % height);
        const bool corner = (x < 3 || x >= width - 3) && (y < 3 || y >= height - 3);
        r.pixels[i + 3] = !alpha ? 255 : (corner ? 0 : (seed % 2 == 0 ? 255 : 170));
    }
    if (frames > 1) {
        r.delays = std::make_unique<std::uint32_t[]>(frames);
        for (int f = 0; f < frames; ++f) {
            r.delays[f] = 100;
        }
    }
    return r;
}

// The table view: builds the scene and keeps the moving cards going back and forth.
class TableRoot : public RectObject {
public:
    int OnCreate() override
    {
        PaintModule* paint = GetPaintModule();
        Register(*paint, "table", Image(kWidth, kHeight, 1, false, 1));
        Register(*paint, "card", Image(71, 96, 1, true, 2));
        Register(*paint, "back", Image(71, 96, 1, true, 4));
        Register(*paint, "button", Image(80, 30, 1, true, 6));
        Register(*paint, "avatar", Image(48, 48, 1, false, 8));
        Register(*paint, "glow", Image(90, 120, 1, true, 3));
        Register(*paint, "clock", Image(40, 40, 8, true, 10));
        Register(*paint, "spinner", Image(32, 32, 1, true, 12));

        Sprite("table", kWidth / 2, kHeight / 2);
        // Five boards with the players' names and scores, each with an avatar.
        for (int i = 0; i < 5; ++i) {
            const int x = 90 + i * 155;
            CanvasObject* board = CreateCanvas(150, 70, RGB(30, 60, 40));
            // 宋体
            board->SetFont(14, 400, "\xCB\xCE\xCC\xE5");
            board->SetTextColour(RGB(255, 240, 200), 1.0);
            board->DrawText(56, 8, "\xCD\xE6\xBC\xD2\xA3\xBA\xB3\xC2\xB6\xFE"); // 玩家：陈二
            board->DrawText(56, 30, "\xD2\xF8\xD7\xD3 12345");                  // 银子 12345
            board->SetAlpha(0.85);
            Show(board, x, 50);
            Sprite("avatar", x - 45, 50);
        }
        // The player's hand of 27, four backs of 13 for the others, 30 on the table.
        for (int i = 0; i < 27; ++i) {
            Sprite("card", 80 + i * 24, 520)->SetZ(100 + i);
        }
        for (int p = 0; p < 4; ++p) {
            for (int i = 0; i < 13; ++i) {
                Sprite("back", 120 + p * 170 + i * 8, 150);
            }
        }
        for (int i = 0; i < 30; ++i) {
            SpriteObject* card = Sprite("card", 200 + (i % 12) * 34, 280 + (i / 12) * 40);
            if (i < 4) {
                card->SetAngle(10.0 + i * 15.0); // a few thrown cards lie turned
            }
        }
        // Buttons and labels along the bottom and the side.
        for (int i = 0; i < 40; ++i) {
            Sprite("button", 50 + (i % 8) * 95, 400 + (i / 8) * 32);
        }
        for (int i = 0; i < 20; ++i) {
            CanvasObject* label = CreateCanvas(90, 20, CanvasObject::kColourKey);
            // 宋体
            label->SetFont(12, 400, "\xCB\xCE\xCC\xE5");
            label->SetTextColour(RGB(255, 255, 255), 1.0);
            label->DrawText(2, 2, "\xB3\xF6\xC5\xC6 \xB2\xBB\xD2\xAA"); // 出牌 不要
            Show(label, 60 + (i % 10) * 75, 570 + (i / 10) * 20);
        }
        // The running tasks' objects: moving cards, highlights, clocks, spinners.
        for (int i = 0; i < 8; ++i) {
            moving_.push_back(Sprite("card", kLeft, 220 + i * 20));
            Move(moving_.back(), kRight);
        }
        for (int i = 0; i < 6; ++i) {
            AddBlinkTask(Sprite("glow", 150 + i * 100, 360), 0.05, -1, 30, 1.0, 0.3, nullptr);
        }
        for (int i = 0; i < 4; ++i) {
            AddFrameTask(Sprite("clock", 120 + i * 180, 100), 0, -1, 0, 0, nullptr);
        }
        for (int i = 0; i < 2; ++i) {
            AddRotateTask(Sprite("spinner", 380 + i * 40, 230), 3, 1e9, 30, nullptr);
        }
        return 0;
    }

    // A moving card arrived: it goes back the other way.
    int OnTaskEnded(EventRecord* record) override
    {
        if (record != nullptr && record->code == kMoveCode) {
            auto* card = dynamic_cast<SpriteObject*>(GetObject(static_cast<int>(record->param1)));
            if (card != nullptr) {
                Move(card, card->GetX() >= kRight ? kLeft : kRight);
            }
        }
        return 1;
    }

    int ObjectCount() const { return count_; }

private:
    static constexpr int kLeft = 100;
    static constexpr int kRight = 700;

    void Register(PaintModule& paint, const std::string& name, ImageRecord record)
    {
        paint.AddImageRecord(MakeNameKey(name + ".imge"), &record);
    }
    template <class T> T* Show(T* object, int x, int y)
    {
        object->SetPos(x, y);
        object->Show();
        object->Invalidate();
        ++count_;
        return object;
    }
    SpriteObject* Sprite(const char* name, int x, int y)
    {
        ImageView view;
        GetImage(&view, name, 0);
        return Show(CreateSprite(&view), x, y);
    }
    void Move(SpriteObject* card, int x)
    {
        EventRecord end{GetId(), kMoveCode, card->GetId(), 0};
        AddMoveTask(card, x, static_cast<int>(card->GetY()), 12, 0, 0, &end);
    }

    std::vector<SpriteObject*> moving_;
    int count_ = 0;
};

struct Engine {
    Engine()
    {
        window.Create("bench", 0, 0, RECT{0, 0, kWidth, kHeight}, nullptr);
        auto table = std::make_unique<TableRoot>();
        root = table.get();
        window.StartEngine(std::move(table), nullptr);
        objects = dynamic_cast<ObjectModule*>(window.GetCore().FindModule(kObjectModuleId));
        // Settle: the tasks start and the first full frame is drawn.
        for (int i = 0; i < 10; ++i) {
            Tick();
        }
    }
    void Tick()
    {
        clock.Advance(kUpdatingTickMs);
        window.RunTick();
    }

    platform::ManualClock clock;
    CVelorinWnd window;
    TableRoot* root = nullptr;
    ObjectModule* objects = nullptr;
};

void EngineTick(benchmark::State& state)
{
    Engine engine;
    if (engine.root->ObjectCount() != kObjects || engine.objects->GetTaskCount() != kTasks) {
        state.SkipWithError("the scene is not the one measured");
        return;
    }
    for (auto _ : state) {
        engine.Tick();
    }
    state.counters["objects"] = engine.root->ObjectCount();
    state.counters["tasks"] = static_cast<double>(engine.objects->GetTaskCount());
}

void FrameCopy(benchmark::State& state)
{
    std::vector<std::uint32_t> from(static_cast<std::size_t>(kWidth) * kHeight, 0x11223344u);
    std::vector<std::uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// Keeps each run's time per iteration in ms for the goal line.
class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.iterations > 0) {
                ms[run.benchmark_name()] =
                    run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Ms(const std::string& name) const
    {
        const auto it = ms.find(name);
        return it == ms.end() ? -1.0 : it->second;
    }
    std::map<std::string, double> ms;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("engine_tick", EngineTick)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("frame_copy/memcpy", FrameCopy)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double tick = reporter.Ms("engine_tick");
    const double copy = reporter.Ms("frame_copy/memcpy");
    std::printf("\n%d objects, %d tasks, %d x %d: tick %.3f ms, whole-frame memcpy %.3f ms (%.1f frame copies)\n",
                kObjects, kTasks, kWidth, kHeight, tick, copy, copy > 0 ? tick / copy : 0.0);
    bench::PrintGoal({"engine_tick_200_objects_20_tasks", bench::Comparison::kBelow, kGoalMs, "ms", 3, 1},
                     tick < 0 ? std::nullopt : std::optional<double>(tick));
    benchmark::Shutdown();
    return 0;
}
