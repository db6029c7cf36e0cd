// The markup scanner and its base hooks: the grammar as a table of inputs and the elements they
// make, the ambiguities included; the escape helper that makes outside text literal; and a sweep
// of bad input (random bytes, cut tags, deep nesting, huge numbers).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/controls/richtext/InlineElementObject.h"
#include "engine/controls/richtext/LinkZoneObject.h"
#include "engine/controls/richtext/RichTextMarkup.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "engine/scene/SpriteObject.h"
#include "tests/engine/controls/richtext/RichTextKit.h"

namespace {

using richtext_test::DumpStyled;
using richtext_test::ElementAt;
using richtext_test::MakeBox;
using richtext_test::Text;
using Lines = std::vector<std::string>;

constexpr COLORREF kPlain = 0x010101;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kLinkBlue = 0xFF0000;
constexpr int kLinkFirst = 0x2421; // single byte, underline, link, first
constexpr int kLinkMiddle = 0x2021;
constexpr int kLinkLast = 0x2821;

// One single-byte character of size 14 on the first line.
std::string C(const std::string& c, int x, int flags = 1, COLORREF colour = kPlain)
{
    char line[64];
    std::snprintf(line, sizeof line, " %d,0 7x14 t0 %x c%x", x, flags, static_cast<unsigned>(colour));
    return c + line;
}

// The text shown as it stands, one character after the other from x.
Lines Plain(const std::string& text, int x = 0, int flags = 1, COLORREF colour = kPlain)
{
    Lines lines;
    for (char c : text) {
        lines.push_back(C(std::string(1, c), x, flags, colour));
        x += 7;
    }
    return lines;
}

// A link's characters from x 0: the first and the last marked.
Lines LinkRun(const std::string& text)
{
    Lines lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int flags = i == 0 ? kLinkFirst : (i + 1 == text.size() ? kLinkLast : kLinkMiddle);
        lines.push_back(C(std::string(1, text[i]), static_cast<int>(7 * i), flags, kLinkBlue));
    }
    return lines;
}

Lines Join(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Case {
    std::string input;
    Lines elements;
};

class RichTextMarkupTest : public ::testing::Test {
protected:
    RichTextMarkupTest() { scene.AddSkin("pic", 10, 10, {0xFF0000, 0x00FF00}); }

    void Check(const std::vector<Case>& cases, int flags)
    {
        for (const Case& c : cases) {
            RichTextObject* box = MakeBox(scene, 300, 100, flags);
            box->AppendText(c.input.c_str());
            EXPECT_EQ(DumpStyled(*box), c.elements) << c.input;
        }
    }

    ControlScene scene;
};

TEST_F(RichTextMarkupTest, EscapesCodesAndStyleTags)
{
    const std::vector<Case> cases = {
        {"a##b", {C("a", 0), C("#", 7), C("b", 14)}},
        {"#<c=255>", Plain("<c=255>")},
        {"#/", {C("/", 0)}},
        {"#>", {C(">", 0)}},
        {"#12", Plain("#12")},
        // A digit and a letter: a five-character code that the base hook refuses is text.
        {"#1abc", Plain("#1abc")},
        {"#1a", Plain("#1a")},
        {"#abcd", Plain("#abcd")},
        // #r turns red for the rest of the call; #q is no colour and stays text.
        {"#rX#q", {C("X", 0, 1, kRed), C("#", 7, 1, kRed), C("q", 14, 1, kRed)}},
        {"x<c=255>ab<>y", {C("x", 0), C("a", 7, 1, kRed), C("b", 14, 1, kRed), C("y", 21)}},
        // Several keys act in one tag whatever separates them; unknown ones are ignored.
        {"<c=255,e=b,s=240>z", {C("z", 0, 0x81, kRed)}},
        {"<e=u,e=i>a", {C("a", 0, 0x31)}},
        {"<notify>a<notify,c=255>b", {C("a", 0), C("b", 7)}},
        {"<color=FF8000>a", {C("a", 0, 1, 0x0080FF)}},
        {"<color=f>a", {C("a", 0, 1, 0x0000F0)}},
        {"<#g>a", {C("a", 0, 1, 0x00FF00)}},
        {"<face=Beta;size=20>a", {"a 0,0 10x20 t0 1 c10101"}},
        {"<size=5000>a", {"a 0,0 36x72 t0 1 c10101"}},
        // A colour outside 0-0xFFFFFF is no colour: with no other key acting the tag is text.
        {"<c=-1>a", Plain("<c=-1>a")},
        {"<c=16777216>a", Plain("<c=16777216>a")},
        // A size of 0 or less is ignored: with nothing else acting the tag is text.
        {"<size=0>a", Plain("<size=0>a")},
        {"<size=-4,e=b>a", {C("a", 0, 0x81)}},
        {"a < b", Plain("a < b")},
        {"a < b > c", Plain("a < b > c")},
        {"<xyz>", Plain("<xyz>")},
        {"<>a", {C("a", 0)}},
    };
    Check(cases, 0);
}

TEST_F(RichTextMarkupTest, LinksOnlyWhereLinksAreActiveAndNeverWithoutAnAddress)
{
    const std::vector<Case> active = {
        {"<url=http://a>", LinkRun("http://a")},
        {"<c=255>x<url_text=http://a,go>y",
         {C("x", 0, 1, kRed), C("g", 7, kLinkFirst, kLinkBlue), C("o", 14, kLinkLast, kLinkBlue), C("y", 21, 1, kRed)}},
        {"<url_text=http://a>", Plain("<url_text=http://a>")},
        {"<url_text=,go>", Plain("go")},
        {"<url=>a", {C("a", 0)}},
        // A key inside another key's value acts too: the colour outlives the link.
        {"<url=http://a?c=255>b", Join(LinkRun("http://a?c=255"), {C("b", 98, 1, kRed)})},
        {"<url_btn=http://a,pic>", {"[obj] 0,0 10x10 t0 208 c0"}},
        {"<url_btn=http://a,missing>b", {C("b", 0)}},
        {"<url_btn=http://a>b", Plain("<url_btn=http://a>b")},
    };
    Check(active, RichTextFlags::kLinksActive);
    const std::vector<Case> inactive = {
        {"<url=http://a>", Plain("http://a")},
        {"<url_text=http://a,go>", Plain("go")},
        {"<url_btn=http://a,pic>", Plain("<url_btn=http://a,pic>")},
    };
    Check(inactive, 0);
}

TEST_F(RichTextMarkupTest, PicturesAndAnimationsFromTags)
{
    const std::vector<Case> cases = {
        {"<z=missing>a", {C("a", 0)}},
        {"<z=pic,1>", {"[obj] 0,0 10x10 t0 8 c0"}},
        {"<z=pic,0,20,12>", {"[obj] 0,0 20x12 t0 8 c0"}},
        {"<z=pic,0,99999,-5>", {"[obj] 0,0 10x10 t0 8 c0"}},
        {"<z=pic,1,20>", {"[obj] 0,0 10x10 t0 8 c0"}},
        {"<z=>a", Plain("<z=>a")},
        {"<m=pic>", {"[obj] 0,0 10x10 t0 8 c0"}},
    };
    Check(cases, 0);

    RichTextObject* box = MakeBox(scene, 300, 100, 0);
    box->AppendText("<z=pic,1><m=pic>");
    auto* picture = dynamic_cast<InlineElementObject*>(box->ObjectForElement(ElementAt(*box, 0)));
    auto* animation = dynamic_cast<InlineElementObject*>(box->ObjectForElement(ElementAt(*box, 1)));
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(picture->GetSprite()->GetFrame(), 1);
    // [图片]
    EXPECT_STREQ(picture->GetCopyText(), "[\xCD\xBC\xC6\xAC]");
    // [图片]
    EXPECT_STREQ(animation->GetCopyText(), "[\xCD\xBC\xC6\xAC]") << "an animation from markup copies as a picture";
}

TEST_F(RichTextMarkupTest, TheStyleOfACallEndsWithIt)
{
    RichTextObject* box = MakeBox(scene, 300, 100, 0);
    box->SetTextColour(0x123456);
    box->AppendText("<c=255,e=b,size=20,face=Beta>a");
    box->AppendText("b");
    EXPECT_EQ(DumpStyled(*ElementAt(*box, 1)), "b 10,6 7x14 t0 1 c123456");
    EXPECT_EQ(ElementAt(*box, 1)->face, box->GetFaces().Entry(0));
}

TEST_F(RichTextMarkupTest, SubclassHooksAddTagsAndCodesTheBaseShowsAsText)
{
    class ChatBox : public RichTextObject {
    public:
        bool ParseStyleTag(std::string_view tag) override
        {
            if (tag == "me") {
                AppendElement(MakeObjectElement(Smiley()));
                return true;
            }
            return RichTextObject::ParseStyleTag(tag);
        }
        bool ParseObjectTag(std::string_view tag) override
        {
            if (tag == "#1a00") {
                // A hook that appends on its own: what the scanner made so far goes first.
                AppendObject(Smiley());
                return true;
            }
            return RichTextObject::ParseObjectTag(tag);
        }
        InlineElementObject* Smiley()
        {
            auto owned = std::make_unique<InlineElementObject>();
            InlineElementObject* smiley = owned.get();
            AddObject(std::move(owned));
            ImageView view;
            GetImage(&view, "pic", 0);
            smiley->CreatePicture(view, 0, 0);
            return smiley;
        }
    };
    RichTextObject* plain = MakeBox(scene, 300, 100, 0);
    plain->AppendText("a<me>#1a00b");
    EXPECT_EQ(Text(*plain), "a<me>#1a00b");
    ChatBox* chat = MakeBox<ChatBox>(scene, 300, 100, 0);
    chat->AppendText("a<me>#1a00b<c=255>c");
    EXPECT_EQ(Text(*chat), "a[obj][obj]bc");
    EXPECT_EQ(chat->GetElementCount(), 5);
    EXPECT_EQ(DumpStyled(*ElementAt(*chat, 4)), "c 34,0 7x14 t0 1 cff");
}

TEST_F(RichTextMarkupTest, EscapedTextIsShownAsItStands)
{
    const std::pair<std::string, std::string> cases[] = {
        // 中# 中##
        {"a#b<c>d", "a##b#<c#>d"}, {"\xD6\xD0#", "\xD6\xD0##"}, {"a\xD6", "a?"},
        {"\xD6<", "?#<"},          {"\x80\xFF", "??"},          {"#r<url=http://a>", "##r#<url=http://a#>"},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(EscapeMarkup(text), escaped) << text;
    }
    // Whatever the bytes, an escaped text shows them: GBK pairs whole, any other high byte as '?',
    // and nothing of it is taken as a tag, a code or a link.
    std::mt19937 random(7);
    const std::string alphabet = "#<>/=,;abcz0123456789 \n\xD6\xD0\x80\x7F";
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) {
            text.push_back(alphabet[random() % alphabet.size()]);
        }
        std::string shown;
        for (std::size_t pos = 0; pos < text.size(); pos += GbkCharBytes(text, pos)) {
            const std::size_t bytes = GbkCharBytes(text, pos);
            shown += bytes == 2 ? text.substr(pos, 2)
                                : (static_cast<unsigned char>(text[pos]) >= 0x80 ? "?" : text.substr(pos, 1));
        }
        RichTextObject* box = MakeBox(scene, 300, 100, RichTextFlags::kLinksActive);
        box->AppendText(EscapeMarkup(text).c_str());
        EXPECT_EQ(Text(*box), shown) << text;
        for (const TextElement* e = box->GetHead(); e != nullptr; e = e->next) {
            EXPECT_FALSE(e->IsObject() || e->Has(ElementFlags::kLink)) << text;
        }
        scene.Objects().DeleteObject(box->GetId());
    }
}

TEST_F(RichTextMarkupTest, AnyBytesEndWithoutACrashAndWithoutGrowth)
{
    RichTextObject* box = MakeBox(scene, 200, 100, RichTextFlags::kLinksActive | RichTextFlags::kUrlLoad);
    box->SetMaxLines(40);
    std::mt19937 random(11);
    const std::vector<std::string> pieces = {
        "<", ">", "#", "=", ",", ";", "<>",
        "c=", "color=", "size=", "face=", "url=", "url_text=", "url_load=", "url_btn=", "z=", "m=", "e=b", "notify",
        "#r", "#0", "pic", "http://a",
        // 中
        "\xD6\xD0", "\xD6", "\x80", "\r", "\n", "99999999999999999999", "-2147483649", "0", "1", "a", " "};
    std::vector<std::string> inputs = {
        std::string(3000, '<') + "c=255" + std::string(3000, '>'),
        std::string(2000, '#'),
        "<size=99999999999999>a<c=99999999999>b<z=pic,99999999999,99999999999,99999999999>",
        "<z=pic,-99999999999>",
        "<url_text=http://a,",
        "<url_btn=http://a,pic,",
        "<color=",
        "<face=" + std::string(500, 'x') + ">",
        "#",
        "<",
        "\xD6",
        "<url=" + std::string(5000, 'h') + ">",
    };
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 30);
        for (int i = 0; i < count; ++i) {
            if (random() % 4 == 0) {
                text.push_back(static_cast<char>(1 + random() % 255));
            } else {
                text += pieces[random() % pieces.size()];
            }
        }
        inputs.push_back(text);
    }
    for (const std::string& input : inputs) {
        box->AppendText(input.c_str());
        EXPECT_LE(box->GetLineCount(), 40) << input;
        EXPECT_LE(box->GetElementCount(), 20000) << input;
    }
    scene.AdvanceMs(100); // the delayed deletions of trimmed objects and zones run
    const std::size_t objects = scene.Objects().GetEntryCount();
    for (int again = 0; again < 3; ++again) {
        for (const std::string& input : inputs) {
            box->AppendText(input.c_str());
        }
        scene.AdvanceMs(100);
    }
    EXPECT_LE(scene.Objects().GetEntryCount(), objects + 200) << "objects of dropped lines go with them";
    EXPECT_LE(box->GetElementCount(), 20000);
    EXPECT_LE(box->GetLineCount(), 40);
}

} // namespace
