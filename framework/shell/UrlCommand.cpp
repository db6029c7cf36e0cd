/*
 * Sorts an address by its scheme and either claims it or leaves it to normal navigation. The work
 * comes in two steps: Execute runs first and posts the command itself to the view for the two link
 * schemes, or deals with an app command at once; Open runs later, for a posted command, and does
 * the actual opening. The link's origin is fixed at construction and gates both steps.
 */
#include "framework/shell/UrlCommand.h"

#include <string_view>

#include "framework/core/CGameApp.h"
#include "framework/shell/CFixHtmlView.h"
#include "net/ZekLog.h"
#include "platform/AsciiText.h"
#include "platform/MessageLoop.h"

namespace {

constexpr const char* kOldScheme = "lqfold:";
constexpr const char* kNewScheme = "lqfnew:";
constexpr const char* kAppScheme = "lqfapp:";

} // namespace

UrlCommand::UrlCommand(CFixHtmlView& owner, std::string address, LinkOrigin origin)
    : owner_(owner), address_(std::move(address)), origin_(origin)
{
}

bool UrlCommand::StartsWith(const char* prefix) const
{
    return platform::StartsWithIgnoringAsciiCase(address_, prefix);
}

int UrlCommand::IsOldScheme() const
{
    return StartsWith(kOldScheme) ? 1 : 0;
}

int UrlCommand::IsNewScheme() const
{
    return StartsWith(kNewScheme) ? 1 : 0;
}

int UrlCommand::IsAboutBlank() const
{
    return platform::EqualsIgnoringAsciiCase(address_, "about:blank") ? 1 : 0;
}

int UrlCommand::IsHttp() const
{
    return StartsWith("http:") ? 1 : 0;
}

int UrlCommand::IsAppScheme() const
{
    return StartsWith(kAppScheme) ? 1 : 0;
}

int UrlCommand::Execute()
{
    // A page or the server wrote the address: one longer than any view navigates to is nothing of
    // ours, and the view refuses it.
    if (address_.size() > CFixHtmlView::kMaxAddressBytes) {
        return 0;
    }
    if (IsOldScheme() != 0 || IsNewScheme() != 0) {
        // The message carries a raw pointer to this object, so once posted_ is true the command
        // must stay alive until the view has handled it. A failed post still returns 1, but
        // posted_ stays false and no message owns the command.
        posted_ = PostMessage(owner_.GetSafeHwnd(), WM_HTML_APP_LINK, reinterpret_cast<WPARAM>(this), 0) != 0;
        return 1;
    }
    if (IsAppScheme() == 0) {
        return 0;
    }
    const auto is = [&](const char* word) {
        return platform::EqualsIgnoringAsciiCase(address_, std::string(kAppScheme) + "//" + word + "/");
    };
    const bool command = is("changeclothing") || is("becomemember") || is("memberclose");
    if (command && !MayAskLobby()) {
        ZekLog("a lobby command of a link the program followed for the page was not run");
        return 1;
    }
    CGameApp* app = GetApp();
    if (is("changeclothing")) {
        if (app != nullptr) {
            app->PostToLobbyFrame(kLobbyChangeClothing, static_cast<WPARAM>(app->GetUserId()), 0);
        }
        return 1;
    }
    if (is("becomemember")) {
        if (app != nullptr) {
            app->PostToLobbyFrame(kLobbyBecomeMember, static_cast<WPARAM>(app->GetUserId()), 0);
        }
        return 1;
    }
    return is("memberclose") ? 1 : 0;
}

bool UrlCommand::MayAskLobby() const
{
    return origin_ != LinkOrigin::kPage;
}

int UrlCommand::Open()
{
    CGameApp* app = GetApp();
    const std::string address = ToHttp();
    // All four conditions must hold for sign to be 1. MaySign is given the rewritten http address,
    // the same one that is opened below, not the address as the link spelled it.
    const int sign = app != nullptr && app->IsStandalone() == 0 && MayAskLobby() && owner_.MaySign(address) ? 1 : 0;
    if (IsNewScheme() != 0) {
        // An address the server or a page gives opens no browser by itself.
        if (origin_ != LinkOrigin::kUserClick) {
            ZekLog("a browser opens only on the user's click: the link was not opened");
            return 1;
        }
        if (owner_.IsFilterOn() && owner_.IsUrlAllowed(address) == 0) {
            ZekLog("a link to a host off the allowed-domain list was not opened");
            return 1;
        }
        if (app != nullptr) {
            app->OpenWebPage(address, sign);
        }
        return 1;
    }
    if (IsOldScheme() == 0) {
        return 1;
    }
    owner_.FollowLink(app != nullptr ? app->MakeSignUrl(address, sign) : address, origin_);
    return 1;
}

std::string UrlCommand::ToHttp() const
{
    const std::size_t colon = address_.find(':');
    return colon == std::string::npos ? "http" : "http" + address_.substr(colon);
}
