/*
 * Parses a page, lays it out and draws it into a block of 32-bit pixels, collecting its links, ids
 * and picture addresses on the way. Layout runs before the block is made because the image height
 * follows from it, and drawing comes once a block of that size is mapped. The painter has a target
 * only for the draw. A failed parse, allocation, mapping or sealing gives null.
 */
#include "framework/shell/HtmlPageRender.h"

#include <algorithm>
#include <map>

#include "platform/HtmlDocument.h"

std::unique_ptr<HtmlRenderedPage> RenderHtmlPage(const HtmlPageRequest& request, const HtmlPictures& pictures,
                                                 TextRenderer& text, std::string* error, platform::SealedBlock* target)
{
    // Declared first: the painter outlives the document that draws through it.
    HtmlCanvasPainter painter(pictures);
    const std::unique_ptr<platform::HtmlDocument> document =
        platform::HtmlDocument::Parse(request.html, request.base, painter, error);
    if (!document) {
        return nullptr;
    }
    auto page = std::make_unique<HtmlRenderedPage>();
    page->height = document->Layout(std::max(request.width, 1));
    page->title = document->Title();
    page->imageUrls = document->ImageUrls();
    // Each address once: a page names the same link from many places.
    std::map<std::string, std::uint32_t> indices;
    // Gives the url's index in page->links, adding it when new: emplace offers the current size,
    // which is where push_back then puts it. Urls A, B, A give 0, 1, 0.
    const auto index = [&](const std::string& url) {
        const auto [at, added] = indices.emplace(url, static_cast<std::uint32_t>(page->links.size()));
        if (added) {
            page->links.push_back(url);
        }
        return at->second;
    };
    for (const platform::HtmlLinkArea& area : document->LinkAreas()) {
        page->areas.push_back({area.x, area.y, area.width, area.height, index(area.url)});
    }
    for (const platform::HtmlIdLink& link : document->IdLinks()) {
        page->idLinks.emplace_back(link.id, index(link.url));
    }
    page->imageWidth = std::max(request.width, 1);
    // Only the image is cut, page->height stays whole: 9000 with a most of 4000 gives 4000 rows,
    // and height 0 still gives one.
    page->imageHeight = std::clamp(page->height, 1, std::max(request.maxImageHeight, 1));
    const std::size_t count = static_cast<std::size_t>(page->imageWidth) * static_cast<std::size_t>(page->imageHeight);
    std::unique_ptr<platform::SealedBlock> own;
    if (target == nullptr) {
        own = platform::SealedBlock::Make(count * 4, error);
        if (!own) {
            return nullptr;
        }
        target = own.get();
    } else if (!target->MapForWriting(count * 4, error)) {
        return nullptr;
    }
    // The block's own words, page-aligned.
    auto* pixels = reinterpret_cast<std::uint32_t*>(target->Data());
    std::fill(pixels, pixels + count, 0xFFFFFFFFu);
    painter.SetTarget(pixels, page->imageWidth, page->imageHeight, &text);
    document->Draw(0, 0, 0, 0, page->imageWidth, page->imageHeight);
    // The painter lives on past Unmap, so it lets go of the pixels first.
    painter.SetTarget(nullptr, 0, 0, nullptr);
    target->Unmap();
    if (own) {
        if (!own->Seal(count * 4, error)) {
            return nullptr;
        }
        page->image = std::move(own);
    }
    return page;
}
