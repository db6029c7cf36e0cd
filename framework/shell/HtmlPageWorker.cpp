#include "framework/shell/HtmlPageWorker.h"

#include <algorithm>
#include <utility>

namespace {

// The block the page image goes in: as large as the image asked for may be.
std::size_t ImageBlockBytes(const HtmlPageRequest& request)
{
    return std::min(static_cast<std::size_t>(request.width) * static_cast<std::size_t>(request.maxImageHeight) * 4,
                    kMaxHtmlPageImageBytes);
}

} // namespace

HtmlPageWorker::HtmlPageWorker(int cpuSecondsPerLayout, std::uint64_t memoryBytes, std::string program)
    : child_(std::move(program), platform::LimitedChild::Limits{cpuSecondsPerLayout, memoryBytes})
{
}

bool HtmlPageWorker::Start(std::string* error)
{
    return child_.Start(error);
}

void HtmlPageWorker::Ask(const std::string& html, const std::string& base, int width, int maxImageHeight,
                         const HtmlPictures& pictures)
{
    request_ = HtmlPageRequest{};
    request_.html = html;
    request_.base = base;
    request_.width = std::clamp(width, 1, kMaxHtmlPageImageWidth);
    request_.maxImageHeight = std::max(maxImageHeight, 1);
    for (const auto& [url, picture] : pictures) {
        if (given_.count(url) == 0) {
            request_.pictures.emplace_back(url, picture);
        }
    }
    sentAhead_ = request_.pictures.empty();
    if (sentAhead_) {
        child_.SendAhead(EncodeHtmlPageRequest(request_), ImageBlockBytes(request_));
    }
}

std::unique_ptr<HtmlRenderedPage> HtmlPageWorker::Render(std::string* error, bool* ended)
{
    *ended = false;
    platform::LimitedChild::Answer answer;
    const platform::LimitedChild::Result result =
        child_.Exchange(sentAhead_ ? std::string() : EncodeHtmlPageRequest(request_), kMaxHtmlPageAnswerBytes,
                        ImageBlockBytes(request_), &answer, error);
    if (result != platform::LimitedChild::Result::kDone) {
        failed_.store(true);
        *ended = result == platform::LimitedChild::Result::kCancelled;
        return nullptr;
    }
    if (answerHook_) {
        answerHook_(&answer.bytes);
    }
    auto page = std::make_unique<HtmlRenderedPage>();
    std::string refusal;
    if (!DecodeHtmlPageAnswer(answer.bytes, std::move(answer.block), request_, page.get(), &refusal, error)) {
        // An answer that is no answer: the worker is not trusted with the page again.
        failed_.store(true);
        child_.End();
        return nullptr;
    }
    // A refusal may have come before the worker stored the pictures (its memory ran out reading
    // the request): they go again with the next request, which stores them over any it kept.
    if (!refusal.empty()) {
        *error = refusal;
        return nullptr;
    }
    for (const auto& given : request_.pictures) {
        given_.insert(given.first);
    }
    return page;
}
