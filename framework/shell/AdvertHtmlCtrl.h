// AdvertHtmlCtrl: the web view of the advert bar. Before each navigation the address becomes a
// UrlCommand, which claims the platform's own link schemes; posted commands come back to the view
// as WM_HTML_APP_LINK and are opened from there. What no command claims goes to the domain filter.
// User-interface thread.
#pragma once

#include <string>

#include "framework/shell/CHtmlCtrl.h"

class UrlCommand;

class AdvertHtmlCtrl : public CHtmlCtrl {
public:
    AdvertHtmlCtrl() = default;
    ~AdvertHtmlCtrl() override;

    // Clicks every element of the page shown whose id is exactly the text: each one's link is
    // followed as the page's own (never signed, never in the browser). Nothing without a page.
    virtual void ClickElementById(const std::string& id);
    // A page failed to load: cancel = 0 lets the view show its own error page.
    virtual void OnNavigateError(const std::string& address, const std::string& frame, int status, int* cancel);

    void OnBeforeNavigate2(const std::string& address, int flags, const std::string& target,
                           const std::string& postData, const std::string& headers, int* cancel) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A posted command that is never read is freed with its message.
    void OnDroppedMessage(const MSG& msg) override;

protected:
    // The navigation-error event's entry: its address, frame and status go to OnNavigateError, and
    // its cancel answers the event.
    bool NavigateErrorEvent(const std::string& address, const std::string& frame, int status) override;
};
