// GBK (code page 936) text. The program's text is GBK bytes in std::string; it becomes UTF-8 only
// at the platform edge (fonts, clipboard, window title, file names on disk, messages for a person).
// What the platform hands back as an *error is the program's text too, as the logs and the window
// take it: a path of the system's or a library's text in it is turned into GBK where the message is
// made (SystemPath, Utf8ToGbk), and a tool that prints it turns it back.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The one GBK character test used everywhere: lead byte 0x81-0xFE, trail byte 0x40-0xFE but 0x7F.
constexpr bool IsGbkLeadByte(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}
constexpr bool IsGbkTrailByte(unsigned char b)
{
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// GBK to UTF-8. A byte or pair that is not GBK becomes U+FFFD; the rest of the text is kept.
std::string GbkToUtf8(std::string_view gbk);
// UTF-8 to GBK. A character GBK cannot hold, or a broken piece of UTF-8, becomes '?'.
std::string Utf8ToGbk(std::string_view utf8);

} // namespace platform
