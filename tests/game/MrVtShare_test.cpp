/*
 * Tests the sharing of a screenshot from the upload request to the page that opens. The lower
 * parts are checked alone first: the multipart text, the result codes, the record's byte layout,
 * the page address and the cropping of the picture. The flow tests then run the share object with
 * its uploader and page opener replaced, so that nothing goes to a network or browser. Share
 * uploads on a worker and its page opens only while the test pumps messages, whereas
 * UploadShareImage has its answer ready when it returns.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/CMrVtImageUpload.h"
#include "game/MrVtShare.h"
#include "platform/ByteOrder.h"
#include "platform/Gbk.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

// An uploader whose transport is the test's: it keeps the request and gives the answer set.
class FakeUpload : public CMrVtImageUpload {
public:
    // Stands in for the network step, so Upload's own building of the request and reading of the
    // answer still run. The request is also copied to sink, because an uploader handed to a share
    // is no longer within the test's reach.
    platform::HttpResult Send(const platform::HttpPost& post, platform::HttpAnswer* answer) override
    {
        posts.push_back(post);
        if (sink != nullptr) {
            sink->push_back(post);
        }
        *answer = reply;
        return result;
    }
    std::vector<platform::HttpPost> posts;
    std::vector<platform::HttpPost>* sink = nullptr; // outlives the uploader
    platform::HttpAnswer reply{200, ""};
    platform::HttpResult result = platform::HttpResult::Answered;
};

TEST(ImageUpload, TheFilePartsTypeFollowsItsExtension)
{
    struct Case {
        const char* file;
        const char* sent; // the name the part gives
        const char* type;
    };
    // The extension is matched without regard to case, but the name is sent as written. In
    // dir.x\noext the dot belongs to the folder, so the file has no extension and gets the general
    // type. In the last row the quote, CR and LF each become an underscore, which keeps a name
    // from closing its quotes or starting a header line of its own.
    const Case cases[] = {
        {"a.jpg", "a.jpg", "image/pjpeg"},
        {"a.JPEG", "a.JPEG", "image/pjpeg"},
        {"a.gif", "a.gif", "image/gif"},
        {"b.Png", "b.Png", "image/x-png"},
        {"c.bmp", "c.bmp", "application/octet-stream"},
        {"dir.x\\noext", "noext", "application/octet-stream"},
        // Only the file's own name leaves the machine, never the folders it lies in.
        {"/home/someone/pictures/me.jpg", "me.jpg", "image/pjpeg"},
        {"C:\\Users\\someone\\me.gif", "me.gif", "image/gif"},
        // /pics/盶.png 盶.png
        {"/pics/\xB1\x5C.png", "\xB1\x5C.png", "image/x-png"}, // a GBK character whose second byte is '\\'
        {"/pics/a\"\r\nX-Injected: 1.png", "a___X-Injected: 1.png", "image/x-png"},
    };
    for (const Case& c : cases) {
        const std::string head = CMrVtImageUpload::PartHead("filename", c.file);
        // A part opens with two dashes and then the boundary. The request header names a boundary
        // with six leading dashes, hence the eight here; the spelling has to agree letter for
        // letter in both places.
        EXPECT_EQ(head, std::string("--------Boundray&Defined&by&KJW------\r\nContent-Disposition: form-data; "
                                    "name=\"filename\"; filename=\"") +
                            c.sent + "\"\r\nContent-Type: " + c.type + "\r\n\r\n")
            << c.file;
    }
    // The last boundary takes two more dashes at its end, eight instead of six, which tells the
    // receiver that no part follows.
    EXPECT_EQ(CMrVtImageUpload::PartTail(),
              "\r\n--------Boundray&Defined&by&KJW------\r\nContent-Disposition: form-data; name=\"Submit\"\r\n\r\n"
              "submit\r\n--------Boundray&Defined&by&KJW--------");
}

TEST(ImageUpload, TheRequestCarriesTheHeadersTheUtf8PartsAndTheFileBetweenThem)
{
    testsupport::TempFolder folder;
    const std::string gbkName = "\xBD\xD8\xCD\xBC"; // 截图
    const std::string path = folder.Path().string() + "/" + gbkName + ".jpg";
    {
        // The path holds GBK bytes, so it goes through NativePath before the file system sees it,
        // while Upload below gets the GBK form.
        std::ofstream out(platform::NativePath(path), std::ios::binary);
        out << std::string(20000, 'J');
    }
    FakeUpload upload;
    upload.SetTarget("img.example", "/img/upload?gameid=470&type=1", 8080);
    std::string answer;
    EXPECT_EQ(upload.Upload(&answer, path, "filename", nullptr, CMrVtImageUpload::kUtf8, CMrVtImageUpload::kUtf8),
              CMrVtImageUpload::kDone);
    ASSERT_EQ(upload.posts.size(), 1u);
    const platform::HttpPost& post = upload.posts[0];
    EXPECT_EQ(post.url, "http://img.example:8080/img/upload?gameid=470&type=1");
    const std::vector<std::string> headers = {
        "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/xaml+xml,*/*",
        "Accept-Language: zh-cn", "Content-Type: multipart/form-data; boundary=------Boundray&Defined&by&KJW------",
        "Cache-Control: no-cache"};
    EXPECT_EQ(post.headers, headers);
    const std::string head = platform::GbkToUtf8(CMrVtImageUpload::PartHead("filename", path));
    EXPECT_NE(head.find(platform::GbkToUtf8(gbkName)), std::string::npos) << "the name as UTF-8";
    EXPECT_EQ(head.find(folder.Path().string()), std::string::npos) << "the local folders stay here";
    // The comparison is exact: only the head is converted to UTF-8, and the 20000 file bytes stand
    // unchanged between head and tail.
    EXPECT_EQ(post.body, head + std::string(20000, 'J') + CMrVtImageUpload::PartTail());
    EXPECT_LE(post.maxAnswerBytes, 64u * 1024) << "the server's answer is capped";
}

TEST(ImageUpload, AMissingFileSendsAnEmptyPart)
{
    FakeUpload upload;
    // The null answer pointer is allowed too: a caller that does not want the text can leave it
    // out.
    upload.Upload(nullptr, "/nowhere/x.jpg", "filename", nullptr, CMrVtImageUpload::kAsGiven, 1);
    ASSERT_EQ(upload.posts.size(), 1u);
    EXPECT_EQ(upload.posts[0].body,
              CMrVtImageUpload::PartHead("filename", "/nowhere/x.jpg") + CMrVtImageUpload::PartTail());
}

TEST(ImageUpload, TheResultsAndTheAnswerLines)
{
    struct Case {
        platform::HttpResult result;
        long status;
        int code;
    };
    const Case cases[] = {
        {platform::HttpResult::Answered, 200, CMrVtImageUpload::kDone},
        {platform::HttpResult::Answered, 404, CMrVtImageUpload::kBadStatus},
        {platform::HttpResult::NoConnection, 0, CMrVtImageUpload::kNoConnection},
        {platform::HttpResult::NoRequest, 0, CMrVtImageUpload::kNoRequest},
        {platform::HttpResult::Failed, 0, CMrVtImageUpload::kFailed},
    };
    for (const Case& c : cases) {
        FakeUpload upload;
        upload.result = c.result;
        upload.reply = {c.status, "x"};
        std::string answer = "kept";
        // No file a.jpg is needed, as a missing one is sent as an empty part. Only kDone writes
        // the answer; with the other codes the caller's text stays, so a caller has to look at the
        // code before using it.
        EXPECT_EQ(upload.Upload(&answer, "a.jpg", "f", nullptr, 1, 1), c.code);
        EXPECT_EQ(answer, c.code == CMrVtImageUpload::kDone ? "x\r\n" : "kept");
    }
    FakeUpload upload;
    // The first line ends in CR LF and the second in LF alone. The answer text gets CR LF after
    // both, while the fourth argument receives the bytes exactly as they came.
    upload.reply = {200, "http://i/1.jpg\r\nline two\n"};
    std::string answer;
    std::string bytes;
    upload.Upload(&answer, "a.jpg", "f", &bytes, 1, CMrVtImageUpload::kAsGiven);
    EXPECT_EQ(answer, "http://i/1.jpg\r\nline two\r\n") << "two lines, each with CR LF";
    EXPECT_EQ(bytes, "http://i/1.jpg\r\nline two\n");
}

TEST(ImageUpload, TheTargetIsCutToItsFields)
{
    CMrVtImageUpload upload;
    // Both texts are 200 characters long, so each limit shows: 101 are kept of the server and 99
    // of the object. The cut is silent, and the port is not touched by it.
    upload.SetTarget(std::string(200, 'h'), std::string(200, '/'), 81);
    EXPECT_EQ(upload.GetServer().size(), 101u);
    EXPECT_EQ(upload.GetObject().size(), 99u);
    EXPECT_EQ(upload.GetPort(), 81);
}

std::array<std::uint8_t, ShareRecord::kBytes> RecordBytes(std::int32_t room, const std::string& link,
                                                          const std::string& pics)
{
    // Builds the record's layout: the room in bytes 0 to 3, the link from 4 and the pictures from
    // 132, with 128 bytes for each text. Starting from zeros ends a shorter text, and the min
    // keeps a longer one out of the next field. kBytes must be at least 260 for this.
    std::array<std::uint8_t, ShareRecord::kBytes> bytes{};
    platform::StoreLe32(bytes.data(), room);
    std::memcpy(bytes.data() + 4, link.data(), std::min<std::size_t>(link.size(), 128));
    std::memcpy(bytes.data() + 132, pics.data(), std::min<std::size_t>(pics.size(), 128));
    return bytes;
}

TEST(ShareRecordRead, TheRoomValueAndTheTwoTextsUpToTheirEnds)
{
    // The pictures fill all 128 bytes and leave no room for a zero, so Read has to stop at the
    // field's size as well as at a zero byte.
    const auto bytes = RecordBytes(7, "http://s/x", std::string(128, 'p'));
    const ShareRecord record = ShareRecord::Read(bytes.data());
    EXPECT_EQ(record.campaignRoom, 7);
    EXPECT_EQ(record.link, "http://s/x");
    EXPECT_EQ(record.pictures, std::string(128, 'p')) << "a text filling its field ends with it";
}

TEST(SharePage, TheValuesAreEncodedSoThatNoneCanAddAParameter)
{
    const std::string none = SharePageUrl("share.example", ShareRecord{}, "");
    const std::string prefix = "http://share.example/cgi-bin/qzshare/cgi_qzshare_onekey?url=&showcount=1&desc=";
    // rfind with position 0 can only match at the start, so this asks whether the address begins
    // with prefix.
    EXPECT_EQ(none.rfind(prefix, 0), 0u) << none;
    EXPECT_NE(none.find("&site=&pics="), std::string::npos) << "no record: empty url, site and pics";
    EXPECT_EQ(none.substr(none.size() - 6), "&pics=");

    // The link has its own ? and &. Unencoded, its &b=2 would be taken for a parameter of the
    // page; encoded as %26b%3D2 it stays inside url, and likewise inside site.
    const auto bytes = RecordBytes(1, "http://s/r?a=1&b=2", "http://p/1.jpg");
    ShareRecord record = ShareRecord::Read(bytes.data());
    const std::string page = SharePageUrl("share.example", record, "u1\r\nu2\r\n");
    EXPECT_NE(page.find("?url=http%3A%2F%2Fs%2Fr%3Fa%3D1%26b%3D2&showcount=1"), std::string::npos) << page;
    EXPECT_NE(page.find("&site=http%3A%2F%2Fs%2Fr%3Fa%3D1%26b%3D2&pics="), std::string::npos);
    EXPECT_EQ(page.substr(page.find("&pics=") + 6), "u1%0D%0Au2%0D%0A%7Chttp%3A%2F%2Fp%2F1.jpg")
        << "the two-line answer, '|' and the record's pictures";
    EXPECT_EQ(ImageUploadUrl("img.example", 470, 1), "http://img.example/img/upload?gameid=470&type=1");
}

TEST(ShareScreenshot, TheBoxIsClippedToTheScreenAndCutFromTheBottomUpPicture)
{
    EXPECT_EQ(ClipToScreen(RECT{-20, -5, 900, 700}, 800, 600).left, 0);
    const RECT clipped = ClipToScreen(RECT{-20, -5, 900, 700}, 800, 600);
    EXPECT_EQ(clipped.top, 0);
    EXPECT_EQ(clipped.right, 800);
    EXPECT_EQ(clipped.bottom, 600);

    // A 4 x 3 picture of 16-bit pixels whose value is 10 x row (top down) + column.
    platform::ScreenBitmap picture;
    picture.bitsPerPixel = 16;
    picture.width = 4;
    picture.height = 3;
    picture.bytesPerRow = 8;
    picture.bits.assign(24, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Rows are stored bottom-up: row y starts at byte (2 - y) * 8, so the top row lies at
            // byte 16 and the bottom row at byte 0.
            platform::StoreLe16(picture.bits.data() + (2 - y) * 8 + x * 2, static_cast<std::uint16_t>(10 * y + x));
        }
    }
    // The area is first clipped to the picture: left 1, top 0, right 4 and bottom 2, which makes 3
    // x 2 pixels. A row then needs 6 bytes and is padded to 8, a multiple of four.
    const platform::ScreenBitmap cut = CropBitmap(picture, RECT{1, -3, 9, 2});
    ASSERT_EQ(cut.width, 3);
    ASSERT_EQ(cut.height, 2);
    EXPECT_EQ(cut.bytesPerRow, 8u);
    // Bottom-up: the first row is the area's lower one (y 1).
    EXPECT_EQ(platform::LoadLe16(cut.bits.data()), 11);
    // Byte 4 is the third pixel of the row, at column 3, hence 10 * 1 + 3 = 13. Byte 8 begins the
    // next stored row, the top one, whose first pixel is at column 1.
    EXPECT_EQ(platform::LoadLe16(cut.bits.data() + 4), 13);
    EXPECT_EQ(platform::LoadLe16(cut.bits.data() + 8), 1);
    EXPECT_TRUE(CropBitmap(picture, RECT{5, 0, 9, 2}).bits.empty()) << "wholly off the picture";
}

// The share flow with the test's uploader and page opener.
class FakeShare : public CMrVtShare {
public:
    FakeShare() : CMrVtShare("img.example", "share.example") {}
    std::unique_ptr<CMrVtImageUpload> MakeUploader() override
    {
        auto upload = std::make_unique<FakeUpload>();
        upload->reply = reply;
        // The uploader is given away on return, so its requests are collected in the share's own
        // list.
        upload->sink = &posts;
        made = true;
        return upload;
    }
    bool OpenPage(const std::string& url) override
    {
        pages.push_back(url);
        return true;
    }
    platform::HttpAnswer reply{200, "http://i/up.jpg\n"};
    std::vector<platform::HttpPost> posts; // what the uploaders sent
    bool made = false;
    std::vector<std::string> pages;
};

TEST(ShareFlow, AMissingFolderUploadsNothingAndThePageStillOpens)
{
    testsupport::TempFolder folder;
    FakeShare share;
    share.SetPicturePath(folder.Path().string() + "/", "mrvt", 42);
    EXPECT_EQ(share.GetPicturePath(), folder.Path().string() + "/tempforqzone/mrvt_42.jpg");
    // SetPicturePath only puts the path together; tempforqzone is not on disk, and without it no
    // uploader is even asked for.
    share.UploadShareImage(470, 1);
    EXPECT_FALSE(share.made) << "no upload without the folder";
    EXPECT_EQ(share.GetAnswerText(), "");
    share.OpenSharePage();
    ASSERT_EQ(share.pages.size(), 1u);
    EXPECT_EQ(share.pages[0].substr(share.pages[0].size() - 6), "&pics=");
}

TEST(ShareFlow, APictureThatCouldNotBeTakenIsSentAsAnEmptyPartAndThePageOpens)
{
    testsupport::TempFolder folder;
    FakeShare share;
    share.SetPicturePath(folder.Path().string() + "/", "mrvt", 42);
    share.Share(0, nullptr); // no window to capture: the folder is made, the file is not
    // The upload runs on a worker; the page opens when its answer is back.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        // The page opens from a message handled on this thread, so waiting without pumping would
        // never see it. Once it is open the worker has finished sending, and posts can be read.
        platform::PumpUntilIdle();
        return !share.pages.empty();
    }));
    EXPECT_FALSE(share.IsUploading());
    ASSERT_EQ(share.posts.size(), 1u);
    EXPECT_EQ(share.posts[0].url, "http://img.example:80/img/upload?gameid=470&type=1");
    const std::string path = share.GetPicturePath();
    EXPECT_EQ(share.posts[0].body, CMrVtImageUpload::PartHead("filename", path) + CMrVtImageUpload::PartTail());
    ASSERT_EQ(share.pages.size(), 1u);
}

// An upload that hangs (a server that never answers) until it is cancelled.
class HangingUpload : public CMrVtImageUpload {
public:
    // Written by the worker and read by the test's thread, hence the atomics. It is held through a
    // shared pointer so that it can still be read when uploader and share are gone.
    struct Seen {
        std::atomic<bool> started{false};
        std::atomic<bool> cancelled{false};
        std::atomic<bool> returned{false};
    };
    explicit HangingUpload(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}
    platform::HttpResult Send(const platform::HttpPost& post, platform::HttpAnswer*) override
    {
        seen_->started = true;
        // The limit of five seconds lets the worker end even if no cancel comes; the test then
        // fails on cancelled instead of hanging.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < give_up) {
            // A request may come without a cancel flag, so the pointer is tested before it is
            // read.
            if (post.cancel != nullptr && post.cancel->load()) {
                seen_->cancelled = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Set last, on both ways out of the loop, so that it means the wait is over.
        seen_->returned = true;
        return platform::HttpResult::Failed;
    }

private:
    std::shared_ptr<Seen> seen_;
};

class HangingShare : public FakeShare {
public:
    std::unique_ptr<CMrVtImageUpload> MakeUploader() override { return std::make_unique<HangingUpload>(seen); }
    std::shared_ptr<HangingUpload::Seen> seen = std::make_shared<HangingUpload::Seen>();
};

// The program may end while an upload hangs: the share's end cancels it and waits for its worker,
// which posts nothing afterwards (a worker left running would post while the program's statics go).
TEST(ShareFlow, TheShareEndsItsUploadsWorkerWithIt)
{
    testsupport::TempFolder folder;
    std::shared_ptr<HangingUpload::Seen> seen;
    {
        HangingShare share;
        // Copied before the block ends, because the share's own pointer goes with it.
        seen = share.seen;
        share.SetPicturePath(folder.Path().string() + "/", "mrvt", 42);
        share.Share(0, nullptr);
        ASSERT_TRUE(share.IsUploading());
        // The cancel must meet an upload that is already inside Send; if the share ended earlier,
        // cancelled might never be set.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return seen->started.load(); }));
    }
    EXPECT_TRUE(seen->returned) << "the upload's worker outlived the share";
    EXPECT_TRUE(seen->cancelled) << "the upload was waited out instead of cancelled";
    EXPECT_EQ(platform::PumpUntilIdle(), 0u) << "the cancelled upload posted its answer";
}

TEST(ShareFlow, TheUploadsAnswerLeadsThePicturesOfThePage)
{
    testsupport::TempFolder folder;
    FakeShare share;
    share.SetPicturePath(folder.Path().string() + "/", "mrvt", 42);
    // Made by hand because UploadShareImage, unlike Share, does not create the folder. The picture
    // itself may be missing, since the answer comes from the fake.
    std::filesystem::create_directories(folder.Path() / "tempforqzone");
    const auto bytes = RecordBytes(1, "L", "P");
    share.StoreShareRecord(bytes.data());
    share.StoreShareRecord(nullptr);
    EXPECT_EQ(share.GetRecord().link, "L") << "a null record keeps the one before";
    share.UploadShareImage(470, 1);
    EXPECT_EQ(share.GetAnswerText(), "http://i/up.jpg\r\n");
    share.OpenSharePage();
    ASSERT_EQ(share.pages.size(), 1u);
    EXPECT_EQ(share.pages[0].substr(share.pages[0].find("&pics=") + 6), "http%3A%2F%2Fi%2Fup.jpg%0D%0A%7CP");
}

} // namespace
