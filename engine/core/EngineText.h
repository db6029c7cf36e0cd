// Small text helpers over GBK bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ParamValue.h"

// Lower-cases A-Z in place; double-byte characters are skipped whole.
void LowerCaseAscii(std::string& text);
void LowerCaseAscii(char* text);
// How many bytes of text fit in `limit` bytes without cutting a character in two (a byte from 0x81
// up starts a character of two bytes; one at the very end stands alone).
std::size_t GbkPrefixLength(std::string_view text, std::size_t limit);
// Decimal value: leading blanks and a sign allowed, stops at the first non-digit, 0 when none.
int ParseInt(std::string_view text);
// The part between the first and the last double quote when there are two, else the whole text.
std::string UnquoteText(std::string_view text);
// Appends the comma-separated parts ("a,,b" gives a, "" and b; a trailing comma adds nothing) and
// returns the list's whole size.
std::size_t SplitText(std::string_view text, std::vector<std::string>& list);
// The same, one kind-5 ParamValue per part.
std::size_t SplitParams(std::string_view text, std::vector<ParamValue>& list);
