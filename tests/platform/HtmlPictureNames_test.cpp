// The pictures a page names, found without the page renderer: what each kind of reference names
// (and what hides one), and, over real pages and their cut copies, every picture the renderer asks
// for is among them, so that no picture of a page is refused for being unnamed. The markup is
// outside bytes: cut and scrambled copies are scanned too, under the sanitizers with the rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/HtmlDocument.h"
#include "platform/HtmlPictureNames.h"

namespace {

using Names = std::set<std::string>;

constexpr char kBase[] = "http://ads.example/shop/qv.htm";

TEST(HtmlPictureNames, EachKindOfReferenceNamesItsPictureResolvedAgainstThePage)
{
    const struct {
        const char* what;
        std::string html;
        Names names;
    } cases[] = {
        {"img src, quoted, unquoted and in capitals",
         "<img src=\"a.png\"><IMG SRC='/b.png'><img alt=x src=c.png/>",
         {"http://ads.example/shop/a.png", "http://ads.example/b.png", "http://ads.example/shop/c.png/"}},
        {"an absolute address and one without its scheme",
         "<img src='https://cdn.example/x.gif'><img src='//cdn.example/y.gif'>",
         {"https://cdn.example/x.gif", "http://cdn.example/y.gif"}},
        {"character references in the address",
         "<img src='p.png?a=1&amp;b=2&#38;c=&#x33;'>",
         {"http://ads.example/shop/p.png?a=1&b=2&c=3", "http://ads.example/shop/p.png?a=1&amp;b=2&#38;c=&#x33;"}},
        {"url() in a style attribute, bare and quoted",
         "<div style=\"background:url(bg.png) no-repeat\"></div><p style='background-image: url( \"q.png\" )'>",
         {"http://ads.example/shop/bg.png", "http://ads.example/shop/q.png", "http://ads.example/shop/\"q.png\""}},
        {"url() in a style element, list markers and generated content",
         "<style>ul{list-style-image:URL('dot.gif')} p:before{content:url(/star.png)}</style><ul><li>x</ul>",
         {"http://ads.example/shop/dot.gif", "http://ads.example/shop/'dot.gif'", "http://ads.example/star.png"}},
        {"a base element moves what later references resolve against",
         "<head><base href='http://img.example/set/'></head><img src='k.png'>",
         {"http://ads.example/shop/k.png", "http://img.example/set/k.png"}},
        {"a background attribute", "<td background='cell.png'>c</td>", {"http://ads.example/shop/cell.png"}},
        {"what is no picture: an img in a comment, a script, a textarea; links; other tags' src",
         "<!-- <img src='c1.png'> --><script>var s = \"<img src='s.png'>\";</script>"
         "<textarea><img src='t.png'></textarea><a href='l.png'>l</a><input type=image src='i.png'>"
         "<p>url(text.png)</p>",
         {}},
        {"a comment that ends at once hides nothing",
         "<!--><img src='after.png'>",
         {"http://ads.example/shop/after.png"}},
        {"addresses that are no web address",
         "<img src='javascript:alert(1)'><img src='data:image/png;base64,AA'><img src='file:///etc/passwd'>",
         {"javascript:alert(1)"}},
        {"markup cut inside a tag",
         "<img src='a.png'><img src='b.p",
         {"http://ads.example/shop/a.png", "http://ads.example/shop/b.p"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::HtmlPictureNames(c.html, kBase), c.names) << c.what;
    }
}

TEST(HtmlPictureNames, AddressesAndReferencesAreHeldToTheirBounds)
{
    // A long base makes long addresses: those past the bound are not named.
    const std::string longBase = "http://ads.example/" + std::string(platform::kMaxHtmlPictureAddressBytes, 'd') + "/";
    EXPECT_TRUE(platform::HtmlPictureNames("<img src='a.png'>", longBase).empty());
    EXPECT_EQ(platform::HtmlPictureNames("<img src='http://ads.example/a.png'>", longBase),
              Names{"http://ads.example/a.png"});
    // Half a megabyte of references names the first of them only.
    std::string many;
    for (int i = 0; many.size() < 512 * 1024; ++i) {
        many += "<img src=" + std::to_string(i) + ">";
    }
    const Names names = platform::HtmlPictureNames(many, kBase);
    EXPECT_EQ(names.size(), platform::kMaxHtmlPictureNames);
    EXPECT_EQ(names.count("http://ads.example/shop/0"), 1u);
}

// Answers every picture's size and draws nothing.
class SizingPainter : public platform::HtmlPainter {
public:
    int TextWidth(std::string_view utf8, const platform::HtmlFont&) override { return static_cast<int>(utf8.size()); }
    void DrawText(int, int, std::string_view, const platform::HtmlFont&, std::uint32_t) override {}
    void FillRect(int, int, int, int, std::uint32_t) override {}
    bool ImageSize(const std::string&, int* w, int* h) override
    {
        *w = 30;
        *h = 20;
        return true;
    }
    void DrawImage(const std::string&, int, int, int, int) override {}
    void SetClip(int, int, int, int) override {}
    void ClearClip() override {}
};

std::string SourceFile(const char* path)
{
    std::ifstream in(std::filesystem::path(MRVT_SOURCE_DIR) / path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The advert page tools/run.sh serves: the skin generator's literal of it.
std::string AdvertPage()
{
    const std::string source = SourceFile("tools/skingen/SkinFiles.cpp");
    const std::string open = "kAdvertPage = R\"(";
    const std::size_t from = source.find(open);
    const std::size_t to = source.find(")\";", from);
    EXPECT_NE(to, std::string::npos) << "no advert page in the skin generator";
    return to == std::string::npos ? std::string() : source.substr(from + open.size(), to - from - open.size());
}

// The pictures the renderer asked for that the scan does not name.
std::vector<std::string> Unnamed(const std::string& html)
{
    SizingPainter painter;
    std::string error;
    const auto document = platform::HtmlDocument::Parse(html, kBase, painter, &error);
    if (!document) {
        return {};
    }
    document->Layout(300);
    document->Draw(0, 0, 0, 0, 300, 600);
    const Names names = platform::HtmlPictureNames(html, kBase);
    std::vector<std::string> unnamed;
    for (const std::string& url : document->ImageUrls()) {
        if (names.count(url) == 0) {
            unnamed.push_back(url);
        }
    }
    return unnamed;
}

// Real pages, their cut copies and copies with bytes changed: every picture the renderer asks for
// on a page or a cut copy is named; the scan of any copy stays within its bounds (and, under the
// sanitizers, reads nothing past the markup).
TEST(HtmlPictureNames, EveryPictureTheRendererAsksForIsNamedOnRealPagesAndTheirCutCopies)
{
    const std::string pages[] = {
        AdvertPage(),
        SourceFile("tests/platform/data/hostile-pages/translucent-blocks-1000.htm"),
        "<html><head><base href='/other/'><style>body{background:#fff url(\"bg.png\")}"
        "li{list-style:square url(m.gif) inside} .x:after{content:url('after.png')}</style></head>"
        "<body><table style=\"background-image:url(t.png)\"><tr><td style='background:url(td.png)'>c</td></tr>"
        "</table><ul><li class=x>one</li></ul><img src=\"p.png?a=1&amp;b=2\" width=10><image src=q.png>"
        "<div style='background: url( sp.png ) repeat-x'>d</div></body></html>",
        "<body background='b1.png'><table background='b2.png'><tr><td background='b3.png'>x</td>"
        "<th background=b4.png>y</th></tr></table><p style='background-image: url( \"q.png\" )'>x</p>"
        "<img src='a&copy=1'><img src='a&ampx'><img src='x&#0;y'><img src=' \fsp.png'><img src='&#x4e2d;.png'>"
        "</body>",
    };
    for (const std::string& page : pages) {
        for (std::size_t cut = 0; cut <= page.size(); cut += 1 + page.size() / 120) {
            const std::string html = page.substr(0, cut);
            const std::vector<std::string> unnamed = Unnamed(html);
            ASSERT_TRUE(unnamed.empty()) << "the renderer asked for " << unnamed.front() << " in\n" << html;
        }
        std::mt19937 random(20261226);
        const char markup[] = "<>\"'=/ &;#!-()\0";
        for (int round = 0; round < 300; ++round) {
            std::string scrambled = page;
            for (int flips = 0; flips < 4 && !scrambled.empty(); ++flips) {
                scrambled[random() % scrambled.size()] =
                    round % 2 == 0 ? markup[random() % (sizeof markup - 1)] : static_cast<char>(random() % 256);
            }
            for (const std::string& name : platform::HtmlPictureNames(scrambled, kBase)) {
                ASSERT_FALSE(name.empty());
                ASSERT_LE(name.size(), platform::kMaxHtmlPictureAddressBytes);
            }
        }
    }
}

} // namespace
