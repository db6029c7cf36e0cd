// CFixHtmlView: the navigation side of one of the client's web views. No browser is embedded: the
// view keeps what the system decides about a navigation and remembers the page it lets through as
// the page it shows; only when the user asks (OpenInBrowser) does that page go to the user's
// browser, so that no advert or server-named page ever opens a browser by itself. With the filter
// on, a navigation is let through only to hosts on the allowed-domain list, a file of 64-byte
// records, each one domain name enciphered with AES-128 under entry kAdvertDomainKeyEntry of the
// key file; the list is read again at every check, and without it (or the key) everything is
// refused. Addresses come from pages and the server: longer ones than kMaxAddressBytes are refused.
//
// A window of the user-interface thread, so that messages can be posted to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Window.h"

// The key file's entry that deciphers the allowed-domain list.
constexpr std::size_t kAdvertDomainKeyEntry = 4;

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
    // label, or its last two labels); "javascript:" addresses are allowed, an empty host never.
    virtual int IsUrlAllowed(const std::string& address);
    // Reads the allowed-domain list, lower-cased, into *list; the number of entries.
    virtual int LoadDomainList(std::vector<std::string>* list);

    // The navigation is about to happen: cancel = 1 stops it. Over-long addresses are cancelled,
    // and with the filter on those that IsUrlAllowed refuses.
    virtual void OnBeforeNavigate2(const std::string& address, int flags, const std::string& target,
                                   const std::string& postData, const std::string& headers, int* cancel);
    // A navigation that was let through: the view now shows the address ("javascript:" runs in
    // the page shown and leaves it in place).
    virtual void OnNavigateComplete2(const std::string& address);

private:
    void Navigate(const std::string& address, int flags, const std::string& target, const std::string& headers,
                  const std::string& postData, LinkOrigin origin);

    bool filter_ = false;
    LinkOrigin origin_ = LinkOrigin::kProgram;
    std::string domainListFile_;
    std::string location_;
};
