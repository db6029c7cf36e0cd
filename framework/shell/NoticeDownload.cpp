/*
 * Builds a notice's address from a checked host, gathers the page in memory and writes the local
 * file only after the transfer has ended well. The size cap and the tag are tested while the bytes
 * arrive, so that the sink can stop a transfer early. The thread body posts the request back
 * whether or not the download worked, so the done flag alone tells the two apart.
 */
#include "framework/shell/NoticeDownload.h"

#include <cstddef>
#include <cstdint>

#include "engine/core/EngineFiles.h"
#include "net/ZekLog.h"
#include "platform/HttpGet.h"
#include "platform/MessageLoop.h"

namespace {

constexpr char kNotifyTag[] = "<notify>";
constexpr std::size_t kNotifyTagBytes = sizeof kNotifyTag - 1;

bool IsPlainHost(const std::string& host)
{
    if (host.empty()) {
        return false;
    }
    // Only the first colon splits: "a.b:80:1" leaves the port "80:1", whose own colon fails the
    // digit test. Without a colon, npos makes substr take the whole host.
    const std::size_t colon = host.find(':');
    const std::string name = host.substr(0, colon);
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!ok) {
            return false;
        }
    }
    if (colon == std::string::npos) {
        return true;
    }
    const std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5) {
        return false;
    }
    for (char c : port) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool StartsWithNotifyTag(const std::string& head)
{
    if (head.size() < kNotifyTagBytes) {
        return false;
    }
    for (std::size_t i = 0; i < kNotifyTagBytes; ++i) {
        const char c = head[i] >= 'A' && head[i] <= 'Z' ? static_cast<char>(head[i] - 'A' + 'a') : head[i];
        if (c != kNotifyTag[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string NoticeUrl(const NoticeRequest& request)
{
    if (!IsPlainHost(request.host)) {
        return {};
    }
    const bool slash = !request.path.empty() && request.path.front() == '/';
    return "http://" + request.host + (slash ? "" : "/") + request.path;
}

bool DownloadNotice(NoticeRequest& request, const std::atomic<bool>* cancel)
{
    const std::string url = NoticeUrl(request);
    if (url.empty()) {
        ZekLog("the room's notice host is not a host name: no notice is fetched");
        return false;
    }
    std::string body;
    bool tooLong = false;
    const auto sink = [&](const std::uint8_t* data, std::size_t length) {
        // The body never grows past the cap, so this subtraction cannot wrap. With 8000 bytes
        // held, 192 more still fit and 193 set tooLong.
        if (length > kMaxNoticeBytes - body.size()) {
            tooLong = true;
            return false;
        }
        body.append(reinterpret_cast<const char*>(data), length);
        // Anything but a notice is dropped as soon as its first bytes show it.
        return body.size() < kNotifyTagBytes || StartsWithNotifyTag(body);
    };
    platform::HttpGetOptions options;
    options.cancel = cancel;
    std::string error;
    const platform::HttpGetResult result = platform::HttpGet(url, sink, options, &error);
    if (tooLong) {
        ZekLog("the room notice is longer than %zu bytes: dropped", kMaxNoticeBytes);
        return false;
    }
    // The tag is tested again because the sink lets a body shorter than the tag pass: a page of
    // just "<not" arrives whole and is refused here.
    if (result != platform::HttpGetResult::kDone || !StartsWithNotifyTag(body)) {
        return false;
    }
    if (WriteWholeFile(request.localFile, body.data(), body.size()) == 0) {
        ZekLog("the room notice could not be stored");
        return false;
    }
    request.done = true;
    return true;
}

void NoticeDownloadThread(NoticeRequest* request, const std::atomic<bool>* cancel)
{
    DownloadNotice(*request, cancel);
    // The posted message carries the request's own address, so it must outlive this thread;
    // nothing here touches it after the post.
    if (IsWindow(request->window)) {
        PostMessage(request->window, WM_NOTICE_DOWNLOADED, reinterpret_cast<WPARAM>(request), 0);
    }
}
