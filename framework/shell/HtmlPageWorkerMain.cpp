// mrvt-page-worker: the page worker of one web view's page (HtmlPageWorker.h). It reads, lays out
// and draws the page each request brings, with the pictures the view has given it for the page so
// far, and answers with what the view shows, under the limits it applies to itself first
// (platform/LimitedChild.h), which let it read its fonts and nothing else. The view ends it at the
// page's budget, when it navigates away and at its own end; a page that crashes it is a page that
// failed.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/render/TextRenderer.h"
#include "engine/render/TextStyle.h"
#include "framework/shell/HtmlPageRender.h"
#include "framework/shell/HtmlPageWire.h"
#include "platform/GlyphSource.h"
#include "platform/LimitedChild.h"

namespace {

// A page of the kinds of boxes pages are made of, so that the renderer's own first-time work is
// done before a page comes.
constexpr char kWarmingPage[] =
    "<html><head><title>t</title><style>.b{color:#123456;border:1px solid #654321;padding:2px}</style></head>"
    "<body><div class='b'><p>Text <b>bold</b> <i>italic</i> <a href='l.htm'>link</a></p><ul><li>item</li></ul>"
    "<table><tr><td>cell</td><td style='background:#eee'>cell</td></tr></table>"
    "<img src='p.png' width='8' height='8' style='float:right'></div></body></html>";

// Before a page comes, while the view fetches it (the worker is started ahead), the fonts are found,
// the pages' face is opened, the characters most pages are made of (ASCII and the first level of
// GB2312, in the pages' own size, plain and bold) are in the text renderer's cache, and the renderer
// has read a page: that work is most of a worker's first page otherwise. It is done before the
// worker walls itself in, so that the font library's set-up (its configuration, its caches, the
// text conversions it loads) is done by then.
void Warm(TextRenderer& text)
{
    std::string characters;
    for (int c = 0x20; c < 0x7F; ++c) {
        characters += static_cast<char>(c);
    }
    for (int lead = 0xB0; lead <= 0xD7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            characters += static_cast<char>(lead);
            characters += static_cast<char>(trail);
        }
    }
    constexpr int kSide = 256;
    std::vector<std::uint32_t> cells(kSide * kSide);
    TextStyle style;
    style.SetFace(kSongTi);
    style.size = 12;
    style.wrap = 0;
    for (const int weight : {400, 700}) {
        style.weight = weight;
        text.SetStyle(&style);
        for (std::size_t at = 0; at < characters.size(); at += 32) {
            text.DrawText(cells.data(), kSide, kSide, 0, 0, characters.substr(at, 32).c_str());
        }
    }
    HtmlPageRequest page;
    page.html = kWarmingPage;
    page.base = "http://127.0.0.1/";
    page.width = 200;
    page.maxImageHeight = 200;
    std::string error;
    (void)RenderHtmlPage(page, {}, text, &error); // what it shows is nobody's
}

// The answer to the request; its page image drawn into the block handed over, whose bytes it
// fills in *used.
std::string Answer(const std::string& request, HtmlPictures& pictures, TextRenderer& text, platform::SealedBlock* block,
                   std::size_t* used)
{
    *used = 0;
    HtmlPageRequest asked;
    std::string error;
    if (!DecodeHtmlPageRequest(request, &asked, &error)) {
        return EncodeHtmlPageAnswer(nullptr, error);
    }
    for (auto& [url, picture] : asked.pictures) {
        pictures[url] = std::move(picture);
    }
    if (block == nullptr) {
        return EncodeHtmlPageAnswer(nullptr, "no block came for the page's image");
    }
    const std::unique_ptr<HtmlRenderedPage> page = RenderHtmlPage(asked, pictures, text, &error, block);
    if (page) {
        *used = static_cast<std::size_t>(page->imageWidth) * static_cast<std::size_t>(page->imageHeight) * 4;
    }
    return EncodeHtmlPageAnswer(page.get(), error.empty() ? "the page could not be shown" : error);
}

} // namespace

int main(int argc, char** argv)
{
    TextRenderer text;
    Warm(text);
    std::vector<std::filesystem::path> reads;
    for (const std::string& folder : platform::FontFolders()) {
        reads.emplace_back(folder);
    }
    std::string error;
    if (!platform::LimitedChild::EnterWorker(argc, argv, reads, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    HtmlPictures pictures; // the page's, as the view hands them over
    std::string request;
    std::unique_ptr<platform::SealedBlock> block;
    while (platform::LimitedChild::ReadRequest(&request, kMaxHtmlPageRequestBytes, &block)) {
        std::string answer;
        std::size_t used = 0;
        try {
            answer = Answer(request, pictures, text, block.get(), &used);
        } catch (const std::bad_alloc&) {
            used = 0;
            answer = EncodeHtmlPageAnswer(nullptr, "the page needs more memory than a page may have");
        }
        if (!platform::LimitedChild::WriteAnswer(answer, std::move(block), used)) {
            break;
        }
    }
    // Nothing to tidy: the process goes whole. (A leak check at the end would need to trace the
    // worker, which its limits refuse.)
    std::_Exit(0);
}
