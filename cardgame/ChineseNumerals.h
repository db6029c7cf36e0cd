// ChineseNumerals: numbers as the chat writes them in Chinese numerals (the match round's banner).
// Free functions; any thread.
#pragma once

#include <string>

// 0-20 as Chinese numerals; any other number (negative ones too) "N".
std::string NumberToChinese(int n);
