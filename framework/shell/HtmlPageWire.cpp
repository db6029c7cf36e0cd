/*
 * Turns page requests and answers into bytes and back, and looks up links in a finished page.
 * Writer appends bare fields without tags, so a decoder must read them in exactly the order its
 * encoder wrote them. Reader holds lengths and counts against the bytes left, and the decoders
 * then check ranges and indices, so that the lookups can index the links of a decoded page
 * unchecked. The pixels of a page image are not in the bytes: the answer carries their width and
 * height, and the block beside it must match.
 */
#include "framework/shell/HtmlPageWire.h"

#include <algorithm>
#include <memory>

#include "platform/ByteOrder.h"

namespace {

// The bytes an item of a list takes at least: a count is checked against them before anything is
// made for it.
constexpr std::size_t kStringBytes = 4;
// Five fields of four bytes: x, y, width, height and link.
constexpr std::size_t kAreaBytes = 20;
constexpr std::size_t kIdLinkBytes = kStringBytes + 4;
// The address's length, the width and the height; a picture with a zero side adds no pixels to
// these 12 bytes.
constexpr std::size_t kPictureBytes = kStringBytes + 8;

class Writer {
public:
    void U32(std::uint32_t value)
    {
        std::uint8_t bytes[4];
        platform::StoreLe32(bytes, value);
        out_.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    // A negative value goes as its two's complement, -1 as FF FF FF FF, which Reader::I32 casts
    // back.
    void I32(int value) { U32(static_cast<std::uint32_t>(value)); }
    // The length in bytes goes first and no terminator follows, so text holding zero bytes
    // survives: "ab" takes 4 + 2 bytes.
    void String(std::string_view text)
    {
        U32(static_cast<std::uint32_t>(text.size()));
        out_.append(text);
    }
    // Writes no count: the reader works it out from the width and height sent before, so the
    // vector must hold exactly width x height words.
    void Pixels(const std::vector<std::uint32_t>& pixels)
    {
        const std::size_t at = out_.size();
        out_.resize(at + pixels.size() * 4);
        auto* bytes = reinterpret_cast<std::uint8_t*>(out_.data() + at);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            platform::StoreLe32(bytes + i * 4, pixels[i]);
        }
    }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

// Reads fields front to back; the first that runs past the end makes every later read fail.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    // On failure neither *value nor the position changes.
    bool U32(std::uint32_t* value)
    {
        if (!Has(4)) {
            return false;
        }
        *value = platform::LoadLe32(Data());
        at_ += 4;
        return true;
    }
    bool I32(int* value)
    {
        std::uint32_t raw = 0;
        if (!U32(&raw)) {
            return false;
        }
        *value = static_cast<std::int32_t>(raw);
        return true;
    }
    bool String(std::string* text)
    {
        std::uint32_t length = 0;
        if (!U32(&length) || !Has(length)) {
            return Broken();
        }
        text->assign(bytes_.substr(at_, length));
        at_ += length;
        return true;
    }
    // A count of items each at least itemBytes long, checked against what is left.
    bool Count(std::size_t itemBytes, std::uint32_t* count)
    {
        // U32 has already moved past the count, so what is left is the items' own bytes. The
        // product is taken in 64 bits so that a huge count cannot wrap: with 40 bytes left, 2
        // areas of 20 pass and 3 fail.
        if (!U32(count) || static_cast<std::uint64_t>(*count) * itemBytes > bytes_.size() - at_) {
            return Broken();
        }
        return true;
    }
    bool Pixels(std::uint64_t count, std::vector<std::uint32_t>* pixels)
    {
        // Dividing the bytes left, rather than multiplying count by 4, cannot overflow whatever
        // the count. With 10 bytes left at most 2 pixels pass, and resize comes only after that.
        if (count > (bytes_.size() - at_) / 4) {
            return Broken();
        }
        pixels->resize(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < pixels->size(); ++i) {
            (*pixels)[i] = platform::LoadLe32(Data() + i * 4);
        }
        at_ += pixels->size() * 4;
        return true;
    }
    bool AtEnd() const { return ok_ && at_ == bytes_.size(); }

private:
    bool Has(std::uint64_t length)
    {
        // at_ moves only past bytes already checked, so it stays within the size and the
        // subtraction cannot wrap below zero.
        ok_ = ok_ && length <= bytes_.size() - at_;
        return ok_;
    }
    bool Broken()
    {
        ok_ = false;
        return false;
    }
    const std::uint8_t* Data() const { return reinterpret_cast<const std::uint8_t*>(bytes_.data()) + at_; }

    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// Returns false in every case, so a decoder can report and leave in one statement; a null error
// drops the text.
bool Fail(std::string* error, const std::string& why)
{
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

} // namespace

std::string HtmlRenderedPage::LinkAt(int x, int y) const
{
    // Searching from the back lets the later of two overlapping areas win. The 0LL makes the sum
    // 64-bit, as x + width may pass the int range. With x 10 and width 5, points 10 to 15 hit.
    const auto hit = std::find_if(areas.rbegin(), areas.rend(), [x, y](const HtmlPageArea& area) {
        return static_cast<long long>(x) >= area.x && static_cast<long long>(x) <= 0LL + area.x + area.width &&
               static_cast<long long>(y) >= area.y && static_cast<long long>(y) <= 0LL + area.y + area.height;
    });
    return hit != areas.rend() ? links[hit->link] : std::string();
}

std::vector<std::string> HtmlRenderedPage::LinksOfId(const std::string& id) const
{
    std::vector<std::string> found;
    for (const auto& [own, link] : idLinks) {
        if (own == id) {
            found.push_back(links[link]);
        }
    }
    return found;
}

std::string EncodeHtmlPageRequest(const HtmlPageRequest& request)
{
    Writer out;
    out.I32(request.width);
    out.I32(request.maxImageHeight);
    out.String(request.base);
    out.String(request.html);
    out.U32(static_cast<std::uint32_t>(request.pictures.size()));
    // Pictures are dereferenced unchecked, so none may be null.
    for (const auto& [url, picture] : request.pictures) {
        out.String(url);
        out.I32(picture->width);
        out.I32(picture->height);
        out.Pixels(picture->pixels);
    }
    return out.Take();
}

bool DecodeHtmlPageRequest(std::string_view bytes, HtmlPageRequest* out, std::string* error)
{
    Reader in(bytes);
    *out = HtmlPageRequest{};
    std::uint32_t pictures = 0;
    if (!in.I32(&out->width) || !in.I32(&out->maxImageHeight) || !in.String(&out->base) || !in.String(&out->html) ||
        !in.Count(kPictureBytes, &pictures)) {
        return Fail(error, "the request runs past its end");
    }
    // Refused here rather than clamped, so a request that decodes has a width from 1 to
    // kMaxHtmlPageImageWidth and at least one row.
    if (out->width < 1 || out->width > kMaxHtmlPageImageWidth || out->maxImageHeight < 1) {
        return Fail(error, "the request asks for a page image of no size");
    }
    for (std::uint32_t i = 0; i < pictures; ++i) {
        std::string url;
        auto picture = std::make_shared<HtmlPicture>();
        // The sides are tested for negatives before the casts, which would turn -1 into a huge
        // unsigned number. A 2 x 3 picture then takes 6 words, 24 bytes.
        if (!in.String(&url) || !in.I32(&picture->width) || !in.I32(&picture->height) || picture->width < 0 ||
            picture->height < 0 ||
            !in.Pixels(static_cast<std::uint64_t>(picture->width) * static_cast<std::uint64_t>(picture->height),
                       &picture->pixels)) {
            return Fail(error, "a picture of the request runs past its end");
        }
        out->pictures.emplace_back(std::move(url), std::move(picture));
    }
    if (!in.AtEnd()) {
        return Fail(error, "the request has bytes past its end");
    }
    return true;
}

// A null page becomes kind 0 with the error, which must not be empty, since the decoder takes an
// empty refusal for a broken one.
std::string EncodeHtmlPageAnswer(const HtmlRenderedPage* page, const std::string& error)
{
    Writer out;
    if (page == nullptr) {
        out.U32(0);
        out.String(error);
        return out.Take();
    }
    out.U32(1);
    out.I32(page->height);
    out.String(page->title);
    out.U32(static_cast<std::uint32_t>(page->imageUrls.size()));
    for (const std::string& url : page->imageUrls) {
        out.String(url);
    }
    out.U32(static_cast<std::uint32_t>(page->links.size()));
    for (const std::string& link : page->links) {
        out.String(link);
    }
    out.U32(static_cast<std::uint32_t>(page->areas.size()));
    for (const HtmlPageArea& area : page->areas) {
        out.I32(area.x);
        out.I32(area.y);
        out.I32(area.width);
        out.I32(area.height);
        out.U32(area.link);
    }
    out.U32(static_cast<std::uint32_t>(page->idLinks.size()));
    for (const auto& [id, link] : page->idLinks) {
        out.String(id);
        out.U32(link);
    }
    out.I32(page->imageWidth);
    out.I32(page->imageHeight);
    return out.Take();
}

// Clears both outputs first, so nothing of an earlier answer remains. When it returns false, *page
// may be partly filled and is not to be used.
bool DecodeHtmlPageAnswer(std::string_view bytes, std::unique_ptr<platform::SealedBlock> block,
                          const HtmlPageRequest& request, HtmlRenderedPage* page, std::string* refusal,
                          std::string* error)
{
    Reader in(bytes);
    *page = HtmlRenderedPage{};
    refusal->clear();
    std::uint32_t kind = 0;
    if (!in.U32(&kind) || kind > 1) {
        return Fail(error, "the page worker's answer is of no kind it gives");
    }
    if (kind == 0) {
        // An empty reason is rejected because the caller tells a refusal from a page by *refusal
        // being non-empty. A refusal has no image, so a block beside it is an error too.
        if (!in.String(refusal) || !in.AtEnd() || refusal->empty() || block) {
            return Fail(error, "the page worker's refusal is broken");
        }
        return true;
    }
    const auto broken = [error] { return Fail(error, "the page worker's answer runs past its end"); };
    std::uint32_t count = 0;
    if (!in.I32(&page->height) || page->height < 0 || !in.String(&page->title) || !in.Count(kStringBytes, &count)) {
        return broken();
    }
    // Count has bounded this: n bytes left allow at most n / 4 strings, so a false count cannot
    // ask for memory out of proportion to the answer.
    page->imageUrls.resize(count);
    for (std::string& url : page->imageUrls) {
        if (!in.String(&url)) {
            return broken();
        }
    }
    if (!in.Count(kStringBytes, &count)) {
        return broken();
    }
    page->links.resize(count);
    for (std::string& link : page->links) {
        if (!in.String(&link)) {
            return broken();
        }
    }
    if (!in.Count(kAreaBytes, &count)) {
        return broken();
    }
    page->areas.resize(count);
    for (HtmlPageArea& area : page->areas) {
        if (!in.I32(&area.x) || !in.I32(&area.y) || !in.I32(&area.width) || !in.I32(&area.height) ||
            !in.U32(&area.link)) {
            return broken();
        }
        // The links are read before the areas so that the index can be checked here; LinkAt uses
        // it without a check. With 2 links, 0 and 1 pass.
        if (area.link >= page->links.size() || area.width < 0 || area.height < 0) {
            return Fail(error, "the page worker's answer has a link place of no link or no size");
        }
    }
    if (!in.Count(kIdLinkBytes, &count)) {
        return broken();
    }
    page->idLinks.resize(count);
    for (auto& [id, link] : page->idLinks) {
        if (!in.String(&id) || !in.U32(&link)) {
            return broken();
        }
        // LinksOfId relies on this in the same way.
        if (link >= page->links.size()) {
            return Fail(error, "the page worker's answer has an element's link past its links");
        }
    }
    if (!in.I32(&page->imageWidth) || !in.I32(&page->imageHeight)) {
        return broken();
    }
    // The width must be the request's own, while the height may be less, as a short page gives a
    // short image.
    if (page->imageWidth != request.width || page->imageHeight < 1 || page->imageHeight > request.maxImageHeight) {
        return Fail(error, "the page worker's image is " + std::to_string(page->imageWidth) + " x " +
                               std::to_string(page->imageHeight) + ", not of the size asked");
    }
    if (!in.AtEnd()) {
        return broken();
    }
    // Computed in 64 bits: 800 x 600 gives 1,920,000 bytes. The block must be exactly that long,
    // since Pixels() hands it out as width x height words with no length beside it.
    const std::uint64_t imageBytes =
        static_cast<std::uint64_t>(page->imageWidth) * static_cast<std::uint64_t>(page->imageHeight) * 4;
    if (!block || block->Size() != imageBytes) {
        return Fail(error, "the page worker's image is not of the size it says");
    }
    // Taken over only after the last check; on an earlier return the block is freed with the
    // parameter.
    page->image = std::move(block);
    return true;
}
