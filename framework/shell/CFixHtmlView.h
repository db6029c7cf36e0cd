// CFixHtmlView: one of the client's web views. A navigation is decided here (OnBeforeNavigate2);
// the page it lets through is fetched on worker threads, and read, laid out and drawn with the
// client's text and pictures by the page's worker process (HtmlPageLoader), within the renderer's
// budget and kLayoutBudgetMs, again as its pictures come and when its width changes; the last page
// drawn is copied into the canvas its owner gives (Paint). A page over its time has its process
// ended; a page that cannot be fetched, is over its budget or fails its worker gives an error page
// of the view's own. No script runs, a "javascript:" address does nothing. The
// user's click on a link follows it as a click (so a
// platform link may open the browser); only when the user asks (OpenInBrowser) does the page shown
// go to the user's browser, so that no advert or server-named page opens one by itself. With the filter
// on, a navigation is let through only to hosts on the allowed-domain list, a file of 64-byte
// records, each one domain name enciphered with AES-128 under entry kAdvertDomainKeyEntry of the
// key file; the list is read again at every check, and without it (or the key) everything is
// refused. The page's pictures and the redirects on its way are held to the same list, and only
// pictures that the fetched page names itself are fetched, whatever its worker asks for. Addresses
// come from pages and the server: longer ones than kMaxAddressBytes are refused.
//
// A window of the user-interface thread, so that messages can be posted to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/CanvasObject.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/shell/HtmlCanvasPainter.h"
#include "framework/shell/HtmlPageLoader.h"
#include "framework/shell/HtmlPageWire.h"
#include "platform/Window.h"

// Where a navigation comes from: an address the program was given (by the server or the lobby), a
// link the page follows for the program (an element clicked by id), or a link the user clicked.
// Only the program's addresses to listed hosts are signed for the lobby, and only the user's click
// opens the user's browser.
enum class LinkOrigin { kProgram, kPage, kUserClick };

class CFixHtmlView : public platform::Window {
public:
    static constexpr std::size_t kDomainRecordBytes = 64;
    // The longest address navigated or claimed by a URL command.
    static constexpr std::size_t kMaxAddressBytes = 2048;
    static constexpr int kMaxPageImageHeight = 4096;
    // How long a page may take to be read, laid out and drawn before its worker process is ended
    // and the error page takes its place.
    static constexpr UINT kLayoutBudgetMs = 5000;

    CFixHtmlView() = default;
    ~CFixHtmlView() override;

    // Filtering on (1) or off (0, the default).
    void SetFilter(int on) { filter_ = on != 0; }
    bool IsFilterOn() const { return filter_; }
    void SetDomainListFile(std::string path) { domainListFile_ = std::move(path); }
    // Navigates to the address: OnBeforeNavigate2 decides, and a navigation it does not cancel
    // completes (OnNavigateComplete2). The post data is postLength bytes, or its text length when
    // postLength is 0. Flags, target frame, headers and data have no browser to go to here.
    void NavigatePost(const std::string& address, int flags, const std::string& target, const std::string& headers,
                      const void* postData, std::size_t postLength);
    // Navigates to a link of the page, or to one the program was given when origin says so.
    void FollowLink(const std::string& address, LinkOrigin origin);
    // Where the navigation being decided comes from (kProgram outside one).
    LinkOrigin GetNavigationOrigin() const { return origin_; }
    // Whether the address may carry the lobby's signature: an http address whose host the
    // allowed-domain list holds, whether or not the filter is on.
    bool MaySign(const std::string& address);
    // The page the view shows: the last address let through, or empty.
    const std::string& GetLocationUrl() const { return location_; }
    // Hands the page the view shows to the user's browser when it is an http or https page; 0 when
    // there is none such.
    int OpenInBrowser();

    // Whether the address's host is on the allowed-domain list (the host itself, without its first
    // label, or its last two labels). The address is parsed as the HTTP client parses it: only an
    // http or https address that names no user information has a host to judge. "javascript:"
    // addresses are allowed (they do nothing).
    virtual int IsUrlAllowed(const std::string& address);
    // Reads the allowed-domain list, lower-cased, into *list; the number of entries.
    virtual int LoadDomainList(std::vector<std::string>* list);

    // The navigation is about to happen: cancel = 1 stops it. Over-long addresses are cancelled,
    // and with the filter on those that IsUrlAllowed refuses.
    virtual void OnBeforeNavigate2(const std::string& address, int flags, const std::string& target,
                                   const std::string& postData, const std::string& headers, int* cancel);
    // A navigation that was let through: the view now shows the address and fetches it (a
    // "javascript:" address does nothing and leaves the page in place).
    virtual void OnNavigateComplete2(const std::string& address);

    // --- The page shown ---
    // The page's width (it is laid out again when it changes) and the height shown.
    void SetPageSize(int width, int height);
    // Copies the page, scrolled, into the whole canvas over a white ground: its worker drew it into
    // an image of its own, down to kMaxPageImageHeight pixels, and a scroll only copies rows. When
    // not even the error page could be laid out (no worker runs), the view writes its notice there
    // itself.
    void Paint(CanvasObject& canvas);
    // Shows markup the program holds (no fetch), as a page of the address, once a worker has laid
    // it out.
    void ShowHtml(const std::string& html, const std::string& base);
    // The user clicked the page at a point of the view: a link there is followed as a click.
    void ClickAt(int x, int y);
    // The wheel turned by notches (positive: away from the user, up the page).
    void Wheel(int notches);
    // Called whenever what Paint draws has changed (a page or picture came, a scroll).
    void SetOnChanged(std::function<void()> changed) { changed_ = std::move(changed); }
    // The links of the page's elements with that id, GBK like every text of the client (the
    // element's own link or that of the link round it).
    std::vector<std::string> LinksOfId(const std::string& id);
    // Whether the page is being fetched or laid out.
    bool IsLoading() const { return loading_ || layingOut_; }
    bool HasPage() const { return page_ != nullptr; }
    // Pictures of the page whose results (shown or failed) have not come back yet. The loader's
    // threads can have finished while their last results still wait in the window's queue.
    std::size_t PicturesDue() const { return picturesDue_; }
    // Why the last page is an error page, as the log says it; empty when it is not.
    const std::string& GetPageError() const { return pageError_; }
    // The same as the error page gives it, in the program's text (GBK); empty when it is none.
    const std::string& GetPageErrorText() const { return pageErrorText_; }
    int GetScroll() const { return scroll_; }
    int GetPageContentHeight() const;
    HtmlPageLoader& Loader() { return loader_; }
    // The view's own page for an address that could not be shown, and why (the program's text).
    static std::string ErrorPage(const std::string& address, const std::string& why);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A loaded page or picture that is never read is freed with its message.
    void OnDroppedMessage(const MSG& msg) override;

protected:
    // The navigation-error event: a page could not be shown (its fetch failed, or it failed in its
    // worker). The address, its frame (empty: a view has no frames) and the server's HTTP status
    // when it answered with an error (0 when it did not answer, or the page failed in its worker).
    // True cancels the view's own error page: the view is left empty. Nothing cancels it here.
    virtual bool NavigateErrorEvent(const std::string& address, const std::string& frame, int status);

private:
    void Navigate(const std::string& address, int flags, const std::string& target, const std::string& headers,
                  const std::string& postData, LinkOrigin origin);

    void StartLoad(const std::string& address);
    // The page shown from now on: UTF-8 markup whose address is base, laid out on a worker.
    void ShowDocument(const std::string& html, const std::string& base);
    // Lays the page out on a worker for the width and pictures of now, once the one under way is
    // back.
    void LayOutPage();
    void OnPageLoaded(std::unique_ptr<HtmlLoadResult> result);
    void OnPictureLoaded(std::unique_ptr<HtmlLoadResult> result);
    void OnPageLaidOut(std::unique_ptr<HtmlLayoutResult> result);
    // The pictures of those the page's worker asked for that are fetched: web addresses that the
    // page being shown names itself (platform/HtmlPictureNames.h), each once. Any other is
    // refused, and the log says so.
    std::vector<std::string> PicturesToFetch(const std::vector<std::string>& asked) const;
    // The layout under way is over its time: its result and the page's pictures are dropped and the
    // error page shown.
    void OnLayoutOverdue();
    // What failed, for the reason the error page gives.
    enum class PageFailure { kFetch, kRefused, kWorker, kLate };
    // The page failed (why: as the log says it): the navigation-error event, then the error page
    // unless the event cancelled it.
    void ShowErrorPage(const std::string& address, const std::string& why, int status, PageFailure failure);
    // The view's own page could not be laid out either (no worker runs): Paint writes its notice,
    // and nothing is laid out any more until the next page.
    void ShowNotice();
    void DrawNotice(CanvasObject& canvas) const;
    void ClampScroll();
    // Something Paint draws has changed: the owner is told.
    void Changed();

    bool filter_ = false;
    LinkOrigin origin_ = LinkOrigin::kProgram;
    std::string pendingPost_;
    std::string pendingHeaders_;
    HtmlPictures pictures_;
    // The page shown, as its worker drew it.
    std::unique_ptr<HtmlRenderedPage> page_;
    // The markup being shown, laid out again as pictures come and the width changes.
    std::string html_;
    std::string base_;
    bool layingOut_ = false;
    bool relayout_ = false;
    bool picturesAsked_ = false;
    HtmlPageLoader loader_;
    std::function<void()> changed_;
    std::string pageError_;
    std::string pageErrorText_;
    std::string notice_; // why, GBK; Paint writes it under kTextPageFailed when there is no page
    int generation_ = 0;
    std::size_t picturesDue_ = 0;
    int pageWidth_ = 300;
    int pageHeight_ = 200;
    int scroll_ = 0;
    bool loading_ = false;
    std::string domainListFile_;
    std::string location_;
};
