// The web backend's table (BackendLibrary.h): the object mrvt-web.so holds the HTTP and FTP clients
// on libcurl (platform/curl) and the page layout on litehtml (platform/litehtml). HttpGet,
// HttpPostRequest, FtpPutFile, HtmlDocument::Parse and ParseWebAddress open it on their first call: in the object
// they are the library ones, in the programs (WebBackend.cpp) they hand each call to it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/FtpClient.h"
#include "platform/HtmlDocument.h"
#include "platform/HttpClient.h"
#include "platform/HttpGet.h"
#include "platform/WebAddress.h"

namespace platform {

struct WebBackend {
    HttpGetResult (*httpGet)(const std::string& url, const HttpBodySink& sink, const HttpGetOptions& options,
                             std::string* error);
    HttpResult (*httpPost)(const HttpPost& post, HttpAnswer* answer, std::string* error);
    bool (*ftpPut)(const FtpUpload& upload, std::string* error);
    std::unique_ptr<HtmlDocument> (*parseHtml)(std::string_view html, const std::string& baseUrl, HtmlPainter& painter,
                                               std::string* error);
    bool (*parseAddress)(std::string_view text, WebAddress* address, std::string* error);
};

inline constexpr const char* kWebBackendFile = "mrvt-web.so";
inline constexpr const char* kWebBackendEntry = "mrvt_web_backend";

} // namespace platform
