/*
 * Takes a web address apart with libcurl's URL parser. ParseWebAddress clears the result, hands
 * the text to a CURLU handle, then asks Part for one piece after another, so a false return leaves
 * the cleared address behind.
 */
#include <curl/curl.h>

#include <memory>

#include "platform/AsciiText.h"
#include "platform/WebAddress.h"

namespace platform {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The part, or nothing when the address has none.
bool Part(CURLU* url, CURLUPart which, std::string* out, unsigned flags = 0)
{
    // libcurl allocates the text it hands out, so it is copied and then given back with curl_free.
    char* text = nullptr;
    if (curl_url_get(url, which, &text, flags) != CURLUE_OK || text == nullptr) {
        return false;
    }
    *out = text;
    curl_free(text);
    return true;
}

} // namespace

bool ParseWebAddress(std::string_view text, WebAddress* address, std::string* error)
{
    *address = WebAddress{};
    // The parser takes a C string and would stop at a NUL, silently dropping the rest of the
    // address.
    if (text.find('\0') != std::string_view::npos) {
        if (error != nullptr) {
            *error = "the address holds a NUL byte";
        }
        return false;
    }
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) {
        if (error != nullptr) {
            *error = "no room to parse the address";
        }
        return false;
    }
    const std::string copy(text);
    // Text without a scheme is read as https, and schemes libcurl cannot fetch are accepted too.
    const CURLUcode code =
        curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), CURLU_DEFAULT_SCHEME | CURLU_NON_SUPPORT_SCHEME);
    if (code != CURLUE_OK) {
        if (error != nullptr) {
            *error = curl_url_strerror(code);
        }
        return false;
    }
    std::string part;
    Part(url.get(), CURLUPART_SCHEME, &part);
    address->scheme = AsciiLowered(part);
    // An empty user ("http://@host/") is user information too: the parser keeps it as an empty part.
    address->hasUserInfo = Part(url.get(), CURLUPART_USER, &part) || Part(url.get(), CURLUPART_PASSWORD, &part) ||
                           Part(url.get(), CURLUPART_OPTIONS, &part);
    Part(url.get(), CURLUPART_HOST, &part, CURLU_URLDECODE);
    address->host = AsciiLowered(part);
    // The port stays empty unless the address spells it out: no default is asked for.
    Part(url.get(), CURLUPART_PORT, &address->port);
    Part(url.get(), CURLUPART_PATH, &address->path);
    Part(url.get(), CURLUPART_QUERY, &address->query);
    return true;
}

} // namespace platform
