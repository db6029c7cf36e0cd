#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "platform/HttpGet.h"

namespace platform {

namespace {

struct Transfer {
    CURL* curl = nullptr;
    const HttpBodySink* sink = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    bool stoppedByReader = false;
};

// One rule tells a redirect, for its body and for what follows it: an answer of a 3xx status. Its
// body is nobody's page, and its target is the address libcurl makes of its Location, or none.
bool IsRedirect(CURL* curl)
{
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status / 100 == 3;
}

// The address a redirect sends the transfer to (absolute), or null when it names none.
const char* RedirectTarget(CURL* curl)
{
    const char* next = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || next == nullptr || *next == '\0') {
        return nullptr;
    }
    return next;
}

void GlobalInitOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t length = size * count;
    // A redirect's own body is nobody's page.
    if (IsRedirect(transfer->curl)) {
        return length;
    }
    if (!(*transfer->sink)(reinterpret_cast<const std::uint8_t*>(data), length)) {
        transfer->stoppedByReader = true;
        return 0; // anything short of length ends the transfer
    }
    return length;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* transfer = static_cast<Transfer*>(user);
    return transfer->cancel != nullptr && transfer->cancel->load() ? 1 : 0;
}

// The transfer, as curl_easy_perform does it, looking at the cancel flag every few milliseconds
// while it waits: libcurl's own wait between two calls of the progress function can last a second,
// and the window's close waits for the transfers it ends.
CURLcode Perform(CURL* curl, const std::atomic<bool>* cancel)
{
    constexpr int kCancelLookMs = 20;
    CURLM* multi = curl_multi_init();
    if (multi == nullptr || curl_multi_add_handle(multi, curl) != CURLM_OK) {
        if (multi != nullptr) {
            curl_multi_cleanup(multi);
        }
        return curl_easy_perform(curl);
    }
    CURLcode code = CURLE_OK;
    bool cancelled = false;
    for (int running = 1; running > 0;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            break;
        }
        if (cancel != nullptr && cancel->load()) {
            cancelled = true;
            break;
        }
        if (curl_multi_poll(multi, nullptr, 0, kCancelLookMs, nullptr) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
    }
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
            code = message->data.result;
        }
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return cancelled ? CURLE_ABORTED_BY_CALLBACK : code;
}

bool IsWebScheme(const std::string& url)
{
    auto startsWith = [&url](const char* prefix) {
        const std::string p = prefix;
        if (url.size() < p.size()) {
            return false;
        }
        for (std::size_t i = 0; i < p.size(); ++i) {
            const char c = url[i];
            const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            if (lower != p[i]) {
                return false;
            }
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

HttpGetResult Fail(std::string* error, HttpGetResult result, const std::string& why)
{
    if (error != nullptr) {
        *error = why;
    }
    return result;
}

} // namespace

// Redirects are followed here rather than by libcurl, so that each address is judged (its scheme,
// and the caller's mayFollow) before anything is sent to it. As libcurl would, a POST answered by
// 301, 302 or 303 goes on as a GET, and the time-out covers the whole chain.
HttpGetResult HttpGet(const std::string& url, const HttpBodySink& sink, const HttpGetOptions& options,
                      std::string* error)
{
    if (!IsWebScheme(url)) {
        return Fail(error, HttpGetResult::kRefusedUrl, "not an http or https URL");
    }
    GlobalInitOnce();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        return Fail(error, HttpGetResult::kFailed, "no transfer could be made");
    }
    Transfer transfer{curl, &sink, options.cancel, false};
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Several threads may fetch at once: no signals for the name lookup's time-out.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    if (options.post) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(options.postData.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, options.postData.c_str());
    }
    curl_slist* headers = nullptr;
    for (const std::string& line : options.headers) {
        // A line break would start a header (or a request) of its own.
        if (line.find_first_of("\r\n") == std::string::npos) {
            headers = curl_slist_append(headers, line.c_str());
        }
    }
    if (headers != nullptr) {
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.totalTimeoutMs);
    std::string address = url;
    std::string refused;
    std::string failed;
    CURLcode code = CURLE_OK;
    for (int redirects = 0;; ++redirects) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(left, 1)));
        curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
        code = Perform(curl, options.cancel);
        if (code != CURLE_OK || !IsRedirect(curl)) {
            break;
        }
        const char* next = RedirectTarget(curl);
        if (next == nullptr) {
            failed = "redirected to no address";
            break;
        }
        if (redirects >= options.maxRedirects) {
            failed = "more than " + std::to_string(options.maxRedirects) + " redirects";
            break;
        }
        if (!IsWebScheme(next)) {
            failed = "redirected to an address that is not http or https";
            break;
        }
        if (options.mayFollow && !options.mayFollow(next)) {
            refused = "redirected to an address that is not followed";
            break;
        }
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (options.post && status != 307 && status != 308) {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }
        address = next;
    }
    if (options.status != nullptr) {
        *options.status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, options.status);
    }
    if (options.contentType != nullptr) {
        const char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        *options.contentType = type != nullptr ? type : "";
    }
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    if (!refused.empty()) {
        return Fail(error, HttpGetResult::kRefusedUrl, refused);
    }
    if (!failed.empty()) {
        return Fail(error, HttpGetResult::kFailed, failed);
    }
    if (code == CURLE_OK) {
        return HttpGetResult::kDone;
    }
    if (transfer.stoppedByReader || code == CURLE_ABORTED_BY_CALLBACK) {
        return Fail(error, HttpGetResult::kStopped, "stopped");
    }
    return Fail(error, HttpGetResult::kFailed, message[0] != '\0' ? message : curl_easy_strerror(code));
}

} // namespace platform
