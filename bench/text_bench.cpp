// Text: the text renderer beside SDL2_ttf on chat-like lines, in one run. Both use the same font
// file at the same size: the renderer measures and draws the lines with their tags, SDL2_ttf the
// same lines without them (it has no tags). Measuring counts characters per second; drawing counts
// glyphs per second, into a 32-bit buffer for the renderer and, for SDL2_ttf, rendering the line
// blended and blitting it onto a 32-bit surface.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GoalLine.h"
#include "engine/render/TextRenderer.h"
#include "platform/Gbk.h"
#include "platform/GlyphSource.h"

namespace {

// Four benchmarks measure and draw the same eight chat lines, two with the text renderer and two
// with SDL2_ttf. The lines are converted once and shared, and both sides report their work as the
// same number of visible characters, so the rates can be compared directly. The font file is
// looked up through the renderer's glyph source and then opened for SDL2_ttf, which keeps the
// typeface equal. RateReporter collects the rates while the benchmarks run, and PrintGoals divides
// them afterwards.
constexpr int kSize = 14;
// Both drawing benchmarks use this canvas. The longest line has fewer than 30 characters, about
// 400 pixels at 14 each, so no line runs out of it.
constexpr int kWidth = 1024;
constexpr int kHeight = 32;
constexpr const char* kSong = "\xCB\xCE\xCC\xE5"; // 宋体

// Chat lines as the side panel shows them: a coloured sender, mixed Chinese and Latin text, a few
// style tags.
const char* const kLinesUtf8[] = {
    "<c=255>玩家一号</color>: 大家好，今天运气不错！",
    "<c=16711680>系统</color>: 欢迎来到抛星，祝您游戏愉快。",
    "<c=32768>张三</color>: 这把我当<bold>皇</bold>，谁来保我？ 2 3 4",
    "<rgb=0,128,255>lisi_88</color>: ok 我先出对子，你们跟上 :)",
    "<c=255>王五</color>: <underline>明保</underline>还是暗保？快点出牌啊，时间不多了",
    "<c=8421504>[公告]</color> 比赛将在 20:30 开始，请提前报名参加。",
    "<c=255>小明</color>: 哈哈哈哈，这手牌太好了，炸弹！！！",
    "<c=16711680>Robot</color>: pass",
};

// The same visible text in two encodings, with one count used for both sides.
struct Line {
    std::string gbk;       // with tags, for the renderer
    std::string plainUtf8; // without tags, for SDL2_ttf
    int characters = 0;
};

// Everything from '<' to the next '>' is dropped, so "<c=16711680>Robot</color>: pass" becomes
// "Robot: pass". A '>' outside a tag is kept, and an unclosed '<' swallows the rest. Going byte by
// byte works for UTF-8 and GBK alike, since neither uses the codes of '<' or '>' inside a
// multi-byte character.
std::string StripTags(const std::string& text)
{
    std::string out;
    bool inTag = false;
    for (char c : text) {
        if (c == '<') {
            inTag = true;
        } else if (c == '>' && inTag) {
            inTag = false;
        } else if (!inTag) {
            out += c;
        }
    }
    return out;
}

// A byte from 0x81 up starts a two-byte character: the four bytes of 宋体 count as 2, "Robot: pass"
// as 11. A lead byte at the very end counts as one, which keeps the index inside the text. The
// cast matters because a plain char may be signed and would then never reach 0x81.
int CountCharacters(const std::string& gbk)
{
    int count = 0;
    for (std::size_t i = 0; i < gbk.size(); ++count) {
        i += static_cast<unsigned char>(gbk[i]) >= 0x81 && i + 1 < gbk.size() ? 2 : 1;
    }
    return count;
}

// Built at the first call and handed out by reference from then on.
const std::vector<Line>& Lines()
{
    static const std::vector<Line> lines = [] {
        std::vector<Line> out;
        for (const char* utf8 : kLinesUtf8) {
            Line line;
            line.gbk = platform::Utf8ToGbk(utf8);
            line.plainUtf8 = StripTags(utf8);
            // The count has to come from the GBK text: the six UTF-8 bytes of 宋体 would be taken as
            // three pairs instead of two characters.
            line.characters = CountCharacters(StripTags(line.gbk));
            out.push_back(line);
        }
        return out;
    }();
    return lines;
}

// One pass is all the lines once, which is what one iteration of each benchmark does.
std::int64_t CharactersPerPass()
{
    std::int64_t n = 0;
    for (const Line& line : Lines()) {
        n += line.characters;
    }
    return n;
}

// Face, size and weight match the font request in RendererFontFile, and the colour matches the one
// given to SDL2_ttf; change them together or the comparison is no longer like for like.
TextStyle ChatStyle()
{
    TextStyle style;
    style.SetFace(kSong);
    style.size = kSize;
    style.fullAdvance = kSize;
    style.weight = 400;
    style.wrap = 1;
    style.colour = RGB(20, 20, 20);
    return style;
}

// The file the renderer's glyph source draws 宋体 from, for SDL2_ttf to open.
platform::FontDescription RendererFontFile()
{
    platform::FontDescription description;
    const std::shared_ptr<platform::GlyphSource> source = platform::SharedFontGlyphSource();
    if (source != nullptr) {
        const int font = source->OpenFont(platform::FontRequest{kSong, kSize, 400, false}, nullptr);
        // On failure a fresh description goes back, so callers can rely on an empty file name
        // meaning that there is no font.
        if (!source->DescribeFont(font, &description)) {
            return platform::FontDescription{};
        }
    }
    return description;
}

// The font is opened at the first call and kept, and so is a failure: later calls get the same
// null pointer without another try. The pointer is good until main calls TTF_Quit.
TTF_Font* SdlFont()
{
    static TTF_Font* font = [] {
        const platform::FontDescription file = RendererFontFile();
        if (file.file.empty() || (TTF_WasInit() == 0 && TTF_Init() != 0)) {
            // The cast gives both returns of the lambda the same type; a bare nullptr would not
            // let it be deduced.
            return static_cast<TTF_Font*>(nullptr);
        }
        // A collection file holds several faces, so the index is needed to get the one the
        // renderer uses.
        return TTF_OpenFontIndex(file.file.c_str(), kSize, file.faceIndex);
    }();
    return font;
}

void MeasureOurs(benchmark::State& state)
{
    TextRenderer renderer;
    const TextStyle style = ChatStyle();
    int width = 0;
    int height = 0;
    for (auto _ : state) {
        for (const Line& line : Lines()) {
            // The style is set again for each line, and its cost is part of the measured time.
            renderer.SetStyle(&style);
            renderer.MeasureText(0, 0, line.gbk.c_str(), &width, &height);
            benchmark::DoNotOptimize(width);
        }
    }
    // The library divides this total by the measured time and stores it as items_per_second, the
    // counter RateReporter looks for.
    state.SetItemsProcessed(state.iterations() * CharactersPerPass());
}

void MeasureSdlTtf(benchmark::State& state)
{
    // Fetched before the loop, so opening the file is not timed.
    TTF_Font* font = SdlFont();
    if (font == nullptr) {
        state.SkipWithError("SDL2_ttf cannot open the font");
        return;
    }
    int width = 0;
    int height = 0;
    for (auto _ : state) {
        for (const Line& line : Lines()) {
            TTF_SizeUTF8(font, line.plainUtf8.c_str(), &width, &height);
            benchmark::DoNotOptimize(width);
        }
    }
    state.SetItemsProcessed(state.iterations() * CharactersPerPass());
}

void DrawOurs(benchmark::State& state)
{
    TextRenderer renderer;
    const TextStyle style = ChatStyle();
    // Same background as the SDL surface below. It is not cleared between lines, so they are drawn
    // over each other at the top left corner on both sides.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0xFFF0F0F0);
    for (auto _ : state) {
        for (const Line& line : Lines()) {
            renderer.SetStyle(&style);
            benchmark::DoNotOptimize(renderer.DrawText(pixels.data(), kWidth, kHeight, 0, 0, line.gbk.c_str()));
        }
    }
    benchmark::DoNotOptimize(pixels.data());
    state.SetItemsProcessed(state.iterations() * CharactersPerPass());
}

void DrawSdlTtf(benchmark::State& state)
{
    TTF_Font* font = SdlFont();
    if (font == nullptr) {
        state.SkipWithError("SDL2_ttf cannot open the font");
        return;
    }
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(target, nullptr, 0xFFF0F0F0);
    const SDL_Color colour{20, 20, 20, 255};
    for (auto _ : state) {
        for (const Line& line : Lines()) {
            // A new surface is made and freed for each line. That belongs to the cost of drawing
            // text this way, so it stays inside the loop.
            SDL_Surface* text = TTF_RenderUTF8_Blended(font, line.plainUtf8.c_str(), colour);
            // The rendered text carries alpha, so the blit blends it with the background; the null
            // rectangles mean the whole text at the target's origin.
            SDL_BlitSurface(text, nullptr, target, nullptr);
            SDL_FreeSurface(text);
        }
    }
    SDL_FreeSurface(target);
    state.SetItemsProcessed(state.iterations() * CharactersPerPass());
}

// Keeps every run's rate for the goal lines and reports it as the console does.
class RateReporter : public benchmark::ConsoleReporter {
public:
    // A skipped run is left out, so its rate later reads as 0. The console output still gets all
    // runs.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it != run.counters.end() && !run.error_occurred) {
                rates[run.benchmark_name()] = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Rate(const std::string& name) const
    {
        const auto it = rates.find(name);
        return it == rates.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> rates;
};

void PrintGoals(const RateReporter& reporter)
{
    const platform::FontDescription file = RendererFontFile();
    std::printf("\nfont: %s (face %d, %s), %d px, %zu lines of %lld characters\n", file.file.c_str(), file.faceIndex,
                file.family.c_str(), kSize, Lines().size(), static_cast<long long>(CharactersPerPass()));
    std::printf("%-8s %16s %16s %8s\n", "", "renderer /s", "SDL2_ttf /s", "ratio");
    // The last two names of a row must equal those registered in main letter for letter, or the
    // lookup finds nothing and the rate is 0.
    const struct {
        const char* what;
        const char* goal;
        const char* ours;
        const char* theirs;
    } rows[] = {
        {"measure", "text_measure_vs_sdl_ttf", "measure/renderer", "measure/sdl_ttf"},
        {"draw", "text_draw_vs_sdl_ttf", "draw/renderer", "draw/sdl_ttf"},
    };
    for (const auto& row : rows) {
        const double ours = reporter.Rate(row.ours);
        const double theirs = reporter.Rate(row.theirs);
        // Above 1 the renderer is the faster: 3000000 against 1500000 characters per second prints
        // 2.00. A missing SDL2_ttf rate prints 0.00 instead of dividing by zero.
        std::printf("%-8s %16.0f %16.0f %8.2f\n", row.what, ours, theirs, theirs > 0 ? ours / theirs : 0.0);
    }
    std::printf("\n");
    for (const auto& row : rows) {
        bench::PrintGoal({row.goal, bench::Comparison::kAtLeast, 1.0},
                         bench::Ratio(reporter.Rate(row.ours), reporter.Rate(row.theirs)));
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("measure/renderer", MeasureOurs);
    benchmark::RegisterBenchmark("measure/sdl_ttf", MeasureSdlTtf);
    benchmark::RegisterBenchmark("draw/renderer", DrawOurs);
    benchmark::RegisterBenchmark("draw/sdl_ttf", DrawSdlTtf);
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintGoals(reporter);
    benchmark::Shutdown();
    // The library is initialised on demand by SdlFont, so a run filtered to the renderer's
    // benchmarks may have nothing to shut down.
    if (TTF_WasInit() != 0) {
        TTF_Quit();
    }
    return 0;
}
