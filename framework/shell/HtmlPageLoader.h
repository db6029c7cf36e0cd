// HtmlPageLoader: fetching a web view's page and its pictures on worker threads, so that a slow,
// stalled or endless server never holds the user-interface thread, and having the page read, laid
// out and drawn by the page's own worker process (HtmlPageWorker.h), so that no page holds the
// window, its close or a core: the process is ended when the view gives the page up. Only http and
// https addresses are fetched; each transfer has a connect and a total time-out and a size cap,
// and a picture is decoded on the worker thread (PNG, GIF, JPEG and BMP, by their bytes) under a
// cap on its pixels and one on the page's pictures in all. A page is read within the renderer's
// budget (platform/HtmlDocument.h) and each layout within its processor time. Each result goes
// back to the view's window as a posted message whose record the window then owns.
//
// A navigation's worker process is started when its page is asked for, its fonts opening while
// the page is fetched; one more is kept started for the next navigation, so that no page waits
// for a process to start.
//
// The loader lives on the user-interface thread; its threads touch only their own request and
// result. Cancel and Stop end the page's worker process at once, and the threads that wait on it
// return at once; Stop waits for the threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/shell/HtmlCanvasPainter.h"
#include "framework/shell/HtmlPageWire.h"
#include "framework/shell/HtmlPageWorker.h"
#include "platform/WinMessages.h"

// Posted to the view with an HtmlLoadResult (wParam) that the view then owns.
constexpr UINT WM_HTML_PAGE_LOADED = WM_APP + 1466;
constexpr UINT WM_HTML_PICTURE_LOADED = WM_APP + 1467;
// Posted to the view with an HtmlLayoutResult (wParam) that the view then owns.
constexpr UINT WM_HTML_PAGE_LAID_OUT = WM_APP + 1468;

struct HtmlLoadResult {
    int generation = 0; // the navigation it belongs to
    std::string url;
    bool ok = false;
    std::string error;       // why not, for the error page
    int status = 0;          // the server's HTTP status; 0 when no answer came
    std::string body;        // the page
    std::string contentType; // as the server named it
    HtmlPicture picture;     // a picture
};

// A page read, laid out and drawn by its worker process, handed to the view.
struct HtmlLayoutResult {
    int generation = 0; // the navigation it belongs to
    int width = 0;      // what it was laid out for
    std::string error;  // why there is no page (over its budget, its worker failed)
    // No page because the worker failed (HtmlPageWorker::Failed), not because it refused the page.
    bool workerFailed = false;
    std::unique_ptr<HtmlRenderedPage> page;
};

struct HtmlLimits {
    std::size_t pageBytes = 512 * 1024;
    std::size_t pictureBytes = 1024 * 1024;
    std::size_t pictures = 16;
    int pictureSide = 2048;
    // The page's decoded pictures in all (4 bytes a pixel): sixteen of the largest would be 256 MiB.
    std::uint64_t picturePixelBytes = 32 * 1024 * 1024;
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    // The page worker's processor time for each layout (its view ends it sooner, at the page's
    // budget) and its memory for the page.
    int layoutCpuSeconds = 6;
    std::uint64_t pageMemoryBytes = 512ull * 1024 * 1024;
};

class HtmlPageLoader {
public:
    HtmlPageLoader() = default;
    ~HtmlPageLoader();
    HtmlPageLoader(const HtmlPageLoader&) = delete;
    HtmlPageLoader& operator=(const HtmlPageLoader&) = delete;

    void SetLimits(const HtmlLimits& limits) { limits_ = limits; }
    // Runs on the thread of each later LayOut before its request goes to the page's worker process
    // (null: nothing), so that tests can hold one while they look at the window.
    void SetLayoutHookForTesting(std::function<void()> hook) { layoutHook_ = std::move(hook); }
    // Runs on each answer of the page worker processes started later, on the thread that reads it,
    // before it is read (HtmlPageWorker::SetAnswerHookForTesting).
    void SetAnswerHookForTesting(std::function<void(std::string* answer)> hook) { answerHook_ = std::move(hook); }
    // The worker processes started later run this program of the executable's folder instead of
    // HtmlPageWorker::kProgram (tests start one that is missing or speaks otherwise).
    void SetWorkerProgramForTesting(std::string program) { program_ = std::move(program); }
    const HtmlLimits& Limits() const { return limits_; }
    // Which addresses later loads may reach besides the page itself: the pictures, and every
    // redirect on the way (called on the worker threads, so it holds its own data). Empty: any.
    using AddressFilter = std::function<bool(const std::string& url)>;
    void SetAddressFilter(AddressFilter filter) { filter_ = std::move(filter); }
    // Fetches the page (POSTing the data when there is any) and posts WM_HTML_PAGE_LOADED to window;
    // the navigation's worker process starts meanwhile.
    void LoadPage(HWND window, int generation, const std::string& url, const std::string& postData,
                  const std::vector<std::string>& headers);
    // Fetches and decodes the pictures, one WM_HTML_PICTURE_LOADED each (at most Limits().pictures);
    // returns how many results will come, unless the transfer is cancelled.
    std::size_t LoadPictures(HWND window, int generation, const std::vector<std::string>& urls);
    // Has the navigation's worker process read the UTF-8 markup of the page at base, lay it out for
    // the width with the pictures given and draw it (at most maxImageHeight rows); posts
    // WM_HTML_PAGE_LAID_OUT to window unless the work is cancelled. One layout of a navigation at a
    // time. A navigation whose worker process failed has its next layout (its error page) worked by
    // a fresh one.
    void LayOut(HWND window, int generation, const std::string& html, const std::string& base, int width,
                int maxImageHeight, const HtmlPictures& pictures);
    // A result has come back: its thread ends now (a thread posts as its last act).
    void Reap();
    // Ends the transfers under way and the navigation's worker process without waiting: their
    // results never come (a new navigation, a page over its time).
    void Cancel();
    // Ends the transfers under way and every worker process, and waits for the threads (which the
    // processes do not hold).
    void Stop();
    // Transfers whose threads have not finished. A thread posts its result as its last act, so the
    // result may be handled before its thread has finished: that thread is joined by a later start,
    // cancel or stop, and no longer counts here once it has finished.
    std::size_t Running() const;
    // The process id of the navigation's worker process, or -1 (tests look at the process).
    int PageWorkerPid() const;
    // The process id of the worker kept ready for the next navigation, or -1.
    int NextWorkerPid() const;

    // The picture's pixels from its file bytes; false for a format it does not read or bytes that
    // are not a picture of it.
    // At most mostBytes of pixels (4 bytes each) are made.
    static bool DecodePicture(const std::string& bytes, int maxSide, HtmlPicture* out, std::string* error,
                              std::uint64_t mostBytes = UINT64_MAX);

private:
    struct Worker {
        std::thread thread;
        bool layout = false; // it waits on the page's worker process
        std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    };
    // Runs work(cancel, done) on a new worker. A worker marks itself done before it posts its last
    // result, so that the window's reap on that result joins it; it is marked done again when work
    // returns (a cancelled worker posts nothing).
    void Start(std::function<void(const std::atomic<bool>&, std::atomic<bool>&)> work, bool layout = false);
    // The worker process of the navigation: its own while that has not failed, else the one kept
    // ready (and another started in its place).
    std::shared_ptr<HtmlPageWorker> WorkerFor(int generation);
    std::shared_ptr<HtmlPageWorker> NewWorker();

    HtmlLimits limits_;
    AddressFilter filter_;
    std::function<void()> layoutHook_;
    std::function<void(std::string* answer)> answerHook_;
    std::string program_ = HtmlPageWorker::kProgram;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    std::list<Worker> workers_;
    std::shared_ptr<HtmlPageWorker> page_; // the navigation's; shared with the thread that waits on it
    int pageGeneration_ = 0;
    bool pageLaidOut_ = false;             // a layout of the navigation's page was asked for
    std::shared_ptr<HtmlPageWorker> next_; // started, for the next navigation
    std::thread starter_;                  // starts the last worker made
};
