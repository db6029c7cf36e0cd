#include "framework/shell/HtmlPageWorker.h"

#include <algorithm>

HtmlPageWorker::HtmlPageWorker(int cpuSecondsPerLayout, std::uint64_t memoryBytes)
    : child_(kProgram, platform::LimitedChild::Limits{cpuSecondsPerLayout, memoryBytes})
{
}

bool HtmlPageWorker::Start(std::string* error)
{
    return child_.Start(error);
}

std::unique_ptr<HtmlRenderedPage> HtmlPageWorker::Render(const std::string& html, const std::string& base, int width,
                                                         int maxImageHeight, const HtmlPictures& pictures,
                                                         std::string* error, bool* ended)
{
    *ended = false;
    HtmlPageRequest request;
    request.html = html;
    request.base = base;
    request.width = std::clamp(width, 1, kMaxHtmlPageImageWidth);
    request.maxImageHeight = std::max(maxImageHeight, 1);
    for (const auto& [url, picture] : pictures) {
        if (given_.count(url) == 0) {
            request.pictures.emplace_back(url, picture);
        }
    }
    std::string answer;
    const platform::LimitedChild::Result result =
        child_.Exchange(EncodeHtmlPageRequest(request), kMaxHtmlPageAnswerBytes, &answer, error);
    if (result != platform::LimitedChild::Result::kDone) {
        *ended = result == platform::LimitedChild::Result::kCancelled;
        return nullptr;
    }
    for (const auto& given : request.pictures) {
        given_.insert(given.first);
    }
    auto page = std::make_unique<HtmlRenderedPage>();
    std::string refusal;
    if (!DecodeHtmlPageAnswer(answer, request, page.get(), &refusal, error)) {
        // An answer that is no answer: the worker is not trusted with the page again.
        child_.End();
        return nullptr;
    }
    if (!refusal.empty()) {
        *error = refusal;
        return nullptr;
    }
    return page;
}
