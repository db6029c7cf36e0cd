// The advert page as the client shows it: a typical advert page (a few kilobytes of markup with a
// style sheet, a table and two pictures) read, laid out and drawn into the bar's canvas with the
// client's text renderer, beside the anchor of the page renderer's own reading and layout of the
// same page (drawing nothing); and a redraw of the bar after a scroll, beside the anchor of one
// memcpy of the bar's pixels.
// Goals: the whole draw within twice the layout alone, the scroll redraw within four memcpys.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GoalLine.h"
#include "TimeReporter.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/CanvasObject.h"
#include "framework/shell/AdvertHtmlCtrl.h"
#include "framework/shell/HtmlCanvasPainter.h"
#include "platform/HtmlDocument.h"
#include "platform/MessageLoop.h"

namespace {

constexpr int kWidth = 250;
constexpr int kHeight = 150;
constexpr double kDrawGoal = 2.0;
constexpr double kScrollGoal = 4.0;

std::string AdvertPage()
{
    std::string page =
        "<html><head><meta charset='utf-8'><title>活动</title><style>"
        "body{margin:0;background:#fdf6e3;color:#3b2f2f;font-size:12px}"
        ".top{background:#8b1a1a;color:#ffe9a8;padding:4px 6px;font-weight:bold}"
        ".box{margin:4px 6px;padding:4px;border:1px solid #c9a66b;background:#fffaf0}"
        ".gold{color:#b8860b;font-weight:bold}</style></head><body>"
        "<div class='top'>本周活动 Weekly events</div>"
        "<div class='box'><img src='banner.png' width='120' height='40' style='float:right'>"
        "<p>连胜五局即可获得<span class='gold'>银子 500</span>。每日签到另有奖励。</p>"
        "<p><a href='rank.htm' id='rank'>查看排名</a> · <a href='rules.htm'>活动规则</a></p></div>"
        "<div class='box'><img src='coin.png' width='24' height='24'> 今日幸运玩家：<b>robot-2</b><table>";
    for (int i = 1; i <= 12; ++i) {
        page += "<tr><td>第" + std::to_string(i) + "名</td><td>robot-" + std::to_string(i % 5) +
                "</td><td class='gold'>" + std::to_string(1500 - 60 * i) + "</td></tr>";
    }
    page += "</table></div><div class='box'>";
    for (int i = 0; i < 8; ++i) {
        page += "<p>活动期间每局结束后按得分计入排名，排名前列的玩家可获得额外的银子奖励。Rules apply.</p>";
    }
    return page + "</div></body></html>";
}

HtmlPictures Pictures()
{
    HtmlPictures pictures;
    pictures["http://bench.example/ad/banner.png"] =
        std::make_shared<const HtmlPicture>(HtmlPicture{120, 40, std::vector<std::uint32_t>(120 * 40, 0xFFC08040)});
    pictures["http://bench.example/ad/coin.png"] =
        std::make_shared<const HtmlPicture>(HtmlPicture{24, 24, std::vector<std::uint32_t>(24 * 24, 0x80FFD700)});
    return pictures;
}

const std::string kBase = "http://bench.example/ad/qv.htm";

// The page renderer's own work: reading and laying out, with our measuring but no drawing.
void BM_LayoutAlone(benchmark::State& state)
{
    const std::string page = AdvertPage();
    HtmlCanvasPainter painter(Pictures());
    std::string error;
    for (auto _ : state) {
        auto document = platform::HtmlDocument::Parse(page, kBase, painter, &error);
        benchmark::DoNotOptimize(document->Layout(kWidth));
    }
}
BENCHMARK(BM_LayoutAlone);

// The same, then the whole page drawn into a canvas as the bar shows it.
void BM_LayoutAndDraw(benchmark::State& state)
{
    const std::string page = AdvertPage();
    HtmlCanvasPainter painter(Pictures());
    TextRenderer text;
    CanvasObject canvas;
    std::string error;
    for (auto _ : state) {
        auto document = platform::HtmlDocument::Parse(page, kBase, painter, &error);
        const int height = document->Layout(kWidth);
        canvas.Create(kWidth, height, 0xFFFFFF, &text);
        painter.SetCanvas(&canvas);
        document->Draw(0, 0, 0, 0, kWidth, height);
        painter.SetCanvas(nullptr);
        benchmark::DoNotOptimize(canvas.GetPixels());
    }
}
BENCHMARK(BM_LayoutAndDraw);

// The view shows the page; each redraw follows a scroll of one wheel notch.
void BM_ScrollRedraw(benchmark::State& state)
{
    AdvertHtmlCtrl view;
    if (!view.Create()) {
        state.SkipWithError("the view's window cannot be made");
        return;
    }
    view.SetPageSize(kWidth, kHeight);
    view.ShowHtml(AdvertPage(), kBase);
    // The page is laid out on a worker.
    while (view.IsLoading()) {
        platform::PumpUntilIdle();
        std::this_thread::yield();
    }
    TextRenderer text;
    CanvasObject bar;
    bar.Create(kWidth, kHeight, 0xFFFFFF, &text);
    view.Paint(bar);
    int notch = -1;
    for (auto _ : state) {
        view.Wheel(notch);
        if (view.GetScroll() == 0 || view.GetScroll() >= view.GetPageContentHeight() - kHeight) {
            notch = -notch;
        }
        view.Paint(bar);
        benchmark::DoNotOptimize(bar.GetPixels());
    }
}
BENCHMARK(BM_ScrollRedraw);

void BM_MemcpyBar(benchmark::State& state)
{
    std::vector<std::uint32_t> from(kWidth * kHeight, 0xFFFFFFFF);
    std::vector<std::uint32_t> to(kWidth * kHeight);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyBar);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The goal lines ("goal <name>: <value> ... met") come from bench/GoalLine.h.
    bench::PrintGoal({"html_draw_vs_layout", bench::Comparison::kAtMost, kDrawGoal},
                     bench::Ratio(reporter.Us("BM_LayoutAndDraw"), reporter.Us("BM_LayoutAlone")));
    bench::PrintGoal({"html_scroll_vs_memcpy", bench::Comparison::kAtMost, kScrollGoal},
                     bench::Ratio(reporter.Us("BM_ScrollRedraw"), reporter.Us("BM_MemcpyBar")));
    benchmark::Shutdown();
    return 0;
}
