// The entry of mrvt-web.so (WebBackend.h): the HTTP and FTP clients on libcurl and the page layout
// on litehtml.
#include "platform/WebBackend.h"

extern "C" [[gnu::visibility("default")]] const void* mrvt_web_backend()
{
    static const platform::WebBackend table{&platform::HttpGet, &platform::HttpPostRequest, &platform::FtpPutFile,
                                            &platform::HtmlDocument::Parse, &platform::ParseWebAddress};
    return &table;
}
