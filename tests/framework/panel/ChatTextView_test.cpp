// The chat's markup as the chat box shows it: its own keys beside the rich text box's (sizes in
// twips, the bold growth, "notify", the colour shortcuts) as a table of lines and the style of
// their characters, and the link run of "e=l" / "url=l" with links on, off and switched on for a
// notice.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/controls/richtext/LinkZoneObject.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "engine/controls/richtext/TextElement.h"
#include "framework/panel/ChatBox.h"
#include "framework/panel/ChatTextView.h"
#include "platform/Process.h"
#include "tests/framework/panel/SidePanelScene.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

namespace EF = ElementFlags;

constexpr COLORREF kBlack = 0;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;
constexpr int kFaceBits = EF::kBold | EF::kItalic | EF::kUnderline | EF::kLink;

// A run of shown characters in one style: "text colour height bits".
std::string Styled(const std::string& text, COLORREF colour, int height, int bits = 0)
{
    char style[48];
    std::snprintf(style, sizeof style, " c%06x h%d b%x", static_cast<unsigned>(colour), height, bits);
    return text + style;
}

class ChatTextViewTest : public ::testing::Test {
protected:
    ChatTextViewTest()
    {
        box = scene.Add<ChatBox>();
        box->SetSize(400, 300);
        box->SetPos(600, 200);
        box->Show();
        box->Arrange();
        view = box->GetView();
    }

    // The shown characters grouped into runs of one style, line breaks left out.
    std::vector<std::string> Runs()
    {
        std::vector<std::string> runs;
        std::string text;
        std::string style;
        const auto flush = [&] {
            if (!text.empty()) {
                runs.push_back(text + style);
            }
            text.clear();
        };
        for (const TextElement* e = view->GetHead(); e != nullptr; e = e->next) {
            if (e->IsLineBreak() || e->IsObject()) {
                continue;
            }
            char bytes[3];
            e->Text(bytes);
            char s[48];
            std::snprintf(s, sizeof s, " c%06x h%d b%x", static_cast<unsigned>(e->colour), e->height,
                          e->flags & kFaceBits);
            if (s != style) {
                flush();
                style = s;
            }
            text += bytes;
        }
        flush();
        return runs;
    }

    // The targets of the view's links, in text order.
    std::vector<std::string> Links()
    {
        std::vector<std::string> links;
        for (TextElement* e = view->GetHead(); e != nullptr; e = e->next) {
            if (e->Has(EF::kLinkFirst)) {
                auto* zone = dynamic_cast<LinkZoneObject*>(view->ObjectForElement(e));
                links.push_back(zone != nullptr ? zone->GetUrl() : "?");
            }
        }
        return links;
    }

    SidePanelScene scene;
    ChatBox* box = nullptr;
    ChatTextView* view = nullptr;
};

struct StyleCase {
    const char* line;
    std::vector<std::string> runs;
};

TEST_F(ChatTextViewTest, TheChatKeysSetTheStyleOfWhatFollows)
{
    const std::vector<StyleCase> cases = {
        // 240 twips are 16 pixels, one more for bold; "<>" goes back to the line's plain style.
        {"<c=255,e=b,s=240>ab<>cd", {Styled("ab", kRed, 17, EF::kBold), Styled("cd", kBlack, 12)}},
        {"<color=00ff00>g", {Styled("g", kGreen, 12)}},
        {"<color=ff0000>r", {Styled("r", kRed, 12)}},
        {"<color=zz00ff>b", {Styled("b", kBlue, 12)}},
        {"#rword", {Styled("word", kRed, 12)}},
        {"##r", {Styled("#r", kBlack, 12)}},
        {"#12", {Styled("#12", kBlack, 12)}},
        {"#qx", {Styled("#qx", kBlack, 12)}},
        // "notify" consumes the whole tag, its other keys with it.
        {"<notify,c=255>x", {Styled("x", kBlack, 12)}},
        // Every further tag while bold adds a pixel, a colour shortcut among them.
        {"<e=b><e=i>x", {Styled("x", kBlack, 14, EF::kBold | EF::kItalic)}},
        {"<e=b>#rx", {Styled("x", kRed, 14, EF::kBold)}},
        {"<e=u>u", {Styled("u", kBlack, 12, EF::kUnderline)}},
        // Sizes are held at the chat's largest font before the first notice.
        {"<s=5000000>x", {Styled("x", kBlack, 30)}},
        {"<size=5000>x", {Styled("x", kBlack, 30)}},
        // A tag that no key knows is shown as it stands.
        {"<zz>x", {Styled("<zz>x", kBlack, 12)}},
        {"<c=255", {Styled("<c=255", kBlack, 12)}},
    };
    for (const StyleCase& c : cases) {
        box->ClearText();
        box->AppendChat(c.line);
        EXPECT_EQ(Runs(), c.runs) << c.line;
    }
}

TEST_F(ChatTextViewTest, EachAppendedLineStartsInThePlainChatStyle)
{
    box->AppendChat("<c=255,e=b,e=i,e=u,s=400>loud");
    box->AppendChat("calm");
    const std::vector<std::string> runs = Runs();
    ASSERT_EQ(runs.size(), 2U);
    EXPECT_EQ(runs[1], Styled("calm", kBlack, 12));
}

struct LinkCase {
    const char* line;
    std::vector<std::string> runs;
    std::vector<std::string> links;
};

TEST_F(ChatTextViewTest, ALinkRunShowsTheTextBeforeTheNextEmptyTagAsALinkToItself)
{
    const int link = EF::kUnderline | EF::kLink;
    const std::vector<LinkCase> cases = {
        // The style before the tag comes back after the run: its "<>" closes the run only.
        {"<c=255>see <e=l>http://a.test<> now",
         {Styled("see ", kRed, 12), Styled("http://a.test", kBlue, 12, link), Styled(" now", kRed, 12)},
         {"http://a.test"}},
        // The other spelling makes the same one link, not a second one to "l".
        {"<url=l>http://b.test<>", {Styled("http://b.test", kBlue, 12, link)}, {"http://b.test"}},
        {"<c=255,url=l>http://b.test<>x",
         {Styled("http://b.test", kBlue, 12, link), Styled("x", kRed, 12)},
         {"http://b.test"}},
        // An address that merely begins with an l is an address.
        {"<url=lq.test>", {Styled("lq.test", kBlue, 12, link)}, {"lq.test"}},
        // No "<>" next, or a '>' before it: no run, the text is read as ever.
        {"<e=l>http://c.test", {Styled("http://c.test", kBlack, 12)}, {}},
        {"<c=255><e=l>a>b<>c", {Styled("a>b", kRed, 12), Styled("c", kBlack, 12)}, {}},
        {"<e=l>a<c=255>b<>", {Styled("a", kBlack, 12), Styled("b", kRed, 12)}, {}},
        // An empty run shows nothing and still ends at its "<>".
        {"<c=255><e=l><>x", {Styled("x", kRed, 12)}, {}},
    };
    for (const LinkCase& c : cases) {
        box->ClearText();
        box->AppendChat(c.line);
        EXPECT_EQ(Runs(), c.runs) << c.line;
        EXPECT_EQ(Links(), c.links) << c.line;
    }
}

TEST_F(ChatTextViewTest, WithLinksOffARunIsPlainTextUntilANoticeSwitchesThemOnForItself)
{
    view->EnableLinks(false);
    box->AppendChat("<e=l>http://d.test<>");
    EXPECT_EQ(Runs(), (std::vector<std::string>{Styled("http://d.test", kBlack, 12)}));
    EXPECT_TRUE(Links().empty());

    box->ClearText();
    box->AppendNotice("<e=l>http://e.test<>");
    EXPECT_EQ(Links(), (std::vector<std::string>{"http://e.test"}));
    EXPECT_EQ(view->GetBoxFlags() & RichTextFlags::kLinksActive, 0) << "links are off again after the notice";
    box->AppendChat("<e=l>http://f.test<>");
    EXPECT_EQ(Links(), (std::vector<std::string>{"http://e.test"}));
}

// A notice comes over plain http and a chat line from another player: a link in either is the
// sender's, so the page it opens is never given the lobby's signature.
TEST_F(ChatTextViewTest, ALinkClickedInANoticeOpensItsAddressUnsigned)
{
    testsupport::TempFolder folder;
    folder.Write("opener", "#!/bin/sh\nprintf %s \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n");
    chmod((folder / "opener").c_str(), 0700);
    platform::SetUrlOpenerForTesting(folder / "opener");
    scene.app.SetIdentity(1001, 3, 1, 0);
    box->AppendNotice("<e=l>http://notice.test/pay<>");
    TextElement* first = view->GetHead();
    while (first != nullptr && !first->Has(EF::kLinkFirst)) {
        first = first->next;
    }
    ASSERT_NE(first, nullptr);
    auto* zone = dynamic_cast<LinkZoneObject*>(view->ObjectForElement(first));
    ASSERT_NE(zone, nullptr);
    view->OpenUrl(zone->GetUrl().c_str());
    const bool opened = testsupport::WaitUntil([&] { return std::filesystem::exists(folder / "opener.out"); });
    platform::SetUrlOpenerForTesting({});
    ASSERT_TRUE(opened) << "the browser was not started";
    EXPECT_EQ(folder.Read("opener.out"), "http://notice.test/pay");
}

} // namespace
