// Which addresses are web pages: the rule every page the client fetches, opens or hands to the
// lobby keeps.
#include <gtest/gtest.h>

#include "platform/WebAddress.h"

namespace {

TEST(WebAddress, OnlyHttpAndHttpsAddressesAreWebPages)
{
    for (const char* url : {"http://a/", "HTTPS://a/b?c", "https://x"}) {
        EXPECT_TRUE(platform::IsWebUrl(url)) << url;
    }
    for (const char* url : {"ftp://a/", "file:///etc", "javascript:x", "http:/", "https://", "", "mailto:a@b"}) {
        EXPECT_FALSE(platform::IsWebUrl(url)) << url;
    }
}

} // namespace
