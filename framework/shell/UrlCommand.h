// UrlCommand: what a link in one of the client's web views means, decided when the view is about to
// navigate to it. The platform's own schemes are claimed: "lqfold:" (open the address in the view
// itself, signed for the lobby) and "lqfnew:" (open it in the user's browser) are posted to the
// view and opened from there; "lqfapp://<command>/" asks the lobby to show one of its windows.
// Only the program's own addresses (the server's, the lobby's) and the user's clicks may ask the
// lobby for anything, a window or a signature; a link the program follows for the page (an
// element clicked by id) runs no lobby command and is never signed.
// Anything not claimed is navigated normally, under the view's domain filter. Every scheme and
// command is compared ignoring case; an address only selects among these fixed actions, and every
// page it leads to is handed on as http.
// User-interface thread.
#pragma once

#include <string>

#include "framework/shell/CFixHtmlView.h"
#include "platform/WinMessages.h"

// Posted to the view with a UrlCommand (wParam) that the view then owns.
constexpr UINT WM_HTML_APP_LINK = WM_APP + 1465;
// Posted to the lobby's main frame with the own user id: show the clothing shop, the membership page.
constexpr UINT kLobbyChangeClothing = WM_APP + 1775;
constexpr UINT kLobbyBecomeMember = WM_APP + 1776;

class UrlCommand {
public:
    // The owner is the view that saw the address; it outlives the command. The origin is where
    // the address came from: it decides whether Open may sign it or open the user's browser.
    UrlCommand(CFixHtmlView& owner, std::string address, LinkOrigin origin = LinkOrigin::kProgram);
    virtual ~UrlCommand() = default;
    UrlCommand(const UrlCommand&) = delete;
    UrlCommand& operator=(const UrlCommand&) = delete;

    virtual int IsOldScheme() const; // "lqfold:"
    virtual int IsNewScheme() const; // "lqfnew:"
    virtual int IsAboutBlank() const;
    virtual int IsHttp() const;
    virtual int IsAppScheme() const; // "lqfapp:"
    // 1 when the command takes the link (the view then cancels the navigation), else 0; an address
    // longer than CFixHtmlView::kMaxAddressBytes is never taken. An old or
    // new scheme posts the command to the view (IsPosted tells whether the post was taken: the
    // command then belongs to that message); an app command does its action at once, or nothing
    // when its link's origin may not ask the lobby.
    virtual int Execute();
    // For a posted command: a new scheme opens ToHttp in the user's browser, an old one navigates
    // the view to it, keeping the link's origin. The signature is added (when the client has a
    // lobby) only to an address whose origin may ask the lobby and whose host the view's domain
    // list holds (the browser then gets it through a private page, never on a command line); the
    // browser opens only for the user's click and, with the view's filter on, only to a listed
    // host. Returns 1.
    virtual int Open();
    // The address with everything before its first ':' replaced by "http"; "http" without a ':'.
    virtual std::string ToHttp() const;

    const std::string& GetAddress() const { return address_; }
    bool IsPosted() const { return posted_; }

private:
    bool StartsWith(const char* prefix) const;
    // Whether the link's origin may ask the lobby for a window or a signature.
    bool MayAskLobby() const;

    CFixHtmlView& owner_;
    std::string address_;
    LinkOrigin origin_;
    bool posted_ = false;
};
