// Sharing from the table view: the share button's event relays its game code, saves the table's
// picture, uploads it to an image service on loopback and opens the share page with the service's
// answer before the game's pictures; with the service away the page still opens, without it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtNotify.h"
#include "game/GameCodes.h"
#include "game/MrVtShare.h"
#include "platform/ByteOrder.h"
#include "platform/ImageDecode.h"
#include "platform/Ini.h"
#include "platform/MessageLoop.h"
#include "platform/Presenter.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "platform/null/NullPresenter.h"
#include "tests/cardgame/CardViewFixture.h"
#include "tests/game/GameScene.h"
#include "tests/game/MrVtTestFrame.h"
#include "tests/support/LoopbackStream.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::LoopbackListener;
using testsupport::LoopbackStream;

constexpr HWND kMainWindow = 0x5C31;
constexpr std::uint32_t kTableColour = 0x2060A0;
constexpr char kAnswer[] = "http://img.test/u/1001.jpg\r\nstored\r\n";

// The image service: one upload at a time, each answered with two lines; a held service answers
// once it is let go (or after ten seconds).
class ImageService {
public:
    explicit ImageService(bool held = false) : held_(held)
    {
        thread_ = std::thread([this] { Serve(); });
    }
    ~ImageService()
    {
        held_ = false;
        stop_ = true;
        thread_.join();
    }
    void LetGo() { held_ = false; }
    int Answered() const { return answered_; }
    std::uint16_t Port() const { return listener_.Port(); }
    struct Request {
        std::string head;
        std::string body;
    };
    std::vector<Request> Requests()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void Serve()
    {
        while (!stop_) {
            std::unique_ptr<LoopbackStream> stream = listener_.Accept(50);
            if (!stream) {
                continue;
            }
            Request request;
            if (!stream->ReadUntil("\r\n\r\n", &request.head)) {
                continue;
            }
            if (request.head.find("Expect: 100-continue") != std::string::npos) {
                stream->Write(std::string("HTTP/1.1 100 Continue\r\n\r\n"));
            }
            const std::size_t length = request.head.find("Content-Length: ");
            if (length != std::string::npos) {
                testsupport::Bytes data;
                stream->ReadExactly(std::stoul(request.head.substr(length + 16)), &data);
                request.body = testsupport::ToText(data);
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            for (int waited = 0; held_ && waited < 10'000; waited += 5) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ++answered_;
            const std::string answer = kAnswer;
            stream->Write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                          std::to_string(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
            stream->Close();
        }
    }

    LoopbackListener listener_;
    std::atomic<bool> held_;
    std::atomic<int> answered_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};

// The share record of the server: the campaign room, the link to share and the game's picture.
Bytes ShareRecordBody()
{
    Bytes body(kShareRecordBytes, 0);
    platform::StoreLe32(body.data(), 7);
    std::memcpy(body.data() + 4, "http://game.test/r/42", 21);
    std::memcpy(body.data() + 132, "http://game.test/p.png", 22);
    return body;
}

class CMrVtMainViewShareTest : public ::testing::Test {
protected:
    // The image service on loopback, or a port where nothing listens.
    void MakeView(std::uint16_t imagePort, const char* shareHost = "share.test")
    {
        const std::string ini = scene.App().GetIniPath();
        const std::string imageHost = "127.0.0.1:" + std::to_string(imagePort);
        ASSERT_TRUE(WritePrivateProfileString("SHARE", "ImageHost", imageHost.c_str(), ini));
        ASSERT_TRUE(WritePrivateProfileString("SHARE", "ShareHost", shareHost, ini));
        scene.App().frame.subSystem = &chat;
        scene.App().seats = 5;
        scene.App().gameData = &data;
        scene.App().connection = &connection;
        scene.App().SetIdentity(1001, 0, 0, 0);
        for (int chair = 0; chair < 5; ++chair) {
            scene.Seat(chair, 1001 + chair, "P", 0);
            scene.App().SeatRecord(chair).seat = chair;
        }
        view = scene.AddView<CMrVtMainView>(1280, 700);

        // What the main window shows: the table's colour.
        ASSERT_TRUE(screen.Resize(160, 100));
        const std::vector<std::uint32_t> frame(160 * 100, 0xFF000000u | kTableColour);
        const RECT all{0, 0, 160, 100};
        ASSERT_TRUE(screen.Update(frame.data(), &all, 1));
        platform::BindPresenter(kMainWindow, &screen);
        scene.App().SetMainWindow(kMainWindow);

        // The user's browser writes down the page it is given.
        opener.Write("opener", "#!/bin/sh\nprintf %s \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n");
        chmod((opener / "opener").c_str(), 0700);
        platform::SetUrlOpenerForTesting(opener / "opener");

        Bytes record = ShareRecordBody();
        notify.DispatchNotify(GM_SHARE, record.data(), record.size());
    }
    ~CMrVtMainViewShareTest() override
    {
        scene.App().frame.subSystem = nullptr;
        platform::SetUrlOpenerForTesting({});
        platform::BindPresenter(kMainWindow, nullptr);
        scene.App().SetMainWindow(0);
        scene.App().gameData = nullptr;
        scene.App().connection = nullptr;
    }

    void PressShare()
    {
        EventRecord share{view->GetId(), 80000177, 0, 0};
        view->OnEvent(&share);
    }
    // The page the browser was given, once the upload's answer is back on the window's thread.
    std::string OpenedPage()
    {
        if (!testsupport::WaitUntil([&] {
                platform::PumpUntilIdle();
                return std::filesystem::exists(opener / "opener.out");
            })) {
            return "(no page opened)";
        }
        return opener.Read("opener.out");
    }

    GameScene scene;
    CMrVtGameData data;
    RecordingCardConnection connection{scene.App()};
    CMrVtNotify notify{scene.App(), data};
    platform::NullPresenter screen{32};
    testsupport::TempFolder opener;
    ChatPanel chat; // the chat texts the share writes
    CMrVtMainView* view = nullptr;
};

// The chat's texts holding the text.
bool ChatSays(const ChatPanel& chat, const std::string& text)
{
    for (const std::string& line : chat.texts) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST_F(CMrVtMainViewShareTest, TheTablesPictureIsUploadedAndThePageOpensWithTheServicesAnswerFirst)
{
    ImageService service;
    MakeView(service.Port());
    PressShare();

    const std::pair<std::int32_t, std::int32_t> relayed{GM_SHARED, -1};
    EXPECT_EQ(connection.relays, (std::vector<std::pair<std::int32_t, std::int32_t>>{relayed}));

    const std::string opened = OpenedPage();
    const std::vector<ImageService::Request> requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u) << "one upload";
    const ImageService::Request& upload = requests.front();
    EXPECT_EQ(upload.head.substr(0, upload.head.find("\r\n")), "POST /img/upload?gameid=470&type=1 HTTP/1.1");
    // The file part carries the picture under its own name only: the application's and the user's.
    const std::string name = scene.App().GetAppName() + "_1001.jpg";
    const std::string head = "name=\"filename\"; filename=\"" + name + "\"\r\nContent-Type: image/pjpeg\r\n\r\n";
    const std::size_t from = upload.body.find(head);
    const std::size_t to = upload.body.rfind("\r\n--------Boundray&Defined&by&KJW------\r\n");
    ASSERT_NE(from, std::string::npos) << upload.body.substr(0, 300);
    ASSERT_NE(to, std::string::npos);
    const std::string jpeg = upload.body.substr(from + head.size(), to - from - head.size());
    platform::DecodedImage picture;
    std::string error;
    ASSERT_TRUE(platform::DecodeImage(jpeg.data(), jpeg.size(), platform::ImageFileType::Jpeg, &picture, &error))
        << error;
    EXPECT_EQ(picture.width, 160) << "without a settlement box the whole window is shared";
    EXPECT_EQ(picture.height, 100);
    const std::uint8_t* middle = &picture.pixels[(50 * 160 + 80) * 4];
    EXPECT_NEAR(middle[2], (kTableColour >> 16) & 0xFF, 12);
    EXPECT_NEAR(middle[1], (kTableColour >> 8) & 0xFF, 12);
    EXPECT_NEAR(middle[0], kTableColour & 0xFF, 12);

    EXPECT_EQ(view->GetShare()->GetAnswerText(), kAnswer);
    const Bytes record = ShareRecordBody();
    EXPECT_EQ(opened, SharePageUrl("share.test", ShareRecord::Read(record.data()), kAnswer));
    // 分享的截图已保存为 (the path)
    EXPECT_TRUE(ChatSays(chat, "\xB7\xD6\xCF\xED\xB5\xC4\xBD\xD8\xCD\xBC\xD2\xD1\xB1\xA3\xB4\xE6\xCE\xAA " +
                                   view->GetShare()->GetPicturePath()))
        << "the chat does not say where the picture went";
}

// Without a share page's host the picture is still saved and said so, and the chat says the page
// has no address rather than opening nothing.
TEST_F(CMrVtMainViewShareTest, WithoutAShareHostTheChatSaysThePageHasNoAddress)
{
    ImageService service;
    MakeView(service.Port(), "");
    PressShare();
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        platform::PumpUntilIdle();
        return !view->GetShare()->IsUploading();
    }));
    // 没能打开网页：没有设置它的网址。
    EXPECT_TRUE(ChatSays(chat, "\xC3\xBB\xC4\xDC\xB4\xF2\xBF\xAA\xCD\xF8\xD2\xB3\xA3\xBA\xC3\xBB\xD3\xD0"));
    // 分享的截图已保存为
    EXPECT_TRUE(ChatSays(chat, "\xB7\xD6\xCF\xED\xB5\xC4\xBD\xD8\xCD\xBC\xD2\xD1\xB1\xA3\xB4\xE6\xCE\xAA"));
    EXPECT_FALSE(std::filesystem::exists(opener / "opener.out")) << "no page without an address";
}

// The upload runs off the window's thread: the press returns at once while the image service holds
// its answer, the window handles its messages meanwhile and a second press uploads nothing more;
// the page opens when the answer comes.
TEST_F(CMrVtMainViewShareTest, TheWindowAnswersWhileTheImageServiceHoldsItsAnswer)
{
    ImageService service(true);
    MakeView(service.Port());
    PressShare();
    EXPECT_EQ(service.Answered(), 0) << "the press did not wait for the service";
    EXPECT_TRUE(view->GetShare()->IsUploading());
    struct Probe : platform::Window {
        int posted = 0;
        LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
        {
            posted += message == WM_APP + 7 ? 1 : 0;
            return 0;
        }
        ~Probe() override { Destroy(); }
    } probe;
    ASSERT_TRUE(probe.Create());
    PostMessage(probe.GetSafeHwnd(), WM_APP + 7, 0, 0);
    platform::PumpUntilIdle();
    EXPECT_EQ(probe.posted, 1);
    PressShare();
    EXPECT_FALSE(std::filesystem::exists(opener / "opener.out")) << "no page before the answer";

    service.LetGo();
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        platform::PumpUntilIdle();
        return !view->GetShare()->IsUploading();
    }));
    const Bytes record = ShareRecordBody();
    EXPECT_EQ(OpenedPage(), SharePageUrl("share.test", ShareRecord::Read(record.data()), kAnswer));
    EXPECT_EQ(service.Requests().size(), 1u) << "the second press uploaded nothing";
}

TEST_F(CMrVtMainViewShareTest, WithTheImageServiceAwayThePageOpensWithTheGamesPicturesOnly)
{
    std::uint16_t closed = 0;
    {
        LoopbackListener gone;
        closed = gone.Port();
    }
    MakeView(closed);
    PressShare();
    const std::string page = OpenedPage();
    EXPECT_TRUE(view->GetShare()->GetAnswerText().empty());
    EXPECT_NE(page.find("&pics=http%3A%2F%2Fgame.test%2Fp.png"), std::string::npos) << page;
    const Bytes record = ShareRecordBody();
    EXPECT_EQ(page, SharePageUrl("share.test", ShareRecord::Read(record.data()), ""));
}

} // namespace
