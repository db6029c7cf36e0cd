// The edit box: characters and editing keys from the input module over GBK text, the length limit
// in whole characters, the input history, masking, the placeholder, Tab and Escape, pasting
// through a fake clipboard, and the submitted text that its receiver (or nobody) owns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/EditBoxObject.h"
#include "engine/controls/richtext/InlineElementObject.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputModule.h"
#include "platform/WindowInput.h"
#include "tests/engine/controls/ControlScene.h"
#include "tests/engine/controls/richtext/RichTextKit.h"
#include "tests/support/FakeClipboard.h"

namespace {

using richtext_test::ElementAt;
using richtext_test::IndexOf;
using richtext_test::Text;

namespace RF = RichTextFlags;

const std::string kZhong = "\xD6\xD0"; // 中
const std::string kWen = "\xCE\xC4";   // 文
constexpr int kSubmitCode = 80000701;

// Remembers when the box told it was full.
class CountingEditBox : public EditBoxObject {
public:
    void OnTextFull() override { ++full; }
    int full = 0;
};

class EditBoxTest : public ::testing::Test {
protected:
    ~EditBoxTest() override { platform::ResetWindowInput(); }

    // A box 200 wide and 16 high (font size 14) at (200, 150), with the keyboard focus.
    CountingEditBox* Box(int flags = RF::kSingleLine)
    {
        auto* box = scene.Add<CountingEditBox>();
        box->Create(200, 16, flags);
        box->SetPos(200, 150);
        box->Show();
        box->TakeFocus();
        return box;
    }
    void Type(const std::string& gbk)
    {
        scene.User().Type(gbk);
        scene.NextUpdate();
    }
    void Key(std::uint32_t key)
    {
        scene.User().Key(key);
        scene.NextUpdate();
    }
    void CtrlKey(char key)
    {
        platform::NoteKey(VK_CONTROL, true);
        Key(static_cast<std::uint32_t>(key));
        platform::NoteKey(VK_CONTROL, false);
    }
    int CaretIndex(EditBoxObject& box) { return IndexOf(box, box.GetCaretElement()); }
    // A probe that copies the submitted text and frees it, as a receiver must.
    ProbeObject* Receiver()
    {
        ProbeObject* probe = scene.AddProbe();
        probe->SetHook([this](ProbeObject&, EventRecord& record) {
            if (record.code != kSubmitCode) {
                return 0;
            }
            char* text = EventParamAs<char>(record.param1);
            submittedTexts.emplace_back(text != nullptr ? text : "(null)");
            FreeEventBlock(record.param1);
            return 1;
        });
        return probe;
    }

    ControlScene scene;
    testsupport::FakeClipboard clipboard;
    std::vector<std::string> submittedTexts;
};

TEST_F(EditBoxTest, TypedCharactersGoInAtTheCaretAndKeysEditWholeCharacters)
{
    CountingEditBox* box = Box();
    Type("a" + kZhong + "b");
    EXPECT_EQ(Text(*box), "a" + kZhong + "b");
    // Typed markup is text.
    Type("<c=255>#r");
    EXPECT_EQ(Text(*box), "a" + kZhong + "b<c=255>#r");
    struct Step {
        std::uint32_t key;
        std::string text;
        int caret;
    };
    const Step steps[] = {
        {VK_BACK, "a" + kZhong + "b<c=255>#", 11}, // 11: after the last of the 11 elements
        {VK_HOME, "a" + kZhong + "b<c=255>#", 11}, // not an editing key
        {VK_LEFT, "a" + kZhong + "b<c=255>#", 10}, {VK_LEFT, "a" + kZhong + "b<c=255>#", 9},
        {VK_DELETE, "a" + kZhong + "b<c=255#", 9}, {VK_RIGHT, "a" + kZhong + "b<c=255#", 10},
    };
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(Text(*box), s.text) << s.key;
        EXPECT_EQ(CaretIndex(*box), s.caret) << s.key;
    }
    // Back at 中: Backspace after it takes both of its bytes, Delete before it too.
    box->ShowCaretAt(ElementAt(*box, 2));
    Key(VK_BACK);
    EXPECT_EQ(Text(*box), "ab<c=255#");
    EXPECT_EQ(CaretIndex(*box), 1);
    Type(kWen);
    EXPECT_EQ(Text(*box), "a" + kWen + "b<c=255#");
    box->ShowCaretAt(ElementAt(*box, 1));
    Key(VK_DELETE);
    EXPECT_EQ(Text(*box), "ab<c=255#");
    // A stray lead byte before a byte that cannot trail it is dropped by the input module.
    box->ShowCaretAt(nullptr);
    Type("\xD6"
         "1");
    EXPECT_EQ(Text(*box), "ab<c=255#1");
}

TEST_F(EditBoxTest, TheLengthLimitTakesWholeCharactersOfTheIncomingTextOnly)
{
    struct Case {
        std::string before;
        int caret; // where the new text goes; -1: at the end
        std::string incoming;
        bool paste;
        std::string after;
        int full; // OnTextFull calls
    };
    const Case cases[] = {
        {"abcdefgh", -1, kZhong, false, "abcdefgh" + kZhong, 0}, // 8 + 2 fills 10
        {"abcdefgh" + kZhong, -1, "x", false, "abcdefgh" + kZhong, 1},
        {"abcdefghi", -1, kZhong, false, "abcdefghi", 1}, // one byte of room is no room for 中
        // A paste keeps what fits of itself, and the text around it stays whole.
        {"abcdefghi", 0, "12345", true, "1abcdefghi", 1},
        {"abcdef", 3, "1" + kZhong + kWen, true, "abc1" + kZhong + "def", 1},
        {"abc", 3, "1" + kZhong + kWen, true, "abc1" + kZhong + kWen, 0},
    };
    for (const Case& c : cases) {
        CountingEditBox* box = Box();
        box->SetMaxLength(10);
        box->AppendText(c.before.c_str());
        box->ShowCaretAt(c.caret < 0 ? nullptr : ElementAt(*box, c.caret));
        if (c.paste) {
            ASSERT_TRUE(platform::SetClipboardText(c.incoming));
            CtrlKey('V');
        } else {
            Type(c.incoming);
        }
        EXPECT_EQ(Text(*box), c.after) << c.before << " + " << c.incoming;
        EXPECT_EQ(box->full, c.full) << c.before << " + " << c.incoming;
        EXPECT_LE(box->GetTextLength(), 10);
        box->Hide();
        box->ReleaseFocus();
    }
}

TEST_F(EditBoxTest, EnterSubmitsTheTextOfASingleLineBoxAndKeepsItThere)
{
    ProbeObject* receiver = Receiver();
    CountingEditBox* box = Box();
    box->SetSubmitNotify(receiver->GetId(), kSubmitCode, false);
    Type("hi " + kZhong);
    auto* picture = scene.Add<InlineElementObject>();
    scene.AddSkin("pic", 10, 10, {0xFF0000});
    picture->CreatePicture(scene.Image("pic"), 0, 0);
    box->AppendObject(picture);
    EXPECT_EQ(box->GetTextLength(), 3 + 2 + 6);
    Key(VK_RETURN);
    // [控件]
    EXPECT_EQ(submittedTexts, std::vector<std::string>{"hi " + kZhong + "[\xBF\xD8\xBC\xFE]"});
    EXPECT_EQ(Text(*box), "hi " + kZhong + "[obj]");
    EXPECT_EQ(box->IsShown(), 1);
    // Hidden after the submit when asked.
    box->SetSubmitNotify(receiver->GetId(), kSubmitCode, true);
    Key(VK_RETURN);
    EXPECT_EQ(submittedTexts.size(), 2u);
    EXPECT_EQ(box->IsShown(), 0);
}

TEST_F(EditBoxTest, EnterBreaksTheLineWhereNothingTakesTheText)
{
    struct Case {
        int flags;
        bool target;
    };
    const Case cases[] = {{RF::kSingleLine, false}, {0, true}, {0, false}};
    for (const Case& c : cases) {
        ProbeObject* receiver = Receiver();
        auto* box = scene.Add<CountingEditBox>();
        box->Create(200, 48, c.flags);
        box->SetPos(200, 150);
        box->Show();
        box->TakeFocus();
        if (c.target) {
            box->SetSubmitNotify(receiver->GetId(), kSubmitCode, false);
        }
        Type("ab");
        box->ShowCaretAt(ElementAt(*box, 1));
        Key(VK_RETURN);
        EXPECT_EQ(Text(*box), "a\nb") << c.flags;
        EXPECT_EQ(CaretIndex(*box), 2) << c.flags;
        EXPECT_TRUE(submittedTexts.empty());
        box->Hide();
    }
}

TEST_F(EditBoxTest, SubmittingOnEveryChangeAndToNobodyLosesNoText)
{
    ProbeObject* receiver = Receiver();
    CountingEditBox* box = Box(RF::kSingleLine | RF::kSubmitOnChange);
    box->SetSubmitNotify(receiver->GetId(), kSubmitCode, false);
    Type("ab");
    Key(VK_BACK);
    clipboard.Put("c");
    CtrlKey('V');
    EXPECT_EQ(submittedTexts, (std::vector<std::string>{"a", "ab", "a", "ac"}));
    // To a target that is gone, or to none, the text is freed (the leak checker tells).
    CountingEditBox* nobody = Box(RF::kSingleLine | RF::kSubmitOnChange);
    Type("x");
    nobody->SetSubmitNotify(receiver->GetId() + 1000, kSubmitCode, false);
    Type("y");
    nobody->Submit();
    EXPECT_EQ(submittedTexts.size(), 4u);
}

TEST_F(EditBoxTest, UpAndDownRecallTheHistoryRoundAndSelectTheEntry)
{
    ProbeObject* receiver = Receiver();
    CountingEditBox* box = Box(RF::kSingleLine | RF::kHistory);
    // Up with an empty history is the caret's move.
    Key(VK_UP);
    EXPECT_EQ(Text(*box), "");
    box->SetSubmitNotify(receiver->GetId(), kSubmitCode, false);
    for (const char* entry : {"one", "<c=255>two", "three"}) {
        box->Clear();
        Type(entry);
        Key(VK_RETURN);
    }
    std::vector<std::string> shown;
    for (std::uint32_t key : {VK_UP, VK_UP, VK_UP, VK_DOWN, VK_DOWN}) {
        Key(key);
        shown.push_back(Text(*box));
        EXPECT_TRUE(box->HasSelection());
    }
    // The recalled entries are what was typed, markup included, as text.
    EXPECT_EQ(shown, (std::vector<std::string>{"<c=255>two", "one", "three", "one", "<c=255>two"}));
    // Typing replaces the selected entry.
    Type("z");
    EXPECT_EQ(Text(*box), "z");
    // The history keeps the newest entries.
    for (int i = 0; i < EditBoxObject::kHistoryLimit + 5; ++i) {
        box->AddToHistory(std::to_string(i).c_str());
    }
    ASSERT_EQ(box->GetHistory().size(), static_cast<std::size_t>(EditBoxObject::kHistoryLimit));
    EXPECT_EQ(box->GetHistory().front(), "5");
    EXPECT_EQ(box->GetHistory().back(), std::to_string(EditBoxObject::kHistoryLimit + 4));
    // A multi-line box moves its caret with Up and Down whatever its history holds.
    auto* multi = scene.Add<CountingEditBox>();
    multi->Create(200, 48, RF::kHistory);
    multi->SetFontSize(14);
    multi->SetPos(200, 150);
    multi->Show();
    multi->TakeFocus();
    multi->AddToHistory("old");
    multi->AppendText("ab\ncd");
    Key(VK_UP); // from the end of the last line to the end of the line above, before its break
    EXPECT_EQ(Text(*multi), "ab\ncd");
    EXPECT_EQ(CaretIndex(*multi), 2);
    Key(VK_DOWN);
    EXPECT_EQ(CaretIndex(*multi), 5);
}

TEST_F(EditBoxTest, AMaskedBoxKeepsNoHistoryAndCopiesNothing)
{
    ProbeObject* receiver = Receiver();
    CountingEditBox* box = Box(RF::kSingleLine | RF::kHistory);
    box->SetSubmitNotify(receiver->GetId(), kSubmitCode, false);
    Type("before");
    Key(VK_RETURN);
    box->SetMasked(true);
    EXPECT_TRUE(box->GetHistory().empty()) << "what was typed before the mask goes too";
    box->Clear();
    Type("pass" + kZhong);
    Key(VK_RETURN);
    EXPECT_TRUE(box->GetHistory().empty());
    EXPECT_EQ(submittedTexts.back(), "pass" + kZhong) << "the owner gets the text itself";
    box->SelectAll();
    clipboard.Put("untouched");
    CtrlKey('C');
    EXPECT_EQ(clipboard.Held(), std::optional<std::string>("untouched"));
    box->SetMasked(false);
    box->SelectAll();
    CtrlKey('C');
    // pass中
    EXPECT_EQ(clipboard.Held(), std::optional<std::string>("pass\xE4\xB8\xAD"));
}

TEST_F(EditBoxTest, ThePlaceholderGoesBeforeTheFirstKeyActs)
{
    CountingEditBox* box = Box();
    box->SetPlaceholder("name", RGB(128, 128, 128));
    EXPECT_TRUE(box->IsPlaceholderShown());
    EXPECT_EQ(box->GetHead()->colour, RGB(128, 128, 128));
    EXPECT_NE(box->GetStyle().colour, RGB(128, 128, 128)) << "typed text keeps the box's colour";
    Key(VK_BACK); // acts on an empty box: the placeholder is not edited
    EXPECT_EQ(Text(*box), "");
    EXPECT_FALSE(box->IsPlaceholderShown());
    Type("a");
    EXPECT_EQ(Text(*box), "a");
    // TakeFocus clears it too.
    box->SetPlaceholder("name", RGB(128, 128, 128));
    box->TakeFocus();
    EXPECT_EQ(Text(*box), "");
    EXPECT_FALSE(box->IsPlaceholderShown());
}

// A box without input keeps its placeholder, which says why it takes nothing, through a click,
// typing and the focus; with input again a click takes it away.
TEST_F(EditBoxTest, WithoutInputThePlaceholderStaysThroughClicksTypingAndTheFocus)
{
    CountingEditBox* box = Box();
    box->DisableInput();
    box->SetPlaceholder("closed", RGB(128, 128, 128));
    scene.User().Click(200, 150);
    scene.NextUpdate();
    Type("a");
    Key(VK_BACK);
    box->TakeFocus();
    EXPECT_TRUE(box->IsPlaceholderShown());
    EXPECT_EQ(Text(*box), "closed");
    box->EnableInput();
    scene.User().Click(200, 150);
    scene.NextUpdate();
    EXPECT_EQ(Text(*box), "");
}

TEST_F(EditBoxTest, TabMovesTheFocusToThePartnerAndEscapeToNobody)
{
    CountingEditBox* second = Box();
    CountingEditBox* first = Box();
    Key(VK_TAB); // no partner: the focus stays
    EXPECT_EQ(scene.Input().GetInputState().focused, first->GetId());
    first->SetPartner(second);
    Key(VK_TAB);
    EXPECT_EQ(scene.Input().GetInputState().focused, second->GetId());
    Type("b");
    EXPECT_EQ(Text(*second), "b");
    EXPECT_EQ(Text(*first), "");
    Key(VK_ESCAPE);
    EXPECT_EQ(scene.Input().GetInputState().focused, 0);
    Type("c");
    EXPECT_EQ(Text(*second), "b");
    // Without input the box takes no keys or characters.
    second->TakeFocus();
    second->DisableInput();
    Type("d");
    Key(VK_BACK);
    EXPECT_EQ(Text(*second), "b");
    second->EnableInput();
    Type("e");
    EXPECT_EQ(Text(*second), "be");
}

TEST_F(EditBoxTest, MarkupFromTheOwnerAppliesButEmbedsNoObjects)
{
    scene.AddSkin("pic", 10, 10, {0xFF0000});
    CountingEditBox* box = Box();
    box->AppendText("<c=255>r<z=pic>");
    EXPECT_EQ(Text(*box), "r<z=pic>");
    EXPECT_EQ(box->GetHead()->colour, 255u);
}

} // namespace
