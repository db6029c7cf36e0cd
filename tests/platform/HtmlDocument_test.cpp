// The page renderer behind its interface, with a painter that writes down what it is asked to do:
// text and boxes laid out where a page puts them, links hit by clicks and found by element id,
// addresses resolved against the page, and pages that are too long, too deep or broken refused or
// read in part. The fuzz sweep (truncations and random bytes over real pages) runs under the
// sanitizers with the rest of the suite.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/HtmlDocument.h"

namespace {

// Every character is 6 x 12 pixels; nothing is drawn anywhere.
class LogPainter : public platform::HtmlPainter {
public:
    struct Text {
        int x, y;
        std::string text;
        std::uint32_t colour;
    };
    int TextWidth(std::string_view utf8, const platform::HtmlFont&) override
    {
        return static_cast<int>(utf8.size()) * 6;
    }
    void DrawText(int x, int y, std::string_view utf8, const platform::HtmlFont&, std::uint32_t colour) override
    {
        texts.push_back({x, y, std::string(utf8), colour});
    }
    void FillRect(int, int, int w, int h, std::uint32_t) override { filled += static_cast<long long>(w) * h; }
    bool ImageSize(const std::string& url, int* w, int* h) override
    {
        asked.push_back(url);
        *w = 40;
        *h = 20;
        return true;
    }
    void DrawImage(const std::string& url, int, int, int, int) override { drawn.push_back(url); }
    void SetClip(int, int, int, int) override {}
    void ClearClip() override {}

    // The text drawn of one word, or null.
    const Text* Find(const std::string& word) const
    {
        for (const Text& t : texts) {
            if (t.text == word) {
                return &t;
            }
        }
        return nullptr;
    }

    std::vector<Text> texts;
    std::vector<std::string> asked;
    std::vector<std::string> drawn;
    long long filled = 0;
};

const char kPage[] = R"(<html><head><title>Shop</title><style>.hot { color: #ff0000 }</style></head>
<body><p>Hello <a id="buy" href="/pay?x=1">buy</a> now</p>
<p class="hot">Red</p><img src="pics/a.png"><a href="lqfnew://www.example.com/"><span id="rank">rank</span></a>
<script>document.write("never")</script></body></html>)";

TEST(HtmlDocument, APageIsLaidOutDrawnAndItsLinksFollowed)
{
    LogPainter painter;
    std::string error;
    auto doc = platform::HtmlDocument::Parse(kPage, "http://ads.example/shop/index.html", painter, &error);
    ASSERT_NE(doc, nullptr) << error;
    const int height = doc->Layout(300);
    EXPECT_GT(height, 40);
    EXPECT_EQ(doc->Title(), "Shop");
    doc->Draw(0, 0, 0, 0, 300, height);
    const LogPainter::Text* hello = painter.Find("Hello");
    const LogPainter::Text* buy = painter.Find("buy");
    const LogPainter::Text* red = painter.Find("Red");
    ASSERT_NE(hello, nullptr);
    ASSERT_NE(buy, nullptr);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(buy->y, hello->y) << "one line";
    EXPECT_GT(buy->x, hello->x);
    EXPECT_GT(red->y, hello->y);
    EXPECT_EQ(red->colour & 0xFFFFFF, 0xFF0000u) << "the page's style sheet applies";
    EXPECT_EQ(painter.Find("never"), nullptr) << "no script runs or shows";
    EXPECT_EQ(doc->ImageUrls(), (std::vector<std::string>{"http://ads.example/shop/pics/a.png"}));
    EXPECT_EQ(painter.drawn, (std::vector<std::string>{"http://ads.example/shop/pics/a.png"}));

    // A click on the link's text follows it; one beside any link follows nothing.
    EXPECT_EQ(doc->ClickAt(buy->x + 2, buy->y + 4), "http://ads.example/pay?x=1");
    EXPECT_EQ(doc->ClickAt(290, height - 1), "");
    std::vector<std::string> idLinks;
    for (const platform::HtmlIdLink& link : doc->IdLinks()) {
        idLinks.push_back(link.id + " " + link.url);
    }
    EXPECT_EQ(idLinks, (std::vector<std::string>{"buy http://ads.example/pay?x=1", "rank lqfnew://www.example.com/"}));

    // Drawn elsewhere, the page moves along.
    const int helloX = hello->x;
    painter.texts.clear();
    doc->Draw(10, -5, 0, 0, 300, height);
    ASSERT_NE(painter.Find("Hello"), nullptr);
    EXPECT_EQ(painter.Find("Hello")->x, helloX + 10);
}

// The link a click at the point follows by the places the document hands out: the last that holds
// it, edges included.
std::string LinkByAreas(const std::vector<platform::HtmlLinkArea>& areas, int x, int y)
{
    for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
        if (x >= it->x && x <= 0LL + it->x + it->width && y >= it->y && y <= 0LL + it->y + it->height) {
            return it->url;
        }
    }
    return {};
}

// The places of the links answer every click as the renderer's own hit test does, so that a view
// can answer clicks without the document: checked over a grid of points on pages of many kinds of
// links, at a width that wraps them.
TEST(HtmlDocument, TheLinksPlacesAnswerClicksAsTheRendererDoes)
{
    const std::string pages[] = {
        "<p>Some text and <a href='a.htm'>a link that runs over more than one line here</a> then more.</p>",
        "<a href='block.htm' style='display:block;width:80px;height:30px;padding:4px;border:2px solid'>b</a>"
        "<p><a href='img.htm'><img src='x.png' width='30' height='12'></a> beside</p>",
        "<div><a href='outer.htm'>out <span><b>bold</b> in</span> <i>it</i></a></div>",
        "<div style='float:right;width:60px'><a href='float.htm'>floated link</a></div><p>text "
        "<a href='after.htm'>after</a></p>",
        "<table><tr><td><a href='cell.htm'>cell one</a></td><td>two <a href='c2.htm'>x</a></td></tr></table>",
        "<div style='overflow:hidden;width:40px;height:14px'><a href='clip.htm'>clipped far beyond</a></div>",
        "<p><a href='vis.htm'>seen</a><span style='display:none'><a href='gone.htm'>gone</a></span></p>"
        "<a><span>no address</span></a> <a href='last.htm'>last</a>",
        "<ul><li><a href='li1.htm'>first item</a></li><li>second <a href='li2.htm'>item</a></li></ul>",
    };
    LogPainter painter;
    for (const std::string& page : pages) {
        std::string error;
        auto doc = platform::HtmlDocument::Parse(page, "http://a.example/", painter, &error);
        ASSERT_NE(doc, nullptr) << error;
        const int height = doc->Layout(120);
        const std::vector<platform::HtmlLinkArea> areas = doc->LinkAreas();
        EXPECT_FALSE(areas.empty()) << page;
        int differ = 0;
        std::string first;
        for (int y = 0; y <= height; ++y) {
            for (int x = 0; x <= 130; ++x) {
                const std::string clicked = doc->ClickAt(x, y);
                const std::string placed = LinkByAreas(areas, x, y);
                if (clicked != placed && differ++ == 0) {
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): the renderer follows \"" +
                            clicked + "\", the places \"" + placed + "\"";
                }
            }
        }
        EXPECT_EQ(differ, 0) << page << "\nfirst at " << first;
    }
}

// Boxes that reach past what an int adds up to (a very tall picture, padding or margins of
// billions of pixels) give link places whose edges are summed in 64 bits and kept within an int: a
// sum that overflowed was undefined, which the sanitizers' run stops at. Clicks near the page's top
// still find their links where the library's own places have not wrapped.
TEST(HtmlDocument, LinksOfBoxesPastWhatAnIntHoldsArePlacedWithoutOverflow)
{
    const struct {
        const char* page;
        const char* atTop; // the link a click at (5, 5) follows; null: the library's own sums wrap
    } cases[] = {
        {"<body style='margin:0'><a href='tall.htm'><img src='x.png' width='30' height='2147483000'></a>"
         "<a href='after.htm'>after</a></body>",
         "http://a.example/tall.htm"},
        {"<body style='margin:0'><a href='pad.htm' style='display:block;padding:2147483000px'>p</a></body>",
         "http://a.example/pad.htm"},
        {"<body style='margin:0'><a href='top.htm'>top</a><p style='margin-top:2147483000px'>"
         "<a href='far.htm' style='display:inline-block;height:2147483000px;border:2147483000px solid'>far</a></p>"
         "</body>",
         nullptr},
        {"<body style='margin:0'><a href='top.htm'>top</a><div style='position:absolute;top:-2147483000px'>"
         "<a href='up.htm' style='display:block;height:2147483000px;margin-top:-2147483000px'>up</a></div></body>",
         "http://a.example/top.htm"},
    };
    LogPainter painter;
    for (const auto& c : cases) {
        std::string error;
        auto doc = platform::HtmlDocument::Parse(c.page, "http://a.example/", painter, &error);
        ASSERT_NE(doc, nullptr) << error;
        doc->Layout(200);
        const std::vector<platform::HtmlLinkArea> areas = doc->LinkAreas();
        ASSERT_FALSE(areas.empty()) << c.page;
        for (const platform::HtmlLinkArea& area : areas) {
            EXPECT_GE(area.width, 0) << c.page << ": " << area.url;
            EXPECT_GE(area.height, 0) << c.page << ": " << area.url;
        }
        if (c.atTop != nullptr) {
            EXPECT_EQ(LinkByAreas(areas, 5, 5), c.atTop) << c.page;
        }
    }
}

TEST(HtmlDocument, AddressesResolveAgainstThePageAndOnlyWebOnesAreKept)
{
    const char* base = "http://a.example/dir/page.htm?q=1#top";
    const std::pair<const char*, const char*> cases[] = {
        {"b.htm", "http://a.example/dir/b.htm"},
        {"/root.htm", "http://a.example/root.htm"},
        {"//c.example/x", "http://c.example/x"},
        {"https://d.example/", "https://d.example/"},
        {"?r=2", "http://a.example/dir/page.htm?r=2"},
        {"#part", "http://a.example/dir/page.htm?q=1#part"},
        {"  spaced.htm ", "http://a.example/dir/spaced.htm"},
        {"lqfold://shop.example/", "lqfold://shop.example/"},
        {"javascript:alert(1)", "javascript:alert(1)"},
        {"file:///etc/passwd", ""},
        {"DATA:text/html,x", ""},
        {"", "http://a.example/dir/page.htm?q=1#top"},
    };
    for (const auto& [link, resolved] : cases) {
        EXPECT_EQ(platform::ResolveHtmlUrl(base, link), resolved) << link;
    }
    EXPECT_EQ(platform::ResolveHtmlUrl("http://host", "x.htm"), "http://host/x.htm");
    EXPECT_EQ(platform::ResolveHtmlUrl("about:blank", "x.htm"), "");
}

TEST(HtmlDocument, TooLongOrTooDeepPagesAreRefusedAndBrokenOnesReadInPart)
{
    LogPainter painter;
    std::string error;
    EXPECT_EQ(
        platform::HtmlDocument::Parse(std::string(platform::kMaxHtmlBytes + 1, 'x'), "http://a/", painter, &error),
        nullptr);
    EXPECT_NE(error.find("longer"), std::string::npos);

    std::string deep;
    for (int i = 0; i <= platform::kMaxHtmlDepth; ++i) {
        deep += "<div>";
    }
    EXPECT_EQ(platform::HtmlDocument::Parse(deep, "http://a/", painter, &error), nullptr);
    EXPECT_NE(error.find("deeper"), std::string::npos);
    // Void and self-closed void tags, comments and closed elements do not nest.
    std::string flat;
    for (int i = 0; i < 1000; ++i) {
        flat += "<div><br><img src=x.png/><!-- <div> --></div>";
    }
    EXPECT_NE(platform::HtmlDocument::Parse(flat, "http://a/", painter, &error), nullptr) << error;

    for (const char* broken : {"<p>open <b>bold <i>both", "<<<>>></a></table><td>", "\xff\xfe<p>\x80\x81</p>",
                               "<html><body><p>cut here", "text\0<p>after the NUL</p>"}) {
        auto doc = platform::HtmlDocument::Parse(broken, "http://a/", painter, &error);
        ASSERT_NE(doc, nullptr) << broken;
        doc->Layout(200);
        doc->Draw(0, 0, 0, 0, 200, doc->Height());
    }
    painter.texts.clear();
    auto cut = platform::HtmlDocument::Parse("<html><body><p>cut here", "http://a/", painter, &error);
    cut->Layout(200);
    cut->Draw(0, 0, 0, 0, 200, cut->Height());
    EXPECT_NE(painter.Find("cut"), nullptr) << "what was there is shown";
}

std::string Repeated(const std::string& piece, int times, const std::string& tail = "")
{
    std::string page;
    for (int i = 0; i < times; ++i) {
        page += piece;
    }
    return page + tail;
}

std::string HostilePage(const char* name)
{
    const std::string path = std::string(MRVT_SOURCE_DIR) + "/tests/platform/data/hostile-pages/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The budget is judged on the tree the parser builds, not on the text: the parser keeps a
// self-closed "<div/>" open and passes over a stray end tag, and a table's cells make the layout
// lay out what they hold more than once, each level again.
TEST(HtmlDocument, PagesOverTheirBudgetAreRefusedBeforeTheRendererWorksOnThem)
{
    const std::string chinese = "\xE5\xAD\x97"; // 字
    const struct {
        const char* what;
        std::string page;
        const char* error; // empty: read and laid out
    } cases[] = {
        {"self-closed divs", Repeated("<div/>", 10000), "deeper"},
        {"stray end tags", Repeated("<div></x>", 5000) + Repeated("<span></br>", 5000), "deeper"},
        {"eighteen nested tables", HostilePage("nested-tables-18.htm"), "tables"},
        {"cells made of divs", Repeated("<div style='display:table-cell'>x", 12), "tables"},
        {"floats in floats", Repeated("<div style='float:left'>x", 12), "tables"},
        {"inline blocks", Repeated("<span style='display:inline-block'>x", 12), "tables"},
        {"many elements", Repeated("<b>x</b>", static_cast<int>(platform::kMaxHtmlElements) + 1), "more than"},
        {"many words", Repeated("a ", static_cast<int>(platform::kMaxHtmlElements)), "more than"},
        {"many characters", "<p>" + Repeated(chinese, static_cast<int>(platform::kMaxHtmlElements) + 1), "more than"},
        {"tables nested to the budget", Repeated("<table><tr><td>x", platform::kMaxHtmlSizedByContentDepth / 2), ""},
        {"deep but within", Repeated("<div>", platform::kMaxHtmlDepth - 3), ""},
        {"long but flat", Repeated("<p>a b</p>", static_cast<int>(platform::kMaxHtmlElements) / 5), ""},
    };
    LogPainter painter;
    for (const auto& c : cases) {
        std::string error;
        auto doc = platform::HtmlDocument::Parse(c.page, "http://a/", painter, &error);
        if (*c.error == '\0') {
            ASSERT_NE(doc, nullptr) << c.what << ": " << error;
            EXPECT_GT(doc->Layout(600), 0) << c.what;
            continue;
        }
        EXPECT_EQ(doc, nullptr) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos)
            << c.what << ": expected \"" << c.error << "\", got \"" << error << "\"";
    }
}

TEST(HtmlDocument, TruncatedAndScrambledPagesNeverBreakTheRenderer)
{
    const std::string pages[] = {
        kPage,
        "<table><tr><td>a</td><td colspan=3>b</td></tr><tr><td rowspan=2>c</td></tr></table>"
        "<ul><li>one<li>two<ol><li>x</ol></ul><div style='float:left;width:50%'>f</div><pre>  p </pre>",
        "<div style='position:absolute;left:-100px;top:99999px;width:1px'>far</div>"
        "<p style='font-size:500px;margin:-9999px;border:30px solid red;background:url(b.png)'>big</p>",
    };
    std::mt19937 random(20261219);
    LogPainter painter;
    std::string error;
    for (const std::string& page : pages) {
        for (std::size_t cut = 0; cut <= page.size(); cut += 7) {
            auto doc = platform::HtmlDocument::Parse(page.substr(0, cut), "http://a/", painter, &error);
            if (doc) {
                doc->Layout(120);
                doc->Draw(0, 0, 0, 0, 120, 200);
                doc->ClickAt(10, 10);
            }
        }
        for (int round = 0; round < 60; ++round) {
            std::string scrambled = page;
            for (int flips = 0; flips < 8; ++flips) {
                scrambled[random() % scrambled.size()] = static_cast<char>(random() % 256);
            }
            auto doc = platform::HtmlDocument::Parse(scrambled, "http://a/", painter, &error);
            if (doc) {
                doc->Layout(static_cast<int>(random() % 400) + 1);
                doc->Draw(0, 0, 0, 0, 400, 400);
                doc->ClickAt(static_cast<int>(random() % 400), static_cast<int>(random() % 400));
                doc->IdLinks();
                doc->LinkAreas();
            }
        }
    }
    painter.texts.clear();
}

} // namespace
