// The boxes the client shows before its table, in the real window: the built client starts on a
// private X server from a clean environment, as a user starts it without the lobby, and the test
// reads the box off the screen and presses its buttons with xdotool at the places its layout gives.
// A box must show its Chinese text as the installed fonts draw it (the X server's core fonts, which
// SDL's own boxes use, have none), and each answer must lead where it says.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/Gbk.h"
#include "platform/GlyphSource.h"
#include "platform/ImageDecode.h"
#include "platform/Paths.h"
#include "platform/TcpSocket.h"
#include "platform/sdl/SdlTextBox.h"
#include "tests/support/ProcessGroup.h"
#include "tests/support/ProcessWatch.h"
#include "tests/support/SanitizerOptions.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestNeeds.h"
#include "tests/support/XvfbServer.h"
#include "tests/tools/XwdPicture.h"

namespace {

namespace fs = std::filesystem;
using platform::SdlTextBox;
using Clock = std::chrono::steady_clock;

constexpr const char* kYes = "\xCA\xC7";        // 是
constexpr const char* kNo = "\xB7\xF1";         // 否
constexpr const char* kOk = "\xC8\xB7\xB6\xA8"; // 确定
constexpr const char* kCaption = "mrvt";

// 该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(frame2.0)
constexpr const char* kLobbyQuestion = "\xB8\xC3\xB3\xCC\xD0\xF2\xB1\xD8\xD0\xEB\xB4\xD3\xD3\xCE\xCF\xB7\xB4\xF3"
                                       "\xCC\xFC\xD6\xD0\xC6\xF4\xB6\xAF,\xCA\xC7"
                                       "\xB7\xF1\xC6\xF4\xB6\xAF\xD3\xCE\xCF\xB7\xB4\xF3\xCC\xFC\xA3\xBF\r\n\r\n("
                                       "frame2.0)";

std::string Quote(const std::string& text)
{
    if (text.find('\'') != std::string::npos) {
        throw std::invalid_argument("quote in a test path");
    }
    return "'" + text + "'";
}

class ClientBoxes : public ::testing::Test {
protected:
    struct Shown {
        int x = 0;
        int y = 0;
        SdlTextBox::Layout layout;
    };

    void SetUp() override
    {
        MRVT_NEEDS_PROGRAMS("Xvfb", "xdotool", "xwd");
        fonts = platform::SharedFontGlyphSource();
        ASSERT_NE(fonts, nullptr) << "the font libraries do not start";
        std::string error;
        ASSERT_TRUE(xvfb.Start(1280, 800, &error)) << error;
    }
    void TearDown() override
    {
        EXPECT_TRUE(client.Stop()) << "a process of the client outlived the end of its group";
        xvfb.Stop();
    }

    // The built client with the arguments, as a user starts it from a fresh account.
    void StartClient(const std::string& arguments)
    {
        const fs::path built = platform::NativePath(platform::ProgramFolder());
        const std::string command = "exec env -i PATH=\"$PATH\" " + testsupport::SanitizerOptionWords() +
                                    "LANG=C.UTF-8 HOME=" + Quote(top.Path().string()) + " DISPLAY=" + xvfb.Display() +
                                    " SDL_AUDIODRIVER=dummy " + Quote((built / "mrvt").string()) + " " + arguments +
                                    " >" + Quote((top.Path() / "mrvt.out").string()) + " 2>&1";
        std::string error;
        ASSERT_TRUE(client.Start(command, &error)) << error;
    }

    // Waits up to 20 s for a box window of the client's laid out as its Spec gives and showing what the
    // installed fonts draw of it; false (with what was seen) when none comes.
    bool WaitForBox(const SdlTextBox::Spec& spec, Shown* shown, int seconds = 20)
    {
        shown->layout = SdlTextBox::LayOut(spec);
        // 宋体, the box's face
        const int font = fonts->OpenFont(platform::FontRequest{"\xCB\xCE\xCC\xE5", SdlTextBox::kFontSize}, nullptr);
        const std::vector<std::uint32_t> expected = SdlTextBox::Paint(spec, shown->layout, *fonts, font);
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            if (Place(shown) && Matches(*shown, expected)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ADD_FAILURE() << "no box of " << shown->layout.width << " x " << shown->layout.height
                      << " shows the text; last seen: " << seen;
        return false;
    }
    void Press(const Shown& box, int button)
    {
        const RECT& r = box.layout.buttons.at(static_cast<std::size_t>(button));
        const int x = box.x + (r.left + r.right) / 2;
        const int y = box.y + (r.top + r.bottom) / 2;
        (void)std::system(("DISPLAY=" + xvfb.Display() + " xdotool mousemove " + std::to_string(x) + " " +
                           std::to_string(y) + " click 1 >/dev/null 2>&1")
                              .c_str());
    }
    bool WaitForEnd(int seconds)
    {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            if (client.Members().empty()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return client.Members().empty();
    }
    std::string ClientOutput() const { return testsupport::ReadTestFile(top.Path() / "mrvt.out"); }
    bool ClientRuns() const { return !client.Members().empty(); }
    // Ends what is left of the client's group, so that the next one can start.
    bool StopClient() { return client.Stop(); }
    // The lines of the client's daily log (in its user's state folder) that contain text.
    std::string LoggedLines(const std::string& text) const
    {
        std::string lines;
        std::error_code missing;
        for (const fs::directory_entry& entry : fs::directory_iterator(top.Path() / ".local/state/mrvt", missing)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("Game", 0) != 0 || entry.path().extension() != ".log") {
                continue;
            }
            std::istringstream in(testsupport::ReadTestFile(entry.path()));
            for (std::string line; std::getline(in, line);) {
                if (line.find(text) != std::string::npos) {
                    lines += line + "\n";
                }
            }
        }
        return lines;
    }

    // The key file a user's run command makes, readable by the user only.
    void WriteKeys()
    {
        const fs::path folder = top.Path() / ".config/mrvt";
        fs::create_directories(folder);
        std::ofstream keys(folder / "keys");
        for (int i = 0; i < 5; ++i) {
            keys << "00112233445566778899aabbccddee0" << i << "\n";
        }
        keys.close();
        fs::permissions(folder / "keys", fs::perms::owner_read | fs::perms::owner_write);
    }
    // The lobby's command line for a game server on the loopback port.
    static std::string LobbyLine(int port)
    {
        return "'7|127.0.0.1|1|0|0|1001|0|0|0|0|room|" + std::to_string(port) + "|0|0|0'";
    }

    testsupport::TempFolder top{"mrvt-boxes-"};

    // Where the newest window of the client's caption stands and its size; false when there is none.
    bool NewestBox(RECT* at)
    {
        const std::string ids = testsupport::CommandOutput("DISPLAY=" + xvfb.Display() + " xdotool search --name '^" +
                                                           kCaption + "$' 2>/dev/null");
        std::istringstream list(ids);
        std::string id;
        std::string last;
        while (list >> id) {
            last = id;
        }
        if (last.empty()) {
            seen = "no window named " + std::string(kCaption);
            return false;
        }
        const std::string geometry = testsupport::CommandOutput(
            "DISPLAY=" + xvfb.Display() + " xdotool getwindowgeometry --shell " + last + " 2>/dev/null");
        int width = 0;
        int height = 0;
        std::istringstream lines(geometry);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t eq = line.find('=');
            const std::string key = eq == std::string::npos ? std::string() : line.substr(0, eq);
            const int value = eq == std::string::npos ? 0 : std::atoi(line.c_str() + eq + 1);
            if (key == "X") {
                at->left = value;
            } else if (key == "Y") {
                at->top = value;
            } else if (key == "WIDTH") {
                width = value;
            } else if (key == "HEIGHT") {
                height = value;
            }
        }
        at->right = at->left + width;
        at->bottom = at->top + height;
        seen = "a window of " + std::to_string(width) + " x " + std::to_string(height);
        return true;
    }
    void ClickAt(int x, int y)
    {
        (void)std::system(("DISPLAY=" + xvfb.Display() + " xdotool mousemove " + std::to_string(x) + " " +
                           std::to_string(y) + " click 1 >/dev/null 2>&1")
                              .c_str());
    }
    std::vector<pid_t> ClientMembers() const { return client.Members(); }

private:
    // Where the newest window of the client's caption stands, when it has the layout's size.
    bool Place(Shown* shown)
    {
        RECT at{};
        if (!NewestBox(&at)) {
            return false;
        }
        shown->x = at.left;
        shown->y = at.top;
        return at.right - at.left == shown->layout.width && at.bottom - at.top == shown->layout.height;
    }
    // The screen at the box shows the expected picture (all but a few pixels).
    bool Matches(const Shown& shown, const std::vector<std::uint32_t>& expected)
    {
        const fs::path dump = top.Path() / "screen.xwd";
        (void)std::system(("xwd -root -display " + xvfb.Display() + " -out " + Quote(dump.string())).c_str());
        const std::string bytes = testsupport::ReadTestFile(dump);
        std::string why;
        const std::vector<std::uint8_t> png = XwdToPng(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), &why);
        platform::DecodedImage image;
        if (png.empty() || !platform::DecodeImage(png.data(), png.size(), platform::ImageFileType::Png, &image, &why)) {
            seen += "; the screen cannot be read: " + why;
            return false;
        }
        const int w = shown.layout.width;
        std::size_t differ = 0;
        for (int y = 0; y < shown.layout.height; ++y) {
            for (int x = 0; x < w; ++x) {
                const int sx = shown.x + x;
                const int sy = shown.y + y;
                if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height) {
                    ++differ;
                    continue;
                }
                const std::size_t at = (static_cast<std::size_t>(sy) * image.width + sx) * 4;
                const std::uint32_t pixel = platform::LoadLe32(image.pixels.data() + at) & 0xFFFFFFu;
                differ += pixel != expected[static_cast<std::size_t>(y) * w + x] ? 1 : 0;
            }
        }
        seen += "; " + std::to_string(differ) + " pixels unlike the text's";
        return differ * 200 < expected.size();
    }

    testsupport::XvfbServer xvfb;
    testsupport::ProcessGroup client;
    std::shared_ptr<platform::GlyphSource> fonts;
    std::string seen;
};

TEST_F(ClientBoxes, WithoutTheLobbyTheQuestionIsReadableAndYesSaysWhyNoLobbyStarts)
{
    StartClient("");
    Shown question;
    ASSERT_TRUE(WaitForBox({kLobbyQuestion, kCaption, {kYes, kNo}, 0, 1}, &question)) << ClientOutput();
    Press(question, 0);
    // The fresh account names no lobby program: the user is told where it would be set.
    const std::string sharedIni = (top.Path() / ".config/mrvt/wqzs.ini").string();
    // 无法启动游戏大厅：没有设置大厅程序（%s 中 [SYSTEM] 的 ExePath）。
    const std::string why = "\xCE\xDE\xB7\xA8\xC6\xF4\xB6\xAF\xD3\xCE\xCF\xB7\xB4\xF3\xCC\xFC\xA3\xBA\xC3\xBB\xD3\xD0"
                            "\xC9\xE8\xD6\xC3\xB4\xF3\xCC\xFC\xB3\xCC\xD0\xF2\xA3\xA8" +
                            sharedIni + " \xD6\xD0 [SYSTEM] \xB5\xC4 ExePath\xA3\xA9\xA1\xA3";
    Shown told;
    ASSERT_TRUE(WaitForBox({why, kCaption, {kOk}, 0, 0}, &told)) << ClientOutput();
    EXPECT_TRUE(ClientRuns()) << "the client ended before the user read why";
    Press(told, 0);
    EXPECT_TRUE(WaitForEnd(10)) << "the client did not end after its last box";
    EXPECT_NE(LoggedLines(sharedIni), "") << "the log does not say why the lobby did not start";

    StartClient("");
    ASSERT_TRUE(WaitForBox({kLobbyQuestion, kCaption, {kYes, kNo}, 0, 1}, &question)) << ClientOutput();
    Press(question, 1);
    EXPECT_TRUE(WaitForEnd(10)) << "no ends the client";
}

TEST_F(ClientBoxes, AReplayFileThatIsNotThereIsReportedAsSuch)
{
    // A plain name, one the shell hands over in UTF-8 (回放.lqrep), which the box shows in words, and
    // one full of line breaks, which the box shows on one line, so that the reason stays in it.
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"gone.lqrep", "gone.lqrep"},
        {"\xE5\x9B\x9E\xE6\x94\xBE.lqrep", "\xBB\xD8\xB7\xC5.lqrep"}, // 回放.lqrep
        {"gone" + std::string(60, '\n') + ".lqrep", "gone" + std::string(60, '?') + ".lqrep"},
    };
    for (const auto& [name, shown] : cases) {
        const std::string missing = (top.Path() / name).string();
        StartClient(Quote(missing));
        Shown told;
        // 找不到文件：%s
        ASSERT_TRUE(WaitForBox({"\xD5\xD2\xB2\xBB\xB5\xBD\xCE\xC4\xBC\xFE\xA3\xBA" +
                                    platform::Utf8ToGbk((top.Path() / "").string()) + shown,
                                kCaption,
                                {kOk},
                                0,
                                0},
                               &told))
            << shown << "\n"
            << ClientOutput();
        Press(told, 0);
        EXPECT_TRUE(WaitForEnd(10)) << "the client did not end after the box";
        // The log, read with this system's tools, names it as they show it.
        if (name.find('\n') == std::string::npos) {
            EXPECT_NE(LoggedLines(missing), "") << "the log does not name the missing file in UTF-8";
        }
    }
}

// A name the program's text cannot hold (a character outside GBK) would become another name, "a?"
// here, which may well exist: it is refused, and the box names it and the character.
TEST_F(ClientBoxes, ANameThatTheProgramCannotHoldIsRefusedAndNamed)
{
    const std::string lookalike = (top.Path() / "a?.lqrep").string();
    std::ofstream(lookalike) << "not the file the user named";
    const std::string named = (top.Path() / "a\xF0\x9F\x98\x80.lqrep").string(); // a😀.lqrep
    StartClient(Quote(named));
    Shown told;
    // 无法打开文件：%s（文件名中有本程序无法使用的字符：%s）
    const std::string text = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE\xA3\xBA" + platform::Utf8ToGbk(named) +
                             "\xA3\xA8\xCE\xC4\xBC\xFE\xC3\xFB\xD6\xD0\xD3\xD0\xB1\xBE\xB3\xCC\xD0\xF2\xCE\xDE\xB7\xA8"
                             "\xCA\xB9\xD3\xC3\xB5\xC4\xD7\xD6\xB7\xFB\xA3\xBAU+1F600\xA3\xA9";
    ASSERT_TRUE(WaitForBox({text, kCaption, {kOk}, 0, 0}, &told)) << ClientOutput();
    Press(told, 0);
    EXPECT_TRUE(WaitForEnd(10)) << "the client did not end after the box";
    EXPECT_NE(LoggedLines("U+1F600"), "") << "the log does not say why the name was refused";
}

// An argument of 70 000 lines names no file: the box that says so fits the screen (the name's line
// breaks show as '?', on one line), costs no more memory than a box, and its button ends the client.
TEST_F(ClientBoxes, AHugeArgumentGivesABoxThatFitsTheScreen)
{
    std::string argument = top.Path().string() + "/";
    for (int i = 0; i < 35000; ++i) {
        argument += "a\n";
    }
    argument += "end.lqrep";
    StartClient(Quote(argument));
    const SdlTextBox::Layout tallest =
        SdlTextBox::LayOut({std::string(2 * SdlTextBox::kMaxLines, '\n'), kCaption, {kOk}, 0, 0});
    RECT box{};
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end && !NewestBox(&box)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_GT(box.bottom - box.top, 0) << "no box came; " << ClientOutput();
    EXPECT_LE(box.bottom - box.top, tallest.height);
    EXPECT_LT(box.bottom - box.top, SdlTextBox::LayOut({"1\n2\n3\n4\n5", kCaption, {kOk}, 0, 0}).height)
        << "the name's line breaks made lines of their own";
    EXPECT_LE(box.right - box.left, 1280);
    for (const pid_t member : ClientMembers()) {
        std::ifstream status("/proc/" + std::to_string(member) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0) {
                EXPECT_LT(std::atol(line.c_str() + 6), 400L * 1024) << line;
            }
        }
    }
    const int x = (box.left + box.right) / 2;
    const int y = box.bottom - (tallest.height - tallest.buttons[0].top) + SdlTextBox::kFontSize;
    // The window has its size before it is shown and can take a click: pressed until it ends.
    bool ended = false;
    for (int attempt = 0; attempt < 5 && !ended; ++attempt) {
        ClickAt(x, y);
        ended = WaitForEnd(2);
    }
    EXPECT_TRUE(ended) << "the box's button did not end the client";
}

// A listening socket on a free loopback port; with `answer` set, a thread accepts one connection and
// answers it as another service would, then holds it open until the end.
class OtherService {
public:
    explicit OtherService(std::string answer) : answer_(std::move(answer))
    {
        socket_ = platform::CreateTcpSocket();
        platform::Ipv4Endpoint at{0x7F000001, 0};
        if (socket_ == platform::kInvalidSocket || !platform::BindSocket(socket_, at) ||
            !platform::ListenSocket(socket_, 4) || !platform::LocalEndpoint(socket_, &at)) {
            throw std::runtime_error("no loopback listener");
        }
        port_ = at.port;
        thread_ = std::thread([this] { Serve(); });
    }
    ~OtherService()
    {
        stop_ = true;
        thread_.join();
        platform::CloseSocket(socket_);
    }
    OtherService(const OtherService&) = delete;
    OtherService& operator=(const OtherService&) = delete;
    int Port() const { return port_; }

private:
    void Serve()
    {
        platform::SocketHandle peer = platform::kInvalidSocket;
        while (!stop_) {
            if (peer == platform::kInvalidSocket) {
                platform::Ipv4Endpoint from;
                peer = platform::AcceptSocket(socket_, &from);
                if (peer != platform::kInvalidSocket) {
                    (void)platform::Send(peer, answer_.data(), answer_.size());
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (peer != platform::kInvalidSocket) {
            platform::CloseSocket(peer);
        }
    }

    std::string answer_;
    platform::SocketHandle socket_ = platform::kInvalidSocket;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The port of a listener that was closed again: nothing answers there.
int ClosedPort()
{
    const platform::SocketHandle socket = platform::CreateTcpSocket();
    platform::Ipv4Endpoint at{0x7F000001, 0};
    const bool bound = platform::BindSocket(socket, at) && platform::LocalEndpoint(socket, &at);
    platform::CloseSocket(socket);
    return bound ? at.port : 0;
}

TEST_F(ClientBoxes, AGameServerThatIsNotThereOrIsAnotherServiceIsToldUntilTheUserClosesIt)
{
    WriteKeys();
    struct Case {
        const char* what;
        std::string text;   // GBK
        std::string logged; // what the log must say of it
    };
    const int closed = ClosedPort();
    OtherService other("SSH-2.0-OpenSSH_9.2p1\r\n");
    const Case cases[] = {
        // 无法连接游戏服务器，请稍后再试。
        {"no server",
         "\xCE\xDE\xB7\xA8\xC1\xAC\xBD\xD3\xD3\xCE\xCF\xB7\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xAC\xC7\xEB\xC9\xD4\xBA\xF3\xD4"
         "\xD9\xCA\xD4\xA1\xA3",
         "127.0.0.1:" + std::to_string(closed) + " did not connect: Connection refused"},
        // 服务器繁忙，请稍候再试。
        {"another service",
         "\xB7\xFE\xCE\xF1\xC6\xF7\xB7\xB1\xC3\xA6\xA3\xAC\xC7\xEB\xC9\xD4\xBA\xF2\xD4\xD9\xCA\xD4\xA1\xA3",
         "the client ends without the game server 127.0.0.1:" + std::to_string(other.Port())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int port = &c == &cases[0] ? closed : other.Port();
        StartClient(LobbyLine(port));
        Shown told;
        ASSERT_TRUE(WaitForBox({c.text, kCaption, {kOk}, 0, 0}, &told, 40)) << ClientOutput();
        std::this_thread::sleep_for(std::chrono::seconds(4));
        EXPECT_TRUE(ClientRuns()) << "the message went away before the user closed it";
        Shown still;
        EXPECT_TRUE(WaitForBox({c.text, kCaption, {kOk}, 0, 0}, &still, 1));
        Press(told, 0);
        EXPECT_TRUE(WaitForEnd(10)) << "the client did not end after its box";
        EXPECT_NE(LoggedLines(c.logged), "") << "the log does not say: " << c.logged;
        EXPECT_TRUE(StopClient());
    }
}

} // namespace
