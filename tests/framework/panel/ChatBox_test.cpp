/*
 * Drives a ChatBox inside a test scene and reads the outcome from the element list of its view.
 * Text goes in through AppendChat and AppendNotice, the view turns the markup into TextElements
 * linked by next, and the tests check their height, colour, flags and inline images. The fixture
 * registers the skins before it makes the box, and arranges the box before a test adds text. The
 * last test covers the emoticon picker, which the box opens and closes together with a button it
 * is not handed directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/richtext/InlineElementObject.h"
#include "engine/controls/richtext/TextElement.h"
#include "framework/panel/ChatBox.h"
#include "framework/panel/ChatTextView.h"
#include "framework/panel/FacePanel.h"
#include "framework/panel/SubSystem.h"
#include "framework/shell/ShellResourceNames.h"
#include "tests/framework/panel/SidePanelScene.h"

namespace {

const char kCode[] = "\xE0\xC5\xB9\xFE"; // 嗯哈

class ChatBoxTest : public ::testing::Test {
protected:
    ChatBoxTest()
    {
        scene.AddSkin(kSystemChatBox1, 60, 10, {0x303030});
        scene.AddSkin(kSystemChatBox2, 60, 10, {0x404040});
        // The image is registered under the prefix and the bare code; the '#' that introduces a
        // code in chat text is no part of the name.
        scene.AddSkin(std::string(kEmoticonPrefix) + kCode, 24, 24, {0x00FF00, 0x0000FF});
        box = scene.Add<ChatBox>();
        box->SetSize(240, 300);
        box->SetPos(600, 200);
        box->Show();
        box->Arrange();
    }

    // The elements of the view, in order.
    std::vector<const TextElement*> Elements()
    {
        // These are pointers into the view's own list, not copies, so read them before the text is
        // changed again.
        std::vector<const TextElement*> elements;
        for (const TextElement* e = box->GetView()->GetHead(); e != nullptr; e = e->next) {
            elements.push_back(e);
        }
        return elements;
    }

    SidePanelScene scene;
    ChatBox* box = nullptr;
};

TEST_F(ChatBoxTest, ChatLinesAreCappedAtThirtyPixelsUntilTheFirstNoticeAndThreeHundredAfter)
{
    // At 15 twips to the pixel, 5000 twips come to about 333 pixels. That is above both limits, so
    // the height read back is the limit itself.
    box->AppendChat("<size=5000>A");
    EXPECT_EQ(Elements().back()->height, 30);
    box->AppendNotice("<notify>n\r\n");
    box->AppendChat("<size=5000>B");
    EXPECT_EQ(Elements().back()->height, 300);
}

TEST_F(ChatBoxTest, EachChatLineStartsInThePlainChatStyle)
{
    box->AppendChat("<c=255,e=b,s=240>red");
    const TextElement* red = Elements().back();
    EXPECT_EQ(red->colour, 255U);
    EXPECT_TRUE(red->Has(ElementFlags::kBold));
    EXPECT_EQ(red->height, 17) << "240 twips are 16 pixels, one more for bold";
    box->AppendChat("plain");
    const TextElement* plain = Elements().back();
    EXPECT_EQ(plain->colour, 0U);
    EXPECT_FALSE(plain->Has(ElementFlags::kBold));
    EXPECT_EQ(plain->height, 12);
}

TEST_F(ChatBoxTest, AnEmoticonCodeShowsItsImageAndCopiesAsTheCode)
{
    box->AppendChat((std::string("a#") + kCode + "b").c_str());
    const std::vector<const TextElement*> elements = Elements();
    // One element each for 'a', the image and 'b': the '#' and the code's four bytes end up in a
    // single object element.
    ASSERT_EQ(elements.size(), 3U);
    EXPECT_TRUE(elements[1]->IsObject());
    auto* face = dynamic_cast<InlineElementObject*>(box->GetView()->GetObject(elements[1]->code));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(std::string(face->GetCopyText()), std::string("#") + kCode);
    // A code without an image shows as text.
    box->ClearText();
    // #啊啊
    box->AppendChat("#\xB0\xA1\xB0\xA1");
    // The line is five bytes long, but a double-byte character takes one element, which leaves 1 +
    // 2.
    EXPECT_EQ(Elements().size(), 3U) << "'#' and the two characters";
}

TEST_F(ChatBoxTest, OnlyTheScreenshotFolderCountsAsALocalTargetThatMayBeOpened)
{
    EXPECT_TRUE(ChatTextView::IsOwnFolder(scene.app.GetTempDir()));
    EXPECT_FALSE(ChatTextView::IsOwnFolder("/usr/bin/"));
    EXPECT_FALSE(ChatTextView::IsOwnFolder("C:\\Windows\\"));
    EXPECT_FALSE(ChatTextView::IsOwnFolder(""));
}

TEST_F(ChatBoxTest, TheFaceButtonTogglesThePickerAndItsIndexFillsIt)
{
    // Three items separated by '|'. "bb" has no '=' and makes no entry, so the second of the two
    // entries is "cc", with '#' put before its code and 3 as its value.
    const std::string index = "aa=1|bb|cc=3";
    scene.Resources().RegisterMemory(kFaceIndexText, index.data(), static_cast<std::uint32_t>(index.size()));
    scene.AddSkin("btnFace", 20, 20, {0x101010, 0x202020, 0x303030, 0x404040});
    ButtonObject* button = scene.Add<ButtonObject>();
    ImageView view = scene.Image("btnFace");
    const EventRecord notify{0, 0, 0, 0};
    button->Create(&view, &notify, 0, 4);
    // The box is never given this button, so the name is what ties the two together; it has to be
    // set before the first toggle.
    button->SetName(ChatBox::kFaceButtonName);
    button->SetPos(700, 550);
    button->Show();

    box->ToggleFacePanel();
    FacePanel* picker = box->GetFacePanel();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->GetEntries().size(), 2U);
    EXPECT_EQ(picker->GetEntries()[1].code, "#cc");
    EXPECT_EQ(picker->GetEntries()[1].value, 3);
    EXPECT_TRUE(picker->IsShown());
    EXPECT_TRUE(button->IsHeld());
    box->ToggleFacePanel();
    EXPECT_FALSE(picker->IsShown());
    EXPECT_FALSE(button->IsHeld());
    box->ToggleFacePanel();
    EXPECT_TRUE(picker->IsShown());
    // Clicking elsewhere takes the focus away: the picker goes and the button comes up.
    InputState away;
    // The point (10, 10) is far from the box around (600, 200) and from the button at (700, 550).
    away.x = 10;
    away.y = 10;
    // The focus loss is reported by hand, with the mouse state passed as a pointer in the last
    // parameter; away has to outlive the OnEvent call.
    EventRecord lost{box->GetId(), ChatBox::kPickerFocusLost, 0, ToEventParam(&away)};
    box->OnEvent(&lost);
    EXPECT_FALSE(picker->IsShown());
    EXPECT_FALSE(button->IsHeld());
}

} // namespace
