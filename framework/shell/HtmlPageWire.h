// What goes between a web view and its page worker (HtmlPageWorker.h): the request to read, lay out
// and draw a page, and the page that comes back: its pixels (in a sealed block of their own, which
// the view keeps mapped while it shows the page) and whatever else the view asks of a page (its
// height and title, the addresses of its pictures, where its links lie, the links of its elements'
// ids). Each is written field by field in little-endian. An answer is outside bytes (a page may
// have taken its worker over): every count, length, size and index in it, and its block's size,
// is checked against the bytes there and the request before it is used. Any thread; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/shell/HtmlCanvasPainter.h"
#include "platform/SealedBlock.h"

// The widest page image a worker draws and the most bytes of a page image, and the largest request
// and answer the channel carries.
constexpr int kMaxHtmlPageImageWidth = 4096;
constexpr std::size_t kMaxHtmlPageImageBytes = 4096u * 4096u * 4u;
constexpr std::size_t kMaxHtmlPageRequestBytes = 48u * 1024 * 1024;
constexpr std::size_t kMaxHtmlPageAnswerBytes = 32u * 1024 * 1024;

struct HtmlPageRequest {
    std::string html; // UTF-8 markup
    std::string base; // the page's own address
    int width = 1;    // laid out for it, and the page image's width
    int maxImageHeight = 1;
    // Pictures the worker has not been given before for this page, by address.
    std::vector<std::pair<std::string, std::shared_ptr<const HtmlPicture>>> pictures;
};

// A place where a click follows a link; edges included, as the page renderer takes them.
struct HtmlPageArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::uint32_t link = 0; // into HtmlRenderedPage::links
};

struct HtmlRenderedPage {
    // The address of the link a click at the page point follows (the last area that holds it),
    // or empty.
    std::string LinkAt(int x, int y) const;
    // The links of the elements whose id is exactly the text (UTF-8), in page order.
    std::vector<std::string> LinksOfId(const std::string& id) const;
    // The page image's imageWidth x imageHeight words, or null.
    const std::uint32_t* Pixels() const
    {
        return image ? reinterpret_cast<const std::uint32_t*>(image->Bytes()) : nullptr;
    }

    int height = 0; // the whole page's
    std::string title;
    std::vector<std::string> imageUrls;
    std::vector<std::string> links;
    std::vector<HtmlPageArea> areas;                            // page order
    std::vector<std::pair<std::string, std::uint32_t>> idLinks; // an element's id and its link
    // The page drawn from its top, imageWidth x imageHeight words 0xAARRGGBB over a white ground,
    // rows top down, in a block of exactly their size.
    int imageWidth = 0;
    int imageHeight = 0;
    std::shared_ptr<const platform::SealedBlock> image;
};

std::string EncodeHtmlPageRequest(const HtmlPageRequest& request);
[[nodiscard]] bool DecodeHtmlPageRequest(std::string_view bytes, HtmlPageRequest* out, std::string* error);

// The answer: a page (whose image goes beside it, as its block), or why the worker gave none (the
// page is over its budget, or cannot be read).
std::string EncodeHtmlPageAnswer(const HtmlRenderedPage* page, const std::string& error);
// *page, with the block as its image, when the answer holds one, else *refusal with the worker's
// reason; false, with *error, when the bytes are no answer to the request (a page image of another
// width or higher than asked, no block of its size, counts or lengths past the end, a link index
// past the links).
[[nodiscard]] bool DecodeHtmlPageAnswer(std::string_view bytes, std::unique_ptr<platform::SealedBlock> block,
                                        const HtmlPageRequest& request, HtmlRenderedPage* page, std::string* refusal,
                                        std::string* error);
