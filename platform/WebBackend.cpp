/*
 * Forwards each web call through the function table of the backend object. When the table cannot
 * be had, the call reports the loader's reason and returns its own failure value.
 */
#include "platform/WebBackend.h"

#include "platform/BackendLibrary.h"

namespace platform {

namespace {

const WebBackend* Backend(std::string* error)
{
    // The cast is unchecked: the object must be built with the same WebBackend layout, members in
    // the same order.
    return static_cast<const WebBackend*>(BackendTable(kWebBackendFile, kWebBackendEntry, error));
}

} // namespace

HttpGetResult HttpGet(const std::string& url, const HttpBodySink& sink, const HttpGetOptions& options,
                      std::string* error)
{
    // The loader's reason goes to a local string, so the caller's error may be null and is left to
    // the backend once the table is there.
    std::string why;
    if (const WebBackend* backend = Backend(&why)) {
        return backend->httpGet(url, sink, options, error);
    }
    if (error != nullptr) {
        *error = why;
    }
    return HttpGetResult::kFailed;
}

HttpResult HttpPostRequest(const HttpPost& post, HttpAnswer* answer, std::string* error)
{
    std::string why;
    if (const WebBackend* backend = Backend(&why)) {
        return backend->httpPost(post, answer, error);
    }
    if (error != nullptr) {
        *error = why;
    }
    return HttpResult::NoRequest;
}

bool FtpPutFile(const FtpUpload& upload, std::string* error)
{
    std::string why;
    if (const WebBackend* backend = Backend(&why)) {
        return backend->ftpPut(upload, error);
    }
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

bool ParseWebAddress(std::string_view text, WebAddress* address, std::string* error)
{
    // Without a backend the address is emptied, so no parts of an earlier one remain; unlike
    // error, address must not be null.
    std::string why;
    if (const WebBackend* backend = Backend(&why)) {
        return backend->parseAddress(text, address, error);
    }
    *address = WebAddress{};
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

} // namespace platform
