#include "cardgame/ChineseNumerals.h"

std::string NumberToChinese(int n)
{
    static const char* const kNumerals[] = {
        "\xC1\xE3",         "\xD2\xBB",         "\xB6\xFE",         "\xC8\xFD",
        "\xCB\xC4",         "\xCE\xE5",         "\xC1\xF9",         "\xC6\xDF",
        "\xB0\xCB",         "\xBE\xC5",         "\xCA\xAE", // 零 一 二 三 四 五 六 七 八 九 十
        "\xCA\xAE\xD2\xBB", "\xCA\xAE\xB6\xFE", "\xCA\xAE\xC8\xFD", "\xCA\xAE\xCB\xC4",
        "\xCA\xAE\xCE\xE5", "\xCA\xAE\xC1\xF9", "\xCA\xAE\xC6\xDF", "\xCA\xAE\xB0\xCB",
        "\xCA\xAE\xBE\xC5", "\xB6\xFE\xCA\xAE"}; // 十一 十二 十三 十四 十五 十六 十七 十八 十九 二十
    if (n < 0 || n > 20) {
        return "N";
    }
    return kNumerals[n];
}
