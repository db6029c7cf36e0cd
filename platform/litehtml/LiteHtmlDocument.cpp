// The page renderer on litehtml: the library reads the markup and styles and lays the page out; its
// drawing and measuring calls go to the caller's HtmlPainter. The library's default style sheet is
// not shipped with it, so the one a browser starts from is written here, for the elements the
// client's pages use.
#include <gumbo.h>
#include <litehtml/litehtml.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/HtmlDocument.h"

namespace platform {

namespace {

constexpr const char* kMasterCss = R"(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4,
h5, h6, noframes, ol, p, ul, center, dir, hr, menu, pre, header, footer, nav, section, article,
aside, main { display: block; }
li { display: list-item; }
head, script, style, title, meta, link, noscript, template { display: none; }
table { display: table; border-spacing: 2px; }
tr { display: table-row; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
col { display: table-column; }
colgroup { display: table-column-group; }
td, th { display: table-cell; padding: 1px; }
caption { display: table-caption; text-align: center; }
th { font-weight: bold; text-align: center; }
body { margin: 8px; }
h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: .83em 0; font-weight: bold; }
h4, p, blockquote, ul, fieldset, form, ol, dl, dir, menu { margin: 1.12em 0; }
h5 { font-size: .83em; margin: 1.5em 0; font-weight: bold; }
h6 { font-size: .75em; margin: 1.67em 0; font-weight: bold; }
b, strong { font-weight: bold; }
i, cite, em, var, address { font-style: italic; }
pre, tt, code, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
big { font-size: 1.17em; }
small, sub, sup { font-size: .83em; }
center { text-align: center; }
u, ins { text-decoration: underline; }
a:link { color: #0000cc; text-decoration: underline; }
ol, ul, dir, menu, dd { margin-left: 40px; }
ol { list-style-type: decimal; }
ul { list-style-type: disc; }
hr { border: 1px inset; }
img { display: inline-block; }
br { display: block; }
)";

std::uint32_t Argb(const litehtml::web_color& c)
{
    return (static_cast<std::uint32_t>(c.alpha) << 24) | (static_cast<std::uint32_t>(c.red) << 16) |
           (static_cast<std::uint32_t>(c.green) << 8) | c.blue;
}

// The tree the library's parser builds of the markup, measured before the library makes its
// elements of it: how deep it nests and how many elements (each word, space and Chinese character of
// a text one of them) it holds. The parser's own nodes come from an arena freed at once, so that a
// tree of any depth is let go without a recursion.
class ParsedTree {
public:
    explicit ParsedTree(const std::string& html)
    {
        GumboOptions options = kGumboDefaultOptions;
        options.allocator = &ParsedTree::Allocate;
        options.deallocator = &ParsedTree::Free;
        options.userdata = this;
        options.max_errors = 0;
        output_ = gumbo_parse_with_options(&options, html.data(), html.size());
    }
    ParsedTree(const ParsedTree&) = delete;
    ParsedTree& operator=(const ParsedTree&) = delete;

    // The deepest nesting of elements and the elements in all; walked with a stack of its own.
    void Measure(int* depth, std::size_t* elements) const
    {
        *depth = 0;
        *elements = 0;
        if (output_ == nullptr || output_->document == nullptr) {
            return;
        }
        std::vector<std::pair<const GumboNode*, int>> stack{{output_->document, 0}};
        while (!stack.empty()) {
            const auto [node, level] = stack.back();
            stack.pop_back();
            const GumboVector* children = nullptr;
            if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
                ++*elements;
                *depth = std::max(*depth, level + 1);
                children = &node->v.element.children;
            } else if (node->type == GUMBO_NODE_DOCUMENT) {
                children = &node->v.document.children;
            } else if (node->v.text.text != nullptr) {
                *elements += TextPieces(node->v.text.text);
            }
            const int childLevel = node->type == GUMBO_NODE_DOCUMENT ? level : level + 1;
            for (unsigned int i = 0; children != nullptr && i < children->length; ++i) {
                stack.emplace_back(static_cast<const GumboNode*>(children->data[i]), childLevel);
            }
        }
    }

private:
    static constexpr std::size_t kChunkBytes = 64 * 1024;

    // The renderer's elements of a text: a word, each space, each Chinese character.
    static std::size_t TextPieces(const char* text)
    {
        std::size_t pieces = 0;
        bool inWord = false;
        for (const char* at = text; *at != '\0'; ++at) {
            const auto c = static_cast<unsigned char>(*at);
            const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
            const bool chinese = c >= 0xE4 && c <= 0xE9; // the lead byte of U+4E00 to U+9FFF
            if (space || chinese) {
                pieces += inWord ? 2 : 1;
                inWord = false;
            } else if ((c & 0xC0) != 0x80) {
                inWord = true;
            }
        }
        return pieces + (inWord ? 1 : 0);
    }

    static void* Allocate(void* self, std::size_t bytes) { return static_cast<ParsedTree*>(self)->Take(bytes); }
    static void Free(void*, void*) {}

    // Small blocks are cut from the chunk being filled; a large one is a chunk of its own.
    void* Take(std::size_t bytes)
    {
        constexpr std::size_t kAlign = alignof(std::max_align_t);
        bytes = (std::max<std::size_t>(bytes, 1) + kAlign - 1) / kAlign * kAlign;
        if (bytes > kChunkBytes / 4) {
            return chunks_.emplace_back(std::make_unique<std::byte[]>(bytes)).get();
        }
        if (filling_ == nullptr || used_ + bytes > kChunkBytes) {
            filling_ = chunks_.emplace_back(std::make_unique<std::byte[]>(kChunkBytes)).get();
            used_ = 0;
        }
        void* block = filling_ + used_;
        used_ += bytes;
        return block;
    }

    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    std::byte* filling_ = nullptr;
    std::size_t used_ = 0;
    GumboOutput* output_ = nullptr;
};

// The container the library draws and measures through: it hands everything to the painter.
class Container : public litehtml::document_container {
public:
    Container(HtmlPainter& painter, std::string base) : painter_(painter), base_(std::move(base)) {}

    litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override
    {
        HtmlFont font;
        font.size = std::clamp(size, 1, 96);
        font.weight = weight;
        font.italic = italic == litehtml::fontStyleItalic;
        font.underline = (decoration & litehtml::font_decoration_underline) != 0;
        fonts_.push_back(font);
        if (fm != nullptr) {
            fm->height = font.size;
            fm->ascent = font.size - font.size / 5;
            fm->descent = font.size / 5;
            fm->x_height = font.size / 2;
            fm->draw_spaces = font.underline;
        }
        return fonts_.size(); // 1-based: 0 is no font
    }
    void delete_font(litehtml::uint_ptr) override {}
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override
    {
        return painter_.TextWidth(text, Font(font));
    }
    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                   litehtml::web_color colour, const litehtml::position& pos) override
    {
        painter_.DrawText(pos.x + offsetX_, pos.y + offsetY_, text, Font(font), Argb(colour));
    }
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 12; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override
    {
        const int side = std::max(2, marker.pos.width / 2);
        painter_.FillRect(marker.pos.x + offsetX_ + (marker.pos.width - side) / 2,
                          marker.pos.y + offsetY_ + (marker.pos.height - side) / 2, side, side, Argb(marker.color));
    }
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override
    {
        const std::string url = ResolveHtmlUrl(baseurl != nullptr && *baseurl != '\0' ? baseurl : base_, src);
        if (!url.empty() && std::find(images_.begin(), images_.end(), url) == images_.end()) {
            images_.push_back(url);
        }
    }
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override
    {
        const std::string url = ResolveHtmlUrl(baseurl != nullptr && *baseurl != '\0' ? baseurl : base_, src);
        int w = 0;
        int h = 0;
        if (!url.empty() && painter_.ImageSize(url, &w, &h)) {
            sz.width = w;
            sz.height = h;
        } else {
            sz.width = 0;
            sz.height = 0;
        }
    }
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override
    {
        const litehtml::position& box = bg.clip_box;
        if (bg.color.alpha != 0) {
            painter_.FillRect(box.x + offsetX_, box.y + offsetY_, box.width, box.height, Argb(bg.color));
        }
        if (bg.image.empty()) {
            return;
        }
        const std::string url = ResolveHtmlUrl(bg.baseurl.empty() ? base_ : bg.baseurl, bg.image);
        if (!url.empty()) {
            painter_.SetClip(box.x + offsetX_, box.y + offsetY_, box.width, box.height);
            painter_.DrawImage(url, bg.position_x + offsetX_, bg.position_y + offsetY_, bg.image_size.width,
                               bg.image_size.height);
            painter_.ClearClip();
        }
    }
    void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& p, bool) override
    {
        const int x = p.x + offsetX_;
        const int y = p.y + offsetY_;
        const auto side = [&](const litehtml::border& border, int bx, int by, int bw, int bh) {
            if (border.width > 0 && border.style > litehtml::border_style_hidden) {
                painter_.FillRect(bx, by, bw, bh, Argb(border.color));
            }
        };
        side(b.top, x, y, p.width, b.top.width);
        side(b.bottom, x, y + p.height - b.bottom.width, p.width, b.bottom.width);
        side(b.left, x, y, b.left.width, p.height);
        side(b.right, x + p.width - b.right.width, y, b.right.width, p.height);
    }
    void set_caption(const litehtml::tchar_t* caption) override { title_ = caption != nullptr ? caption : ""; }
    void set_base_url(const litehtml::tchar_t* base) override
    {
        if (base != nullptr) {
            const std::string resolved = ResolveHtmlUrl(base_, base);
            if (!resolved.empty()) {
                base_ = resolved;
            }
        }
    }
    // Style sheets come with the page or not at all: nothing is fetched for them.
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override
    {
        clicked_ = url != nullptr ? ResolveHtmlUrl(base_, url) : std::string();
    }
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override
    {
        if (tt == litehtml::text_transform_uppercase) {
            for (char& c : text) {
                c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            }
        } else if (tt == litehtml::text_transform_lowercase) {
            text = AsciiLowered(text);
        }
    }
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override
    {
        painter_.SetClip(pos.x + offsetX_, pos.y + offsetY_, pos.width, pos.height);
    }
    void del_clip() override { painter_.ClearClip(); }
    void get_client_rect(litehtml::position& client) const override { client = litehtml::position(0, 0, width_, 600); }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override
    {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        media.width = width_;
        media.height = 600;
        media.device_width = width_;
        media.device_height = 600;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "zh";
        culture = "CN";
    }

    void SetWidth(int width) { width_ = width; }
    void SetOffset(int x, int y)
    {
        offsetX_ = x;
        offsetY_ = y;
    }
    std::string TakeClicked()
    {
        std::string clicked = std::move(clicked_);
        clicked_.clear();
        return clicked;
    }
    const std::string& Base() const { return base_; }
    const std::vector<std::string>& Images() const { return images_; }
    const std::string& Title() const { return title_; }

private:
    HtmlFont Font(litehtml::uint_ptr handle) const
    {
        return handle >= 1 && handle <= fonts_.size() ? fonts_[handle - 1] : HtmlFont{};
    }

    HtmlPainter& painter_;
    std::string base_;
    std::vector<HtmlFont> fonts_;
    std::vector<std::string> images_;
    std::string title_;
    std::string clicked_;
    int width_ = 300;
    int offsetX_ = 0;
    int offsetY_ = 0;
};

// A box by its edges, summed in 64 bits: a page's boxes reach past what an int adds up to (a
// picture, padding or margins of billions of pixels), where the library's own sums would overflow.
struct Edges {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
};

Edges EdgesOf(const litehtml::position& box)
{
    return {box.x, box.y, std::int64_t{box.x} + box.width, std::int64_t{box.y} + box.height};
}

// The box grown by the margins on each side (its padding or its borders).
Edges Grown(Edges box, const litehtml::margins& by)
{
    box.left -= by.left;
    box.top -= by.top;
    box.right += by.right;
    box.bottom += by.bottom;
    return box;
}

// An edge kept where a place's edges and its width and height each fit an int.
int ClampedEdge(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN / 2, INT_MAX / 2));
}

// The part of a that lies in b, edges included as the library includes them in a box; false when
// they do not meet.
bool Intersect(const Edges& a, const Edges& b, Edges* out)
{
    *out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return out->right >= out->left && out->bottom >= out->top;
}

// The places a click on the element finds it, on the page, as the library tests a point against
// it: a box in the frame of its parent's content (its inline boxes for an inline element or a
// table row, else its box with padding and borders). Each is kept within half an int's range
// either way, so that its width and height fit an int too.
void AddHitBoxes(litehtml::element& element, const std::string& url, const Edges& clip,
                 std::vector<HtmlLinkArea>* areas)
{
    const litehtml::element::ptr parent = element.parent();
    const litehtml::position origin = parent ? parent->get_placement() : litehtml::position();
    std::vector<Edges> boxes;
    const litehtml::style_display display = element.get_display();
    if (display != litehtml::display_inline && display != litehtml::display_table_row) {
        boxes.push_back(Grown(Grown(EdgesOf(element.get_placement()), element.get_paddings()), element.get_borders()));
    } else {
        litehtml::position::vector inlines;
        element.get_inline_boxes(inlines);
        for (const litehtml::position& box : inlines) {
            Edges edges = EdgesOf(box);
            edges.left += origin.x;
            edges.right += origin.x;
            edges.top += origin.y;
            edges.bottom += origin.y;
            boxes.push_back(edges);
        }
    }
    for (const Edges& box : boxes) {
        Edges shown;
        if (Intersect(box, clip, &shown)) {
            const int x = ClampedEdge(shown.left);
            const int y = ClampedEdge(shown.top);
            areas->push_back({x, y, ClampedEdge(shown.right) - x, ClampedEdge(shown.bottom) - y, url});
        }
    }
}

// The address of the link round the element (or its own), resolved, or empty: the nearest "a"
// with an address.
std::string LinkRound(litehtml::element::ptr element, const std::string& base)
{
    for (litehtml::element::ptr at = std::move(element); at; at = at->parent()) {
        const char* tag = at->get_tagName();
        const char* href = at->get_attr("href");
        if (tag != nullptr && std::strcmp(tag, "a") == 0 && href != nullptr) {
            return ResolveHtmlUrl(base, href);
        }
    }
    return {};
}

class LiteHtmlDocument : public HtmlDocument {
public:
    LiteHtmlDocument(HtmlPainter& painter, const std::string& base) : container_(painter, base)
    {
        context_.load_master_stylesheet(kMasterCss);
    }

    bool Read(const std::string& html)
    {
        document_ = litehtml::document::createFromUTF8(html.c_str(), &container_, &context_);
        return document_ != nullptr;
    }

    int Layout(int width) override
    {
        width_ = std::max(width, 1);
        container_.SetWidth(width_);
        document_->render(width_);
        return Height();
    }
    int Height() const override { return document_->height(); }
    void Draw(int x, int y, int clipX, int clipY, int clipWidth, int clipHeight) override
    {
        // The library adds the drawing origin to what it draws but not to its clip boxes: it draws
        // at the page's own coordinates, and the container shifts everything, clips included.
        container_.SetOffset(x, y);
        const litehtml::position clip(clipX - x, clipY - y, clipWidth, clipHeight);
        document_->draw(0, 0, 0, &clip);
        container_.SetOffset(0, 0);
    }
    std::string ClickAt(int x, int y) override
    {
        litehtml::position::vector redraw;
        container_.TakeClicked();
        document_->on_mouse_over(x, y, x, y, redraw);
        document_->on_lbutton_down(x, y, x, y, redraw);
        document_->on_lbutton_up(x, y, x, y, redraw);
        return container_.TakeClicked();
    }
    std::vector<HtmlLinkArea> LinkAreas() override
    {
        std::vector<HtmlLinkArea> areas;
        if (!document_->root()) {
            return areas;
        }
        // Walked as the library looks for what a click hit: an element out of sight hides what it
        // holds, a box that clips what overflows it clips its elements' places too, and a click
        // on an element follows the nearest link round it (a link without an address stops there).
        struct Visit {
            litehtml::element::ptr element;
            std::string url;
            Edges clip;
        };
        const Edges everywhere{INT64_MIN / 4, INT64_MIN / 4, INT64_MAX / 4, INT64_MAX / 4};
        std::vector<Visit> stack{{document_->root(), {}, everywhere}};
        while (!stack.empty()) {
            Visit visit = std::move(stack.back());
            stack.pop_back();
            const litehtml::element::ptr& element = visit.element;
            if (!element->is_visible()) {
                continue;
            }
            const char* tag = element->get_tagName();
            if (tag != nullptr && std::strcmp(tag, "a") == 0) {
                const char* href = element->get_attr("href");
                visit.url = href != nullptr ? ResolveHtmlUrl(container_.Base(), href) : std::string();
            }
            if (!visit.url.empty() && element->get_display() != litehtml::display_inline_text) {
                AddHitBoxes(*element, visit.url, visit.clip, &areas);
            }
            Edges clip = visit.clip;
            if (element->get_overflow() > litehtml::overflow_visible &&
                !Intersect(visit.clip, EdgesOf(element->get_placement()), &clip)) {
                continue; // nothing inside can be hit
            }
            for (std::size_t i = element->get_children_count(); i > 0; --i) {
                stack.push_back({element->get_child(static_cast<int>(i - 1)), visit.url, clip});
            }
        }
        return areas;
    }
    std::vector<HtmlIdLink> IdLinks() override
    {
        std::vector<HtmlIdLink> links;
        // Walked with a stack of its own: the depth was checked, but a walk needs no recursion.
        std::vector<litehtml::element::ptr> stack;
        if (document_->root()) {
            stack.push_back(document_->root());
        }
        while (!stack.empty()) {
            litehtml::element::ptr element = stack.back();
            stack.pop_back();
            const char* own = element->get_attr("id");
            if (own != nullptr) {
                const std::string url = LinkRound(element, container_.Base());
                if (!url.empty()) {
                    links.push_back({own, url});
                }
            }
            for (std::size_t i = element->get_children_count(); i > 0; --i) {
                stack.push_back(element->get_child(static_cast<int>(i - 1)));
            }
        }
        return links;
    }
    std::vector<std::string> ImageUrls() const override { return container_.Images(); }
    litehtml::element::ptr Root() const { return document_->root(); }
    std::string Title() const override { return container_.Title(); }

private:
    Container container_;
    litehtml::context context_;
    litehtml::document::ptr document_;
    int width_ = 1;
};

// Boxes whose width the library takes from their content: it lays each one out more than once to
// find it, so the work grows by a factor with every such box nested in another.
bool SizedByContent(const litehtml::element& element)
{
    switch (element.get_display()) {
    case litehtml::display_inline_block:
    case litehtml::display_inline_table:
    case litehtml::display_table:
    case litehtml::display_table_cell:
        return true;
    default:
        break;
    }
    const litehtml::element_position position = element.get_element_position();
    return element.get_float() != litehtml::float_none || position == litehtml::element_position_absolute ||
           position == litehtml::element_position_fixed;
}

// The deepest nesting of boxes sized by their content, walked with a stack of its own.
int ContentSizedDepth(const litehtml::element::ptr& root)
{
    int deepest = 0;
    std::vector<std::pair<litehtml::element::ptr, int>> stack;
    if (root) {
        stack.emplace_back(root, 0);
    }
    while (!stack.empty()) {
        auto [element, level] = std::move(stack.back());
        stack.pop_back();
        if (SizedByContent(*element)) {
            deepest = std::max(deepest, ++level);
        }
        for (std::size_t i = 0; i < element->get_children_count(); ++i) {
            stack.emplace_back(element->get_child(static_cast<int>(i)), level);
        }
    }
    return deepest;
}

// The tags the markup opens: no more elements than these come of them.
std::size_t StartTags(std::string_view html)
{
    std::size_t tags = 0;
    for (std::size_t at = html.find('<'); at != std::string_view::npos && at + 1 < html.size();
         at = html.find('<', at + 1)) {
        const char c = html[at + 1];
        tags += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? 1 : 0;
    }
    return tags;
}

// Why the page is more than the renderer is given to read, or empty.
std::string OverBudget(const std::string& text)
{
    if (StartTags(text) > kMaxHtmlElements) {
        return "the page holds more than " + std::to_string(kMaxHtmlElements) + " elements";
    }
    int depth = 0;
    std::size_t elements = 0;
    ParsedTree(text).Measure(&depth, &elements);
    if (depth > kMaxHtmlDepth) {
        return "the page nests deeper than " + std::to_string(kMaxHtmlDepth) + " elements";
    }
    if (elements > kMaxHtmlElements) {
        return "the page holds more than " + std::to_string(kMaxHtmlElements) + " elements";
    }
    return {};
}

} // namespace

std::unique_ptr<HtmlDocument> HtmlDocument::Parse(std::string_view html, const std::string& baseUrl,
                                                  HtmlPainter& painter, std::string* error)
{
    if (html.size() > kMaxHtmlBytes) {
        *error = "the page is longer than " + std::to_string(kMaxHtmlBytes) + " bytes";
        return nullptr;
    }
    // The library reads up to a NUL: one inside the page ends it there.
    const std::string text(html.substr(0, html.find('\0')));
    *error = OverBudget(text);
    if (!error->empty()) {
        return nullptr;
    }
    auto document = std::make_unique<LiteHtmlDocument>(painter, baseUrl);
    if (!document->Read(text)) {
        *error = "the page could not be read";
        return nullptr;
    }
    if (ContentSizedDepth(document->Root()) > kMaxHtmlSizedByContentDepth) {
        *error = "the page nests tables or boxes sized by their content deeper than " +
                 std::to_string(kMaxHtmlSizedByContentDepth);
        return nullptr;
    }
    return document;
}

} // namespace platform
