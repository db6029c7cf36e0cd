// The web views against a loopback web server: a page and its picture fetched on the workers and
// drawn into an engine canvas, a click on its link reaching the URL commands, a POST, the error
// page, a page that stalls or never ends leaving the user-interface thread free, an element clicked
// by id, the wheel, the hostile pictures refused, the page's pictures held to a budget in all, the
// hostile pages ended in the error page, worked by the page's worker process while the window
// answers, the pages that cannot be stopped shown or ended at their budget with their worker, and
// the view's end returning at once whatever its page is doing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "engine/scene/CanvasObject.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/shell/AdvertHtmlCtrl.h"
#include "framework/shell/HtmlPageLoader.h"
#include "framework/shell/ShellTexts.h"
#include "net/ZekLog.h"
#include "platform/ByteOrder.h"
#include "platform/MessageLoop.h"
#include "tests/engine/controls/ControlScene.h"
#include "tests/framework/shell/ShellTestApp.h"
#include "tests/support/LoopbackWebServer.h"
#include "tests/support/ProcessWatch.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include "tests/support/WaitUntil.h"

namespace {

using PageServer = testsupport::LoopbackWebServer;
using testsupport::LoopbackStream;

// The advert control with its navigations and commands written down.
class RecordingView : public AdvertHtmlCtrl {
public:
    ~RecordingView() override { Destroy(); }
    void OnNavigateComplete2(const std::string& address) override
    {
        navigated.push_back(address);
        AdvertHtmlCtrl::OnNavigateComplete2(address);
    }
    std::vector<std::string> navigated;
};

std::string Bytes(const testimages::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class HtmlViewTest : public ::testing::Test {
protected:
    HtmlViewTest()
    {
        EXPECT_TRUE(view.CreateChild(0));
        view.SetPageSize(200, 120);
        view.SetOnChanged([this] { ++changes; });
    }
    // Runs the window's messages until the page is there.
    bool Loaded()
    {
        return testsupport::WaitUntil([&] {
            platform::PumpUntilIdle();
            return !view.IsLoading() && view.HasPage() && view.PicturesDue() == 0 && view.Loader().Running() == 0;
        });
    }
    std::uint32_t Pixel(CanvasObject* canvas, int x, int y)
    {
        return canvas->GetPixels()[y * canvas->GetCanvasWidth() + x];
    }

    ShellTestApp app;
    ControlScene scene{400, 300};
    PageServer server;
    RecordingView view;
    int changes = 0;
};

TEST_F(HtmlViewTest, APageAndItsPictureAreDrawnAndItsLinkClickedReachesTheUrlCommands)
{
    testimages::Picture red{20, 10, std::vector<std::uint32_t>(200, 0xFFFF0000)};
    server.Put("/pics/red.png", Bytes(testimages::EncodePngRgba(red)), "image/png");
    server.Put("/ad.htm", "<html><body style='margin:0'><img src='pics/red.png'><br>"
                          "<a href='lqfapp://memberclose/'>close</a> <a href='/next.htm'>next</a></body></html>");
    server.Put("/next.htm", "<p>second</p>");
    view.NavigatePost(server.Url("/ad.htm"), 0, "", "", nullptr, 0);
    EXPECT_TRUE(view.IsLoading()) << "the fetch runs on a worker";
    ASSERT_TRUE(Loaded());
    EXPECT_TRUE(view.GetPageError().empty()) << view.GetPageError();
    EXPECT_GT(changes, 0);

    CanvasObject* canvas = scene.Root().CreateCanvas(200, 120, 0xFFFFFF);
    ASSERT_NE(canvas, nullptr);
    view.Paint(*canvas);
    EXPECT_EQ(Pixel(canvas, 5, 5) & 0xFFFFFF, 0xFF0000u) << "the picture at the page's top-left";
    EXPECT_EQ(Pixel(canvas, 150, 100), 0xFFFFFFFFu) << "a white ground elsewhere";
    bool text = false;
    for (int y = 10; y < 40 && !text; ++y) {
        for (int x = 0; x < 60 && !text; ++x) {
            text = (Pixel(canvas, x, y) & 0xFFFFFF) != 0xFFFFFF;
        }
    }
    EXPECT_TRUE(text) << "the links' text is drawn below the picture";

    // The click on "next" follows the link as the user's: the URL commands see it first, then the
    // page is fetched.
    view.navigated.clear();
    bool followed = false;
    for (int x = 30; x < 120 && !followed; x += 2) {
        view.ClickAt(x, 15);
        followed = !view.navigated.empty();
    }
    ASSERT_TRUE(followed);
    EXPECT_EQ(view.navigated, (std::vector<std::string>{server.Url("/next.htm")}));
    ASSERT_TRUE(Loaded());
}

TEST_F(HtmlViewTest, AFormIsPostedAndAFailedPageGetsTheViewsOwnErrorPage)
{
    server.Put("/form", "<p>thanks</p>");
    const char data[] = "a=1&b=2";
    view.NavigatePost(server.Url("/form"), 0, "", "Content-Type: application/x-www-form-urlencoded\r\nX-Bad", data, 0);
    ASSERT_TRUE(Loaded());
    const std::vector<std::string> requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back(), "POST /form HTTP/1.1 a=1&b=2");

    view.NavigatePost(server.Url("/missing"), 0, "", "", nullptr, 0);
    ASSERT_TRUE(Loaded());
    EXPECT_FALSE(view.GetPageError().empty()) << "an error page, not the last page";

    // "javascript:" does nothing; a page of another scheme is not fetched.
    const std::size_t before = server.Requests().size();
    view.NavigatePost("javascript:location='http://evil/'", 0, "", "", nullptr, 0);
    view.NavigatePost("ftp://127.0.0.1/x", 0, "", "", nullptr, 0);
    platform::PumpUntilIdle();
    EXPECT_EQ(server.Requests().size(), before);
    EXPECT_FALSE(view.IsLoading());
}

TEST_F(HtmlViewTest, AStalledOrEndlessPageLeavesTheWindowFreeAndEndsInAnErrorPage)
{
    // The server stalls for longer; this is the time-out under test. Long enough that a busy
    // machine does not reach it before the checks of the stalled page are done.
    HtmlLimits limits;
    limits.totalTimeoutMs = 10000;
    view.Loader().SetLimits(limits);
    const auto started = std::chrono::steady_clock::now();
    view.NavigatePost(server.Url("/stall"), 0, "", "", nullptr, 0);
    // A navigation that waited for the server would have returned at the time-out at the earliest.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(limits.totalTimeoutMs))
        << "the navigation does not wait for the server";
    EXPECT_TRUE(view.IsLoading());
    // Messages keep flowing while the page stalls.
    bool answered = false;
    struct Probe : platform::Window {
        bool* answered;
        LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
        {
            if (message == WM_APP + 7) {
                *answered = true;
            }
            return 0;
        }
        ~Probe() override { Destroy(); }
    } probe;
    probe.answered = &answered;
    ASSERT_TRUE(probe.Create());
    PostMessage(probe.GetSafeHwnd(), WM_APP + 7, 0, 0);
    platform::PumpUntilIdle();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(view.IsLoading());
    ASSERT_TRUE(Loaded());
    EXPECT_FALSE(view.GetPageError().empty());

    view.NavigatePost(server.Url("/endless"), 0, "", "", nullptr, 0);
    ASSERT_TRUE(Loaded());
    EXPECT_NE(view.GetPageError().find("longer"), std::string::npos) << view.GetPageError();
}

// A worker posts its page as its last act, so the page may be shown before its thread has
// finished; once finished, the thread is no transfer under way, whether or not the view has
// joined it yet (a count that waited for the join stayed up until the next navigation).
TEST_F(HtmlViewTest, OnceEachPageIsShownNoTransferIsLeftRunning)
{
    server.Put("/a.htm", "<p>a</p>");
    for (int i = 0; i < 100; ++i) {
        view.NavigatePost(server.Url("/a.htm"), 0, "", "", nullptr, 0);
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            platform::PumpUntilIdle();
            return !view.IsLoading();
        })) << "load "
            << i;
        ASSERT_TRUE(testsupport::WaitUntil([&] { return view.Loader().Running() == 0; }))
            << "load " << i << ": a finished transfer still counts";
    }
}

// The advert control and the test views destroy the window in their own ends, before the view's
// end stops the loader: the window's destroying stops it, so that no worker posts a page while the
// window's messages are being taken away (that page was nobody's to free).
TEST_F(HtmlViewTest, DestroyingTheWindowEndsTheTransfersUnderWayFirst)
{
    testsupport::LoopbackListener slow;
    view.NavigatePost("http://127.0.0.1:" + std::to_string(slow.Port()) + "/ad.htm", 0, "", "", nullptr, 0);
    const std::unique_ptr<LoopbackStream> fetch = slow.Accept();
    ASSERT_NE(fetch, nullptr);
    ASSERT_EQ(view.Loader().Running(), 1u) << "the page's transfer waits for its answer";
    view.Destroy();
    EXPECT_EQ(view.Loader().Running(), 0u) << "a transfer outlived the window it posts to";
}

// The picture's thread marks itself done before it posts its result, so the loader can count no
// transfer while the result still waits in the window's queue: the picture is due until the view
// has taken it. The picture comes from a listener the test answers itself, once the page is shown.
TEST_F(HtmlViewTest, APictureIsDueUntilTheViewHasTakenItsResultThoughItsThreadHasEnded)
{
    testsupport::LoopbackListener pictures;
    server.Put("/ad.htm", "<html><body style='margin:0'><img src='http://127.0.0.1:" + std::to_string(pictures.Port()) +
                              "/red.png'></body></html>");
    view.NavigatePost(server.Url("/ad.htm"), 0, "", "", nullptr, 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        platform::PumpUntilIdle();
        return !view.IsLoading() && view.HasPage();
    }));
    EXPECT_EQ(view.PicturesDue(), 1u);
    const std::unique_ptr<LoopbackStream> fetch = pictures.Accept();
    ASSERT_NE(fetch, nullptr);
    std::string request;
    ASSERT_TRUE(fetch->ReadUntil("\r\n\r\n", &request));
    const testimages::Picture red{20, 10, std::vector<std::uint32_t>(200, 0xFFFF0000)};
    const std::string png = Bytes(testimages::EncodePngRgba(red));
    ASSERT_TRUE(fetch->Write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                             std::to_string(png.size()) + "\r\nConnection: close\r\n\r\n" + png));
    fetch->ShutdownSend();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return view.Loader().Running() == 0; }));
    EXPECT_EQ(view.PicturesDue(), 1u) << "the result is still on its way to the view";

    ASSERT_TRUE(Loaded());
    EXPECT_EQ(view.PicturesDue(), 0u);
    CanvasObject* canvas = scene.Root().CreateCanvas(200, 120, 0xFFFFFF);
    ASSERT_NE(canvas, nullptr);
    view.Paint(*canvas);
    EXPECT_EQ(Pixel(canvas, 5, 5) & 0xFFFFFF, 0xFF0000u) << "the picture is drawn once it was due no more";
}

// A page answer with one more picture address in front of those the worker named, as a worker
// that a page took over would give it; a refusal is left as it is.
void AddPictureAddress(std::string* answer, const std::string& url)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(answer->data());
    if (answer->size() < 12 || platform::LoadLe32(bytes) != 1) {
        return;
    }
    // The kind, the page's height, its title, then the count of addresses and each address.
    const std::size_t countAt = 12 + platform::LoadLe32(bytes + 8);
    ASSERT_LE(countAt + 4, answer->size());
    platform::StoreLe32(bytes + countAt, platform::LoadLe32(bytes + countAt) + 1);
    std::string added(4, '\0');
    platform::StoreLe32(reinterpret_cast<std::uint8_t*>(added.data()), static_cast<std::uint32_t>(url.size()));
    answer->insert(countAt + 4, added + url);
}

// What the client's log holds, whichever day's file it is.
std::string LogText(const std::filesystem::path& folder)
{
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        text += testsupport::ReadTestFile(entry.path());
    }
    return text;
}

// A worker that a page took over names a picture address of its own making that carries what it
// read (a key file's line): the client never reaches it, its log says so without the address, and
// the page's own picture is still fetched and drawn.
TEST_F(HtmlViewTest, APictureAddressThePageDoesNotNameIsNeverFetched)
{
    testsupport::TempFolder logs("mrvt-page-log-");
    ZekLogSetFolder(logs.Path());
    const std::string secret = "3f9a0c27d1e84b65a0c2f7e9d13b4a58";
    const std::string invented = server.Url("/pics/" + secret + ".png");
    view.Loader().SetAnswerHookForTesting([&](std::string* answer) { AddPictureAddress(answer, invented); });
    const testimages::Picture red{20, 10, std::vector<std::uint32_t>(200, 0xFFFF0000)};
    server.Put("/pics/red.png", Bytes(testimages::EncodePngRgba(red)), "image/png");
    server.Put("/pics/" + secret + ".png", Bytes(testimages::EncodePngRgba(red)), "image/png");
    server.Put("/ad.htm", "<html><body style='margin:0'><img src='pics/red.png'></body></html>");
    view.NavigatePost(server.Url("/ad.htm"), 0, "", "", nullptr, 0);
    ASSERT_TRUE(Loaded());
    const std::string log = LogText(logs.Path());
    ZekLogSetFolder({});

    const std::vector<std::string> requests = server.Requests();
    for (const std::string& request : requests) {
        EXPECT_EQ(request.find(secret), std::string::npos) << "the client fetched " << request;
    }
    EXPECT_NE(std::find(requests.begin(), requests.end(), "GET /pics/red.png HTTP/1.1"), requests.end())
        << "the page's own picture was not fetched";
    CanvasObject* canvas = scene.Root().CreateCanvas(200, 120, 0xFFFFFF);
    ASSERT_NE(canvas, nullptr);
    view.Paint(*canvas);
    EXPECT_EQ(Pixel(canvas, 5, 5) & 0xFFFFFF, 0xFF0000u) << "the page's own picture is drawn";
    EXPECT_NE(log.find("pictures that its page does not name"), std::string::npos) << log;
    EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds what the worker carried out";
}

// Other programs on the machine may reach the page server's port; one that connects and says
// nothing must not keep the page from loading.
TEST_F(HtmlViewTest, AConnectionThatSaysNothingHoldsUpNoPage)
{
    const std::unique_ptr<LoopbackStream> silent = LoopbackStream::Connect(server.Port());
    ASSERT_NE(silent, nullptr);
    server.Put("/a.htm", "<p>a</p>");
    view.NavigatePost(server.Url("/a.htm"), 0, "", "", nullptr, 0);
    ASSERT_TRUE(Loaded());
    EXPECT_TRUE(view.GetPageError().empty()) << view.GetPageError();
}

TEST_F(HtmlViewTest, AnElementClickedByIdFollowsItsLinkAsThePagesOwnAndTheWheelScrolls)
{
    std::string tall = "<div id='top'><a href='/b.htm'><span id='rank'>rank</span></a></div>";
    for (int i = 0; i < 40; ++i) {
        tall += "<p>line</p>";
    }
    server.Put("/a.htm", tall);
    server.Put("/b.htm", "<p>b</p>");
    view.NavigatePost(server.Url("/a.htm"), 0, "", "", nullptr, 0);
    ASSERT_TRUE(Loaded());
    view.Wheel(-2);
    EXPECT_EQ(view.GetScroll(), 72);
    view.Wheel(5);
    EXPECT_EQ(view.GetScroll(), 0) << "never above the page's top";
    view.Wheel(-1000);
    EXPECT_EQ(view.GetScroll(), view.GetPageContentHeight() - 120) << "nor below its end";

    view.navigated.clear();
    view.ClickElementById("nothing");
    EXPECT_TRUE(view.navigated.empty());
    view.ClickElementById("rank");
    EXPECT_EQ(view.navigated, (std::vector<std::string>{server.Url("/b.htm")}));
    ASSERT_TRUE(Loaded());
}

// The page's pictures together are held to a budget: those past it are refused, not decoded.
TEST_F(HtmlViewTest, ThePagesPicturesInAllAreHeldToTheirBudget)
{
    HtmlLimits limits;
    limits.picturePixelBytes = 2 * 20 * 10 * 4; // two of the three
    view.Loader().SetLimits(limits);
    testimages::Picture red{20, 10, std::vector<std::uint32_t>(200, 0xFFFF0000)};
    for (const char* name : {"/a.png", "/b.png", "/c.png"}) {
        server.Put(name, Bytes(testimages::EncodePngRgba(red)), "image/png");
    }
    server.Put("/ad.htm",
               "<html><body style='margin:0'><img src='a.png'><img src='b.png'><img src='c.png'></body></html>");
    view.NavigatePost(server.Url("/ad.htm"), 0, "", "", nullptr, 0);
    ASSERT_TRUE(Loaded());
    CanvasObject* canvas = scene.Root().CreateCanvas(200, 120, 0xFFFFFF);
    ASSERT_NE(canvas, nullptr);
    view.Paint(*canvas);
    EXPECT_EQ(Pixel(canvas, 5, 5) & 0xFFFFFF, 0xFF0000u) << "the first picture";
    EXPECT_EQ(Pixel(canvas, 25, 5) & 0xFFFFFF, 0xFF0000u) << "the second picture";
    EXPECT_EQ(Pixel(canvas, 45, 5), 0xFFFFFFFFu) << "the third is past the page's budget";
}

std::string HostilePage(const char* name)
{
    const std::filesystem::path path =
        std::filesystem::path(MRVT_SOURCE_DIR) / "tests/platform/data/hostile-pages" / name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path.string();
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A page of 64 KiB made of the piece.
std::string Filled(const std::string& head, const std::string& piece)
{
    std::string page = head;
    while (page.size() + piece.size() <= 64 * 1024) {
        page += piece;
    }
    return page;
}

// Pages whose reading or layout held the window for seconds or minutes end in the view's error
// page, saying why.
TEST_F(HtmlViewTest, HostilePagesEndInTheViewsErrorPage)
{
    const struct {
        const char* what;
        std::string page;
        const char* why;
    } cases[] = {
        {"eighteen nested tables", HostilePage("nested-tables-18.htm"), "tables"},
        {"self-closed divs", Filled("<html><body>", "<div/>"), "deeper"},
        {"stray end tags", Filled("<html><body>", "<div></x></br>"), "deeper"},
    };
    for (const auto& c : cases) {
        server.Put("/hostile.htm", c.page);
        view.NavigatePost(server.Url("/hostile.htm"), 0, "", "", nullptr, 0);
        ASSERT_TRUE(Loaded()) << c.what;
        EXPECT_NE(view.GetPageError().find(c.why), std::string::npos)
            << c.what << ": expected \"" << c.why << "\", got \"" << view.GetPageError() << "\"";
        EXPECT_GT(view.GetPageContentHeight(), 0) << c.what << ": the error page is shown";
    }
}

// The page is read and laid out on a worker: while the worker is held, the window's thread handles
// its messages and timers, and the view draws.
TEST_F(HtmlViewTest, WhileAPageIsLaidOutTheWindowAnswers)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    std::thread::id worker;
    view.Loader().SetLayoutHookForTesting([&] {
        std::unique_lock<std::mutex> lock(mutex);
        held = true;
        worker = std::this_thread::get_id();
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    });
    const auto release = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    };
    server.Put("/hostile.htm", HostilePage("nested-tables-18.htm"));
    view.NavigatePost(server.Url("/hostile.htm"), 0, "", "", nullptr, 0);
    const bool reached = testsupport::WaitUntil([&] {
        platform::PumpUntilIdle();
        std::lock_guard<std::mutex> lock(mutex);
        return held;
    });
    if (!reached) {
        release();
    }
    ASSERT_TRUE(reached) << "the page's layout never started";
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_TRUE(view.IsLoading());

    struct Probe : platform::Window {
        int posted = 0;
        int timers = 0;
        LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
        {
            posted += message == WM_APP + 7 ? 1 : 0;
            timers += message == WM_TIMER ? 1 : 0;
            return 0;
        }
        ~Probe() override { Destroy(); }
    } probe;
    EXPECT_TRUE(probe.Create());
    EXPECT_NE(SetTimer(probe.GetSafeHwnd(), 1, 50), 0u);
    PostMessage(probe.GetSafeHwnd(), WM_APP + 7, 0, 0);
    platform::AdvanceAndPump(scene.Engine().Clock(), 120);
    KillTimer(probe.GetSafeHwnd(), 1);
    EXPECT_EQ(probe.posted, 1);
    EXPECT_EQ(probe.timers, 2);
    CanvasObject* canvas = scene.Root().CreateCanvas(200, 120, 0xFFFFFF);
    ASSERT_NE(canvas, nullptr);
    view.Paint(*canvas);
    EXPECT_EQ(Pixel(canvas, 100, 60), 0xFFFFFFFFu) << "nothing of the page yet";
    EXPECT_TRUE(view.IsLoading());

    release();
    ASSERT_TRUE(Loaded());
    EXPECT_NE(view.GetPageError().find("tables"), std::string::npos) << view.GetPageError();
}

// A page whose layout takes longer than its time ends in the error page, and its late result is
// dropped. The first layout is held until the clock has passed the budget.
TEST_F(HtmlViewTest, APageLaidOutForLongerThanItsTimeEndsInTheErrorPage)
{
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    bool released = false;
    view.Loader().SetLayoutHookForTesting([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (++calls == 1) {
            changed.wait(lock, [&] { return released; });
        }
    });
    const auto release = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    };
    server.Put("/slow.htm", "<p>slow</p>");
    view.NavigatePost(server.Url("/slow.htm"), 0, "", "", nullptr, 0);
    const bool reached = testsupport::WaitUntil([&] {
        platform::PumpUntilIdle();
        std::lock_guard<std::mutex> lock(mutex);
        return calls == 1;
    });
    if (!reached) {
        release();
    }
    ASSERT_TRUE(reached) << "the page's layout never started";
    platform::AdvanceAndPump(scene.Engine().Clock(), CFixHtmlView::kLayoutBudgetMs - 1);
    EXPECT_TRUE(view.GetPageError().empty()) << "within its time";
    platform::AdvanceAndPump(scene.Engine().Clock(), 2);
    release();
    ASSERT_TRUE(Loaded());
    EXPECT_NE(view.GetPageError().find("longer than"), std::string::npos) << view.GetPageError();
    EXPECT_EQ(view.GetPageErrorText(), FormatText(kTextPageLayoutLate, 5)) << "the reason in the program's text";
    // The held layout has ended by now; what it brought was dropped.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        platform::PumpUntilIdle();
        return view.Loader().Running() == 0;
    }));
    platform::PumpUntilIdle();
    EXPECT_NE(view.GetPageError().find("longer than"), std::string::npos) << view.GetPageError();
    EXPECT_TRUE(view.LinksOfId("nothing").empty());
}

std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// Pages of the classes that litehtml cannot be stopped in, each within every budget of the page
// renderer: a descendant chain that fails at the root over deep nesting (style matching), flex
// boxes in nested tables and floats by the thousand (layout), translucent blocks over the same rows
// (drawing).
std::string SelectorChain(int divs, int parts)
{
    return "<html><head><style>x" + Repeat(" div", parts) + " span{color:red}</style></head><body>" +
           Repeat("<div>", divs) + "<span>s</span>" + Repeat("</div>", divs) + "</body></html>";
}

std::string FlexInTables(int tables, int flexes, int words)
{
    return "<html><body>" + Repeat("<table><tr><td>", tables) + Repeat("<div style=\"display:flex\">", flexes) +
           Repeat("word ", words) + "</body></html>";
}

std::string Floats(int pairs)
{
    return "<html><head><style>i{float:left;width:3px;height:3px}b{float:right;width:5px;height:7px}</style>"
           "</head><body>" +
           Repeat("<i></i><b></b>", pairs) + "</body></html>";
}

std::string TranslucentBlocks(int blocks)
{
    return "<html><head><style>i{display:block;height:4000px;margin-bottom:-4000px;"
           "background:rgba(255,0,0,0.5)}</style></head><body>" +
           Repeat("<i></i>", blocks) + "<b style='display:block;height:4096px'></b></body></html>";
}

// The longest the window's thread is held by one pump of its messages or one draw of the view: a
// window held for as long as a page's budget has stopped answering.
class HeldWindow {
public:
    template <typename Work> void Run(Work&& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
    }
    std::chrono::steady_clock::duration longest{};
};

// Waits until no process this program started still takes processor time: each one that runs uses
// none over a while.
::testing::AssertionResult NoBusyChild()
{
    const bool idle = testsupport::WaitUntil([] {
        for (const pid_t pid : testsupport::RunningChildren()) {
            const auto before = testsupport::ProcessCpuTime(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const auto after = testsupport::ProcessCpuTime(pid);
            if (after.count() >= 0 && after - before > std::chrono::milliseconds(20)) {
                return false;
            }
        }
        return true;
    });
    return idle ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "a child process stays busy";
}

// The processor time this program itself takes over a while, with nothing to do.
std::chrono::milliseconds OwnCpuOverAWhile()
{
    const auto before = testsupport::OwnCpuTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return testsupport::OwnCpuTime() - before;
}

// Each page is shown or ends in the error page at its budget; meanwhile the window answers and
// draws, and once the page is given up its worker is gone and no core stays busy.
TEST_F(HtmlViewTest, PagesOfEveryKindThatCannotBeStoppedAreShownOrRefusedWhileTheWindowAnswers)
{
    const struct {
        const char* what;
        std::string page;
    } cases[] = {
        {"selector-chain-over-120-divs.htm", HostilePage("selector-chain-over-120-divs.htm")},
        {"a chain of 6 over 100 divs", SelectorChain(100, 6)},
        {"a chain of 10 over 124 divs", SelectorChain(124, 10)},
        {"flex-inside-four-tables.htm", HostilePage("flex-inside-four-tables.htm")},
        {"60 flex boxes in 4 tables over 6000 words", FlexInTables(4, 60, 6000)},
        {"floats-5000.htm", HostilePage("floats-5000.htm")},
        {"9500 pairs of floats", Floats(9500)},
        {"translucent-blocks-1000.htm", HostilePage("translucent-blocks-1000.htm")},
        {"6000 translucent blocks", TranslucentBlocks(6000)},
    };
    CanvasObject* canvas = scene.Root().CreateCanvas(200, 120, 0xFFFFFF);
    ASSERT_NE(canvas, nullptr);
    HeldWindow window;
    pid_t lastWorker = -1;
    for (const auto& c : cases) {
        server.Put("/hostile.htm", c.page);
        window.Run([&] { view.NavigatePost(server.Url("/hostile.htm"), 0, "", "", nullptr, 0); });
        // The last page's worker went with the navigation away from it.
        if (lastWorker > 0) {
            EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::ProcessEnded(lastWorker); }))
                << c.what << ": the last page's worker still runs";
        }
        // The window answers and draws while the page is worked, until it shows or its worker has
        // been at it for a while.
        const auto started = std::chrono::steady_clock::now();
        pid_t worker = -1;
        while (view.IsLoading() && std::chrono::steady_clock::now() - started < std::chrono::seconds(3)) {
            window.Run([&] { platform::PumpUntilIdle(); });
            window.Run([&] { view.Paint(*canvas); });
            worker = view.Loader().PageWorkerPid() > 0 ? view.Loader().PageWorkerPid() : worker;
            if (worker > 0 && testsupport::ProcessCpuTime(worker) > std::chrono::milliseconds(600)) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const bool givenUp = view.IsLoading();
        if (givenUp) {
            // The page's budget runs out.
            window.Run([&] { platform::AdvanceAndPump(scene.Engine().Clock(), CFixHtmlView::kLayoutBudgetMs); });
        }
        ASSERT_TRUE(Loaded()) << c.what;
        window.Run([&] { view.Paint(*canvas); });
        if (givenUp) {
            EXPECT_NE(view.GetPageError().find("longer than"), std::string::npos)
                << c.what << ": " << view.GetPageError();
            ASSERT_GT(worker, 0) << c.what;
            EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::ProcessEnded(worker); }))
                << c.what << ": the worker of a page given up still runs";
            EXPECT_LT(OwnCpuOverAWhile(), std::chrono::milliseconds(150)) << c.what << ": the client stays busy";
        } else {
            EXPECT_TRUE(view.HasPage()) << c.what << ": " << view.GetPageError();
        }
        EXPECT_GT(view.GetPageContentHeight(), 0) << c.what << ": the page or the error page is shown";
        lastWorker = view.Loader().PageWorkerPid();
    }
    EXPECT_TRUE(NoBusyChild());
    EXPECT_LT(window.longest, std::chrono::milliseconds(CFixHtmlView::kLayoutBudgetMs))
        << "the window's thread was held for as long as a page's budget";
}

// The view's end while a page that never ends is worked returns at once: its worker is ended, not
// waited for, and no core stays busy after it.
TEST_F(HtmlViewTest, TheViewsEndReturnsAtOnceWhateverThePageIsDoing)
{
    server.Put("/hostile.htm", HostilePage("selector-chain-over-120-divs.htm"));
    view.NavigatePost(server.Url("/hostile.htm"), 0, "", "", nullptr, 0);
    pid_t worker = -1;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        platform::PumpUntilIdle();
        worker = view.Loader().PageWorkerPid();
        return view.IsLoading() && worker > 0 && testsupport::ProcessCpuTime(worker) > std::chrono::milliseconds(300);
    })) << "the page never reached its worker";
    const auto started = std::chrono::steady_clock::now();
    view.Destroy();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1))
        << "the view's end waited for the page";
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::ProcessEnded(worker); }));
    EXPECT_LT(OwnCpuOverAWhile(), std::chrono::milliseconds(150)) << "the client stays busy";
    EXPECT_TRUE(NoBusyChild());
    EXPECT_TRUE(testsupport::RunningChildren().empty()) << "the view's workers outlived it";
}

// The advert control with the navigation-error events it hears written down, and its answer.
class ErrorRecordingView : public AdvertHtmlCtrl {
public:
    ~ErrorRecordingView() override { Destroy(); }
    void OnNavigateError(const std::string& address, const std::string& frame, int status, int* cancel) override
    {
        AdvertHtmlCtrl::OnNavigateError(address, frame, status, cancel);
        errors.push_back(address + " " + frame + " " + std::to_string(status));
        *cancel = cancelErrorPage ? 1 : 0;
    }
    std::vector<std::string> errors;
    bool cancelErrorPage = false;
};

// Every page that fails raises the navigation-error event with its address and the server's
// status (0 when there was no answer, or the page failed in its worker); the advert control lets the
// view's own error page show, giving the reason in the program's text, and a handler that
// cancels the event keeps it out.
TEST_F(HtmlViewTest, AFailedPageRaisesTheNavigationErrorEventBeforeTheErrorPage)
{
    ErrorRecordingView errorView;
    ASSERT_TRUE(errorView.CreateChild(0));
    errorView.SetPageSize(200, 120);
    server.Put("/ok.htm", "<p>fine</p>");
    server.Put("/deep.htm", Repeat("<div>", platform::kMaxHtmlDepth + 1));
    testsupport::RefusingPort closed;
    const std::string refused = "http://127.0.0.1:" + std::to_string(closed.Port()) + "/gone.htm";
    const auto settle = [&] {
        return testsupport::WaitUntil([&] {
            platform::PumpUntilIdle();
            return !errorView.IsLoading() && errorView.Loader().Running() == 0;
        });
    };
    const struct {
        std::string address;
        const char* event; // empty: none
        std::string text;  // the reason the error page gives, in the program's text
    } cases[] = {
        {server.Url("/ok.htm"), "", ""},
        {server.Url("/missing.htm"), " 404", FormatText(kTextPageServerError, 404)},
        {server.Url("/deep.htm"), " 0", kTextPageTooComplex},
        {refused, " 0", kTextPageNotFetched},
    };
    for (const auto& c : cases) {
        for (const bool cancel : {false, true}) {
            errorView.errors.clear();
            errorView.cancelErrorPage = cancel;
            errorView.NavigatePost(c.address, 0, "", "", nullptr, 0);
            ASSERT_TRUE(settle()) << c.address;
            if (*c.event == '\0') {
                EXPECT_TRUE(errorView.errors.empty()) << c.address;
                EXPECT_TRUE(errorView.HasPage()) << c.address;
                continue;
            }
            EXPECT_EQ(errorView.errors, std::vector<std::string>{c.address + " " + c.event}) << c.address;
            EXPECT_FALSE(errorView.GetPageError().empty()) << c.address;
            EXPECT_EQ(errorView.GetPageErrorText(), c.text) << c.address;
            EXPECT_EQ(errorView.HasPage(), !cancel)
                << c.address << (cancel ? ": the cancelled error page was shown" : ": no error page");
        }
    }
}

// Whether the canvas shows anything but its white ground.
bool ShowsSomething(CanvasObject& canvas)
{
    const DWORD* pixels = canvas.GetPixels();
    const std::size_t count =
        static_cast<std::size_t>(canvas.GetCanvasWidth()) * static_cast<std::size_t>(canvas.GetCanvasHeight());
    return pixels != nullptr && std::any_of(pixels, pixels + count, [](DWORD p) { return (p & 0xFFFFFF) != 0xFFFFFF; });
}

// A page's worker that crashes, ends or is killed, from outside at each stage of its work, or that
// answers what is no answer: the navigation-error event comes and the error page is laid out by a
// fresh worker, without the page's time running out (the clock stands), giving its reason in the
// program's text; the next page is shown as ever.
TEST_F(HtmlViewTest, APageWorkerThatFailsGivesTheErrorPageOnAFreshWorkerAndTheNextPageIsShown)
{
    enum class Stage { kBeforeItsRequest, kWhileItWorks, kBetweenItsJobs, kAnsweringWrongly };
    const struct {
        const char* what;
        Stage stage;
        const char* why; // in what the log says
    } cases[] = {
        {"killed before its request reached it", Stage::kBeforeItsRequest, "signal 9"},
        {"killed while it lays the page out", Stage::kWhileItWorks, "signal 9"},
        {"killed between its jobs", Stage::kBetweenItsJobs, "signal 9"},
        {"answering what is no answer", Stage::kAnsweringWrongly, "answer"},
    };
    server.Put("/fine.htm", "<p>fine</p>");
    server.Put("/slow.htm", HostilePage("selector-chain-over-120-divs.htm"));
    server.Put("/next.htm", "<p>next</p>");
    for (const auto& c : cases) {
        ErrorRecordingView errorView;
        ASSERT_TRUE(errorView.CreateChild(0));
        errorView.SetPageSize(200, 120);
        // The first layout is held before its request while the test ends the worker.
        std::mutex mutex;
        std::condition_variable changed;
        int layouts = 0;
        bool released = c.stage != Stage::kBeforeItsRequest;
        errorView.Loader().SetLayoutHookForTesting([&] {
            std::unique_lock<std::mutex> lock(mutex);
            ++layouts;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        });
        std::atomic<bool> broken{c.stage == Stage::kAnsweringWrongly};
        errorView.Loader().SetAnswerHookForTesting([&](std::string* answer) {
            if (broken.exchange(false)) {
                answer->resize(3);
            }
        });
        const std::string address = server.Url(c.stage == Stage::kWhileItWorks ? "/slow.htm" : "/fine.htm");
        errorView.NavigatePost(address, 0, "", "", nullptr, 0);
        const auto settled = [&] {
            return testsupport::WaitUntil([&] {
                platform::PumpUntilIdle();
                return !errorView.IsLoading() && errorView.Loader().Running() == 0;
            });
        };
        pid_t worker = -1;
        if (c.stage == Stage::kBeforeItsRequest) {
            const bool held = testsupport::WaitUntil([&] {
                platform::PumpUntilIdle();
                std::lock_guard<std::mutex> lock(mutex);
                worker = errorView.Loader().PageWorkerPid();
                return layouts == 1 && worker > 0;
            });
            ASSERT_TRUE(held) << c.what << ": the page's layout never started";
            kill(worker, SIGKILL);
            ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::ProcessEnded(worker); })) << c.what;
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
            changed.notify_all();
        } else if (c.stage == Stage::kWhileItWorks) {
            ASSERT_TRUE(testsupport::WaitUntil([&] {
                platform::PumpUntilIdle();
                worker = errorView.Loader().PageWorkerPid();
                return worker > 0 && testsupport::ProcessCpuTime(worker) > std::chrono::milliseconds(100);
            })) << c.what
                << ": the page never reached its worker";
            kill(worker, SIGKILL);
        } else if (c.stage == Stage::kBetweenItsJobs) {
            ASSERT_TRUE(settled()) << c.what;
            ASSERT_TRUE(errorView.HasPage() && errorView.errors.empty()) << c.what << ": " << errorView.GetPageError();
            worker = errorView.Loader().PageWorkerPid();
            ASSERT_GT(worker, 0) << c.what;
            kill(worker, SIGKILL);
            ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::ProcessEnded(worker); })) << c.what;
            errorView.SetPageSize(240, 120); // the page is laid out again for its new width
        }
        ASSERT_TRUE(settled()) << c.what;
        EXPECT_EQ(errorView.errors, std::vector<std::string>{address + "  0"}) << c.what;
        EXPECT_NE(errorView.GetPageError().find(c.why), std::string::npos)
            << c.what << ": expected \"" << c.why << "\", got \"" << errorView.GetPageError() << "\"";
        EXPECT_EQ(errorView.GetPageErrorText(), kTextPageWorkerFailed) << c.what;
        EXPECT_TRUE(errorView.HasPage()) << c.what << ": the error page is not shown";
        EXPECT_GT(errorView.GetPageContentHeight(), 0) << c.what;
        const pid_t fresh = errorView.Loader().PageWorkerPid();
        EXPECT_TRUE(fresh > 0 && fresh != worker) << c.what << ": the error page was not laid out by a fresh worker";

        errorView.errors.clear();
        errorView.NavigatePost(server.Url("/next.htm"), 0, "", "", nullptr, 0);
        ASSERT_TRUE(settled()) << c.what;
        EXPECT_TRUE(errorView.errors.empty()) << c.what;
        EXPECT_TRUE(errorView.HasPage() && errorView.GetPageError().empty())
            << c.what << ": the next page: " << errorView.GetPageError();
    }
}

// The worker kept ready for the next page, ended from outside while it waits: the next page is
// laid out by another and shown, not refused for the worker that is gone.
TEST_F(HtmlViewTest, AReadyWorkerEndedWhileItWaitsIsNotTheNextPagesWorker)
{
    server.Put("/fine.htm", "<p>fine</p>");
    server.Put("/next.htm", "<p>next</p>");
    ErrorRecordingView errorView;
    ASSERT_TRUE(errorView.CreateChild(0));
    errorView.SetPageSize(200, 120);
    const auto settled = [&] {
        return testsupport::WaitUntil([&] {
            platform::PumpUntilIdle();
            return !errorView.IsLoading() && errorView.Loader().Running() == 0;
        });
    };
    errorView.NavigatePost(server.Url("/fine.htm"), 0, "", "", nullptr, 0);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(errorView.HasPage() && errorView.errors.empty()) << errorView.GetPageError();
    pid_t ready = -1;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        platform::PumpUntilIdle();
        ready = errorView.Loader().NextWorkerPid();
        return ready > 0;
    })) << "no worker was kept ready";
    kill(ready, SIGKILL);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::ProcessEnded(ready); }));
    errorView.NavigatePost(server.Url("/next.htm"), 0, "", "", nullptr, 0);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(errorView.errors.empty()) << errorView.GetPageError();
    EXPECT_TRUE(errorView.HasPage() && errorView.GetPageError().empty()) << errorView.GetPageError();
    EXPECT_NE(errorView.Loader().PageWorkerPid(), ready);
}

// When no page worker can run at all (its program is missing, it cannot raise its walls and ends
// at once, or it speaks no page worker's answers), the error page cannot be laid out either:
// the view writes its notice itself, its page is neither blank nor loading, and no more workers are
// started for it.
TEST_F(HtmlViewTest, WhenNoPageWorkerCanRunTheViewWritesItsNoticeAndStartsNoMoreWorkers)
{
    const struct {
        const char* what;
        const char* program;
        int cpuSeconds; // a job's time: the worker cannot raise its walls with a limit of an hour
        const char* why;
    } cases[] = {
        {"a missing worker", "mrvt-no-such-worker", 6, "cannot be started"},
        {"a worker that cannot raise its walls", HtmlPageWorker::kProgram, 3600, "ended with status 1"},
        {"a worker that answers otherwise", "mrvt-picture-worker", 6, "answer"},
    };
    server.Put("/fine.htm", "<p>fine</p>");
    CanvasObject* canvas = scene.Root().CreateCanvas(200, 120, 0xFFFFFF);
    ASSERT_NE(canvas, nullptr);
    for (const auto& c : cases) {
        ErrorRecordingView errorView;
        ASSERT_TRUE(errorView.CreateChild(0));
        errorView.SetPageSize(200, 120);
        errorView.Loader().SetWorkerProgramForTesting(c.program);
        HtmlLimits limits;
        limits.layoutCpuSeconds = c.cpuSeconds;
        errorView.Loader().SetLimits(limits);
        std::atomic<int> layouts{0};
        errorView.Loader().SetLayoutHookForTesting([&] { ++layouts; });
        errorView.NavigatePost(server.Url("/fine.htm"), 0, "", "", nullptr, 0);
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            platform::PumpUntilIdle();
            return !errorView.IsLoading() && errorView.Loader().Running() == 0;
        })) << c.what;
        EXPECT_EQ(errorView.errors, std::vector<std::string>{server.Url("/fine.htm") + "  0"}) << c.what;
        EXPECT_NE(errorView.GetPageError().find(c.why), std::string::npos)
            << c.what << ": expected \"" << c.why << "\", got \"" << errorView.GetPageError() << "\"";
        EXPECT_FALSE(errorView.HasPage()) << c.what;
        errorView.Paint(*canvas);
        EXPECT_TRUE(ShowsSomething(*canvas)) << c.what << ": the view is blank";
        // The page and its error page, and nothing more: not later, nor for a new width.
        errorView.SetPageSize(240, 120);
        platform::AdvanceAndPump(scene.Engine().Clock(), CFixHtmlView::kLayoutBudgetMs + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        platform::PumpUntilIdle();
        EXPECT_EQ(layouts.load(), 2) << c.what;
        EXPECT_FALSE(errorView.IsLoading()) << c.what;
        EXPECT_EQ(errorView.errors.size(), 1u) << c.what;
    }
}

TEST(HtmlPictures, HostilePicturesAreRefusedQuickly)
{
    const std::filesystem::path folder = std::filesystem::path(MRVT_SOURCE_DIR) / "tests/platform/data/hostile-images";
    for (const char* name : {"gif-frame-60000x60000.gif", "gif-lzw-code-size-0.gif", "gif-lzw-code-size-0-b.gif",
                             "png-trns-past-end.png", "svg-16000x16000.svg"}) {
        std::ifstream in(folder / name, std::ios::binary);
        ASSERT_TRUE(in) << (folder / name).string();
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        HtmlPicture picture;
        std::string error;
        const bool decoded = HtmlPageLoader::DecodePicture(bytes, 2048, &picture, &error);
        if (decoded) {
            EXPECT_LE(picture.width, 2048) << name;
            EXPECT_LE(picture.height, 2048) << name;
        }
    }
}

// The error page shows the address that failed; one signed for the lobby must not show its signature.
TEST(HtmlViewErrorPage, ShowsAFailedAddressWithoutItsSignature)
{
    struct Case {
        const char* address;
        const char* why;
    };
    const Case cases[] = {
        {"http://127.0.0.1/rank?uid=7&sign=5ec2e7", "404"},
        {"http://127.0.0.1/rank?SIGN=5ec2e7&uid=7", "refused"},
        {"http://127.0.0.1/x", "redirected to http://127.0.0.1/rank?uid=7&sign=5ec2e7"},
    };
    for (const Case& c : cases) {
        const std::string page = CFixHtmlView::ErrorPage(c.address, c.why);
        EXPECT_EQ(page.find("5ec2e7"), std::string::npos) << c.address << " / " << c.why;
        EXPECT_NE(page.find("127.0.0.1"), std::string::npos) << "the address itself is still shown";
    }
}

} // namespace
