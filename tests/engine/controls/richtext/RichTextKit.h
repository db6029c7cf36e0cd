// What the rich text tests share: boxes made in a ControlScene, and the box's elements written
// out one line each, "<char> x,y wxh t<lineTop> <flags in hex>", so that a table of inputs can
// name the layout it expects. Characters are their GBK bytes; a line break is "\n", an object
// "[obj]". The default font size is 14: single-byte characters are 7 wide, double-byte 14, and
// lines 16 apart. User-interface (test) thread.
#pragma once

#include <string>
#include <vector>

#include "engine/controls/richtext/RichTextObject.h"
#include "tests/engine/controls/ControlScene.h"

namespace richtext_test {

// A registered box of class T, created with the flags, centred at (x, y) and shown.
template <class T = RichTextObject>
T* MakeBox(ControlScene& scene, int width, int height, int flags, double x = 200, double y = 150)
{
    T* box = scene.Add<T>();
    box->Create(width, height, flags, 0);
    box->SetPos(x, y);
    box->Show();
    box->Invalidate();
    return box;
}

std::string Dump(const TextElement& e);
// The same with the colour (COLORREF, hex) after the flags: "... <flags> c<colour>".
std::string DumpStyled(const TextElement& e);
std::vector<std::string> DumpStyled(RichTextObject& box);
std::vector<std::string> Dump(RichTextObject& box);
// The characters in order (objects as "[obj]"), hidden ones included.
std::string Text(RichTextObject& box);
// The element at that position of the list; null past the end.
TextElement* ElementAt(RichTextObject& box, int index);
// The position of e in the list; -1 when it is not there (null: the element count).
int IndexOf(RichTextObject& box, const TextElement* e);

} // namespace richtext_test
