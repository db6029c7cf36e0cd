// The rich text box as a chat view, headless in the engine's host window: chat lines of 30 to 60
// mixed characters (ASCII and Chinese) with a colour tag, an emoticon on every tenth line, appended
// to a box that keeps 1 000 lines. For 100, 1 000, 10 000 and 100 000 appended lines the cost of one
// append, without a redraw (the appends of one tick share one) and with the redraw after each.
// Because old lines are dropped, the cost of an append must not grow with the lines appended
// before it. Beside it, the anchor: the same lines kept in a plain buffer of the last 1 000 texts.
// And one keystroke at the start of a 10 KB text in an edit box (the text is laid out again from
// the caret and the view redrawn), beside the anchor of moving 10 KB with memmove.
// Goals: under 50 us per append without redraw, the cost at 100 000 lines within twice the cost at
// 10 000 (both past the limit, so that every append drops a line; 1 000 appends never drop one),
// under 1 ms per keystroke, and a keystroke in 10 KB within twice one in 1 KB.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "GoalLine.h"
#include "engine/controls/EditBoxObject.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "engine/core/NameKey.h"
#include "engine/render/GdiPaintModule.h"
#include "engine/render/pps/ImageRecord.h"
#include "engine/scene/CVelorinWnd.h"
#include "engine/scene/RectObject.h"
#include "platform/Clock.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kLineLimit = 1000;
constexpr int kEditTextBytes = 10 * 1024;
constexpr double kAppendGoalUs = 50.0;
constexpr double kGrowthGoal = 2.0;
constexpr double kKeystrokeGoalUs = 1000.0;

// Chat lines as the chat view writes them: a coloured name, then 30-60 characters of which about
// a third are Chinese, and an emoticon on every tenth line.
std::vector<std::string> ChatLines(std::size_t count)
{
    // 你 好 世 界 中
    static const char* const kChinese[] = {"\xC4\xE3", "\xBA\xC3", "\xCA\xC0", "\xBD\xE7", "\xD6\xD0",
                                           // 文 牌 星 玩 家
                                           "\xCE\xC4", "\xC5\xC6", "\xD0\xC7", "\xCD\xE6", "\xBC\xD2"};
    std::mt19937 random(7);
    std::vector<std::string> lines;
    lines.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string line = "<c=" + std::to_string(random() % 0xFFFFFF) + ">player" + std::to_string(i % 5) + ": <>";
        const int characters = 30 + static_cast<int>(random() % 31);
        for (int c = 0; c < characters; ++c) {
            if (random() % 3 == 0) {
                line += kChinese[random() % 10];
            } else {
                line += static_cast<char>('a' + random() % 26);
            }
        }
        if (i % 10 == 9) {
            line += "<z=smile>";
        }
        line += "\n";
        lines.push_back(std::move(line));
    }
    return lines;
}

ImageRecord Emoticon()
{
    ImageRecord r;
    r.width = 20;
    r.height = 20;
    r.frameCount = 1;
    r.flags = kImageAlpha;
    r.dataSize = 20 * 20 * 4;
    r.pixels = std::make_unique<std::uint8_t[]>(r.dataSize);
    for (std::uint32_t i = 0; i < r.dataSize; i += 4) {
        r.pixels[i] = 40;
        r.pixels[i + 1] = 200;
        r.pixels[i + 2] = 240;
        r.pixels[i + 3] = 255;
    }
    return r;
}

// The root of the measured scene: a chat box and an edit box.
class ChatRoot : public RectObject {
public:
    int OnCreate() override
    {
        ImageRecord smile = Emoticon();
        GetPaintModule()->AddImageRecord(MakeNameKey("smile.imge"), &smile);
        auto chat = std::make_unique<RichTextObject>();
        box = chat.get();
        AddObject(std::move(chat));
        box->Create(400, 300, RichTextFlags::kScrollBar | RichTextFlags::kKeepVisible, 0);
        box->SetMaxLines(kLineLimit);
        box->SetPos(220, 170);
        box->Show();
        auto edit = std::make_unique<EditBoxObject>();
        editBox = edit.get();
        AddObject(std::move(edit));
        editBox->Create(400, 200, 0);
        editBox->SetFontSize(14);
        editBox->SetPos(220, 460);
        editBox->Show();
        return 0;
    }

    RichTextObject* box = nullptr;
    EditBoxObject* editBox = nullptr;
};

struct Engine {
    Engine()
    {
        window.Create("bench", 0, 0, RECT{0, 0, kWidth, kHeight}, nullptr);
        auto owned = std::make_unique<ChatRoot>();
        root = owned.get();
        window.StartEngine(std::move(owned), nullptr);
        Settle();
    }
    // A few engine updates: the deferred redraw and the delayed deletions of dropped emoticons.
    void Settle()
    {
        for (int i = 0; i < 4; ++i) {
            clock.Advance(15);
            window.RunTick();
        }
    }

    platform::ManualClock clock;
    CVelorinWnd window;
    ChatRoot* root = nullptr;
};

const std::vector<std::string>& Lines()
{
    static const std::vector<std::string> lines = ChatLines(100000);
    return lines;
}

// Microseconds per append, by (redraw, lines appended): the fastest repetition.
std::map<std::pair<bool, int>, double>& PerAppend()
{
    static std::map<std::pair<bool, int>, double> values;
    return values;
}

void Keep(bool redraw, int n, double us)
{
    const auto [it, added] = PerAppend().emplace(std::pair{redraw, n}, us);
    if (!added && us < it->second) {
        it->second = us;
    }
}

// One iteration appends n lines to a fresh box; the time is divided by n.
void AppendLines(benchmark::State& state, bool redraw)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::string>& lines = Lines();
    Engine engine;
    RichTextObject* box = engine.root->box;
    double best = 1e300;
    for (auto _ : state) {
        state.PauseTiming();
        box->Clear();
        engine.Settle();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            box->AppendText(lines[static_cast<std::size_t>(i)].c_str());
            if (redraw) {
                box->Redraw(true);
            }
        }
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, us / n);
    }
    if (box->GetLineCount() > kLineLimit) {
        state.SkipWithError("the box kept more lines than its limit");
        return;
    }
    Keep(redraw, n, best);
    state.counters["us_per_append"] = best;
    state.counters["lines_kept"] = box->GetLineCount();
}

void BM_AppendNoRedraw(benchmark::State& state)
{
    AppendLines(state, false);
}

void BM_AppendWithRedraw(benchmark::State& state)
{
    AppendLines(state, true);
}

// The anchor: the same texts kept in a buffer of the last 1 000.
void BM_AnchorLineBuffer(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::string>& lines = Lines();
    for (auto _ : state) {
        std::deque<std::string> kept;
        for (int i = 0; i < n; ++i) {
            kept.push_back(lines[static_cast<std::size_t>(i)]);
            if (kept.size() > static_cast<std::size_t>(kLineLimit)) {
                kept.pop_front();
            }
        }
        benchmark::DoNotOptimize(kept.back().data());
    }
    state.counters["us_per_append"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The fastest keystroke, by the bytes of text it is typed in front of.
std::map<int, double>& KeystrokeUsAt()
{
    static std::map<int, double> us;
    return us;
}

// A character typed at the start of 10 KB (or, for the growth goal, 1 KB) of text; the next
// iteration takes it away first, off the clock, so that every keystroke meets the same text.
void BM_KeystrokeAtStart(benchmark::State& state)
{
    const int bytes = static_cast<int>(state.range(0));
    Engine engine;
    EditBoxObject* edit = engine.root->editBox;
    // Words of letters and Chinese characters, as typed.
    std::string text;
    std::mt19937 random(11);
    while (text.size() + 2 <= static_cast<std::size_t>(bytes)) {
        // 中
        text += random() % 3 == 0 ? "\xD6\xD0" : (random() % 6 == 0 ? " " : "e");
    }
    text.resize(static_cast<std::size_t>(bytes), 'e');
    edit->AppendText(text.c_str());
    double best = 1e300;
    for (auto _ : state) {
        state.PauseTiming();
        edit->ShowCaretAt(edit->GetHead());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        edit->AppendText("k");
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, us);
        state.PauseTiming();
        edit->DeleteBackward();
        state.ResumeTiming();
    }
    const auto [it, added] = KeystrokeUsAt().emplace(bytes, best);
    if (!added) {
        it->second = std::min(it->second, best);
    }
    state.counters["elements"] = edit->GetElementCount();
    state.counters["best_us"] = best;
}

void BM_AnchorMemmove10KB(benchmark::State& state)
{
    std::vector<char> buffer(kEditTextBytes + 1, 'a');
    for (auto _ : state) {
        std::memmove(buffer.data() + 1, buffer.data(), kEditTextBytes);
        buffer[0] = 'k';
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}

// By (what, lines held): microseconds per append with redraw, or per pointer move, in a box that
// holds that many lines all along (its limit), the fastest repetition.
std::map<std::pair<int, int>, double>& AtLines()
{
    static std::map<std::pair<int, int>, double> values;
    return values;
}

constexpr int kAppendAt = 0;
constexpr int kMoveAt = 1;
constexpr int kStepsPerRun = 200;

// A box at its limit of n lines, drawn.
void FillTo(Engine& engine, int n)
{
    RichTextObject* box = engine.root->box;
    box->Clear();
    box->SetMaxLines(n);
    for (int i = 0; i < n; ++i) {
        box->AppendText(Lines()[static_cast<std::size_t>(i)].c_str());
    }
    box->Redraw(true);
    engine.Settle();
}

void KeepAt(int what, int n, double us)
{
    const auto [it, added] = AtLines().emplace(std::pair{what, n}, us);
    if (!added && us < it->second) {
        it->second = us;
    }
}

// One chat line appended and drawn while the box holds n lines.
void BM_AppendWithRedrawAtLines(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    RichTextObject* box = engine.root->box;
    double best = 1e300;
    for (auto _ : state) {
        state.PauseTiming();
        FillTo(engine, n);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kStepsPerRun; ++i) {
            box->AppendText(Lines()[static_cast<std::size_t>(n + i)].c_str());
            box->Redraw(true);
        }
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, us / kStepsPerRun);
    }
    KeepAt(kAppendAt, n, best);
    state.counters["us_per_append"] = best;
}

// The pointer moved across the view of a box that holds n lines (a hit test and the cursor's
// choice per move).
void BM_MouseMoveAtLines(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    RichTextObject* box = engine.root->box;
    FillTo(engine, n);
    double best = 1e300;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kStepsPerRun; ++i) {
            // Box at (220, 170), 400 x 300: across and down its view.
            box->OnMouseMove(30 + (i * 7) % 360, 30 + (i * 13) % 260);
        }
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, us / kStepsPerRun);
    }
    KeepAt(kMoveAt, n, best);
    state.counters["us_per_move"] = best;
}

BENCHMARK(BM_AppendWithRedrawAtLines)->Arg(10)->Arg(1000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MouseMoveAtLines)->Arg(10)->Arg(1000)->Iterations(20)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_AppendNoRedraw)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendWithRedraw)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorLineBuffer)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeAtStart)->Arg(1024)->Arg(kEditTextBytes)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnchorMemmove10KB)->Unit(benchmark::kMicrosecond);

// The goal lines ("goal <name>: <value> ... met") come from bench/GoalLine.h.
void PrintGoals()
{
    std::printf("\nmicroseconds per append (fastest run):\n%10s %14s %14s\n", "lines", "no redraw", "with redraw");
    for (int n : {100, 1000, 10000, 100000}) {
        const auto plain = PerAppend().find({false, n});
        const auto drawn = PerAppend().find({true, n});
        std::printf("%10d %14.2f %14.2f\n", n, plain != PerAppend().end() ? plain->second : -1.0,
                    drawn != PerAppend().end() ? drawn->second : -1.0);
    }
    const auto large = PerAppend().find({false, 100000});
    bench::PrintGoal({"richtext_append_no_redraw_100000_lines", bench::Comparison::kBelow, kAppendGoalUs, "us", 2, 0},
                     large != PerAppend().end() ? std::optional<double>(large->second) : std::nullopt);
    for (bool redraw : {false, true}) {
        const auto big = PerAppend().find({redraw, 100000});
        const auto base = PerAppend().find({redraw, 10000});
        const char* name = redraw ? "richtext_append_with_redraw_growth_100000_vs_10000"
                                  : "richtext_append_no_redraw_growth_100000_vs_10000";
        const bool ran = big != PerAppend().end() && base != PerAppend().end();
        bench::PrintGoal({name, bench::Comparison::kAtMost, kGrowthGoal},
                         ran ? bench::Ratio(big->second, base->second) : std::nullopt);
    }
    for (const auto& [what, name, unit] :
         {std::tuple{kAppendAt, "richtext_append_with_redraw_1000_vs_10_lines", "append"},
          std::tuple{kMoveAt, "richtext_mouse_move_1000_vs_10_lines", "move"}}) {
        const auto big = AtLines().find({what, 1000});
        const auto small = AtLines().find({what, 10});
        const bench::Goal goal{name, bench::Comparison::kAtMost, kGrowthGoal};
        if (big == AtLines().end() || small == AtLines().end()) {
            bench::PrintGoal(goal, std::nullopt);
            continue;
        }
        std::printf("%s at 10 lines %.2f us, at 1000 lines %.2f us\n", unit, small->second, big->second);
        bench::PrintGoal(goal, bench::Ratio(big->second, small->second));
    }
    const auto keyAt = [](int bytes) {
        const auto found = KeystrokeUsAt().find(bytes);
        return found != KeystrokeUsAt().end() ? found->second : -1.0;
    };
    const double key = keyAt(kEditTextBytes);
    const double small = keyAt(1024);
    if (key >= 0 && small > 0) {
        std::printf("keystroke at the start of 1 KB %.1f us, of 10 KB %.1f us\n", small, key);
    }
    bench::PrintGoal({"editbox_keystroke_10kb_vs_1kb", bench::Comparison::kAtMost, kGrowthGoal},
                     bench::Ratio(key, small));
    bench::PrintGoal({"editbox_keystroke_at_start_of_10kb", bench::Comparison::kBelow, kKeystrokeGoalUs, "us", 1, 0},
                     key >= 0 ? std::optional<double>(key) : std::nullopt);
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
