// Helpers for the rich text markup and the GBK text it carries. Markup is applied only to the
// texts a box's owner writes itself; text that comes from elsewhere (other players' words, the
// clipboard, typed input) is made literal with EscapeMarkup before it is appended.
//
// GBK here is the one test of platform/Gbk.h: a lead byte 0x81-0xFE followed by a trail byte
// 0x40-0xFE other than 0x7F is one character of two bytes; every other byte is a character of one.
// The tag helpers read what the markup's keys read: a key found anywhere in the tag text, a value
// up to the next ';', a comma-separated list, a decimal number, a truth value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Bytes of the character at pos: 2 for a GBK pair, 1 for any other byte, 0 at or past the end.
std::size_t GbkCharBytes(std::string_view text, std::size_t pos);
// The longest start of text of whole characters and at most limit bytes, ending before a NUL.
std::string_view GbkPrefix(std::string_view text, std::size_t limit);
// The text shown as it stands by the markup: '#' goes before every '#', '<' and '>', and a byte
// of 0x80 or more that is no part of a GBK pair becomes '?'.
std::string EscapeMarkup(std::string_view text);

// Where key starts in tag; npos when it is not there.
std::size_t FindMarkupKey(std::string_view tag, std::string_view key);
// The value after the key that starts at keyPos: up to the first ';' after it, or to the end.
std::string_view MarkupValue(std::string_view tag, std::size_t keyPos, std::size_t keyLength);
// The decimal number that starts at pos (leading blanks and a sign allowed, saturated at the
// int range); 0 when there is none.
int MarkupNumber(std::string_view tag, std::size_t pos);
// The comma-separated fields of a value; an empty last field is not counted.
std::vector<std::string> MarkupList(std::string_view value);
// "TRUE" 1, "FALSE" 0, anything else as a decimal number.
int MarkupTruth(std::string_view field);
