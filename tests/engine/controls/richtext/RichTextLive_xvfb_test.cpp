// The edit box and the rich text box in the real host window on a private X server: Chinese text
// committed by the input method (SDL's text input) reaches an edit box through the window's
// character messages, the input method's rectangle follows the caret, Ctrl+C puts the text on the
// window system's clipboard and Ctrl+V takes it from there into a second box, and a chat box
// pastes it too.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/controls/EditBoxObject.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/RectObject.h"
#include "platform/Clipboard.h"
#include "tests/engine/controls/richtext/RichTextKit.h"
#include "tests/support/LiveEngineTest.h"
#include "tests/support/SdlEventScript.h"

namespace {

using testsupport::SdlEventScript;
using Button = SdlEventScript::Button;
using richtext_test::Text;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
const std::string kNiHao = "\xC4\xE3\xBA\xC3"; // 你好 in GBK
// 你好
const std::string kNiHaoUtf8 = "\xE4\xBD\xA0\xE5\xA5\xBD"; // and in UTF-8

// An input line at the top (160, 20), a multi-line edit box below it (160, 80) and a chat box at
// the bottom (160, 180).
class LiveBoxes : public RectObject {
public:
    int OnCreate() override
    {
        line = Make<EditBoxObject>();
        line->Create(300, 20, RichTextFlags::kSingleLine);
        Place(line, 160, 20);
        notes = Make<EditBoxObject>();
        notes->Create(300, 60, 0);
        notes->SetFontSize(14);
        Place(notes, 160, 80);
        chat = Make<RichTextObject>();
        chat->Create(300, 80, RichTextFlags::kMouseSelection | RichTextFlags::kKeepVisible, 0);
        Place(chat, 160, 180);
        return 0;
    }

    EditBoxObject* line = nullptr;
    EditBoxObject* notes = nullptr;
    RichTextObject* chat = nullptr;

private:
    template <class T> T* Make()
    {
        auto owned = std::make_unique<T>();
        T* raw = owned.get();
        AddObject(std::move(owned));
        return raw;
    }
    void Place(RichTextObject* box, int x, int y)
    {
        box->SetPos(x, y);
        box->Show();
        box->Invalidate();
    }
};

class RichTextLiveTest : public testsupport::LiveEngineTest {
protected:
    void SetUp() override
    {
        LiveEngineTest::SetUp();
        if (IsSkipped() || HasFailure()) {
            return;
        }
        auto root = std::make_unique<LiveBoxes>();
        root_ = root.get();
        ASSERT_TRUE(StartLive("rich text", kWidth, kHeight, std::move(root)));
        Run(100);
    }
    void ClickAt(int x, int y)
    {
        script_->MouseMove(x, y);
        script_->Press(Button::Left, x, y);
        script_->Release(Button::Left, x, y);
        Run(100);
    }
    // Ctrl held down, the key pressed and released, and Ctrl released: the box reads the key
    // state when the key reaches it, at the engine's next update, as a user's hand gives it time to.
    void Ctrl(const std::string& key)
    {
        script_->Key("Left Ctrl", true);
        Run(20);
        script_->Tap(key);
        Run(20);
        script_->Key("Left Ctrl", false);
        Run(100);
    }

    LiveBoxes* root_ = nullptr;
};

TEST_F(RichTextLiveTest, ChineseTypedIntoAnEditBoxIsCopiedThroughTheClipboardAndPastedElsewhere)
{
    ClickAt(100, 20);
    script_->Text(kNiHaoUtf8);
    script_->Text("ab");
    Run(100);
    EXPECT_EQ(Text(*root_->line), kNiHao + "ab");
    // The input method's window stands at the caret, after the last character: 2 x 18 + 2 x 9.
    CanvasObject* text = root_->line->GetTextCanvas();
    const RECT ime = Sdl().GetTextInputRect();
    EXPECT_EQ(ime.left, static_cast<int>(text->GetLeft()) + 2 * 18 + 2 * 9);
    EXPECT_GE(ime.top, static_cast<int>(text->GetTop()));
    EXPECT_LE(ime.bottom, static_cast<int>(text->GetTop() + text->GetHeight()));

    root_->line->SelectAll();
    ASSERT_TRUE(platform::SetClipboardText("before"));
    Ctrl("C");
    EXPECT_EQ(platform::GetClipboardText(), std::optional<std::string>(kNiHao + "ab"));

    ClickAt(100, 80);
    Ctrl("V");
    EXPECT_EQ(Text(*root_->notes), kNiHao + "ab");
    EXPECT_EQ(Text(*root_->line), kNiHao + "ab") << "copying leaves the text";

    root_->chat->PasteClipboard();
    Run(100);
    EXPECT_EQ(Text(*root_->chat), kNiHao + "ab");
}

} // namespace
