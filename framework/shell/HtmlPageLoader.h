// HtmlPageLoader: fetching a web view's page and its pictures, and reading and laying the page out,
// on worker threads, so that a slow, stalled or endless server or a page that is costly to lay out
// never holds the user-interface thread. Only http and https addresses are fetched; each transfer
// has a connect and a total time-out and a size cap, and a picture is decoded on the worker (PNG,
// GIF, JPEG and BMP, by their bytes) under a cap on its pixels and one on the page's pictures in
// all. A page is read and laid out within the renderer's budget (platform/HtmlDocument.h). Each
// result goes back to the view's window as a posted message whose record the window then owns.
//
// The loader lives on the user-interface thread; its threads touch only their own request and
// result. Stop ends every transfer under way and waits for the threads.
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
#include "platform/HtmlDocument.h"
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
    std::string body;        // the page
    std::string contentType; // as the server named it
    HtmlPicture picture;     // a picture
};

// A page read and laid out on a worker, handed to the view with the painter it was measured with:
// from then on both belong to the user-interface thread.
struct HtmlLayoutResult {
    int generation = 0;                         // the navigation it belongs to
    int width = 0;                              // what it was laid out for
    std::string error;                          // why there is no document (the page is over its budget)
    std::unique_ptr<HtmlCanvasPainter> painter; // declared first: it outlives the document
    std::unique_ptr<platform::HtmlDocument> document;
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
};

class HtmlPageLoader {
public:
    HtmlPageLoader() = default;
    ~HtmlPageLoader();
    HtmlPageLoader(const HtmlPageLoader&) = delete;
    HtmlPageLoader& operator=(const HtmlPageLoader&) = delete;

    void SetLimits(const HtmlLimits& limits) { limits_ = limits; }
    // Runs on each layout worker of later LayOut calls before it reads the page (null: nothing), so
    // that tests can hold one while they look at the window.
    void SetLayoutHookForTesting(std::function<void()> hook) { layoutHook_ = std::move(hook); }
    const HtmlLimits& Limits() const { return limits_; }
    // Which addresses later loads may reach besides the page itself: the pictures, and every
    // redirect on the way (called on the worker threads, so it holds its own data). Empty: any.
    using AddressFilter = std::function<bool(const std::string& url)>;
    void SetAddressFilter(AddressFilter filter) { filter_ = std::move(filter); }
    // Fetches the page (POSTing the data when there is any) and posts WM_HTML_PAGE_LOADED to window.
    void LoadPage(HWND window, int generation, const std::string& url, const std::string& postData,
                  const std::vector<std::string>& headers);
    // Fetches and decodes the pictures, one WM_HTML_PICTURE_LOADED each (at most Limits().pictures);
    // returns how many results will come, unless the transfer is cancelled.
    std::size_t LoadPictures(HWND window, int generation, const std::vector<std::string>& urls);
    // Reads the UTF-8 markup of the page at base and lays it out for the width on a worker, measuring
    // the pictures given; posts WM_HTML_PAGE_LAID_OUT to window unless the work is cancelled.
    void LayOut(HWND window, int generation, const std::string& html, const std::string& base, int width,
                const HtmlPictures& pictures);
    // A result has come back: its thread ends now (a thread posts as its last act).
    void Reap();
    // Ends the transfers under way without waiting: their results never come (a new navigation).
    void Cancel();
    // Ends the transfers under way and waits for their threads.
    void Stop();
    // Transfers whose threads have not finished. A thread posts its result as its last act, so the
    // result may be handled before its thread has finished: that thread is joined by a later start,
    // cancel or stop, and no longer counts here once it has finished.
    std::size_t Running() const;

    // The picture's pixels from its file bytes; false for a format it does not read or bytes that
    // are not a picture of it.
    // At most mostBytes of pixels (4 bytes each) are made.
    static bool DecodePicture(const std::string& bytes, int maxSide, HtmlPicture* out, std::string* error,
                              std::uint64_t mostBytes = UINT64_MAX);

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    };
    // Runs work(cancel, done) on a new worker. A worker marks itself done before it posts its last
    // result, so that the window's reap on that result joins it; it is marked done again when work
    // returns (a cancelled worker posts nothing).
    void Start(std::function<void(const std::atomic<bool>&, std::atomic<bool>&)> work);

    HtmlLimits limits_;
    AddressFilter filter_;
    std::function<void()> layoutHook_;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    std::list<Worker> workers_;
};
