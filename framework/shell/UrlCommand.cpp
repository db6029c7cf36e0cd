#include "framework/shell/UrlCommand.h"

#include <string_view>

#include "framework/core/CGameApp.h"
#include "framework/shell/CFixHtmlView.h"
#include "platform/AsciiText.h"
#include "platform/MessageLoop.h"

namespace {

constexpr const char* kOldScheme = "lqfold:";
constexpr const char* kNewScheme = "lqfnew:";
constexpr const char* kAppScheme = "lqfapp:";

} // namespace

UrlCommand::UrlCommand(CFixHtmlView& owner, std::string address) : owner_(owner), address_(std::move(address)) {}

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
        posted_ = PostMessage(owner_.GetSafeHwnd(), WM_HTML_APP_LINK, reinterpret_cast<WPARAM>(this), 0) != 0;
        return 1;
    }
    if (IsAppScheme() == 0) {
        return 0;
    }
    const auto is = [&](const char* word) {
        return platform::EqualsIgnoringAsciiCase(address_, std::string(kAppScheme) + "//" + word + "/");
    };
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

int UrlCommand::Open()
{
    CGameApp* app = GetApp();
    const std::string address = ToHttp();
    const int sign = app != nullptr && app->IsStandalone() == 0 ? 1 : 0;
    if (IsNewScheme() != 0) {
        if (app != nullptr) {
            app->OpenWebPage(address, sign);
        }
    } else if (IsOldScheme() != 0) {
        owner_.NavigatePost(app != nullptr ? app->MakeSignUrl(address, sign) : address, 0, "", "", nullptr, 0);
    }
    return 1;
}

std::string UrlCommand::ToHttp() const
{
    const std::size_t colon = address_.find(':');
    return colon == std::string::npos ? "http" : "http" + address_.substr(colon);
}
