#include "framework/shell/HtmlPageLoader.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/HttpGet.h"
#include "platform/ImageDecode.h"
#include "platform/MessageLoop.h"

namespace {

// Hands the result to the window; a window that is gone leaves it to be freed here.
template <typename Result> void Deliver(HWND window, UINT message, std::unique_ptr<Result> result)
{
    Result* handed = result.release();
    if (!PostMessage(window, message, reinterpret_cast<WPARAM>(handed), 0)) {
        delete handed;
    }
}

bool Fetch(const std::string& url, const std::string& postData, const std::vector<std::string>& headers,
           std::size_t cap, const HtmlLimits& limits, const HtmlPageLoader::AddressFilter& filter,
           const std::atomic<bool>& cancel, std::string* body, std::string* contentType, std::string* error,
           int* status = nullptr)
{
    bool tooLong = false;
    const auto sink = [&](const std::uint8_t* data, std::size_t length) {
        if (length > cap - body->size()) {
            tooLong = true;
            return false;
        }
        body->append(reinterpret_cast<const char*>(data), length);
        return true;
    };
    platform::HttpGetOptions options;
    options.connectTimeoutMs = limits.connectTimeoutMs;
    options.totalTimeoutMs = limits.totalTimeoutMs;
    options.cancel = &cancel;
    options.post = !postData.empty();
    options.postData = postData;
    options.headers = headers;
    options.contentType = contentType;
    options.mayFollow = filter;
    long answered = 0;
    options.status = &answered;
    const platform::HttpGetResult result = platform::HttpGet(url, sink, options, error);
    if (status != nullptr) {
        *status = static_cast<int>(answered);
    }
    if (tooLong) {
        *error = "longer than " + std::to_string(cap) + " bytes";
        return false;
    }
    return result == platform::HttpGetResult::kDone;
}

// The file type the bytes begin with, of those the views show.
bool SniffPicture(const std::string& bytes, platform::ImageFileType* type)
{
    const auto starts = [&bytes](std::string_view magic) { return bytes.compare(0, magic.size(), magic) == 0; };
    if (starts("\x89PNG\r\n\x1a\n")) {
        *type = platform::ImageFileType::Png;
    } else if (starts("GIF87a") || starts("GIF89a")) {
        *type = platform::ImageFileType::Gif;
    } else if (starts("\xFF\xD8\xFF")) {
        *type = platform::ImageFileType::Jpeg;
    } else if (starts("BM")) {
        *type = platform::ImageFileType::Bmp;
    } else {
        return false;
    }
    return true;
}

} // namespace

HtmlPageLoader::~HtmlPageLoader()
{
    Stop();
}

bool HtmlPageLoader::DecodePicture(const std::string& bytes, int maxSide, HtmlPicture* out, std::string* error,
                                   std::uint64_t mostBytes)
{
    platform::ImageFileType type{};
    if (!SniffPicture(bytes, &type)) {
        *error = "not a picture the page can show";
        return false;
    }
    platform::DecodedImage image;
    const std::uint64_t most =
        std::min(static_cast<std::uint64_t>(maxSide) * static_cast<std::uint64_t>(maxSide) * 4, mostBytes);
    if (!platform::DecodeImage(bytes.data(), bytes.size(), type, &image, error, most)) {
        return false;
    }
    if (image.width > maxSide || image.height > maxSide) {
        *error = "the picture is larger than " + std::to_string(maxSide) + " pixels a side";
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (static_cast<std::uint64_t>(count) * 4 > mostBytes) {
        *error = "the picture is larger than the " + std::to_string(mostBytes) + " bytes left to the page's pictures";
        return false;
    }
    const std::size_t step = image.paletted ? (image.hasAlpha ? 2 : 1) : 4;
    if (image.pixels.size() < count * step) {
        *error = "the picture holds fewer pixels than it says";
        return false;
    }
    out->width = image.width;
    out->height = image.height;
    out->pixels = platform::ToArgb(image);
    return true;
}

void HtmlPageLoader::Start(std::function<void(const std::atomic<bool>&, std::atomic<bool>&)> work, bool layout)
{
    Reap();
    Worker& worker = workers_.emplace_back();
    worker.layout = layout;
    worker.thread = std::thread([work = std::move(work), cancel = cancel_, done = worker.done] {
        work(*cancel, *done);
        // A worker ended by a cancel posts nothing: the next reap finds it done.
        done->store(true);
    });
}

void HtmlPageLoader::LoadPage(HWND window, int generation, const std::string& url, const std::string& postData,
                              const std::vector<std::string>& headers)
{
    // Started now, its fonts open while the page comes.
    WorkerFor(generation);
    Start([window, generation, url, postData, headers, limits = limits_,
           filter = filter_](const std::atomic<bool>& cancel, std::atomic<bool>& done) {
        auto result = std::make_unique<HtmlLoadResult>();
        result->generation = generation;
        result->url = url;
        result->ok = Fetch(url, postData, headers, limits.pageBytes, limits, filter, cancel, &result->body,
                           &result->contentType, &result->error, &result->status);
        // Done before the window hears of it: the reap on the result then finds this thread ending.
        done.store(true);
        Deliver(window, WM_HTML_PAGE_LOADED, std::move(result));
    });
}

std::size_t HtmlPageLoader::LoadPictures(HWND window, int generation, const std::vector<std::string>& urls)
{
    std::vector<std::string> wanted;
    for (const std::string& url : urls) {
        if (wanted.size() >= limits_.pictures) {
            break;
        }
        wanted.push_back(url);
    }
    if (wanted.empty()) {
        return 0;
    }
    const std::size_t count = wanted.size();
    Start([window, generation, wanted, limits = limits_, filter = filter_](const std::atomic<bool>& cancel,
                                                                           std::atomic<bool>& done) {
        std::uint64_t left = limits.picturePixelBytes;
        for (const std::string& url : wanted) {
            if (cancel) {
                return;
            }
            auto result = std::make_unique<HtmlLoadResult>();
            result->generation = generation;
            result->url = url;
            std::string bytes;
            std::string type;
            if (filter && !filter(url)) {
                result->error = "the picture's address is not one the view may reach";
            } else {
                result->ok =
                    Fetch(url, {}, {}, limits.pictureBytes, limits, filter, cancel, &bytes, &type, &result->error) &&
                    DecodePicture(bytes, limits.pictureSide, &result->picture, &result->error, left);
                left -= result->ok ? result->picture.pixels.size() * 4 : 0;
            }
            if (&url == &wanted.back()) {
                done.store(true); // the last result: as for the page
            }
            Deliver(window, WM_HTML_PICTURE_LOADED, std::move(result));
        }
    });
    return count;
}

std::shared_ptr<HtmlPageWorker> HtmlPageLoader::NewWorker()
{
    auto worker = std::make_shared<HtmlPageWorker>(limits_.layoutCpuSeconds, limits_.pageMemoryBytes, program_);
    worker->SetAnswerHookForTesting(answerHook_);
    // The process is started on a thread of its own, so that the window's thread never waits for
    // the system to make it; a layout that comes first starts it itself.
    if (starter_.joinable()) {
        starter_.join(); // long done: a start takes a millisecond
    }
    starter_ = std::thread([worker] {
        std::string error;
        // A worker that cannot start says why when it is asked for a page; the page shows it.
        (void)worker->Start(&error);
    });
    return worker;
}

std::shared_ptr<HtmlPageWorker> HtmlPageLoader::WorkerFor(int generation)
{
    if (page_ && pageGeneration_ == generation && !page_->Failed()) {
        return page_;
    }
    if (page_) {
        page_->End(); // an older navigation's, or one that failed
    }
    // One kept ready that has ended while it waited would only fail the page.
    if (next_ && next_->HasEnded()) {
        next_.reset();
    }
    page_ = next_ ? std::move(next_) : NewWorker();
    pageGeneration_ = generation;
    pageLaidOut_ = false;
    return page_;
}

void HtmlPageLoader::LayOut(HWND window, int generation, const std::string& html, const std::string& base, int width,
                            int maxImageHeight, const HtmlPictures& pictures)
{
    const std::shared_ptr<HtmlPageWorker> worker = WorkerFor(generation);
    // A test's hook holds the layout on its thread before the request goes out.
    std::function<void()> ask;
    if (layoutHook_) {
        ask = [=] { worker->Ask(html, base, width, maxImageHeight, pictures); };
    } else {
        worker->Ask(html, base, width, maxImageHeight, pictures);
    }
    Start(
        [window, generation, width, worker, ask = std::move(ask), hook = layoutHook_](const std::atomic<bool>& cancel,
                                                                                      std::atomic<bool>& done) {
            if (hook) {
                hook();
                ask();
            }
            auto result = std::make_unique<HtmlLayoutResult>();
            result->generation = generation;
            result->width = width;
            bool ended = false;
            result->page = worker->Render(&result->error, &ended);
            if (cancel || ended) {
                return;
            }
            result->workerFailed = !result->page && worker->Failed();
            done.store(true); // as for the page
            Deliver(window, WM_HTML_PAGE_LAID_OUT, std::move(result));
        },
        true);
    pageLaidOut_ = true;
}

std::size_t HtmlPageLoader::Running() const
{
    return static_cast<std::size_t>(
        std::count_if(workers_.begin(), workers_.end(), [](const Worker& worker) { return !worker.done->load(); }));
}

void HtmlPageLoader::Reap()
{
    bool layingOut = false;
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            layingOut = layingOut || it->layout;
            ++it;
        }
    }
    // The next navigation's worker starts once this page has been laid out, so that its start
    // takes nothing from the page's first layout; after a worker that failed, the next navigation
    // starts its own (a worker that cannot run is not started again and again).
    if (!next_ && page_ && pageLaidOut_ && !layingOut && !page_->Failed()) {
        next_ = NewWorker();
    }
}

int HtmlPageLoader::PageWorkerPid() const
{
    return page_ ? page_->Pid() : -1;
}

int HtmlPageLoader::NextWorkerPid() const
{
    return next_ ? next_->Pid() : -1;
}

void HtmlPageLoader::Cancel()
{
    if (page_) {
        page_->End();
        page_.reset();
    }
    cancel_->store(true);
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    Reap();
}

void HtmlPageLoader::Stop()
{
    for (std::shared_ptr<HtmlPageWorker>* worker : {&page_, &next_}) {
        if (*worker) {
            (*worker)->End();
            worker->reset();
        }
    }
    if (starter_.joinable()) {
        starter_.join();
    }
    cancel_->store(true);
    for (Worker& worker : workers_) {
        if (worker.thread.joinable()) {
            worker.thread.join();
        }
    }
    workers_.clear();
    // Later loads start afresh.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
}
