// The page side of a web view: loading what a navigation let through, having it laid out and drawn
// by its worker process, showing the last page drawn, and the user's clicks and wheel on it.
#include <algorithm>
#include <set>
#include <string>

#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/shell/CFixHtmlView.h"
#include "framework/shell/ShellTexts.h"
#include "net/ZekLog.h"
#include "platform/AsciiText.h"
#include "platform/Gbk.h"
#include "platform/HtmlPictureNames.h"
#include "platform/LogFile.h"
#include "platform/MarkupText.h"
#include "platform/MessageLoop.h"
#include "platform/WebAddress.h"

namespace {

constexpr int kWheelStep = 36;
constexpr UINT kLayoutTimer = 0x4854; // "HT"

// Whether the bytes read as UTF-8 throughout.
bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
        } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
            extra = 3;
        } else {
            return false;
        }
        if (i + extra >= text.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

// The page as UTF-8: pages of the platform come in GBK, named so by the server or the page, or
// simply not UTF-8.
std::string PageText(const std::string& body, const std::string& contentType)
{
    const std::string head = platform::AsciiLowered(contentType + body.substr(0, 1024));
    const bool gbk = head.find("gb2312") != std::string::npos || head.find("gbk") != std::string::npos ||
                     head.find("gb18030") != std::string::npos;
    if (gbk || !IsUtf8(body)) {
        return platform::GbkToUtf8(body);
    }
    return body;
}

} // namespace

std::string CFixHtmlView::ErrorPage(const std::string& address, const std::string& why)
{
    // A failed address may be one signed for the lobby: the page shows it, so never its signature.
    const auto withoutSignature = [](std::string text) {
        text.resize(platform::HideSignatures(text.data(), text.size()));
        return text;
    };
    return "<html><body style=\"background:#ffffff;color:#444444\"><p><b>" + platform::GbkToUtf8(kTextPageFailed) +
           "</b></p><p>" + platform::EscapeXml(platform::GbkToUtf8(withoutSignature(address).substr(0, 200))) +
           "</p><p>" + platform::EscapeXml(platform::GbkToUtf8(withoutSignature(why))) + "</p></body></html>";
}

void CFixHtmlView::StartLoad(const std::string& address)
{
    loader_.Cancel();
    ++generation_;
    picturesDue_ = 0;
    pictures_.clear();
    page_.reset();
    html_.clear();
    base_.clear();
    layingOut_ = false;
    relayout_ = false;
    picturesAsked_ = false;
    scroll_ = 0;
    loading_ = false;
    pageError_.clear();
    pageErrorText_.clear();
    notice_.clear();
    if (platform::EqualsIgnoringAsciiCase(address, "about:blank") || !platform::IsWebUrl(address) || !Exists()) {
        Changed();
        return;
    }
    loading_ = true;
    std::vector<std::string> headers;
    for (std::size_t at = 0; at < pendingHeaders_.size();) {
        const std::size_t end = pendingHeaders_.find_first_of("\r\n", at);
        const std::string line = pendingHeaders_.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // A header line holds no line break: none can add a request of its own.
        if (!line.empty()) {
            headers.push_back(line);
        }
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    loader_.LoadPage(GetSafeHwnd(), generation_, address, pendingPost_, headers);
    Changed();
}

void CFixHtmlView::ShowDocument(const std::string& html, const std::string& base)
{
    html_ = html;
    base_ = base;
    LayOutPage();
}

void CFixHtmlView::LayOutPage()
{
    // Without a window no result can come back.
    if ((html_.empty() && base_.empty()) || !Exists()) {
        return;
    }
    if (layingOut_) {
        relayout_ = true;
        return;
    }
    layingOut_ = true;
    relayout_ = false;
    SetTimer(GetSafeHwnd(), kLayoutTimer, kLayoutBudgetMs);
    loader_.LayOut(GetSafeHwnd(), generation_, html_, base_, std::max(pageWidth_, 1), kMaxPageImageHeight, pictures_);
}

void CFixHtmlView::ShowHtml(const std::string& html, const std::string& base)
{
    loader_.Cancel();
    ++generation_;
    picturesDue_ = 0;
    loading_ = false;
    layingOut_ = false;
    relayout_ = false;
    picturesAsked_ = true; // markup the program holds shows the pictures the view has
    pageError_.clear();
    pageErrorText_.clear();
    notice_.clear();
    scroll_ = 0;
    ShowDocument(html, base);
}

void CFixHtmlView::OnPageLoaded(std::unique_ptr<HtmlLoadResult> result)
{
    loader_.Reap();
    if (result->generation != generation_) {
        return;
    }
    loading_ = false;
    if (!result->ok) {
        ShowErrorPage(result->url, result->error, result->status >= 400 ? result->status : 0, PageFailure::kFetch);
        return;
    }
    ShowDocument(PageText(result->body, result->contentType), result->url);
}

void CFixHtmlView::OnPageLaidOut(std::unique_ptr<HtmlLayoutResult> result)
{

    loader_.Reap();
    if (result->generation != generation_) {
        return;
    }
    layingOut_ = false;
    KillTimer(GetSafeHwnd(), kLayoutTimer);
    if (!result->page) {
        // A refusal's text comes from the worker: no more of it than a reason takes.
        const std::string why = result->error.substr(0, 300);
        ZekLog("the page %s could not be shown: %s", base_.substr(0, 200).c_str(), why.c_str());
        if (base_ == "about:blank") {
            // The view's own page, or the program's markup, failed too: no worker runs now.
            ShowNotice();
        } else {
            // The view's own error page in its place, laid out by a fresh worker when this one failed.
            ShowErrorPage(base_, why, 0, result->workerFailed ? PageFailure::kWorker : PageFailure::kRefused);
        }
        return;
    }
    page_ = std::move(result->page);
    if (!picturesAsked_) {
        picturesAsked_ = true;
        picturesDue_ = loader_.LoadPictures(GetSafeHwnd(), generation_, PicturesToFetch(page_->imageUrls));
    }
    if (relayout_ || result->width != std::max(pageWidth_, 1)) {
        LayOutPage();
    }
    ClampScroll();
    Changed();
}

std::vector<std::string> CFixHtmlView::PicturesToFetch(const std::vector<std::string>& asked) const
{
    // The worker's list only picks among the page's own pictures: a worker that a page took over
    // could otherwise have the client carry what it read out to an address of its making.
    const std::set<std::string> named = platform::HtmlPictureNames(html_, base_);
    std::set<std::string> taken;
    std::vector<std::string> fetched;
    std::size_t refused = 0;
    for (const std::string& url : asked) {
        if (!platform::IsWebUrl(url)) {
            continue;
        }
        if (named.count(url) == 0) {
            ++refused;
        } else if (taken.insert(url).second) {
            fetched.push_back(url);
        }
    }
    if (refused > 0) {
        // Not the addresses themselves: what a worker made up may carry what it read.
        ZekLog("the page worker asked for %zu pictures that its page does not name: they were refused", refused);
    }
    return fetched;
}

void CFixHtmlView::OnLayoutOverdue()
{
    KillTimer(GetSafeHwnd(), kLayoutTimer);
    if (!layingOut_) {
        return;
    }
    // The page's worker process is ended now, whatever the page renderer is doing in it.
    loader_.Cancel();
    ++generation_;
    picturesDue_ = 0;
    layingOut_ = false;
    picturesAsked_ = true;
    if (base_ == "about:blank") {
        ZekLog("the web view's own page took longer than %u s to lay out", kLayoutBudgetMs / 1000);
        ShowNotice();
        return;
    }
    const std::string why = "the page took longer than " + std::to_string(kLayoutBudgetMs / 1000) + " s to lay out";
    ZekLog("the page %s could not be shown: %s", base_.substr(0, 200).c_str(), why.c_str());
    ShowErrorPage(base_, why, 0, PageFailure::kLate);
}

bool CFixHtmlView::NavigateErrorEvent(const std::string& address, const std::string& frame, int status)
{
    (void)address, (void)frame, (void)status;
    return false;
}

void CFixHtmlView::ShowErrorPage(const std::string& address, const std::string& why, int status, PageFailure failure)
{
    pageError_ = why;
    // The page gives the reason in the program's text; the log keeps the whole of it.
    switch (failure) {
    case PageFailure::kFetch:
        pageErrorText_ = status > 0 ? FormatText(kTextPageServerError, status) : kTextPageNotFetched;
        break;
    case PageFailure::kRefused:
        pageErrorText_ = kTextPageTooComplex;
        break;
    case PageFailure::kWorker:
        pageErrorText_ = kTextPageWorkerFailed;
        break;
    case PageFailure::kLate:
        pageErrorText_ = FormatText(kTextPageLayoutLate, static_cast<int>(kLayoutBudgetMs / 1000));
        break;
    }
    picturesAsked_ = true;
    if (NavigateErrorEvent(address, "", status)) {
        // The event kept the error page out: nothing is shown, and nothing is laid out any more.
        page_.reset();
        html_.clear();
        base_.clear();
        Changed();
        return;
    }
    ShowDocument(ErrorPage(address, pageErrorText_), "about:blank");
}

void CFixHtmlView::ShowNotice()
{
    notice_ = pageErrorText_.empty() ? kTextPageWorkerFailed : pageErrorText_;
    page_.reset();
    html_.clear();
    base_.clear();
    relayout_ = false;
    picturesAsked_ = true;
    scroll_ = 0;
    Changed();
}

void CFixHtmlView::DrawNotice(CanvasObject& canvas) const
{
    TextStyle saved;
    canvas.GetTextStyle(&saved);
    canvas.SetFont(12, 400, kSongTi);
    canvas.SetTextColour(0x444444, 1.0);
    canvas.SetMargins(8, 8);
    canvas.DrawCentredLines(kTextPageFailed, 12);
    canvas.DrawCentredLines(notice_.c_str(), 36);
    canvas.SetTextStyle(saved);
}

void CFixHtmlView::OnPictureLoaded(std::unique_ptr<HtmlLoadResult> result)
{
    loader_.Reap();
    if (result->generation != generation_ || !page_) {
        return;
    }
    picturesDue_ -= picturesDue_ > 0 ? 1 : 0;
    if (!result->ok) {
        ZekLog("a picture of the page was not shown: %s", result->error.c_str());
        return;
    }
    pictures_[result->url] = std::make_shared<const HtmlPicture>(std::move(result->picture));
    LayOutPage();
}

void CFixHtmlView::SetPageSize(int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == pageWidth_ && height == pageHeight_) {
        return;
    }
    const bool relayout = width != pageWidth_;
    pageWidth_ = width;
    pageHeight_ = height;
    if (relayout) {
        LayOutPage();
    }
    ClampScroll();
    Changed();
}

void CFixHtmlView::Paint(CanvasObject& canvas)
{
    DWORD* pixels = canvas.GetPixels();
    if (pixels == nullptr) {
        return;
    }
    const int width = canvas.GetCanvasWidth();
    const int height = canvas.GetCanvasHeight();
    // The worker drew the page into an image of its own; a scroll only copies the rows shown.
    const std::uint32_t* page = page_ ? page_->Pixels() : nullptr;
    const int pageWidth = page != nullptr ? page_->imageWidth : 0;
    const int pageHeight = page != nullptr ? page_->imageHeight : 0;
    const int copied = std::min(width, pageWidth);
    for (int row = 0; row < height; ++row) {
        DWORD* out = pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        const int source = row + scroll_;
        if (page != nullptr && source < pageHeight && copied > 0) {
            std::copy_n(page + static_cast<std::size_t>(source) * static_cast<std::size_t>(pageWidth), copied, out);
            std::fill(out + copied, out + width, 0xFFFFFFFFu);
        } else {
            std::fill(out, out + width, 0xFFFFFFFFu);
        }
    }
    if (page == nullptr && !notice_.empty()) {
        DrawNotice(canvas);
    }
    canvas.Invalidate();
}

void CFixHtmlView::ClickAt(int x, int y)
{
    if (!page_) {
        return;
    }
    const std::string link = page_->LinkAt(x, y + scroll_);
    if (!link.empty()) {
        FollowLink(link, LinkOrigin::kUserClick);
    }
}

void CFixHtmlView::Wheel(int notches)
{
    scroll_ -= notches * kWheelStep;
    ClampScroll();
    Changed();
}

void CFixHtmlView::ClampScroll()
{
    const int most = page_ ? std::max(page_->height - pageHeight_, 0) : 0;
    scroll_ = std::clamp(scroll_, 0, most);
}

void CFixHtmlView::Changed()
{
    if (changed_) {
        changed_();
    }
}

int CFixHtmlView::GetPageContentHeight() const
{
    return page_ ? page_->height : 0;
}

std::vector<std::string> CFixHtmlView::LinksOfId(const std::string& id)
{
    return page_ ? page_->LinksOfId(platform::GbkToUtf8(id)) : std::vector<std::string>{};
}

LRESULT CFixHtmlView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        // The workers post to the window: they end before it goes, whichever class's end destroys
        // it. A result posted while the window's messages are taken away would be no one's.
        loader_.Stop();
    }
    if (message == WM_TIMER && wParam == kLayoutTimer) {
        OnLayoutOverdue();
        return 0;
    }
    if (message == WM_HTML_PAGE_LAID_OUT) {
        std::unique_ptr<HtmlLayoutResult> result(reinterpret_cast<HtmlLayoutResult*>(wParam));
        if (result) {
            OnPageLaidOut(std::move(result));
        }
        return 0;
    }
    if (message == WM_HTML_PAGE_LOADED || message == WM_HTML_PICTURE_LOADED) {
        std::unique_ptr<HtmlLoadResult> result(reinterpret_cast<HtmlLoadResult*>(wParam));
        if (result) {
            message == WM_HTML_PAGE_LOADED ? OnPageLoaded(std::move(result)) : OnPictureLoaded(std::move(result));
        }
        return 0;
    }
    return platform::Window::WindowProc(message, wParam, lParam);
}

void CFixHtmlView::OnDroppedMessage(const MSG& msg)
{
    if (msg.message == WM_HTML_PAGE_LOADED || msg.message == WM_HTML_PICTURE_LOADED) {
        delete reinterpret_cast<HtmlLoadResult*>(msg.wParam);
    } else if (msg.message == WM_HTML_PAGE_LAID_OUT) {
        delete reinterpret_cast<HtmlLayoutResult*>(msg.wParam);
    }
}
