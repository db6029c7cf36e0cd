#include <curl/curl.h>

#include <mutex>

#include "platform/HttpGet.h"

namespace platform {

namespace {

struct Transfer {
    const HttpBodySink* sink = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    bool stoppedByReader = false;
};

void GlobalInitOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t length = size * count;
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
    Transfer transfer{&sink, options.cancel, false};
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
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
    const CURLcode code = curl_easy_perform(curl);
    if (options.contentType != nullptr) {
        const char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        *options.contentType = type != nullptr ? type : "";
    }
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    if (code == CURLE_OK) {
        return HttpGetResult::kDone;
    }
    if (transfer.stoppedByReader || code == CURLE_ABORTED_BY_CALLBACK) {
        return Fail(error, HttpGetResult::kStopped, "stopped");
    }
    return Fail(error, HttpGetResult::kFailed, message[0] != '\0' ? message : curl_easy_strerror(code));
}

} // namespace platform
