// Text in the pages and files the program writes: the markup's own characters never become markup.
#include <gtest/gtest.h>

#include <string>

#include "platform/MarkupText.h"

namespace {

TEST(MarkupText, TheMarkupsCharactersBecomeEntitiesAndEveryOtherByteStays)
{
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"", ""},
        {"plain text 123", "plain text 123"},
        {"a & b", "a &amp; b"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\" onclick=\"x", "&quot; onclick=&quot;x"},
        {"&amp;", "&amp;amp;"},
        {"'single' stays", "'single' stays"},
        {"\xc5\xc6 & \xd7\xc0", "\xc5\xc6 &amp; \xd7\xc0"}, // GBK 牌 & 桌
        {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::EscapeXml(c.text), c.escaped) << "text: " << c.text;
    }
}

} // namespace
