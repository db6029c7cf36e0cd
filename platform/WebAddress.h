// WebAddress: an address split into its parts by the same parser the HTTP client reads it with, so
// that a check made on a part (the host a filter judges, the user information it refuses) is made
// on what a transfer would use. An address without a scheme is read as a web address.
//
// Backend: platform/curl/CurlWebAddress.cpp (libcurl's URL API), in the web backend object.
// Any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/AsciiText.h"

namespace platform {

// Whether the address is an http or https one (its scheme in either case, and something after it):
// the only pages the client fetches, opens in the user's browser or hands to the lobby.
inline bool IsWebUrl(std::string_view url)
{
    return (StartsWithIgnoringAsciiCase(url, "http://") && url.size() > 7) ||
           (StartsWithIgnoringAsciiCase(url, "https://") && url.size() > 8);
}

struct WebAddress {
    std::string scheme;       // lower-case
    bool hasUserInfo = false; // a user, a password or an empty "@" before the host
    std::string host;         // as the transfer would reach it, percent-decoded; lower-case
    std::string port;         // empty when the address names none
    std::string path;
    std::string query;
};

// Splits text into *address. False, with *error set when given, when text is not an address the
// parser takes (a bad host, port or character) or holds a NUL byte.
[[nodiscard]] bool ParseWebAddress(std::string_view text, WebAddress* address, std::string* error = nullptr);

} // namespace platform
