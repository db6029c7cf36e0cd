/*
 * Splits navigations between URL commands and ordinary page loads, and carries a posted command's
 * ownership through the message queue. A non-zero Execute cancels the navigation, and a posted
 * command then belongs to its message's wParam. Either WindowProc opens and frees it or
 * OnDroppedMessage frees it unopened.
 */
#include "framework/shell/AdvertHtmlCtrl.h"

#include <memory>

#include "framework/shell/UrlCommand.h"

AdvertHtmlCtrl::~AdvertHtmlCtrl()
{
    // Virtual calls made from here still reach this class's OnDroppedMessage; from a base
    // destructor they no longer would.
    Destroy();
}

void AdvertHtmlCtrl::ClickElementById(const std::string& id)
{
    // The program clicks, not the user: the links are followed as the page's own.
    for (const std::string& link : LinksOfId(id)) {
        // LinksOfId returned copies, so a link that replaces the page leaves this loop intact.
        FollowLink(link, LinkOrigin::kPage);
    }
}

void AdvertHtmlCtrl::OnNavigateError(const std::string& address, const std::string& frame, int status, int* cancel)
{
    (void)address, (void)frame, (void)status;
    *cancel = 0;
}

bool AdvertHtmlCtrl::NavigateErrorEvent(const std::string& address, const std::string& frame, int status)
{
    int cancel = 0;
    OnNavigateError(address, frame, status, &cancel);
    return cancel != 0;
}

void AdvertHtmlCtrl::OnBeforeNavigate2(const std::string& address, int flags, const std::string& target,
                                       const std::string& postData, const std::string& headers, int* cancel)
{
    // The origin is read now because Navigate restores the outer one once this call returns.
    auto command = std::make_unique<UrlCommand>(*this, address, GetNavigationOrigin());
    if (command->Execute() != 0) {
        *cancel = 1;
        if (command->IsPosted()) {
            static_cast<void>(command.release()); // the posted message owns it now
        }
        return;
    }
    command.reset();
    CHtmlCtrl::OnBeforeNavigate2(address, flags, target, postData, headers, cancel);
}

LRESULT AdvertHtmlCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HTML_APP_LINK) {
        std::unique_ptr<UrlCommand> command(reinterpret_cast<UrlCommand*>(wParam));
        if (command) {
            command->Open();
        }
        return 0;
    }
    return CHtmlCtrl::WindowProc(message, wParam, lParam);
}

void AdvertHtmlCtrl::OnDroppedMessage(const MSG& msg)
{
    if (msg.message == WM_HTML_APP_LINK) {
        // The cast must name the real type, so that UrlCommand's destructor runs.
        delete reinterpret_cast<UrlCommand*>(msg.wParam);
        return;
    }
    CHtmlCtrl::OnDroppedMessage(msg);
}
