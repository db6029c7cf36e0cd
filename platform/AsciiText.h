// Helpers for the ASCII part of text, shared by the whole tree: hexadecimal digits both ways, the
// trimming of blanks and comparisons that ignore the case of ASCII letters. Bytes of 0x80 and above (GBK) are never
// blanks or digits. Free functions without shared state; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The value of a hexadecimal digit (either case), or -1 for any other character.
int HexDigitValue(char c);
// Appends two lower-case hexadecimal digits per byte to text.
void AppendHex(const std::uint8_t* bytes, std::size_t count, std::string& text);
// The text without the blanks (space, tab, CR, LF, vertical tab, form feed) at either end.
std::string_view Trim(std::string_view text);
// 'A'-'Z' as 'a'-'z'; every other byte as it is.
char AsciiLower(char c);
std::string AsciiLowered(std::string_view text);
// Equal, or beginning with prefix, when ASCII letters are compared without their case.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

} // namespace platform
