// The entry of mrvt-web.so (WebBackend.h): the HTTP and FTP clients on libcurl.
#include "platform/WebBackend.h"

extern "C" [[gnu::visibility("default")]] const void* mrvt_web_backend()
{
    static const platform::WebBackend table{&platform::HttpGet, &platform::HttpPostRequest, &platform::FtpPutFile,
                                            &platform::ParseWebAddress};
    return &table;
}
