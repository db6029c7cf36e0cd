/*
 * Walks a box's element list from GetHead() along next and turns it into strings or positions that
 * a test can compare. The overloads for a box call the ones for a single element, and DumpStyled
 * extends Dump, so an element is spelled alike in all of them. Nothing here changes the list, and
 * ElementAt hands out a pointer into it.
 */
#include "tests/engine/controls/richtext/RichTextKit.h"

#include <cstdio>

namespace richtext_test {

std::string Dump(const TextElement& e)
{
    std::string text;
    if (e.IsObject()) {
        text = "[obj]";
    } else {
        // Two bytes for a GBK pair and one for the terminating zero that the std::string
        // assignment relies on.
        char bytes[3];
        e.Text(bytes);
        text = bytes;
    }
    char line[96];
    std::snprintf(line, sizeof line, " %d,%d %dx%d t%d %x", e.x, e.y, e.width, e.height, e.lineTop, e.flags);
    return text + line;
}

std::string DumpStyled(const TextElement& e)
{
    char colour[16];
    std::snprintf(colour, sizeof colour, " c%x", static_cast<unsigned>(e.colour));
    return Dump(e) + colour;
}

std::vector<std::string> DumpStyled(RichTextObject& box)
{
    std::vector<std::string> lines;
    for (const TextElement* e = box.GetHead(); e != nullptr; e = e->next) {
        lines.push_back(DumpStyled(*e));
    }
    return lines;
}

std::vector<std::string> Dump(RichTextObject& box)
{
    std::vector<std::string> lines;
    for (const TextElement* e = box.GetHead(); e != nullptr; e = e->next) {
        lines.push_back(Dump(*e));
    }
    return lines;
}

std::string Text(RichTextObject& box)
{
    std::string text;
    for (const TextElement* e = box.GetHead(); e != nullptr; e = e->next) {
        if (e->IsObject()) {
            text += "[obj]";
            continue;
        }
        char bytes[3];
        e->Text(bytes);
        text += bytes;
    }
    return text;
}

TextElement* ElementAt(RichTextObject& box, int index)
{
    TextElement* e = box.GetHead();
    // An index of 0 or below yields the head, as the loop does not run.
    for (int i = 0; e != nullptr && i < index; ++i) {
        e = e->next;
    }
    return e;
}

int IndexOf(RichTextObject& box, const TextElement* e)
{
    int i = 0;
    for (const TextElement* t = box.GetHead(); t != nullptr; t = t->next, ++i) {
        if (t == e) {
            return i;
        }
    }
    // After a full walk i equals the element count.
    return e == nullptr ? i : -1;
}

} // namespace richtext_test
