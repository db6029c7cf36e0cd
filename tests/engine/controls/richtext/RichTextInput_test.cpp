// The rich text box and the user: caret placement by clicks, selection by dragging and double
// clicks over GBK text, copying and pasting through a fake clipboard, link zones and image buttons
// under the pointer, the pointers the box keeps when the lines they name are dropped, the caret's
// moves and scrolling.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "engine/controls/ScrollBarObject.h"
#include "engine/controls/richtext/InlineElementObject.h"
#include "engine/controls/richtext/LinkUrl.h"
#include "engine/controls/richtext/LinkZoneObject.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "platform/Cursor.h"
#include "platform/Process.h"
#include "platform/WindowInput.h"
#include "tests/engine/controls/richtext/RichTextKit.h"
#include "tests/support/FakeClipboard.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

using richtext_test::ElementAt;
using richtext_test::IndexOf;
using richtext_test::MakeBox;
using richtext_test::Text;

namespace RF = RichTextFlags;

const std::string kZhong = "\xD6\xD0"; // 中
const std::string kWen = "\xCE\xC4";   // 文
// 中
const std::string kZhongUtf8 = "\xE4\xB8\xAD";
// 文
const std::string kWenUtf8 = "\xE6\x96\x87";

// The box stands at (200, 150), 200 x 100: its text area's top-left corner is the window point
// (100, 100), so a content point (x, y) is the window point (100 + x, 100 + y).
constexpr int kLeft = 100;
constexpr int kTop = 100;

class RichTextInputTest : public ::testing::Test {
protected:
    ~RichTextInputTest() override { platform::ResetWindowInput(); }

    RichTextObject* Box(int flags = RF::kMouseSelection | RF::kEditMode, int width = 200, int height = 100)
    {
        return MakeBox(scene, width, height, flags);
    }
    // A click at a content point, through the input module.
    void ClickAt(int x, int y)
    {
        scene.AdvanceMs(600); // never the second click of a double click
        scene.User().Move(kLeft + x, kTop + y);
        scene.User().LeftDown(kLeft + x, kTop + y);
        scene.NextUpdate();
        scene.User().LeftUp(kLeft + x, kTop + y);
        scene.NextUpdate();
    }
    // Left button down at one content point, dragged to another, released there.
    void Drag(int x0, int y0, int x1, int y1)
    {
        scene.AdvanceMs(600);
        scene.User().Move(kLeft + x0, kTop + y0);
        scene.User().LeftDown(kLeft + x0, kTop + y0);
        scene.NextUpdate();
        scene.User().Move(kLeft + x1, kTop + y1);
        scene.NextUpdate();
        scene.User().LeftUp(kLeft + x1, kTop + y1);
        scene.NextUpdate();
    }
    void CtrlKey(char key)
    {
        platform::NoteKey(VK_CONTROL, true);
        scene.User().KeyDown(static_cast<std::uint32_t>(key));
        scene.NextUpdate();
        scene.User().KeyUp(static_cast<std::uint32_t>(key));
        platform::NoteKey(VK_CONTROL, false);
        scene.NextUpdate();
    }
    // The selected characters, as the list holds them.
    std::string Selected(RichTextObject& box)
    {
        std::string text;
        for (TextElement* e = box.GetSelectionFirst(); e != nullptr && e != box.GetSelectionEnd(); e = e->next) {
            char bytes[3];
            e->Text(bytes);
            text += e->IsObject() ? "[obj]" : bytes;
        }
        return text;
    }
    // Two quick clicks at one content point.
    void DoubleClickAt(int x, int y)
    {
        ClickAt(x, y);
        scene.User().LeftDown(kLeft + x, kTop + y);
        scene.NextUpdate();
        scene.User().LeftUp(kLeft + x, kTop + y);
        scene.NextUpdate();
    }
    int CaretIndex(RichTextObject& box) { return IndexOf(box, box.GetCaretElement()); }

    ControlScene scene;
    testsupport::FakeClipboard clipboard;
};

TEST_F(RichTextInputTest, AClickPutsTheCaretBeforeOrAfterTheCharacterByItsHalves)
{
    // a(0-7) b(7-14) 中(14-28) line break(28-35) on the line at 0; c(0-7) d(7-14) at 16.
    struct Case {
        int x, y;
        int caret; // index of the element the caret stands before; 6: after the last
    };
    const Case cases[] = {
        {2, 5, 0},   {3, 5, 1},   {20, 5, 2},   {21, 5, 3}, // a's and 中's halves
        {150, 5, 3},                                        // right of the line: before its break
        {20, 15, 2},                                        // in the gap below the line
        {3, 20, 5},  {13, 20, 6}, {150, 20, 6},             // the last line has no break: the end
    };
    RichTextObject* box = Box();
    box->AppendText(("ab" + kZhong + "\ncd").c_str());
    for (const Case& c : cases) {
        ClickAt(c.x, c.y);
        EXPECT_EQ(CaretIndex(*box), c.caret) << c.x << "," << c.y;
        EXPECT_EQ(box->GetCaretCanvas()->IsShown(), 1);
    }
    // The caret stands at the element's left edge and is as high as its line.
    ClickAt(21, 5);
    CanvasObject* caret = box->GetCaretCanvas();
    EXPECT_EQ(static_cast<int>(caret->GetLeft()), kLeft + 28 + 1 - 1);
    EXPECT_EQ(static_cast<int>(caret->GetHeight()), 14);
}

TEST_F(RichTextInputTest, DraggingSelectsWholeCharactersAndCopiesThemAsTheyStand)
{
    RichTextObject* box = Box();
    box->AppendText(("ab" + kZhong + kWen + "\ncd").c_str());
    struct Case {
        int x0, y0, x1, y1;
        std::string selected;
    };
    const Case cases[] = {
        {2, 5, 20, 5, "ab"},                            // the end stops before 中's right half
        {2, 5, 21, 5, "ab" + kZhong},                   // ... and takes it from there
        {40, 5, 3, 5, "b" + kZhong + kWen},             // backwards: from 文's right half to a's
        {16, 5, 6, 20, kZhong + kWen + "\nc"},          // across the line break
        {2, 5, 150, 60, "ab" + kZhong + kWen + "\ncd"}, // below the text: to its end
    };
    for (const Case& c : cases) {
        Drag(c.x0, c.y0, c.x1, c.y1);
        EXPECT_FALSE(box->IsMouseSelecting());
        EXPECT_EQ(Selected(*box), c.selected)
            << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1 << " scroll " << box->GetScrollX();
    }
    // The highlight covers what is selected, and the caret hides while it shows.
    Drag(2, 5, 21, 5);
    CanvasObject* selection = box->GetSelectionCanvas();
    EXPECT_EQ(selection->IsShown(), 1);
    EXPECT_EQ(box->GetCaretCanvas()->IsShown(), 0);
    const COLORREF clear = selection->GetPixel(150, 50);
    EXPECT_NE(selection->GetPixel(27, 5), clear);
    EXPECT_EQ(selection->GetPixel(29, 5), clear);
    CtrlKey('C');
    EXPECT_EQ(clipboard.Held(), std::optional<std::string>("ab" + kZhongUtf8));
    // A click takes the selection away; Ctrl+C then copies nothing new.
    ClickAt(2, 20);
    EXPECT_FALSE(box->HasSelection());
    EXPECT_EQ(selection->IsShown(), 0);
    const int sets = clipboard.Sets();
    CtrlKey('C');
    EXPECT_EQ(clipboard.Sets(), sets);
}

TEST_F(RichTextInputTest, ADoubleClickSelectsOneDoubleByteCharacterOrTheWordAroundASingleByteOne)
{
    RichTextObject* box = Box();
    // x(0) space(7) a(14) b(21) 中(28) c(42) space(49) 文(56) line break(70) d(0, 16)
    box->AppendText(("x ab" + kZhong + "c " + kWen + "\nd").c_str());
    struct Case {
        int x, y;
        std::string selected;
    };
    const Case cases[] = {
        {30, 5, kZhong},              // a double-byte character is a word of its own
        {60, 5, kWen},                // ... at the end of its line too
        {15, 5, "ab" + kZhong + "c"}, // a word runs from space to space, double-byte characters in it
        {44, 5, "ab" + kZhong + "c"},
        {2, 5, "x"},
        {2, 20, "d"}, // the last word runs to the end of the text
    };
    for (const Case& c : cases) {
        DoubleClickAt(c.x, c.y);
        EXPECT_EQ(Selected(*box), c.selected) << c.x << "," << c.y;
        EXPECT_FALSE(box->IsMouseSelecting());
    }
    // Where there is no element nothing is selected.
    DoubleClickAt(150, 60);
    EXPECT_FALSE(box->HasSelection());
}

TEST_F(RichTextInputTest, CopiedObjectsAreTheirCopyTextsAndAMaskedBoxCopiesNothing)
{
    scene.AddSkin("pic", 10, 10, {0xFF0000});
    scene.AddSkin("btn", 12, 12, {0x00FF00});
    RichTextObject* box = Box(RF::kMouseSelection | RF::kLinksActive);
    box->AppendText("a<z=pic>b<url_btn=http://x.test/go,btn>c");
    auto* animation = scene.Add<InlineElementObject>();
    animation->CreateAnimation("pic", 0, 0);
    box->AppendObject(animation);
    box->SelectAll();
    box->CopySelection();
    // [图片] [动画]
    EXPECT_EQ(clipboard.Held(), std::optional<std::string>("a[\xE5\x9B\xBE\xE7\x89\x87]b"
                                                           "http://x.test/goc[\xE5\x8A\xA8\xE7\x94\xBB]"));

    RichTextObject* masked = Box(RF::kMouseSelection | RF::kMasked);
    masked->AppendText("secret");
    masked->SelectAll();
    const int sets = clipboard.Sets();
    masked->CopySelection();
    EXPECT_EQ(clipboard.Sets(), sets);
    // The owner can ask for the copy with its event.
    box->SelectAll();
    clipboard.Put(std::nullopt);
    EventRecord copy;
    box->OnEvent(InitEventRecord(&copy, box->GetId(), RichTextObject::kCopySelectionEvent, 0, 0));
    EXPECT_TRUE(clipboard.Held().has_value());
}

TEST_F(RichTextInputTest, AScrollBarPartsRecordsAreNotTheBoxsOwnEvents)
{
    // A bar's part reports with the input state in p2; the box must not read one as its own event
    // (a clear, a point, a copy).
    RichTextObject* box = Box(RF::kMouseSelection | RF::kScrollBar);
    box->AppendText("kept");
    box->SelectAll();
    clipboard.Put(std::nullopt);
    InputState input{};
    for (const int code :
         {ScrollBarObject::kThumbEntered, ScrollBarObject::kThumbLeft, ScrollBarObject::kThumbPressed,
          ScrollBarObject::kThumbClicked, ScrollBarObject::kThumbDragged, ScrollBarObject::kTrackPressed}) {
        SCOPED_TRACE(code);
        EventRecord record;
        box->OnEvent(InitEventRecord(&record, box->GetId(), code, 0, ToEventParam(&input)));
    }
    EXPECT_EQ(box->GetElementCount(), 4);
    EXPECT_FALSE(clipboard.Held().has_value());
}

TEST_F(RichTextInputTest, PastedTextGoesInLiterallyAtTheCaret)
{
    struct Case {
        int flags;
        std::optional<std::string> clipboard; // UTF-8
        std::string text;                     // the box's text afterwards (GBK)
    };
    const int edit = RF::kMouseSelection | RF::kEditMode;
    const Case cases[] = {
        // Tags and codes from the clipboard are text, not markup.
        {edit, "<c=255>#r<z=pic>##", "[<c=255>#r<z=pic>##]"},
        {edit, kZhongUtf8 + "\r\n" + kWenUtf8, "[" + kZhong + "\n" + kWen + "]"},
        // A single-line box keeps one line.
        {edit | RF::kSingleLine, "one\r\ntwo\n", "[onetwo]"},
        // A character GBK has no room for becomes '?'.
        // 😀
        {edit, "\xF0\x9F\x98\x80", "[?]"},
        {edit, std::nullopt, "[]"},
        {edit, "", "[]"},
    };
    for (const Case& c : cases) {
        RichTextObject* box = Box(c.flags);
        box->AppendText("[]");
        box->ShowCaretAt(box->GetHead()->next);
        clipboard.Put(c.clipboard);
        box->PasteClipboard();
        EXPECT_EQ(Text(*box), c.text) << c.clipboard.value_or("(nothing)");
        EXPECT_EQ(CaretIndex(*box), box->GetElementCount() - 1) << "the caret stays before ']'";
    }
}

TEST_F(RichTextInputTest, DroppedLinesTakeTheSelectionCaretAndHoveredLinkWithThem)
{
    scene.AddSkin("glow", 30, 14, {0xFFFF00});
    RichTextObject* box = Box(RF::kMouseSelection | RF::kLinksActive);
    box->AppendText("<url_text=http://a.test,link,glow> one\n");
    box->AppendText("two\n");
    // The pointer on the link, a selection and the caret in the first line.
    box->OnMouseMove(kLeft + 3, kTop + 5);
    const int zone = box->GetHoveredZoneId();
    ASSERT_NE(zone, 0);
    auto* highlight = dynamic_cast<SpriteObject*>(
        scene.Objects().GetObject(dynamic_cast<LinkZoneObject*>(scene.Objects().GetObject(zone))->GetHighlightId()));
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(highlight->IsShown(), 1);
    DoubleClickAt(40, 5); // "one"
    ASSERT_EQ(Selected(*box), "one");
    box->SetMaxLines(1);
    EXPECT_EQ(Text(*box), "two\n");
    EXPECT_FALSE(box->HasSelection());
    EXPECT_EQ(box->GetSelectionCanvas()->IsShown(), 0);
    EXPECT_EQ(box->GetHoveredZoneId(), 0);
    EXPECT_NE(CaretIndex(*box), -1) << "the caret names an element of the list, or the end";
    scene.AdvanceMs(30); // the zone and its highlight are deleted
    EXPECT_EQ(scene.Objects().GetObject(zone), nullptr);
    // The pointer leaving, a copy and a drag after the drop touch nothing that went.
    box->OnMouseMove(kLeft + 150, kTop + 60);
    box->CopySelection();
    Drag(2, 5, 14, 5);
    EXPECT_EQ(Selected(*box), "tw");
}

TEST_F(RichTextInputTest, ALinkShowsItsHoverImageAndOpensOnlyWebAddresses)
{
    testsupport::TempFolder folder;
    // One line a URL, written whole: two browsers may start at once.
    folder.Write("opener", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.log\"\n");
    chmod((folder / "opener").c_str(), 0700);
    platform::SetUrlOpenerForTesting(folder / "opener");
    scene.AddSkin("glow", 30, 14, {0xFFFF00});
    RichTextObject* box = Box(RF::kMouseSelection | RF::kLinksActive);
    // file:///x (0-63), a space, go (70-84), a space, http://c.t (91-161).
    box->AppendText("<url=file:///x> <url_text=http://b.test/x?a=1,go,glow> <url=http://c.t>");
    const int goX = 70;
    box->OnMouseMove(kLeft + goX + 2, kTop + 5);
    auto* zone = dynamic_cast<LinkZoneObject*>(scene.Objects().GetObject(box->GetHoveredZoneId()));
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetUrl(), "http://b.test/x?a=1");
    auto* highlight = dynamic_cast<SpriteObject*>(scene.Objects().GetObject(zone->GetHighlightId()));
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(highlight->IsShown(), 1);
    box->OnMouseMove(kLeft + goX + 20, kTop + 5); // the space after it
    EXPECT_EQ(box->GetHoveredZoneId(), 0);
    EXPECT_EQ(highlight->IsShown(), 0);
    // Clicks open the links through the box's queue: the file address is refused.
    ClickAt(2, 5);
    ClickAt(goX + 2, 5);
    ClickAt(goX + 3 * 7 + 2, 5);
    scene.NextUpdate();
    const std::filesystem::path log = folder / "opener.log";
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        if (!std::filesystem::exists(log)) {
            return false;
        }
        const std::string opened = folder.Read("opener.log");
        return opened.find("c.t") != std::string::npos && opened.find("b.test") != std::string::npos;
    })) << "the browser was not started";
    const std::string opened = folder.Read("opener.log");
    EXPECT_TRUE(opened == "http://b.test/x?a=1\nhttp://c.t\n" || opened == "http://c.t\nhttp://b.test/x?a=1\n")
        << opened;
    platform::SetUrlOpenerForTesting({});
}

TEST(LinkUrlTest, OnlyPlainWebAddressesAreOpened)
{
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"http://a.test/", true},
        {"HTTPS://A.test/?q=1&r=2", true},
        {"http://" + kZhong, true}, // GBK goes to the browser as UTF-8
        {"http://", false},
        {"ftp://a.test/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-http://a.test", false},
        {"http://a.test/a b", false},
        {"http://a.test/\x01", false},
        {"http://a.test/\x7F", false},
        {"http://a.test/\n", false},
        {"", false},
        {"http://a.test/" + std::string(kMaxLinkUrlBytes - 14, 'x'), true},
        {"http://a.test/" + std::string(kMaxLinkUrlBytes - 13, 'x'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsOpenableUrl(c.url), c.opened) << c.url.substr(0, 40) << " (" << c.url.size() << " bytes)";
    }
}

TEST_F(RichTextInputTest, AnImageButtonShowsItsFramesAndOpensItsUrlThroughTheBox)
{
    // Frames: normal, hover, pressed, disabled.
    scene.AddSkin("btn", 12, 12, {0x101010, 0x202020, 0x303030, 0x404040});
    struct Opening : RichTextObject {
        void OpenUrl(const char* url) override { opened.emplace_back(url); }
        std::vector<std::string> opened;
    };
    auto* box = MakeBox<Opening>(scene, 200, 100, RF::kLinksActive);
    box->AppendText("ab<url_btn=http://x.test/go,btn>");
    scene.AdvanceMs(30);
    TextElement* e = ElementAt(*box, 2);
    ASSERT_TRUE(e != nullptr && e->IsObject());
    auto* button = dynamic_cast<InlineElementObject*>(scene.Objects().GetObject(e->code));
    ASSERT_NE(button, nullptr);
    auto* sprite = dynamic_cast<SpriteObject*>(scene.Objects().GetObject(button->GetMainId()));
    ASSERT_NE(sprite, nullptr);
    const int x = kLeft + 14 + 6;
    const int y = kTop + 14 - 6;
    scene.User().Move(x, y);
    scene.NextUpdate();
    EXPECT_EQ(sprite->GetFrame(), 1);
    scene.User().LeftDown(x, y);
    scene.NextUpdate();
    EXPECT_EQ(sprite->GetFrame(), 2);
    scene.User().LeftUp(x, y);
    scene.NextUpdate();
    scene.NextUpdate();
    EXPECT_EQ(sprite->GetFrame(), 1);
    EXPECT_EQ(box->opened, std::vector<std::string>{"http://x.test/go"});
    scene.User().Move(kLeft + 150, kTop + 60);
    scene.NextUpdate();
    EXPECT_EQ(sprite->GetFrame(), 0);
    button->EnableAndNotify(false);
    scene.NextUpdate();
    EXPECT_EQ(sprite->GetFrame(), 3);
}

TEST_F(RichTextInputTest, ARunOfUrlTextOpensWhereItIsClickedAndShowsTheHand)
{
    // A subclass marks text as a URL with its own code, as the chat view does.
    struct UrlTextBox : RichTextObject {
        bool ParseStyleTag(std::string_view tag) override
        {
            if (tag == "#u") {
                CurrentStyle().styleFlags |= ElementFlags::kUrlText;
                return true;
            }
            return RichTextObject::ParseStyleTag(tag);
        }
        void OpenUrl(const char* url) override { opened.emplace_back(url); }
        std::vector<std::string> opened;
    };
    auto* box = MakeBox<UrlTextBox>(scene, 200, 100, RF::kMouseSelection);
    // see(0-21) space(21-28) http://x.test(28-119) space, then a second run on the next line.
    box->AppendText("see #uhttp://x.test<> and\n#uhttp://y.test");
    ClickAt(2, 5);
    ClickAt(30, 5);
    ClickAt(118, 5);
    ClickAt(10, 20);
    EXPECT_EQ(box->opened, (std::vector<std::string>{"http://x.test", "http://x.test", "http://y.test"}));
    const auto [on, off] = scene.CursorsOnAndOff(kLeft + 40, kTop + 5, kLeft + 2, kTop + 5);
    EXPECT_EQ(on, LoadCursor(IDC_HAND));
    EXPECT_EQ(off, LoadCursor(IDC_ARROW));
}

TEST_F(RichTextInputTest, ABoxThatFollowsItsContentGrowsDownFromItsTopEdge)
{
    RichTextObject* box = MakeBox(scene, 200, 20, RF::kFollowHeight, 200, 100);
    const double top = box->GetTop();
    box->AppendText("one\ntwo\nthree");
    EXPECT_EQ(box->GetViewHeight(), 2 * 16 + 14);
    EXPECT_EQ(static_cast<int>(box->GetHeight()), 2 * 16 + 14);
    EXPECT_DOUBLE_EQ(box->GetTop(), top);
    EXPECT_EQ(box->GetScrollY(), 0);
}

TEST_F(RichTextInputTest, TheCaretMovesOverWholeCharactersAndLines)
{
    RichTextObject* box = Box();
    // a b 中 \n | c 文 d \n | (empty last line)
    box->AppendText(("ab" + kZhong + "\nc" + kWen + "d\n").c_str());
    box->ShowCaretAt(nullptr);
    std::vector<int> left;
    for (int i = 0; i < 9; ++i) {
        box->CaretLeft();
        left.push_back(CaretIndex(*box));
    }
    EXPECT_EQ(left, (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0, 0}));
    std::vector<int> right;
    for (int i = 0; i < 9; ++i) {
        box->CaretRight();
        right.push_back(CaretIndex(*box));
    }
    EXPECT_EQ(right, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 8}));
    // Up from after a trailing line break goes to the start of the last text line, then up by
    // the caret's x; Down goes back by it.
    box->CaretUp();
    EXPECT_EQ(CaretIndex(*box), 4);
    box->ShowCaretAt(ElementAt(*box, 5)); // before 文, x 7
    box->CaretUp();
    EXPECT_EQ(CaretIndex(*box), 1) << "x 7 lies in b's left half";
    box->CaretUp();
    EXPECT_EQ(CaretIndex(*box), 1) << "nothing above the first line";
    box->CaretDown();
    EXPECT_EQ(CaretIndex(*box), 5);
    // With a selection Left collapses it to its start, Right to its end, and move no further.
    box->SelectRange(ElementAt(*box, 1), ElementAt(*box, 5));
    box->CaretLeft();
    EXPECT_EQ(CaretIndex(*box), 1);
    EXPECT_FALSE(box->HasSelection());
    box->SelectRange(ElementAt(*box, 1), ElementAt(*box, 5));
    box->CaretRight();
    EXPECT_EQ(CaretIndex(*box), 5);
    // Losing the focus hides the caret and puts it after the end.
    box->OnFocusLost();
    EXPECT_EQ(box->GetCaretElement(), nullptr);
    EXPECT_EQ(box->GetCaretCanvas()->IsShown(), 0);
}

TEST_F(RichTextInputTest, ScrollingMovesByThreeLinesWithinTheKeptContent)
{
    RichTextObject* box = Box(RF::kMouseSelection, 200, 100);
    for (int i = 0; i < 20; ++i) {
        box->AppendText(("line " + std::to_string(i) + "\n").c_str());
    }
    // 20 lines of 16 from 0; the view is 100 high. The wheel turns the box with the focus.
    EXPECT_EQ(box->GetScrollY(), 0);
    ClickAt(2, 5);
    box->ScrollDownLines();
    EXPECT_EQ(box->GetScrollY(), 3 * 14);
    scene.User().Wheel(200, 150, -120);
    scene.NextUpdate();
    EXPECT_EQ(box->GetScrollY(), 6 * 14);
    scene.User().Wheel(200, 150, 120);
    scene.NextUpdate();
    EXPECT_EQ(box->GetScrollY(), 3 * 14);
    box->SetMaxLines(10);
    EXPECT_EQ(box->GetContentTop(), 10 * 16);
    EXPECT_GE(box->GetScrollY(), box->GetContentTop());
    box->ScrollToEnd();
    const int end = box->GetContentTop() + box->GetContentHeight() - 100;
    EXPECT_EQ(box->GetScrollY(), end);
    box->ScrollDownLines();
    EXPECT_EQ(box->GetScrollY(), end);
    box->ScrollToTop();
    EXPECT_EQ(box->GetScrollY(), box->GetContentTop());
    box->ScrollUpLines();
    EXPECT_EQ(box->GetScrollY(), box->GetContentTop());
    box->ScrollTo(-50);
    EXPECT_EQ(box->GetScrollY(), box->GetContentTop());
    box->ScrollTo(100000);
    EXPECT_EQ(box->GetScrollY(), end);
}

TEST_F(RichTextInputTest, DraggingOnTheViewsTopRowScrollsUp)
{
    RichTextObject* box = Box(RF::kMouseSelection, 200, 100);
    for (int i = 0; i < 20; ++i) {
        box->AppendText(("line " + std::to_string(i) + "\n").c_str());
    }
    box->ScrollToEnd();
    const int end = box->GetScrollY();
    scene.User().Move(kLeft + 10, kTop + 50);
    scene.User().LeftDown(kLeft + 10, kTop + 50);
    scene.NextUpdate();
    scene.User().Move(kLeft + 10, kTop - 30); // above the view: held on its top row
    scene.NextUpdate();
    const int once = box->GetScrollY();
    EXPECT_LT(once, end);
    EXPECT_EQ(end - once, 3 * 14);
    scene.User().Move(kLeft + 12, kTop - 40);
    scene.NextUpdate();
    EXPECT_EQ(once - box->GetScrollY(), 3 * 14);
    scene.User().LeftUp(kLeft + 12, kTop - 40);
    scene.NextUpdate();
    EXPECT_TRUE(box->HasSelection());
}

} // namespace
