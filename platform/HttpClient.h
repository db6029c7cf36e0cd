// Sending a request body to a web server with POST, as the internet session's HTTP request does:
// the caller's header lines, the body as it stands, the status code and the whole answer back.
// Only http and https URLs are spoken, redirections are not followed and the URL is handed on as
// given (ASCII), so no setting can make the request read or write a local file. Blocking; any
// thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct HttpPost {
    std::string url;                  // http:// or https://, host, port, path and query
    std::vector<std::string> headers; // "Name: value" lines
    std::string body;
    long connectTimeoutS = 30;
    long transferTimeoutS = 120;
    // An answer body longer than this ends the transfer (Failed): a server decides nothing about
    // how much the client keeps.
    std::size_t maxAnswerBytes = 1024 * 1024;
    // Once it holds true, the transfer ends within about a second (Failed): the owner that goes
    // away need not wait out the time-outs.
    std::shared_ptr<const std::atomic<bool>> cancel;
};

struct HttpAnswer {
    long status = 0; // 0 when no answer came
    std::string body;
};

enum class HttpResult {
    Answered,     // the server answered, whatever its status
    NoConnection, // the host could not be found or reached
    NoRequest,    // the URL is not one this sends to, or no request could be made
    Failed,       // the transfer broke off
};

HttpResult HttpPostRequest(const HttpPost& post, HttpAnswer* answer, std::string* error);

} // namespace platform
