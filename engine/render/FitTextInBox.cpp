#include "engine/render/FitTextInBox.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

using i64 = std::int64_t;

struct CharacterCounts {
    i64 singles = 0;
    i64 doubles = 0;
    std::size_t firstLength = 0;
};

bool IsLead(const std::string& text, std::size_t i)
{
    return static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size();
}

CharacterCounts CountCharacters(const std::string& text)
{
    CharacterCounts counts;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t step = IsLead(text, i) ? 2 : 1;
        if (i == 0) {
            counts.firstLength = step;
        }
        ++(step == 2 ? counts.doubles : counts.singles);
        i += step;
    }
    return counts;
}

// The last four bytes become ".." when they are whole characters, else the last three (the
// fourth from last is then the second byte of a character), so no character is cut in two.
void ShortenToDots(std::string& text)
{
    const std::size_t fourth = text.size() - 4;
    std::size_t i = 0;
    while (i < fourth) {
        i += IsLead(text, i) ? 2 : 1;
    }
    text.resize(i == fourth ? fourth : fourth + 1);
    text += "..";
}

int ToInt(i64 v)
{
    return static_cast<int>(std::clamp<i64>(v, INT_MIN, INT_MAX));
}

} // namespace

POINT FitTextInBox(int boxWidth, int boxHeight, std::string& text, TextStyle* style, int marginX, int marginY,
                   int fixedSize)
{
    const i64 w = boxWidth;
    const i64 h = boxHeight;
    const bool givenX = marginX != 0;
    const bool givenY = marginY != 0;
    const i64 fixed = fixedSize;
    i64 mx = marginX;
    i64 my = marginY;
    bool shortened = false;
    POINT origin{};
    while (!text.empty()) {
        i64 len = static_cast<i64>(text.size());

        // One row: the size from the width per character and the height.
        i64 t = givenX ? 2 * (w - 2 * mx) / len : 2 * w / (len + 2);
        const i64 u = givenY ? h - 2 * my : static_cast<i64>(h / 1.5);
        t = std::min(t, u);
        if (!givenX) {
            mx = t / 2;
        }
        if (!givenY) {
            my = t / 4;
        }
        i64 size = fixed != 0 ? fixed : t;
        size = size / 2 * 2;
        const i64 minimum = std::max<i64>(std::min(w, h) / 5, 12);

        // A fixed size shortens the text until it fits across.
        while (fixed != 0 && w - 2 * mx - size * len / 2 < 0) {
            if (len <= 2) {
                text.clear();
                return origin;
            }
            if (len <= 4) {
                text.resize(CountCharacters(text).firstLength);
            } else {
                ShortenToDots(text);
            }
            shortened = true;
            len = static_cast<i64>(text.size());
        }

        // The gaps between characters: a double-byte character counts two, the first none.
        const CharacterCounts counts = CountCharacters(text);
        i64 n = counts.singles;
        i64 l = counts.doubles;
        --(counts.firstLength == 2 ? l : n);
        i64 gaps = n + 2 * l;
        i64 x0 = std::max(mx, (w - size * len / 2) / (gaps + 2));
        i64 y = (h - size) / 2;
        i64 pitch = 0;
        if ((len > 2 || (len == 2 && counts.firstLength == 1)) && gaps > 0) {
            pitch = (w - 2 * x0 - size * len / 2) / gaps;
        }
        i64 rowspace = 0;
        i64 x = (w - gaps * pitch - size * len / 2) / 2;

        // Two rows, for whole Chinese captions of an even number of characters.
        if (len % 4 == 0 && counts.singles == 0 && !shortened && fixed == 0) {
            i64 t2 = givenX ? 4 * (w - 2 * mx) / len : 2 * w / (len / 2 + 2);
            const i64 u2 = givenY ? (h - 2 * my) / 2 : h / 3;
            t2 = std::min(t2, u2);
            if (!givenX) {
                mx = t2 / 2;
            }
            if (!givenY) {
                my = t2 / 2;
            }
            if (t2 >= size) {
                size = t2 / 2 * 2;
                n = 2 * l - 2;
                x0 = std::max(mx, (w - size * len / 4) / (n / 2 + 2));
                y = std::max<i64>(givenY ? marginY : 0, (h - 2 * size) / 3);
                pitch = len > 4 && n / 2 > 0 ? (w - 2 * x0 - size * len / 4) / (n / 2) : 0;
                rowspace = h - 2 * y - 2 * size;
                x = (w - n / 2 * pitch - size * len / 4) / 2;
            }
        }

        style->size = std::max(ToInt(size), 1);
        style->fullAdvance = style->size;
        style->pitch = ToInt(pitch);
        style->rowspace = ToInt(rowspace);
        style->leftMargin = ToInt(x);
        origin = POINT{ToInt(x), ToInt(y)};
        // A fixed size below the minimum keeps the text that fits across.
        if (size >= minimum || len <= 4 || fixed != 0) {
            return origin;
        }
        ShortenToDots(text);
        shortened = true;
    }
    return origin;
}
