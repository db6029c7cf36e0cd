// HtmlDocument: a web page laid out and drawn for the client's web views. The page's markup and
// style sheets are read by the page renderer behind this interface; what it draws goes through a
// HtmlPainter of the caller's, so that pages are drawn with the client's own text and pictures. No
// script runs: a page is markup, style and pictures only.
//
// Pages are outside bytes, read and laid out within a budget: markup longer than kMaxHtmlBytes, or
// whose parsed tree nests deeper than kMaxHtmlDepth or holds more than kMaxHtmlElements elements,
// is refused before the renderer makes its elements of it, so that no page can take the stack or
// unbounded memory; one that nests tables (or other boxes sized by their content) deeper than
// kMaxHtmlSizedByContentDepth is refused before its layout, whose work grows by a factor with each
// such level. Markup that does not parse gives what of it the renderer could read. The renderer
// cannot be interrupted, and pages within the budget can still keep it for minutes: it runs only
// in the page worker (a process of its own that the client can end), never in the client.
//
// Backend: platform/litehtml/LiteHtmlDocument.cpp (litehtml), linked into the page worker, the
// tests and the benchmark only. One thread at a time: a document and its painter are used by one
// thread at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr std::size_t kMaxHtmlBytes = 512 * 1024;
constexpr int kMaxHtmlDepth = 128;
constexpr std::size_t kMaxHtmlElements = 20000;
constexpr int kMaxHtmlSizedByContentDepth = 8;

struct HtmlFont {
    int size = 12;    // pixels
    int weight = 400; // 700 bold
    bool italic = false;
    bool underline = false;
};

// Colours are 0xAARRGGBB.
class HtmlPainter {
public:
    virtual ~HtmlPainter() = default;
    // The width of UTF-8 text in the font, in pixels.
    virtual int TextWidth(std::string_view utf8, const HtmlFont& font) = 0;
    // Draws UTF-8 text with its top-left at (x, y).
    virtual void DrawText(int x, int y, std::string_view utf8, const HtmlFont& font, std::uint32_t colour) = 0;
    virtual void FillRect(int x, int y, int width, int height, std::uint32_t colour) = 0;
    // A picture the document names (its address as resolved against the page): its size when the
    // painter has it, false while it has none.
    virtual bool ImageSize(const std::string& url, int* width, int* height) = 0;
    virtual void DrawImage(const std::string& url, int x, int y, int width, int height) = 0;
    // Drawing outside the rectangle is left out until ClearClip.
    virtual void SetClip(int x, int y, int width, int height) = 0;
    virtual void ClearClip() = 0;
};

// A link's place on the page (a box of its element or of an element inside it), with the address
// it follows (resolved against the page).
struct HtmlLinkArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string url;
};

// An element's id with the address of its link: its own, or that of the link round it.
struct HtmlIdLink {
    std::string id;
    std::string url;
};

class HtmlDocument {
public:
    virtual ~HtmlDocument() = default;

    // Reads UTF-8 markup whose own address is baseUrl; null with *error when it is refused (over
    // the budget above) or gives no document at all. The painter outlives the document.
    static std::unique_ptr<HtmlDocument> Parse(std::string_view html, const std::string& baseUrl, HtmlPainter& painter,
                                               std::string* error);

    // Lays the page out for the width; its height.
    virtual int Layout(int width) = 0;
    virtual int Height() const = 0;
    // Draws the page with its top-left at (x, y), only what lies in the clip rectangle.
    virtual void Draw(int x, int y, int clipX, int clipY, int clipWidth, int clipHeight) = 0;
    // A click at the page point, as the renderer itself finds what it hit: the address of the link
    // it hit (resolved against the page), or empty.
    virtual std::string ClickAt(int x, int y) = 0;
    // The places of the page's links after the layout, in page order: a click follows the last one
    // that holds its point, as ClickAt does, so that clicks can be answered without the document.
    virtual std::vector<HtmlLinkArea> LinkAreas() = 0;
    // The links of the elements that have an id, in page order (an element without a link gives
    // none).
    virtual std::vector<HtmlIdLink> IdLinks() = 0;
    // The addresses of the pictures the page named, resolved, each once.
    virtual std::vector<std::string> ImageUrls() const = 0;
    // The page's title, or empty.
    virtual std::string Title() const = 0;
};

// The address a link or picture of a page at base names: absolute http and https addresses and the
// platform's own schemes stay as they are; a path is resolved against the base. Empty for anything
// else that is not a web address ("javascript:", "file:", "data:").
std::string ResolveHtmlUrl(const std::string& base, const std::string& link);

} // namespace platform
