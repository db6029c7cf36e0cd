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

namespace {

constexpr std::uint32_t kDecipher = kZekMethodAes | 0x2;

// The host the address names, once "http://" is off and it is cut before its first '/': the
// authority ends at the first '?', '#' or '\' too (a browser reads no host past them), the user
// part up to its last '@' and the port after ':' are not the host. Lower-cased.
std::string HostOf(std::string_view s)
{
    s = s.substr(0, s.find_first_of("?#\\"));
    const std::size_t at = s.rfind('@');
    if (at != std::string_view::npos) {
        s.remove_prefix(at + 1);
    }
    return platform::AsciiLowered(s.substr(0, s.find(':')));
}

bool Listed(const std::vector<std::string>& list, std::string_view name)
{
    for (const std::string& entry : list) {
        if (entry == name) {
            return true;
        }
    }
    return false;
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
    return IsWebUrl(address) && !platform::StartsWithIgnoringAsciiCase(address, "javascript:") &&
           IsUrlAllowed(address) != 0;
}

int CFixHtmlView::OpenInBrowser()
{
    CGameApp* app = GetApp();
    if (app == nullptr || !IsWebUrl(location_)) {
        return 0;
    }
    app->OpenWebPage(location_, 0);
    return 1;
}

int CFixHtmlView::IsUrlAllowed(const std::string& address)
{
    std::string_view s(address);
    if (platform::StartsWithIgnoringAsciiCase(s, "http://")) {
        s.remove_prefix(7);
    }
    s = s.substr(0, s.find('/'));
    if (s.empty()) {
        return 0;
    }
    if (platform::StartsWithIgnoringAsciiCase(s, "javascript:")) {
        return 1;
    }
    std::vector<std::string> list;
    if (LoadDomainList(&list) == 0) {
        return 0;
    }
    const std::string host = HostOf(s);
    if (host.empty()) {
        return 0;
    }
    if (Listed(list, host)) {
        return 1;
    }
    const std::size_t firstDot = host.find('.');
    if (firstDot != std::string::npos && Listed(list, std::string_view(host).substr(firstDot + 1))) {
        return 1;
    }
    const std::size_t lastDot = host.rfind('.');
    if (lastDot == std::string::npos || lastDot == 0) {
        return 0;
    }
    const std::size_t before = host.rfind('.', lastDot - 1);
    return Listed(list, std::string_view(host).substr(before == std::string::npos ? 0 : before + 1)) ? 1 : 0;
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
    StartLoad(address);
}
