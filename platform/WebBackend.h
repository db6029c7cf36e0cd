// The web backend's table (BackendLibrary.h): the object mrvt-web.so holds the HTTP and FTP clients
// on libcurl (platform/curl). HttpGet, HttpPostRequest, FtpPutFile and ParseWebAddress open it on
// their first call: in the object they are the library ones, in the programs (WebBackend.cpp) they
// hand each call to it. Pages are laid out in the page worker, never in the client.
#pragma once

#include <string>
#include <string_view>

#include "platform/FtpClient.h"
#include "platform/HttpClient.h"
#include "platform/HttpGet.h"
#include "platform/WebAddress.h"

namespace platform {

struct WebBackend {
    HttpGetResult (*httpGet)(const std::string& url, const HttpBodySink& sink, const HttpGetOptions& options,
                             std::string* error);
    HttpResult (*httpPost)(const HttpPost& post, HttpAnswer* answer, std::string* error);
    bool (*ftpPut)(const FtpUpload& upload, std::string* error);
    bool (*parseAddress)(std::string_view text, WebAddress* address, std::string* error);
};

inline constexpr const char* kWebBackendFile = "mrvt-web.so";
inline constexpr const char* kWebBackendEntry = "mrvt_web_backend";

} // namespace platform
