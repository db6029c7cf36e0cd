/*
 * Forwards the advert bar's page calls to an embedded web view, which Create first makes as a
 * child of the application's main window.
 */
#include "framework/panel/AdvertHtmlPage.h"

#include "framework/core/CGameApp.h"

bool AdvertHtmlPage::Create(const char* name, const RECT& rect)
{
    (void)name;
    CGameApp* app = GetApp();
    if (app == nullptr || app->GetMainWindow() == 0) {
        return false;
    }
    return view_.CreateChild(app->GetMainWindow(), rect);
}

void AdvertHtmlPage::Navigate(const std::string& address)
{
    view_.NavigatePost(address, 0, "", "", nullptr, 0);
}

void AdvertHtmlPage::Refresh()
{
    const std::string shown = view_.GetLocationUrl();
    // An empty location means there is no page to load again.
    if (!shown.empty()) {
        Navigate(shown);
    }
}

void AdvertHtmlPage::Move(const RECT& rect)
{
    view_.MoveWindow(rect);
    view_.SetPageSize(rect.right - rect.left, rect.bottom - rect.top);
}
