#include "framework/shell/NoticeDownload.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "net/ZekLog.h"
#include "platform/HttpGet.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"

namespace {

constexpr char kNotifyTag[] = "<notify>";
constexpr std::size_t kNotifyTagBytes = sizeof kNotifyTag - 1;

bool IsPlainHost(const std::string& host)
{
    if (host.empty()) {
        return false;
    }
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
    return "http://" + request.host + "/" + request.path;
}

bool DownloadNotice(NoticeRequest& request, const std::atomic<bool>* cancel)
{
    const std::string url = NoticeUrl(request);
    if (url.empty()) {
        ZekLog("the room's notice host is not a host name: no notice is fetched");
        return false;
    }
    const std::filesystem::path file = platform::NativePath(request.localFile);
    // The file is opened as the body begins, and kept (not truncated) until the copy is whole.
    std::fstream out;
    std::string head;
    bool checked = false;
    std::uintmax_t written = 0;
    const auto sink = [&](const std::uint8_t* data, std::size_t length) {
        if (!checked) {
            head.append(reinterpret_cast<const char*>(data), length);
            if (head.size() < kNotifyTagBytes) {
                return true;
            }
            if (!StartsWithNotifyTag(head)) {
                return false;
            }
            checked = true;
            if (!std::filesystem::exists(file)) {
                std::ofstream(file, std::ios::binary).close();
            }
            out.open(file, std::ios::in | std::ios::out | std::ios::binary);
            if (!out || !out.write(head.data(), static_cast<std::streamsize>(head.size()))) {
                return false;
            }
            written += head.size();
            return true;
        }
        if (!out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length))) {
            return false;
        }
        written += length;
        return true;
    };
    platform::HttpGetOptions options;
    options.cancel = cancel;
    std::string error;
    const platform::HttpGetResult result = platform::HttpGet(url, sink, options, &error);
    if (result != platform::HttpGetResult::kDone || !checked) {
        return false;
    }
    out.close();
    std::error_code ec;
    std::filesystem::resize_file(file, written, ec);
    if (!out.good() || ec) {
        return false;
    }
    request.done = true;
    return true;
}

void NoticeDownloadThread(NoticeRequest* request, const std::atomic<bool>* cancel)
{
    DownloadNotice(*request, cancel);
    if (IsWindow(request->window)) {
        PostMessage(request->window, WM_NOTICE_DOWNLOADED, reinterpret_cast<WPARAM>(request), 0);
    }
}
