// The rich text box's model and line breaking: characters and GBK pairs as elements, wrapping,
// lines raised by taller elements, the line limit, insertion and deletion with partial re-layout,
// single-line boxes, resizing and the face table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/richtext/FontFaceTable.h"
#include "engine/controls/richtext/InlineElementObject.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "tests/engine/controls/richtext/RichTextKit.h"

namespace {

using richtext_test::Dump;
using richtext_test::ElementAt;
using richtext_test::MakeBox;
using richtext_test::Text;
using Lines = std::vector<std::string>;

const std::string kZhong = "\xD6\xD0"; // 中
const std::string kWen = "\xCE\xC4";   // 文

// GoogleTest builds a new fixture for each test, so the scene, its clock and its objects start
// afresh. Boxes made within one test share that scene.
class RichTextLayoutTest : public ::testing::Test {
protected:
    RichTextObject* Box(int width = 200, int height = 100, int flags = 0)
    {
        return MakeBox(scene, width, height, flags);
    }
    // An inline picture of a w x h skin, registered, not yet appended.
    InlineElementObject* Picture(int w, int h)
    {
        // The size is part of the name, so that pictures of different sizes in one test get skins
        // of their own.
        const std::string name = "pic" + std::to_string(w) + "x" + std::to_string(h);
        scene.AddSkin(name, w, h, {0xFF0000});
        InlineElementObject* object = scene.Add<InlineElementObject>();
        object->CreatePicture(scene.Image(name), 0, 0);
        return object;
    }

    ControlScene scene;
};

TEST_F(RichTextLayoutTest, EveryCharacterIsOneElementAndABrokenGbkByteIsAQuestionMark)
{
    struct Case {
        std::string text;
        Lines elements;
    };
    // The last number is the flags in hex: 1 for a single byte, 2 for a pair, and 1000 added for a
    // line break. "\r" makes no element. "\n" does: it stands at x 7, 7 wide, on the line it ends,
    // and b follows at y 16. Literals such as "\xD6\x7F" "b" are split because a hex escape would
    // otherwise take in the letter after it.
    const std::vector<Case> cases = {
        {"ab", {"a 0,0 7x14 t0 1", "b 7,0 7x14 t0 1"}},
        {"a\r\nb", {"a 0,0 7x14 t0 1", "\n 7,0 7x14 t0 1001", "b 0,16 7x14 t16 1"}},
        {"a\rb", {"a 0,0 7x14 t0 1", "b 7,0 7x14 t0 1"}},
        {kZhong + "a", {kZhong + " 0,0 14x14 t0 2", "a 14,0 7x14 t0 1"}},
        // A lead byte at the very end, or before a byte that cannot trail it, stands alone as '?'.
        {"a\xD6", {"a 0,0 7x14 t0 1", "? 7,0 7x14 t0 1"}},
        {"\xD6\x7F"
         "b",
         {"? 0,0 7x14 t0 1", "\x7F 7,0 7x14 t0 1", "b 14,0 7x14 t0 1"}},
        {"\xD6\x30", {"? 0,0 7x14 t0 1", "0 7,0 7x14 t0 1"}},
        {"\x80\xFF", {"? 0,0 7x14 t0 1", "? 7,0 7x14 t0 1"}},
        // Any trail byte from 0x40 makes a pair, ASCII letters included.
        {"\xD6"
         "a",
         {"\xD6"
          "a 0,0 14x14 t0 2"}},
    };
    for (const Case& c : cases) {
        // A new box for each case, so that positions count from 0,0 and no earlier elements join
        // the dump.
        RichTextObject* box = Box();
        EXPECT_EQ(box->AppendText(c.text.c_str()), 1);
        EXPECT_EQ(Dump(*box), c.elements) << c.text;
        EXPECT_EQ(box->GetElementCount(), static_cast<int>(c.elements.size())) << c.text;
    }
}

TEST_F(RichTextLayoutTest, AnEmptyTextChangesNothing)
{
    RichTextObject* box = Box(200, 100, RichTextFlags::kMouseSelection | RichTextFlags::kEditMode);
    box->AppendText("abc");
    TextElement* c = ElementAt(*box, 2);
    // The caret goes before c, not at the end, so that an empty append that moved it would be
    // noticed.
    box->ShowCaretAt(c);
    EXPECT_EQ(box->AppendText(""), 0);
    EXPECT_EQ(box->AppendText(nullptr), 0);
    EXPECT_EQ(Text(*box), "abc");
    EXPECT_EQ(box->GetCaretElement(), c);
}

TEST_F(RichTextLayoutTest, LinesBreakBeforeTheFirstCharacterThatWouldCrossTheEdgeAndNeverInsideAPair)
{
    // 50 pixels hold seven single-byte characters (49) but not eight.
    RichTextObject* box = Box(50, 100);
    box->AppendText("aaaaaaaaaa");
    // Indexes 0 to 6 fill the first line, the last of them from 42 to 49. An eighth would reach
    // 56, so index 7 starts the second line at x 0.
    EXPECT_EQ(Dump(*box)[6], "a 42,0 7x14 t0 1");
    EXPECT_EQ(Dump(*box)[7], "a 0,16 7x14 t16 1");
    EXPECT_EQ(box->GetLineCount(), 1) << "the open line is not counted";

    RichTextObject* wide = Box(50, 100);
    wide->AppendText(("a" + kZhong + kZhong + kZhong).c_str()); // 7 + 3 x 14 = 49: one line
    EXPECT_EQ(Dump(*wide).back(), kZhong + " 35,0 14x14 t0 2");
    RichTextObject* wrapped = Box(50, 100);
    // Two characters and two pairs take 42 pixels. The next pair needs 14 and only 8 are left, so
    // they stay empty.
    wrapped->AppendText(("aa" + kZhong + kZhong + kWen).c_str()); // 56: the third pair wraps whole
    EXPECT_EQ(Dump(*wrapped), (Lines{"a 0,0 7x14 t0 1", "a 7,0 7x14 t0 1", kZhong + " 14,0 14x14 t0 2",
                                     kZhong + " 28,0 14x14 t0 2", kWen + " 0,16 14x14 t16 2"}));
}

TEST_F(RichTextLayoutTest, ATallerElementRaisesTheWholeLineItJoins)
{
    RichTextObject* box = Box();
    box->AppendText("ab");
    box->AppendText("<size=20>c");
    // The line is now 20 high and its elements share a bottom edge, so the two 14 high characters
    // move down to y 6, which is 20 - 14. Elements laid out by the earlier call move as well.
    EXPECT_EQ(Dump(*box), (Lines{"a 0,6 7x14 t0 1", "b 7,6 7x14 t0 1", "c 14,0 10x20 t0 1"}));
    box->AppendText("\nd");
    EXPECT_EQ(Dump(*box).back(), "d 0,24 7x14 t24 1") << "the next line starts 20 x 1.2 below";
}

TEST_F(RichTextLayoutTest, AnObjectWiderThanTheViewIsToldTheViewSizeAndStandsBelowAGapOfItsHeight)
{
    // An element that fits itself to the view when told its size.
    class Fitting : public InlineElementObject {
    public:
        void OnBoxResized(int width, int) override
        {
            // Recorded so that the test can tell a call from none: told stays 0 if the box never
            // passes on its width.
            told = width;
            SetSize(width, GetHeight());
        }
        int told = 0;
    };
    RichTextObject* box = Box(50, 100);
    scene.AddSkin("wide", 80, 10, {0x00FF00});
    Fitting* fitting = scene.Add<Fitting>();
    fitting->CreatePicture(scene.Image("wide"), 0, 0);
    box->AppendObject(fitting);
    EXPECT_EQ(fitting->told, 50);
    EXPECT_EQ(Dump(*box), (Lines{"[obj] 0,0 50x10 t0 8"})) << "it fitted and sits on a line of its own";

    // Markup does not ask: the picture stays wider, below a gap of its height, and what follows it
    // on its line stands to its right.
    RichTextObject* markup = Box(50, 100);
    markup->AppendText("a<z=wide>b");
    // The picture does not fit behind a, so a line starts at 16, and the gap of 10 pushes its top
    // to 26. With b on it the line is 14 high, and the picture stands on its bottom edge: 26 + 14
    // - 10 = 30.
    EXPECT_EQ(Dump(*markup), (Lines{"a 0,0 7x14 t0 1", "[obj] 0,30 80x10 t26 8", "b 80,26 7x14 t26 1"}));
}

TEST_F(RichTextLayoutTest, TheLineLimitKeepsTheNewestLinesAndMovesTheTopOfTheContent)
{
    RichTextObject* box = Box(200, 100);
    EXPECT_EQ(box->GetMaxLines(), 1000);
    for (int i = 0; i < 1001; ++i) {
        box->AppendText(("line " + std::to_string(i) + "\n").c_str());
    }
    EXPECT_EQ(box->GetLineCount(), 1000);
    EXPECT_EQ(Text(*box).substr(0, 7), "line 1\n");
    EXPECT_EQ(box->GetContentTop(), 16) << "one dropped line of 16 pixels";
    EXPECT_GE(box->GetScrollY(), box->GetContentTop());
    EXPECT_EQ(box->GetHead()->lineTop, 16) << "the kept elements keep their places";

    // A limit of 0 or less keeps one line; trimming ends when nothing more can go.
    for (int limit : {0, -3}) {
        RichTextObject* small = Box(200, 100);
        small->AppendText("a\nb\nc\nd");
        small->SetMaxLines(limit);
        EXPECT_EQ(small->GetMaxLines(), 1);
        EXPECT_EQ(small->GetLineCount(), 1);
        // Three lines are closed and d is still open. The limit counts closed lines only, so a and
        // b go, c stays with the open d, and the top moves by 2 x 16 = 32.
        EXPECT_EQ(Text(*small), "c\nd");
        EXPECT_EQ(small->GetContentTop(), 32);
    }
}

TEST_F(RichTextLayoutTest, AFirstLineIsDroppedWholeByItsTopWhateverTheHeightsOfItsElements)
{
    RichTextObject* box = Box(200, 100);
    box->SetMaxLines(1);
    // The tallest element is 20 high, so the line takes 20 x 1.2 = 24 pixels. That whole height
    // must be added to the content top when it is dropped, not the 16 that its smaller characters
    // alone would give.
    box->AppendText("a<size=20>B<>c\n");
    box->HideElement(2); // a hidden element keeps the line's top and takes no room
    box->Resize(200, 100);
    box->AppendText("d\n");
    EXPECT_EQ(Text(*box), "d\n");
    EXPECT_EQ(box->GetContentTop(), 24);
    // The second append closes a second line, one over the limit. What is left is d and its line
    // break.
    EXPECT_EQ(box->GetElementCount(), 2);
}

TEST_F(RichTextLayoutTest, InEditModeTextGoesInAtTheCaretWhichStaysBehindIt)
{
    RichTextObject* box = Box(200, 100, RichTextFlags::kMouseSelection | RichTextFlags::kEditMode);
    box->AppendText("abc");
    TextElement* c = ElementAt(*box, 2);
    box->ShowCaretAt(c);
    box->AppendText("xy");
    EXPECT_EQ(Text(*box), "abxyc");
    // The caret is held as an element, not as a number. New text goes in before c, so the caret
    // needs no correction and the next input would follow y. c itself moves from 14 to 4 x 7 = 28.
    EXPECT_EQ(box->GetCaretElement(), c);
    EXPECT_EQ(Dump(*box).back(), "c 28,0 7x14 t0 1");

    // Outside edit mode text goes to the end, whatever a click did to the caret.
    RichTextObject* view = Box(200, 100, RichTextFlags::kMouseSelection);
    view->AppendText("abc");
    view->ShowCaretAt(ElementAt(*view, 1));
    view->AppendText("d");
    EXPECT_EQ(Text(*view), "abcd");
}

TEST_F(RichTextLayoutTest, DeletingARangeLaysOutTheRestBehindTheGap)
{
    RichTextObject* box = Box(50, 100);
    box->AppendText("abcdefgh"); // h wraps
    // Both ends belong to the range, so naming the same element twice deletes just that one.
    box->DeleteRange(ElementAt(*box, 1), ElementAt(*box, 1));
    EXPECT_EQ(Text(*box), "acdefgh");
    EXPECT_EQ(Dump(*box).back(), "h 42,0 7x14 t0 1") << "h moved back onto the first line";
    // The caret lands on the element that followed the deleted range, here c, now at position 1.
    EXPECT_EQ(box->GetCaretElement(), ElementAt(*box, 1));
    // A null end means up to the last element, so everything from d on goes.
    box->DeleteRange(ElementAt(*box, 2), nullptr);
    EXPECT_EQ(Text(*box), "ac");
    EXPECT_EQ(box->GetElementCount(), 2);

    // An element that is not in the list deletes nothing.
    TextElement stray;
    // The stray element was never linked into a box. The range has to be looked up in the list
    // before anything is removed.
    box->DeleteRange(&stray, nullptr);
    EXPECT_EQ(Text(*box), "ac");
    box->DeleteElementAt(5);
    box->DeleteElementAt(-1);
    EXPECT_EQ(Text(*box), "ac");
}

TEST_F(RichTextLayoutTest, ASingleLineBoxKeepsEverythingOnOneLine)
{
    RichTextObject* box = Box(50, 20, RichTextFlags::kSingleLine);
    box->AppendText("abcdefghij\nk");
    const Lines dump = Dump(*box);
    // Index 9 stands at 9 x 7 = 63, beyond the 50 pixel view: the width does not wrap a
    // single-line box.
    EXPECT_EQ(dump[9], "j 63,5 7x14 t0 1");
    // The line break starts no new line but still takes 7 pixels, so k stands at 11 x 7 = 77 and
    // the content is 12 x 7 = 84 wide.
    EXPECT_EQ(dump.back(), "k 77,5 7x14 t0 1");
    EXPECT_EQ(box->GetContentWidth(), 84);
}

TEST_F(RichTextLayoutTest, AfterAResizeTheElementAtTheTopOfTheViewIsAtTheTopAgain)
{
    RichTextObject* box = Box(100, 40);
    for (int i = 0; i < 10; ++i) {
        box->AppendText("aaaaaaaaaa\n"); // 70 wide: one line at 100, two at 50
    }
    box->ScrollTo(5 * 16);
    // The pointer is used again after the resize, which must give the elements new places without
    // replacing them.
    TextElement* top = box->ElementAtY(box->GetScrollY());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->lineTop, 80);
    box->Resize(50, 40);
    EXPECT_EQ(box->GetViewWidth(), 50);
    // Five texts lie above this one. At the new width each takes two lines, so its top is 5 x 2 x
    // 16 = 160.
    EXPECT_EQ(top->lineTop, 160) << "laid out again at the new width";
    EXPECT_EQ(box->ElementAtY(box->GetScrollY()), top);
    box->Resize(0, 40);
    EXPECT_EQ(box->GetViewWidth(), 50) << "a size below 1 is ignored";
}

TEST_F(RichTextLayoutTest, TheFaceTableRefusesATwentyFirstFaceAndCutsLongNames)
{
    FontFaceTable table;
    for (int i = 1; i <= 20; ++i) {
        // Add returns a number counted from 1 and keeps 0 for a refusal, while Entry counts from
        // 0. That is why "face7" is Entry(6).
        EXPECT_EQ(table.Add("face" + std::to_string(i)), i);
    }
    EXPECT_EQ(table.Add("one too many"), 0);
    EXPECT_EQ(table.Count(), 20);
    EXPECT_EQ(table.FindOrAdd("face7"), table.Entry(6));
    EXPECT_EQ(table.FindOrAdd("unknown"), nullptr) << "a full table has no scratch entry";

    FontFaceTable cut;
    std::string chinese;
    for (int i = 0; i < 20; ++i) {
        chinese += kZhong;
    }
    cut.Add(chinese); // 40 bytes: 15 whole characters fit in 31
    // A cut at 31 bytes would leave half a pair at the end, so the name stops at 30. The
    // single-byte name below uses all 31.
    EXPECT_EQ(std::string(cut.Entry(0)), chinese.substr(0, 30));
    cut.Add(std::string(40, 'x'));
    EXPECT_EQ(std::string(cut.Entry(1)), std::string(31, 'x'));
    EXPECT_EQ(cut.FindOrAdd(std::string(40, 'x')), cut.Entry(1)) << "a long name finds its cut entry";
}

TEST_F(RichTextLayoutTest, FacesOtherThanTheTwoFixedOnesShareTheScratchEntry)
{
    RichTextObject* box = Box();
    EXPECT_EQ(box->GetFaces().Count(), 2);
    box->AppendText("<face=Alpha>a");
    // <face=宋体>b<face=Beta>c
    box->AppendText("<face=\xCB\xCE\xCC\xE5>b<face=Beta>c");
    const TextElement* a = ElementAt(*box, 0);
    const TextElement* b = ElementAt(*box, 1);
    const TextElement* c = ElementAt(*box, 2);
    EXPECT_EQ(b->face, box->GetFaces().Entry(0)) << "宋体 is a fixed entry";
    // The elements point to a name in the table rather than holding their own. Beta was copied
    // over Alpha in the shared entry, which changes what a shows although a was added earlier.
    EXPECT_EQ(a->face, c->face);
    EXPECT_EQ(std::string(a->face), "Beta") << "every element of the scratch entry shows the name copied last";
}

TEST_F(RichTextLayoutTest, AnObjectElementLeavesWithOrWithoutItsObject)
{
    RichTextObject* box = Box();
    InlineElementObject* kept = Picture(10, 10);
    InlineElementObject* dropped = Picture(12, 12);
    // The ids are read first, because a deleted object can no longer be asked for its own.
    const int keptId = kept->GetId();
    const int droppedId = dropped->GetId();
    box->AppendText("a");
    box->AppendObject(kept);
    box->AppendObject(dropped);
    box->AppendText("b");
    EXPECT_EQ(Text(*box), "a[obj][obj]b");
    box->RemoveObjectElement(keptId, false);
    box->RemoveObjectElement(droppedId, true);
    // An id that no element of the box carries must leave the list as it is.
    box->RemoveObjectElement(12345, true);
    EXPECT_EQ(Text(*box), "ab");
    // Objects are deleted with a delay, so the clock has to move on before the lookups by id mean
    // anything.
    scene.AdvanceMs(50);
    EXPECT_NE(scene.Objects().GetObject(keptId), nullptr);
    EXPECT_EQ(scene.Objects().GetObject(droppedId), nullptr);
}

TEST_F(RichTextLayoutTest, ClearingEmptiesTheBoxAndDeletesItsObjects)
{
    RichTextObject* box = Box();
    InlineElementObject* object = Picture(10, 10);
    const int id = object->GetId();
    box->AppendText("abc\ndef");
    box->AppendObject(object);
    box->Clear();
    EXPECT_EQ(box->GetHead(), nullptr);
    EXPECT_EQ(box->GetElementCount(), 0);
    EXPECT_EQ(box->GetLineCount(), 0);
    scene.AdvanceMs(50);
    EXPECT_EQ(scene.Objects().GetObject(id), nullptr);
    box->AppendText("x");
    // The first text after clearing starts at the top left again, so no line position is left over
    // from the old content.
    EXPECT_EQ(Dump(*box), (Lines{"x 0,0 7x14 t0 1"}));
}

TEST_F(RichTextLayoutTest, DeletingTheBoxDeletesTheObjectsItHolds)
{
    RichTextObject* box = Box();
    InlineElementObject* object = Picture(10, 10);
    const int id = object->GetId();
    box->AppendObject(object);
    box->AppendText("<url=http://example.com/>");
    scene.Objects().DeleteObject(box->GetId());
    // Checked without advancing the clock: the held object goes together with its box, not later
    // as after Clear.
    EXPECT_EQ(scene.Objects().GetObject(id), nullptr);
}

} // namespace
