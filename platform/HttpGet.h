// HttpGet: reading a page over HTTP or HTTPS, standing in for the internet session's URL reads
// (the room notices, the web views' pages and pictures). Only http and https URLs are fetched, and a redirect is
// followed only to another http or https URL, so a URL from outside never reads a local file or speaks another
// protocol, and each redirect's address may be judged by the caller before it is followed. The body is handed over
// in pieces as it arrives; the reader may stop the transfer.
//
// Backend: platform/curl/CurlHttpClient.cpp (libcurl).
// Any thread; one call blocks its thread until the transfer has ended.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct HttpGetOptions {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    int maxRedirects = 5;
    // When given, a redirect is followed only to an address it allows (called on the fetching
    // thread, before anything is sent there); a refused one ends the transfer in kRefusedUrl.
    std::function<bool(const std::string& url)> mayFollow;
    // Ends the transfer soon after it is set (the program is closing); may be null.
    const std::atomic<bool>* cancel = nullptr;
    // POST the data instead of a GET (a web view's form); the header lines ("Name: value") go
    // with either.
    bool post = false;
    std::string postData;
    std::vector<std::string> headers;
    // When given, the answer's content type (empty when it names none).
    std::string* contentType = nullptr;
    // When given, the HTTP status of the last answer (0 when none came).
    long* status = nullptr;
};

enum class HttpGetResult {
    kDone,       // the whole body was handed to the reader
    kRefusedUrl, // not an http or https URL, or a redirect mayFollow refused
    kStopped,    // the reader asked to stop, or the cancel flag was set
    kFailed,     // name lookup, connect, time-out, an HTTP status of 400 or above, a redirect (a 3xx) that
                 // names no address, a broken transfer
};

// Takes the next piece of the body; false stops the transfer.
using HttpBodySink = std::function<bool(const std::uint8_t* data, std::size_t length)>;

// GETs url (ASCII) and hands its body to sink. *error (when given) says why it did not end in kDone.
HttpGetResult HttpGet(const std::string& url, const HttpBodySink& sink, const HttpGetOptions& options = {},
                      std::string* error = nullptr);

} // namespace platform
