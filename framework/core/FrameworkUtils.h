// Small text and number helpers the framework's classes share. Texts are GBK bytes. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/WinTypes.h"

// printf-style formatting into a new text.
std::string FormatText(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Removes leading and trailing spaces (only ' ') in place; returns the text.
std::string& TrimSpaces(std::string& text);

// Splits text in place at '|': part i starts one past the end of part i - 1 and ends at the next '|'
// (replaced by a zero) or at the end of the text. Stops after the part that ends the text or after
// limit parts; parts must hold limit pointers. When it stopped at the limit before the end of the
// text, *rest points after that part's separator, else it is null. Returns the number of parts: an
// empty text gives one empty part, a text ending in '|' a last empty part, a null text (or a limit
// below 1) none.
int SplitBar(char* text, char** parts, int limit, char** rest);

// "r g b" in decimal, separated by spaces: each number read as atoi reads it and taken by its low
// byte; when fewer than three numbers are there the last one read is repeated. An empty text gives
// fallback.
COLORREF ParseRgb(const std::string& text, COLORREF fallback);

std::string IntToString(std::int32_t value);

// Plays the program's sound resource of that id (the resources 29010 to 29015) with the flags and
// answers the player's result. This client carries no sound resources in its program file: no id
// is found, and 0 is answered as for any resource that is missing.
int PlaySoundResource(int resourceId, unsigned flags);

// The title of the first line the silver reaches: 100 × 2^k for k = 18 down to 0, then 0 and below.
std::string GetWealthTitle(std::int32_t silver);

// Every byte but letters, digits, '-', '.', '_' and '~' as %XX, so that a value cannot end its
// query field or start another.
std::string PercentEncode(std::string_view text);
// The URL with the query appended after '?', or after '&' when the URL has a query already; the
// URL as it is for an empty query.
std::string AppendUrlQuery(const std::string& url, const std::string& query);
