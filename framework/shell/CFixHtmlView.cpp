#include "framework/shell/CFixHtmlView.h"

#include <cstring>
#include <string_view>

#include "engine/core/EngineFiles.h"
#include "framework/core/CGameApp.h"
#include "framework/core/FrameworkUtils.h"
#include "net/CZekCipher.h"
#include "net/ZekLog.h"
#include "net/ZekStageHeader.h"
#include "platform/AsciiText.h"
#include "platform/WebAddress.h"

namespace {

constexpr std::uint32_t kDecipher = kZekMethodAes | 0x2;

bool Listed(const std::vector<std::string>& list, std::string_view name)
{
    for (const std::string& entry : list) {
        if (entry == name) {
            return true;
        }
    }
    return false;
}

// The host an address reaches, as the HTTP client parses it, when it is an http or https address
// that names no user and whose host is a plain name or IPv4 address; empty otherwise. User
// information is refused whole: what a reader takes for the host may stand in front of an '@'.
std::string JudgedHost(const std::string& address)
{
    platform::WebAddress parsed;
    if (!platform::ParseWebAddress(address, &parsed) || parsed.hasUserInfo ||
        (parsed.scheme != "http" && parsed.scheme != "https")) {
        return {};
    }
    for (const char c : parsed.host) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-')) {
            return {};
        }
    }
    return parsed.host;
}

// Whether the list holds the address's host itself, the host without its first label, or its last
// two labels.
bool HostListed(const std::vector<std::string>& list, const std::string& address)
{
    const std::string host = JudgedHost(address);
    if (host.empty()) {
        return false;
    }
    if (Listed(list, host)) {
        return true;
    }
    const std::size_t firstDot = host.find('.');
    if (firstDot != std::string::npos && Listed(list, std::string_view(host).substr(firstDot + 1))) {
        return true;
    }
    const std::size_t lastDot = host.rfind('.');
    if (lastDot == std::string::npos || lastDot == 0) {
        return false;
    }
    const std::size_t before = host.rfind('.', lastDot - 1);
    return Listed(list, std::string_view(host).substr(before == std::string::npos ? 0 : before + 1));
}

} // namespace

CFixHtmlView::~CFixHtmlView()
{
    // The workers post to the window: they end before it goes.
    loader_.Stop();
    Destroy();
}

void CFixHtmlView::NavigatePost(const std::string& address, int flags, const std::string& target,
                                const std::string& headers, const void* postData, std::size_t postLength)
{
    std::string data;
    if (postData != nullptr) {
        const char* bytes = static_cast<const char*>(postData);
        data.assign(bytes, postLength != 0 ? postLength : std::strlen(bytes));
    }
    Navigate(address, flags, target, headers, data, LinkOrigin::kProgram);
}

void CFixHtmlView::FollowLink(const std::string& address, LinkOrigin origin)
{
    Navigate(address, 0, "", "", "", origin);
}

void CFixHtmlView::Navigate(const std::string& address, int flags, const std::string& target,
                            const std::string& headers, const std::string& postData, LinkOrigin origin)
{
    const LinkOrigin outer = origin_;
    origin_ = origin;
    int cancel = 0;
    OnBeforeNavigate2(address, flags, target, postData, headers, &cancel);
    origin_ = outer;
    if (cancel == 0) {
        pendingPost_ = postData;
        pendingHeaders_ = headers;
        OnNavigateComplete2(address);
        pendingPost_.clear();
        pendingHeaders_.clear();
    }
}

bool CFixHtmlView::MaySign(const std::string& address)
{
    return platform::IsWebUrl(address) && IsUrlAllowed(address) != 0;
}

int CFixHtmlView::OpenInBrowser()
{
    CGameApp* app = GetApp();
    if (app == nullptr || !platform::IsWebUrl(location_)) {
        return 0;
    }
    app->OpenWebPage(location_, 0);
    return 1;
}

int CFixHtmlView::IsUrlAllowed(const std::string& address)
{
    if (platform::StartsWithIgnoringAsciiCase(address, "javascript:")) {
        return 1;
    }
    if (JudgedHost(address).empty()) {
        return 0;
    }
    std::vector<std::string> list;
    if (LoadDomainList(&list) == 0) {
        return 0;
    }
    return HostListed(list, address) ? 1 : 0;
}

int CFixHtmlView::LoadDomainList(std::vector<std::string>* list)
{
    list->clear();
    const CGameApp* app = GetApp();
    const std::uint8_t* key = app != nullptr ? app->GetKeyTable().Entry(kAdvertDomainKeyEntry) : nullptr;
    if (key == nullptr) {
        ZekLog("the key file has no entry %zu for the advert domain list", kAdvertDomainKeyEntry);
        return 0;
    }
    const auto file = ReadWholeFile(domainListFile_);
    if (!file) {
        return 0;
    }
    // A trailing partial record is not a domain.
    for (std::size_t at = 0; at + kDomainRecordBytes <= file->size(); at += kDomainRecordBytes) {
        std::uint8_t record[kDomainRecordBytes];
        std::size_t written = 0;
        if (CZekCipher().Transform(key, 128, reinterpret_cast<const std::uint8_t*>(file->data()) + at,
                                   kDomainRecordBytes, record, sizeof record, &written, kDecipher) == 0) {
            return 0;
        }
        std::size_t length = 0;
        while (length < kDomainRecordBytes && record[length] != 0) {
            ++length;
        }
        list->push_back(platform::AsciiLowered(std::string_view(reinterpret_cast<const char*>(record), length)));
    }
    return static_cast<int>(list->size());
}

void CFixHtmlView::OnBeforeNavigate2(const std::string& address, int flags, const std::string& target,
                                     const std::string& postData, const std::string& headers, int* cancel)
{
    (void)flags, (void)target, (void)postData, (void)headers;
    if (address.size() > kMaxAddressBytes) {
        ZekLog("a navigation to an address of %zu bytes was refused", address.size());
        *cancel = 1;
        return;
    }
    if (filter_ && IsUrlAllowed(address) == 0) {
        *cancel = 1;
    }
}

void CFixHtmlView::OnNavigateComplete2(const std::string& address)
{
    if (platform::StartsWithIgnoringAsciiCase(address, "javascript:")) {
        return;
    }
    location_ = address;
    // The page's pictures and every redirect on the way are held to the list the page was let
    // through by, as the list reads now.
    if (filter_) {
        std::vector<std::string> list;
        LoadDomainList(&list);
        loader_.SetAddressFilter([list](const std::string& url) { return HostListed(list, url); });
    } else {
        loader_.SetAddressFilter(nullptr);
    }
    StartLoad(address);
}
