// The box's hit tests (the element under a point, where a click puts the caret, where a drag
// ends the selection, the first element reaching below a height) against the walk over the whole
// list from its head, which is how they answered before they searched their line index: at every
// height from above the content to below it and at x before, inside and past the lines, over lines
// of mixed heights, objects, hidden characters and a line gap, after appends that drop old lines,
// a deletion, an insertion at the caret and width changes, each made between two rounds of hit
// tests, so that the index must follow every edit.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/controls/richtext/RichTextObject.h"
#include "tests/engine/controls/richtext/RichTextKit.h"

namespace {

using richtext_test::ElementAt;
using richtext_test::IndexOf;
using richtext_test::MakeBox;

namespace RF = RichTextFlags;

// A box whose gap rule the reference walks can use.
class HitBox : public RichTextObject {
public:
    using RichTextObject::GapExtra;
};

int Bottom(HitBox& box, const TextElement& e)
{
    return e.y + e.height + box.GapExtra(e);
}

// The reference walks: each hit rule tried from the head on.
TextElement* WalkElementAt(HitBox& box, int x, int y)
{
    for (TextElement* e = box.GetHead(); e != nullptr; e = e->next) {
        if (e->lineTop > y) {
            break;
        }
        if (!e->IsHidden() && e->x <= x && x < e->x + e->Advance() && y < Bottom(box, *e)) {
            return e;
        }
    }
    return nullptr;
}

// Where the caret (caret: true) or the end of a selection goes for the point.
TextElement* WalkCaretOrSelection(HitBox& box, int x, int y, bool caret)
{
    const bool multiLine = (box.GetBoxFlags() & RF::kSingleLine) == 0;
    for (TextElement* e = box.GetHead(); e != nullptr; e = e->next) {
        if (e->IsHidden()) {
            continue;
        }
        const int bottom = Bottom(box, *e);
        if (e->lineTop <= y && y < bottom) {
            if (e->x <= x && x < e->x + e->width / 2) {
                return e;
            }
            if (e->x + e->width / 2 <= x && x < e->x + e->Advance()) {
                return e->next;
            }
        }
        if (caret && multiLine && e->IsLineBreak() && bottom > y) {
            return e;
        }
        if (!caret && e->next != nullptr && e->next->lineTop > y) {
            return e->next;
        }
    }
    return nullptr;
}

TextElement* WalkElementAtY(HitBox& box, int y)
{
    for (TextElement* e = box.GetHead(); e != nullptr; e = e->next) {
        if (!e->IsHidden() && e->y + e->height > y) {
            return e;
        }
    }
    return nullptr;
}

// Every hit test at the height y, at x before, inside and past the lines, against the walks.
// Answers are compared as list positions (the element count for none).
void ExpectHitsAsTheWalksAt(HitBox& box, int y, const std::string& what)
{
    const int width = box.GetViewWidth();
    const int xs[] = {-5, 3, 97, width - 1, width + 20};
    ASSERT_EQ(IndexOf(box, box.ElementAtY(y)), IndexOf(box, WalkElementAtY(box, y)))
        << what << ": ElementAtY(" << y << ")";
    for (int x : xs) {
        ASSERT_EQ(IndexOf(box, box.ElementAt(x, y)), IndexOf(box, WalkElementAt(box, x, y)))
            << what << ": ElementAt(" << x << ", " << y << ")";
        ASSERT_EQ(IndexOf(box, box.CaretHit(x, y)), IndexOf(box, WalkCaretOrSelection(box, x, y, true)))
            << what << ": CaretHit(" << x << ", " << y << ")";
        ASSERT_EQ(IndexOf(box, box.SelectionHit(x, y)), IndexOf(box, WalkCaretOrSelection(box, x, y, false)))
            << what << ": SelectionHit(" << x << ", " << y << ")";
    }
}

int ContentBottom(HitBox& box)
{
    const TextElement* last = box.LastElement();
    return last != nullptr ? Bottom(box, *last) : 0;
}

// The same at every height from above the content to below it.
void ExpectHitsAsTheWalks(HitBox& box, const std::string& what)
{
    for (int y = box.GetContentTop() - 8; y <= ContentBottom(box) + 24 && !::testing::Test::HasFatalFailure(); ++y) {
        ExpectHitsAsTheWalksAt(box, y, what);
    }
}

// Chat lines of 4 to 52 characters, ASCII and GBK, some with a tall character or an object,
// so that lines wrap and differ in height.
std::string Line(int i)
{
    std::string line = "l" + std::to_string(i) + ":";
    for (int c = 0; c < (i * 17) % 49; ++c) {
        // 中
        line += c % 3 == 0 ? std::string("\xD6\xD0") : std::string(1, static_cast<char>('a' + (i + c) % 26));
    }
    if (i % 7 == 3) {
        line += "<size=24>T<>t";
    }
    if (i % 9 == 4) {
        line += "<z=pic,0,16,30>end";
    }
    return line + "\n";
}

// The position of the first character of size 24; -1 when there is none.
int TallIndex(RichTextObject& box)
{
    int index = 0;
    for (const TextElement* e = box.GetHead(); e != nullptr; e = e->next, ++index) {
        if (e->height == 24 && !e->IsObject()) {
            return index;
        }
    }
    return -1;
}

class RichTextHitTest : public ::testing::Test {
protected:
    RichTextHitTest() { scene.AddSkin("pic", 10, 10, {0xFF0000}); }

    ControlScene scene;
};

TEST_F(RichTextHitTest, HitTestsAnswerAsAWalkFromTheHeadThroughEveryEdit)
{
    int next = 0;
    const auto append = [&next](HitBox& box, int lines) {
        for (int i = 0; i < lines; ++i) {
            box.AppendText(Line(next++).c_str());
        }
    };
    struct Step {
        const char* what;
        std::function<void(HitBox&)> change;
    };
    const Step steps[] = {
        {"thirty lines", [&](HitBox& box) { append(box, 30); }},
        {"one more line", [&](HitBox& box) { append(box, 1); }},
        {"a text without a line break, then its end",
         [&](HitBox& box) {
             box.AppendText("open ");
             box.AppendText("line\n");
         }},
        {"a limit of 25 lines drops the oldest", [&](HitBox& box) { box.SetMaxLines(25); }},
        {"an append at the limit drops one more", [&](HitBox& box) { append(box, 1); }},
        {"and another", [&](HitBox& box) { append(box, 2); }},
        {"three hundred appends at the limit, a hit test after each",
         [&](HitBox& box) {
             for (int i = 0; i < 300 && !HasFatalFailure(); ++i) {
                 append(box, 1);
                 const std::string what = "append " + std::to_string(i) + " at the limit";
                 for (int y : {box.GetContentTop() - 3, box.GetContentTop() + 5, ContentBottom(box) - 5}) {
                     ExpectHitsAsTheWalksAt(box, y, what);
                 }
             }
         }},
        {"a deletion in the middle", [&](HitBox& box) { box.DeleteRange(ElementAt(box, 200), ElementAt(box, 260)); }},
        {"text put in at a caret in the middle",
         [&](HitBox& box) {
             box.ShowCaretAt(ElementAt(box, 150));
             box.AppendText("put in\nhere");
             box.ShowCaretAt(nullptr);
         }},
        {"a character hidden", [&](HitBox& box) { box.HideElement(120); }},
        {"and shown again", [&](HitBox& box) { box.UnhideElement(120); }},
        // Laid out while hidden, the tall character takes no room: shown again without a new
        // layout, it reaches over the line below.
        {"a tall character hidden and the view laid out",
         [&](HitBox& box) {
             box.HideElement(TallIndex(box));
             box.Resize(200, 100);
         }},
        {"and shown again", [&](HitBox& box) { box.UnhideElement(TallIndex(box)); }},
        {"a narrower view", [&](HitBox& box) { box.Resize(120, 100); }},
        {"a wider view", [&](HitBox& box) { box.Resize(260, 100); }},
        {"a fixed line gap the lines were not laid out for", [&](HitBox& box) { box.SetLineGap(9); }},
        {"a line appended with that gap", [&](HitBox& box) { append(box, 1); }},
        {"laid out again with it", [&](HitBox& box) { box.Resize(200, 100); }},
        {"cleared and filled again",
         [&](HitBox& box) {
             box.Clear();
             append(box, 12);
         }},
    };
    const struct {
        const char* what;
        int flags;
    } boxes[] = {
        {"chat box", RF::kMouseSelection},
        {"edit box", RF::kMouseSelection | RF::kEditMode},
        {"single-line box", RF::kMouseSelection | RF::kEditMode | RF::kSingleLine},
    };
    for (const auto& kind : boxes) {
        HitBox* box = MakeBox<HitBox>(scene, 200, 100, kind.flags);
        ExpectHitsAsTheWalks(*box, std::string(kind.what) + ", empty");
        for (const Step& step : steps) {
            step.change(*box);
            ExpectHitsAsTheWalks(*box, std::string(kind.what) + ", " + step.what);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

} // namespace
