// The advert page as the client shows it: a typical advert page (a few kilobytes of markup with a
// style sheet, a table and two pictures) read, laid out and drawn with the client's text renderer,
// beside the anchor of the page renderer's own reading and layout of the same page (drawing
// nothing); the advert page the skin generator writes (web/ beside the programs) shown by the view,
// whose page worker process reads, lays out and draws it, beside the anchor of the same work done
// in this process, as the view did it before pages went to a worker; and a redraw of the bar after
// a scroll, beside the anchor of one memcpy of the bar's pixels.
// Goals: the whole draw within twice the layout alone; the page shown through its worker within
// twice the work in this process; the scroll redraw within four memcpys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GoalLine.h"
#include "Median.h"
#include "TimeReporter.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/CanvasObject.h"
#include "framework/shell/AdvertHtmlCtrl.h"
#include "framework/shell/HtmlCanvasPainter.h"
#include "framework/shell/HtmlPageRender.h"
#include "platform/BackendLibrary.h"
#include "platform/HtmlDocument.h"
#include "platform/MessageLoop.h"

namespace {

constexpr int kWidth = 250;
constexpr int kHeight = 150;
constexpr double kDrawGoal = 2.0;
constexpr double kShownGoal = 2.0;
constexpr double kScrollGoal = 4.0;
// The skin generator's advert page, and the address the run command's web server gives it.
constexpr char kSkinPage[] = "web/advert/window/7/qv.htm";
constexpr char kSkinPageUrl[] = "http://127.0.0.1/advert/window/7/qv.htm";
// Between two pages shown: far less than a player takes to navigate, more than a worker's start.
constexpr auto kBetweenPages = std::chrono::milliseconds(250);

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
    std::vector<std::uint32_t> pixels;
    std::string error;
    for (auto _ : state) {
        auto document = platform::HtmlDocument::Parse(page, kBase, painter, &error);
        const int height = document->Layout(kWidth);
        pixels.assign(static_cast<std::size_t>(kWidth) * height, 0xFFFFFFFFu);
        painter.SetTarget(pixels.data(), kWidth, height, &text);
        document->Draw(0, 0, 0, 0, kWidth, height);
        painter.SetTarget(nullptr, 0, 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LayoutAndDraw);

// A page shown now and then is slowed by whatever else the machine does: its goal is taken at the
// median of the pages shown.
constexpr char kMedianCounter[] = "median_us";

template <typename Work> double TimedUs(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Shows a page once, then once per iteration after a pause as between two navigations of a
// player; the median of the pages shown goes to the counter. show() says why a page failed, or
// nothing.
void ShowPages(benchmark::State& state, const std::function<std::string()>& show)
{
    (void)show();
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(kBetweenPages);
        state.ResumeTiming();
        std::string failed;
        times.push_back(TimedUs([&] { failed = show(); }));
        if (!failed.empty()) {
            state.SkipWithError(("the page was " + failed).c_str());
            return;
        }
    }
    state.counters[kMedianCounter] = bench::Median(times);
}

// The skin generator's advert page; empty when the skins were not made.
std::string SkinPage()
{
    std::ifstream in(platform::ExecutableFolder() / kSkinPage, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The page as the view showed it before pages went to a worker process: read and laid out on a
// thread of the view's, then drawn on the window's thread, and the bar drawn from it. Each page is
// shown after a pause, as the player navigates, like the pages shown by the worker.
void BM_SkinPageInProcess(benchmark::State& state)
{
    const std::string markup = SkinPage();
    if (markup.empty()) {
        state.SkipWithError("the skin generator's advert page is not beside the program");
        return;
    }
    TextRenderer text;
    CanvasObject bar;
    bar.Create(kWidth, kHeight, 0xFFFFFF, &text);
    std::vector<std::uint32_t> pixels;
    const auto show = [&] {
        HtmlCanvasPainter painter({});
        std::unique_ptr<platform::HtmlDocument> document;
        int height = 0;
        std::thread layout([&] {
            std::string error;
            document = platform::HtmlDocument::Parse(markup, kSkinPageUrl, painter, &error);
            height = document ? document->Layout(kWidth) : 0;
        });
        layout.join();
        const int drawn = std::clamp(height, 1, CFixHtmlView::kMaxPageImageHeight);
        pixels.assign(static_cast<std::size_t>(kWidth) * drawn, 0xFFFFFFFFu);
        painter.SetTarget(pixels.data(), kWidth, drawn, &text);
        document->Draw(0, 0, 0, 0, kWidth, drawn);
        painter.SetTarget(nullptr, 0, 0, nullptr);
        std::copy_n(pixels.data(), static_cast<std::size_t>(kWidth) * std::min(drawn, kHeight), bar.GetPixels());
    };
    ShowPages(state, [&] {
        show();
        return std::string();
    });
    benchmark::DoNotOptimize(bar.GetPixels());
}
BENCHMARK(BM_SkinPageInProcess)->Iterations(40);

// The view shows the page: its worker process (started once the last page was shown, as the view
// keeps one ready) reads, lays out and draws it and hands the pixels back; then the bar is drawn.
// Between pages the next worker has the time a player takes to navigate, to start.
void BM_SkinPageShown(benchmark::State& state)
{
    const std::string markup = SkinPage();
    AdvertHtmlCtrl view;
    if (markup.empty() || !view.Create()) {
        state.SkipWithError("the skin generator's advert page is not beside the program");
        return;
    }
    view.SetPageSize(kWidth, kHeight);
    TextRenderer text;
    CanvasObject bar;
    bar.Create(kWidth, kHeight, 0xFFFFFF, &text);
    const auto show = [&] {
        view.ShowHtml(markup, kSkinPageUrl);
        platform::PumpUntilIdle();
        while (view.IsLoading()) {
            std::this_thread::yield();
            platform::PumpUntilIdle();
        }
        view.Paint(bar);
    };
    ShowPages(state, [&] {
        show();
        return view.HasPage() && view.GetPageError().empty() ? std::string() : "not shown: " + view.GetPageError();
    });
    benchmark::DoNotOptimize(bar.GetPixels());
}
BENCHMARK(BM_SkinPageShown)->Iterations(40);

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
    TimeReporter reporter(kMedianCounter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The goal lines ("goal <name>: <value> ... met") come from bench/GoalLine.h.
    bench::PrintGoal({"html_draw_vs_layout", bench::Comparison::kAtMost, kDrawGoal},
                     bench::Ratio(reporter.Us("BM_LayoutAndDraw"), reporter.Us("BM_LayoutAlone")));
    bench::PrintGoal({"html_page_shown_vs_in_process", bench::Comparison::kAtMost, kShownGoal},
                     bench::Ratio(reporter.Counter("BM_SkinPageShown/iterations:40"),
                                  reporter.Counter("BM_SkinPageInProcess/iterations:40")));
    bench::PrintGoal({"html_scroll_vs_memcpy", bench::Comparison::kAtMost, kScrollGoal},
                     bench::Ratio(reporter.Us("BM_ScrollRedraw"), reporter.Us("BM_MemcpyBar")));
    benchmark::Shutdown();
    return 0;
}
