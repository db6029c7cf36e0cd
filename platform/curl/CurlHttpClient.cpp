/*
 * Sends one HTTP POST through libcurl, blocking until it ends, and sorts the outcome into an
 * HttpResult. HttpPostRequest sets up the handle and headers; during the transfer libcurl calls
 * Collect for each piece of the answer's body and, if the caller gave a cancel flag, Cancelled to
 * ask whether to stop. Both callbacks work on objects that must outlive curl_easy_perform.
 */
#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/HttpClient.h"
#include "platform/WebAddress.h"

namespace platform {

namespace {

void SetError(std::string* error, std::string text)
{
    if (error != nullptr) {
        *error = std::move(text);
    }
}

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Where Collect puts the body and how many bytes it may hold in total.
struct Collected {
    std::string* body = nullptr;
    std::size_t limit = 0;
};

size_t Collect(char* data, size_t size, size_t count, void* user)
{
    auto* collected = static_cast<Collected*>(user);
    const size_t length = size * count;
    // The body never exceeds the limit, so the subtraction cannot wrap. With a limit of 100 and 90
    // bytes held, 10 more are taken but 11 are refused whole, and the request ends as Failed.
    if (length > collected->limit - collected->body->size()) {
        return 0; // anything short of length ends the transfer
    }
    collected->body->append(data, length);
    return length;
}

// The progress callback: non-zero ends the transfer.
int Cancelled(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

} // namespace

HttpResult HttpPostRequest(const HttpPost& post, HttpAnswer* answer, std::string* error)
{
    HttpAnswer got;
    if (!IsWebUrl(post.url)) {
        SetError(error, "not an http or https address");
        return HttpResult::NoRequest;
    }
    InitCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        SetError(error, "no request could be made");
        return HttpResult::NoRequest;
    }
    CURL* c = curl.get();
    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const std::string& line : post.headers) {
        // On failure the old list is unchanged and still owned by headers, which frees it on
        // return.
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown == nullptr) {
            SetError(error, "no request could be made");
            return HttpResult::NoRequest;
        }
        // The grown list contains the old one and usually has the same head, so ownership is given
        // up first; a plain reset would free the nodes still in use.
        headers.release();
        headers.reset(grown);
    }
    curl_easy_setopt(c, CURLOPT_URL, post.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed: the caller gets the 3xx status as the answer.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying the bytes, so post.body must stay unchanged until
    // the transfer ends. The explicit size lets the body contain zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, post.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post.body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Collect);
    Collected collected{&got.body, post.maxAnswerBytes};
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &collected);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, post.connectTimeoutS);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, post.transferTimeoutS);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (post.cancel != nullptr) {
        // libcurl asks at least once a second, whether anything moves or not.
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Cancelled);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, post.cancel.get());
        // libcurl calls the progress callback only when this option is 0.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }
    const CURLcode result = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &got.status);
    // Filled in before the result is judged, so a failed request still hands over the part of the
    // body that arrived.
    if (answer != nullptr) {
        *answer = std::move(got);
    }
    switch (result) {
    case CURLE_OK:
        // Any HTTP status counts as answered, 404 and 500 included; the caller has to look at the
        // status.
        return HttpResult::Answered;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    // libcurl reports both time limits with this code, so a transfer that runs too long after
    // connecting also counts as NoConnection.
    case CURLE_OPERATION_TIMEDOUT:
        SetError(error, std::string("no connection: ") + curl_easy_strerror(result));
        return HttpResult::NoConnection;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        SetError(error, std::string("no request: ") + curl_easy_strerror(result));
        return HttpResult::NoRequest;
    // Cancelled requests and answers over the size limit end up here.
    default:
        SetError(error, std::string("the request failed: ") + curl_easy_strerror(result));
        return HttpResult::Failed;
    }
}

} // namespace platform
