// The records between a web view and its page worker: a request and a page go over and back whole,
// the page answers clicks and element ids from its places, and an answer that is not what was asked
// for (another image size, no block of its size, a count past the end, a link index past the links)
// is refused. The answer is outside bytes: a truncation and bit-flip sweep, which runs under the
// sanitizers with the rest of the suite.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/shell/HtmlPageWire.h"
#include "platform/SealedBlock.h"

namespace {

// The width of 4 and the greatest height of 3 are what answers are checked against. Page() meets
// both exactly, so its pixel block is 4 * 3 * 4 = 48 bytes.
HtmlPageRequest Request()
{
    HtmlPageRequest request;
    request.html = "<p>page</p>";
    request.base = "http://a.example/";
    request.width = 4;
    request.maxImageHeight = 3;
    return request;
}

// An answer that fits Request(). Each place is x, y, width, height and an index into links; the
// two overlap from 5 to 10. The id "rank" is listed twice, with link 1 before link 0, so that a
// lookup's order can be seen.
HtmlRenderedPage Page()
{
    HtmlRenderedPage page;
    page.height = 900;
    page.title = "t";
    page.imageUrls = {"http://a.example/p.png"};
    page.links = {"http://a.example/one", "http://a.example/two"};
    page.areas = {{0, 0, 10, 10, 0}, {5, 5, 10, 10, 1}};
    page.idLinks = {{"rank", 1}, {"top", 0}, {"rank", 0}};
    page.imageWidth = 4;
    page.imageHeight = 3;
    return page;
}

// The decoder takes over the block, so every call needs a new one. If making it fails, the
// expectation reports the reason and the test goes on with null.
std::unique_ptr<platform::SealedBlock> Block(std::size_t bytes)
{
    std::string error;
    auto block = platform::SealedBlock::Make(bytes, &error);
    EXPECT_NE(block, nullptr) << error;
    return block;
}

TEST(HtmlPageWire, ARequestAndAPageGoOverWhole)
{
    HtmlPageRequest request = Request();
    auto picture = std::make_shared<HtmlPicture>(HtmlPicture{2, 1, {0xFF102030u, 0x80405060u}});
    request.pictures.emplace_back("http://a.example/p.png", picture);
    HtmlPageRequest read;
    std::string error;
    ASSERT_TRUE(DecodeHtmlPageRequest(EncodeHtmlPageRequest(request), &read, &error)) << error;
    EXPECT_EQ(read.html, request.html);
    EXPECT_EQ(read.base, request.base);
    EXPECT_EQ(read.width, 4);
    ASSERT_EQ(read.pictures.size(), 1u);
    EXPECT_EQ(read.pictures[0].second->pixels, picture->pixels);

    const HtmlRenderedPage sent = Page();
    HtmlRenderedPage page;
    // Two separate outcomes: refusal is the worker's own reason inside a well-formed answer, where
    // decoding succeeds; error says why the bytes could not be accepted.
    std::string refusal;
    ASSERT_TRUE(
        DecodeHtmlPageAnswer(EncodeHtmlPageAnswer(&sent, ""), Block(4 * 3 * 4), request, &page, &refusal, &error))
        << error;
    EXPECT_TRUE(refusal.empty());
    EXPECT_EQ(page.height, 900);
    EXPECT_NE(page.Pixels(), nullptr);
    // Where two places overlap, the later one holds the click; edges belong to the place.
    EXPECT_EQ(page.LinkAt(2, 2), "http://a.example/one");
    // Inside both places, 0 to 10 and 5 to 15, so the second one's link is returned.
    EXPECT_EQ(page.LinkAt(10, 10), "http://a.example/two");
    EXPECT_EQ(page.LinkAt(15, 15), "http://a.example/two");
    // One past the right edge, 5 + 10 = 15, gives an empty string.
    EXPECT_EQ(page.LinkAt(16, 15), "");
    // Every link of the id comes back, in the order listed: index 1, then index 0. The next check
    // shows that ids are case-sensitive.
    EXPECT_EQ(page.LinksOfId("rank"), (std::vector<std::string>{"http://a.example/two", "http://a.example/one"}));
    EXPECT_TRUE(page.LinksOfId("Rank").empty());

    // A null page with a reason encodes a refusal, which comes without a pixel block.
    ASSERT_TRUE(
        DecodeHtmlPageAnswer(EncodeHtmlPageAnswer(nullptr, "too deep"), nullptr, request, &page, &refusal, &error));
    EXPECT_EQ(refusal, "too deep");
}

TEST(HtmlPageWire, AnAnswerThatIsNotWhatWasAskedForIsRefused)
{
    const HtmlPageRequest request = Request();
    // Starts from the good page and applies one change, so a case can fail only for the reason it
    // names.
    const auto answer = [](auto change) {
        HtmlRenderedPage page = Page();
        change(page);
        return EncodeHtmlPageAnswer(&page, "");
    };
    // The wider and higher images come with blocks of their own size, 60 and 64 bytes, so the
    // request's limits must refuse them and not the block's size. Link 2 is the first index past
    // the two links. The last case adds a single byte to an otherwise good answer.
    const struct {
        const char* what;
        std::string bytes;
        std::size_t blockBytes; // 0: no block
    } cases[] = {
        {"no block", answer([](HtmlRenderedPage&) {}), 0},
        {"a block of another size", answer([](HtmlRenderedPage&) {}), 4 * 3 * 4 + 4},
        {"a wider image", answer([](HtmlRenderedPage& p) { p.imageWidth = 5; }), 5 * 3 * 4},
        {"a higher image", answer([](HtmlRenderedPage& p) { p.imageHeight = 4; }), 4 * 4 * 4},
        {"no image", answer([](HtmlRenderedPage& p) { p.imageHeight = 0; }), 4},
        {"a place of no link", answer([](HtmlRenderedPage& p) { p.areas[1].link = 2; }), 4 * 3 * 4},
        {"an id of no link", answer([](HtmlRenderedPage& p) { p.idLinks[0].second = 7; }), 4 * 3 * 4},
        {"a place of no size", answer([](HtmlRenderedPage& p) { p.areas[0].width = -1; }), 4 * 3 * 4},
        {"a refusal with a block", EncodeHtmlPageAnswer(nullptr, "no"), 16},
        {"a refusal without a reason", EncodeHtmlPageAnswer(nullptr, ""), 0},
        {"bytes past the end", answer([](HtmlRenderedPage&) {}) + "x", 4 * 3 * 4},
    };
    for (const auto& c : cases) {
        HtmlRenderedPage page;
        std::string refusal;
        std::string error;
        EXPECT_FALSE(DecodeHtmlPageAnswer(c.bytes, c.blockBytes > 0 ? Block(c.blockBytes) : nullptr, request, &page,
                                          &refusal, &error))
            << c.what;
        // A refused answer must also say why, since the caller has only this text to report.
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(HtmlPageWire, TruncatedAndScrambledAnswersAreRefusedOrReadSafely)
{
    const HtmlPageRequest request = Request();
    const HtmlRenderedPage sent = Page();
    const std::string bytes = EncodeHtmlPageAnswer(&sent, "");
    // Every shorter prefix must be refused, the empty one included; the block is right each time,
    // so only the missing bytes can be the cause.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        HtmlRenderedPage page;
        std::string refusal;
        std::string error;
        EXPECT_FALSE(DecodeHtmlPageAnswer(bytes.substr(0, cut), Block(4 * 3 * 4), request, &page, &refusal, &error))
            << "cut at " << cut;
    }
    // The fixed seed gives the same sequence of flips on every run, so a failing round can be
    // repeated.
    std::mt19937 random(20261225);
    for (int round = 0; round < 2000; ++round) {
        std::string scrambled = bytes;
        for (int flips = 0; flips < 3; ++flips) {
            // Flips one bit of one byte. Three flips are an odd number and cannot all cancel out,
            // so the bytes always differ from the original.
            scrambled[random() % scrambled.size()] ^= static_cast<char>(1 << (random() % 8));
        }
        HtmlRenderedPage page;
        std::string refusal;
        std::string error;
        // Either result is allowed, because a flip inside a title or an address can still leave a
        // readable answer. Only a page that was read is questioned, at points from -1 to 17,
        // before and beyond its places.
        if (DecodeHtmlPageAnswer(scrambled, Block(4 * 3 * 4), request, &page, &refusal, &error) && refusal.empty()) {
            // Whatever was read is safe to ask.
            for (int x = -1; x < 20; x += 3) {
                (void)page.LinkAt(x, x);
            }
            (void)page.LinksOfId("rank");
        }
    }
    // The request goes the other way over the same wire and is held to the same rule: no cut
    // version may decode.
    const std::string requestBytes = EncodeHtmlPageRequest(request);
    for (std::size_t cut = 0; cut < requestBytes.size(); ++cut) {
        HtmlPageRequest read;
        std::string error;
        EXPECT_FALSE(DecodeHtmlPageRequest(requestBytes.substr(0, cut), &read, &error)) << "cut at " << cut;
    }
}

} // namespace
