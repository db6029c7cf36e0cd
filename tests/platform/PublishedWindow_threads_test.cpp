// Published windows: found by class name, posted and sent to through their sockets (every message
// here goes the way it goes between two processes), WM_COPYDATA carried across, records that do not
// hold refused without reaching the window, and a window that is gone or never answers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ByteOrder.h"
#include "platform/Event.h"
#include "platform/MessageLoop.h"
#include "platform/MessageThread.h"
#include "platform/Paths.h"
#include "platform/PublishedWindows.h"
#include "platform/Window.h"
#include "tests/support/PrivateRuntimeFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitUntil.h"

namespace {

namespace published = platform::published;
using testsupport::WaitUntil;

// Answered with wParam + 1, so each answer shows which call it belongs to.
constexpr UINT kPlain = WM_APP + 7;
constexpr UINT kBlock = WM_APP + 8; // the window waits until released
constexpr UINT kCallBack = WM_APP + 9;
constexpr UINT kUndeclared = WM_APP + 10; // recorded as kPlain is, but not declared

struct Seen {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::uintptr_t dwData = 0;
    std::vector<std::uint8_t> bytes;
};

// WindowProc runs on the thread that owns the window while a test reads from its own thread, so
// the list is shared under the mutex.
class RecordingWindow : public platform::Window {
public:
    // Destroyed here, while the mutex, the list and this class's WindowProc still exist for a late
    // message.
    ~RecordingWindow() override { Destroy(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Seen seen{message, wParam, lParam, 0, {}};
        if (message == WM_COPYDATA) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            const auto* bytes = static_cast<const std::uint8_t*>(data->lpData);
            seen.dwData = data->dwData;
            seen.bytes.assign(bytes, bytes + data->cbData);
            seen.lParam = 0;
        } else if (message != kPlain && message != kUndeclared) {
            if (message == kBlock) {
                // Tells the test that the window's thread is held here; the wait's limit lets the
                // thread go on even if a failing test never sets release.
                entered.Set();
                release.Wait(5000);
            }
            if (message == kCallBack) {
                // Sends back to the caller's window while the caller waits for this answer.
                return SendMessage(static_cast<HWND>(wParam), kPlain, 41, 0) + 1;
            }
            return 0;
        }
        std::lock_guard lock(mutex);
        this->seen.push_back(seen);
        return static_cast<LRESULT>(wParam + 1);
    }

    // Returns a copy, so callers walk it without holding the lock while further messages arrive.
    std::vector<Seen> Taken()
    {
        std::lock_guard lock(mutex);
        return seen;
    }

    std::mutex mutex;
    std::vector<Seen> seen;
    platform::Event entered{true};
    platform::Event release{true};
};

// A thread whose published window records what reaches it.
class WindowThread : public platform::MessageThread {
public:
    explicit WindowThread(std::string className) : MessageThread("published"), className_(std::move(className)) {}
    // Stopped here, while window and className_, which the thread's overrides use, are still
    // alive.
    ~WindowThread() override { Stop(); }

    // Zero until InitInstance has published the window; atomic because that thread writes it and
    // the test's thread reads it.
    HWND Handle() const { return handle_.load(); }
    RecordingWindow window;
    std::string error;

protected:
    bool InitInstance() override
    {
        // kUndeclared is missing from this list although WindowProc would record it, so a test can
        // tell a message stopped on the way from one the window ignored.
        if (!window.CreatePublished(className_, {kPlain, kBlock, kCallBack, WM_COPYDATA}, &error)) {
            return false;
        }
        handle_ = window.GetSafeHwnd();
        return true;
    }
    int ExitInstance() override
    {
        window.Destroy();
        return 0;
    }

private:
    std::string className_;
    std::atomic<HWND> handle_{0};
};

// The runtime member is built before the constructor's body and destroyed after the destructor's,
// so the folder exists for as long as the remote setting is on.
class PublishedWindowTest : public ::testing::Test {
protected:
    // The setting is not tied to this object, so the destructor has to turn it off or later tests
    // would inherit it.
    PublishedWindowTest() { published::SetAlwaysRemoteForTesting(true); }
    ~PublishedWindowTest() override { published::SetAlwaysRemoteForTesting(false); }

    // A raw client on the window's socket.
    int RawConnect(HWND hwnd)
    {
        for (const auto& entry : std::filesystem::directory_iterator(runtime.SocketFolder())) {
            char head[16];
            // A socket's name is w, the handle as eight hex digits, a dot and the class: handle
            // 0x4abcdef0 gives "w4abcdef0." as the prefix. Those ten characters and the terminator
            // fit in 16.
            std::snprintf(head, sizeof head, "w%08x.", static_cast<unsigned>(hwnd));
            if (entry.path().filename().string().rfind(head, 0) != 0) {
                continue;
            }
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, entry.path().c_str(), sizeof address.sun_path - 1);
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                return fd;
            }
            close(fd);
        }
        return -1;
    }

    // Builds a request by hand so that a test can spoil single fields. Integers are little-endian:
    // magic at 0, whole length at 4, kind at 8, message at 12, target at 16, wParam at 24, payload
    // count at 56, payload after the head.
    static std::vector<std::uint8_t> Record(UINT kind, UINT message, HWND target, std::uint64_t wParam,
                                            const std::vector<std::uint8_t>& bytes)
    {
        std::vector<std::uint8_t> r(published::kRequestHeaderBytes + bytes.size(), 0);
        platform::StoreLe32(r.data(), 0x5156524Du);
        platform::StoreLe32(r.data() + 4, static_cast<std::uint32_t>(r.size()));
        platform::StoreLe32(r.data() + 8, kind);
        platform::StoreLe32(r.data() + 12, message);
        platform::StoreLe64(r.data() + 16, target);
        platform::StoreLe64(r.data() + 24, wParam);
        platform::StoreLe64(r.data() + 40, 1);
        platform::StoreLe32(r.data() + 56, static_cast<std::uint32_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), r.begin() + published::kRequestHeaderBytes);
        return r;
    }

    // True when the peer closed the connection within the wait limit.
    static bool ClosedByPeer(int fd)
    {
        // recv gives 0 only at the end of the stream; while the connection is open and silent,
        // MSG_DONTWAIT makes it return -1 at once and the polling goes on.
        return WaitUntil([fd] {
            char byte = 0;
            return recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
        });
    }

    testsupport::PrivateRuntimeFolder runtime;
};

TEST_F(PublishedWindowTest, FoundByClassAndReachedByPostsAndSendsInOrder)
{
    WindowThread lobby("TestLobby");
    ASSERT_TRUE(lobby.Start()) << lobby.error;
    EXPECT_EQ(FindWindow("TestLobby"), lobby.Handle());
    EXPECT_EQ(FindWindow("NoSuchClass"), 0u);
    EXPECT_TRUE(published::IsPublishedHandle(lobby.Handle()));
    EXPECT_TRUE(IsWindow(lobby.Handle()));

    EXPECT_TRUE(PostMessage(lobby.Handle(), kPlain, 1, 11));
    EXPECT_TRUE(PostMessage(lobby.Handle(), kPlain, 2, 22));
    LRESULT answer = 0;
    ASSERT_TRUE(SendMessageTimeout(lobby.Handle(), kPlain, 3, 33, 5000, &answer));
    EXPECT_EQ(answer, 4);

    std::vector<std::uint8_t> record(544);
    for (std::size_t i = 0; i < record.size(); ++i) {
        // Multiples of 7 modulo 256 repeat only after 256 bytes, so shifted or missing bytes show
        // up; byte 37 is 259 - 256 = 3.
        record[i] = static_cast<std::uint8_t>(i * 7);
    }
    COPYDATASTRUCT data{11, static_cast<DWORD>(record.size()), record.data()};
    ASSERT_TRUE(SendMessageTimeout(lobby.Handle(), WM_COPYDATA, 5, reinterpret_cast<LPARAM>(&data), 5000, &answer));
    EXPECT_FALSE(PostMessage(lobby.Handle(), WM_COPYDATA, 5, reinterpret_cast<LPARAM>(&data)))
        << "its bytes are the sender's only for the length of a call";

    // Two posts and two calls make four; the refused post must add none. The posts may still be
    // queued when the calls have returned, hence the wait.
    ASSERT_TRUE(WaitUntil([&] { return lobby.window.Taken().size() == 4; }));
    // A call runs when it arrives, perhaps before posts still queued (as on Windows); the posts
    // keep their order, and so do the calls.
    std::vector<Seen> posts;
    std::vector<Seen> calls;
    for (const Seen& seen : lobby.window.Taken()) {
        (seen.wParam <= 2 ? posts : calls).push_back(seen);
    }
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].wParam, 1u);
    EXPECT_EQ(posts[0].lParam, 11);
    EXPECT_EQ(posts[1].wParam, 2u);
    EXPECT_EQ(posts[1].lParam, 22);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].wParam, 3u);
    EXPECT_EQ(calls[0].lParam, 33);
    EXPECT_EQ(calls[1].message, static_cast<UINT>(WM_COPYDATA));
    EXPECT_EQ(calls[1].dwData, 11u);
    EXPECT_EQ(calls[1].bytes, record);
}

// Each bad record goes over a raw connection that the window must close, and a last good call
// proves that none was delivered and that the thread still runs.
TEST_F(PublishedWindowTest, RecordsThatDoNotHoldNeverReachTheWindow)
{
    WindowThread lobby("TestLobby");
    ASSERT_TRUE(lobby.Start()) << lobby.error;
    const HWND target = lobby.Handle();
    auto withLength = [&](std::uint32_t length) {
        std::vector<std::uint8_t> r = Record(2, kPlain, target, 1, {});
        platform::StoreLe32(r.data() + 4, length);
        return r;
    };
    auto withCount = [&](std::uint32_t count) {
        std::vector<std::uint8_t> r = Record(2, WM_COPYDATA, target, 1, {1, 2, 3, 4});
        platform::StoreLe32(r.data() + 56, count);
        return r;
    };
    auto badMagic = Record(2, kPlain, target, 1, {});
    badMagic[0] ^= 0xFF;
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"a length shorter than the head", withLength(8)},
        {"a length beyond the largest record", withLength(0xFFFFFFF0u)},
        {"a copy-data count that disagrees with the length", withCount(0x7FFFFFFF)},
        {"another window's handle", Record(2, kPlain, target ^ 0x4, 1, {})},
        {"a posted WM_COPYDATA", Record(1, WM_COPYDATA, target, 1, {1, 2})},
        {"bytes with a plain message", Record(2, kPlain, target, 1, {1, 2})},
        {"an unknown kind", Record(9, kPlain, target, 1, {})},
        {"another magic", badMagic},
    };
    for (const auto& c : cases) {
        const int fd = RawConnect(target);
        ASSERT_GE(fd, 0) << c.what;
        // MSG_NOSIGNAL turns a peer that has already hung up into a failed send instead of a
        // SIGPIPE that would end the test process.
        ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
        EXPECT_TRUE(ClosedByPeer(fd)) << c.what;
        close(fd);
    }
    // A record cut short waits for the rest; its sender's hang-up ends it unread.
    const std::vector<std::uint8_t> whole = Record(2, kPlain, target, 1, {});
    const int fd = RawConnect(target);
    ASSERT_EQ(send(fd, whole.data(), whole.size() - 1, MSG_NOSIGNAL), static_cast<ssize_t>(whole.size() - 1));
    close(fd);

    LRESULT answer = 0;
    ASSERT_TRUE(SendMessageTimeout(target, kPlain, 9, 0, 5000, &answer)) << "the window still answers";
    EXPECT_EQ(answer, 10);
    // The bad records carried wParam 1, so a single entry with 9 means none of them got through.
    ASSERT_EQ(lobby.window.Taken().size(), 1u);
    EXPECT_EQ(lobby.window.Taken()[0].wParam, 9u);
}

TEST_F(PublishedWindowTest, AGoneWindowIsNoWindowAndItsSocketGoes)
{
    auto lobby = std::make_unique<WindowThread>("TestLobby");
    ASSERT_TRUE(lobby->Start()) << lobby->error;
    const HWND hwnd = lobby->Handle();
    LRESULT answer = 0;
    ASSERT_TRUE(SendMessageTimeout(hwnd, kPlain, 1, 0, 5000, &answer)); // leaves a connection for reuse
    lobby.reset();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(FindWindow("TestLobby"), 0u);
    // The connection left from the first call must not make a send to the gone window look
    // successful.
    EXPECT_FALSE(SendMessageTimeout(hwnd, kPlain, 1, 0, 1000, &answer));
    EXPECT_FALSE(PostMessage(hwnd, kPlain, 1, 0));
    EXPECT_TRUE(std::filesystem::is_empty(runtime.SocketFolder()));
}

TEST_F(PublishedWindowTest, ASocketNobodyListensOnIsRemovedWhenLookedFor)
{
    // What a process that ended without closing its window leaves behind.
    ASSERT_TRUE(platform::UserRuntimeFolder());
    const std::filesystem::path stale = runtime.SocketFolder() / "w4abcdef0.TestLobby";
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, stale.c_str(), sizeof address.sun_path - 1);
    // bind creates the socket file and close does not remove it; as listen is never called,
    // connecting to it is refused.
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
    EXPECT_FALSE(IsWindow(0x4abcdef0));
    EXPECT_EQ(FindWindow("TestLobby"), 0u);
    EXPECT_FALSE(std::filesystem::exists(stale));
}

// Another process that listens on sockets at the paths, as a client listens for its windows,
// until it is killed; its pid, or -1.
pid_t ListeningProcess(const std::vector<std::filesystem::path>& paths)
{
    // Filled before the fork, because the child of a process with threads may only make
    // async-signal-safe calls until it ends, and allocating memory is not one.
    std::vector<sockaddr_un> addresses;
    for (const std::filesystem::path& path : paths) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        addresses.push_back(address);
    }
    // The child writes one byte once every socket is listening; if it exits first, the pipe closes
    // and the parent's read returns 0.
    int ready[2];
    if (pipe(ready) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        for (const sockaddr_un& address : addresses) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                listen(fd, 4) != 0) {
                _exit(1);
            }
        }
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1) {
            _exit(1);
        }
        for (;;) {
            pause();
        }
    }
    // With the parent's own write end open, read would never see the end of the pipe after a child
    // that failed.
    close(ready[1]);
    char byte = 0;
    const bool listening = child > 0 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    // The child > 0 check matters: after a failed fork child is -1, and kill(-1, SIGKILL) would
    // hit every process the user may signal.
    if (!listening && child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return listening ? child : -1;
}

// True only while a process listens at the path; a socket file left by a dead process still exists
// but refuses. The listener never calls accept: the queue of 4 from listen is enough for connect
// to succeed.
bool Accepts(const std::filesystem::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return accepted;
}

// A client killed with SIGKILL leaves its windows' sockets behind; the next start removes them, and
// only them: a live program's sockets, files that are no sockets and sockets under other names stay.
TEST_F(PublishedWindowTest, AStartRemovesTheSocketsOfAKilledClientAndNothingElse)
{
    ASSERT_TRUE(platform::UserRuntimeFolder());
    const std::filesystem::path folder = runtime.SocketFolder();
    // One name carries the class published below and one another class, so the removal must not
    // depend on the class.
    const std::vector<std::filesystem::path> killed = {folder / "w4abcdef0.GameFrameWnd",
                                                       folder / "w4abcdef0.MrvtCommWait"};
    const std::vector<std::filesystem::path> live = {folder / "w5abcdef0.GameFrameWnd",
                                                     folder / "w5abcdef0.MrvtCommWait"};
    // Named like a window's socket, so only its file type can spare it.
    const std::filesystem::path notASocket = folder / "w6abcdef0.GameFrameWnd";
    const std::filesystem::path otherName = folder / "lobby.sock";
    ASSERT_TRUE(testsupport::WriteTestFile(notASocket, "a file"));
    const pid_t gone = ListeningProcess(killed);
    ASSERT_GT(gone, 0);
    const pid_t running = ListeningProcess(live);
    ASSERT_GT(running, 0);
    // This one is killed as well, so the socket is dead and only its name can spare it.
    const pid_t other = ListeningProcess({otherName});
    ASSERT_GT(other, 0);
    for (pid_t pid : {gone, other}) {
        kill(pid, SIGKILL);
        // Once waitpid returns the process has ended and its listening sockets are closed, so the
        // removal cannot mistake it for a live one.
        waitpid(pid, nullptr, 0);
    }
    for (const std::filesystem::path& path : killed) {
        ASSERT_TRUE(std::filesystem::exists(path)) << path << ": what a killed client leaves";
    }

    RecordingWindow window;
    std::string error;
    ASSERT_TRUE(window.CreatePublished("GameFrameWnd", {kPlain}, &error)) << error;
    for (const std::filesystem::path& path : killed) {
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }
    for (const std::filesystem::path& path : live) {
        EXPECT_TRUE(Accepts(path)) << path << ": the running program keeps its window";
    }
    EXPECT_TRUE(std::filesystem::exists(notASocket));
    EXPECT_TRUE(std::filesystem::exists(otherName));
    // The live process listens under the same class with another handle, yet the lookup gives this
    // process's window.
    EXPECT_EQ(FindWindow("GameFrameWnd"), window.GetSafeHwnd());
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
}

TEST_F(PublishedWindowTest, ASendGivesUpWhenTheWindowNeverAnswersAndTheNextOneIsAnsweredRight)
{
    WindowThread lobby("TestLobby");
    ASSERT_TRUE(lobby.Start()) << lobby.error;
    EXPECT_TRUE(PostMessage(lobby.Handle(), kBlock, 0, 0));
    // Only after entered is set is the window surely inside WindowProc, so that the 50 ms call
    // cannot be answered in time.
    ASSERT_TRUE(lobby.window.entered.Wait(5000));
    LRESULT answer = 0;
    EXPECT_FALSE(SendMessageTimeout(lobby.Handle(), kPlain, 5, 0, 50, &answer));
    lobby.window.release.Set();
    // A leftover answer to the first call would be 5 + 1 = 6, which the check for 7 + 1 = 8 tells
    // apart.
    ASSERT_TRUE(SendMessageTimeout(lobby.Handle(), kPlain, 7, 0, 5000, &answer));
    EXPECT_EQ(answer, 8) << "the late answer to the first call never answers the second";
}

TEST_F(PublishedWindowTest, OnlyTheMessagesTheWindowDeclaredReachIt)
{
    WindowThread lobby("TestLobby");
    ASSERT_TRUE(lobby.Start()) << lobby.error;
    EXPECT_TRUE(PostMessage(lobby.Handle(), kUndeclared, 0x1234, 0x5678)) << "the sender cannot tell";
    LRESULT answer = 0;
    EXPECT_FALSE(SendMessageTimeout(lobby.Handle(), kUndeclared, 1, 0, 5000, &answer)) << "answered as not run";
    EXPECT_FALSE(SendMessageTimeout(lobby.Handle(), WM_CLOSE, 0, 0, 5000, &answer)) << "not declared either";
    ASSERT_TRUE(SendMessageTimeout(lobby.Handle(), kPlain, 4, 0, 5000, &answer)) << "a declared one still runs";
    EXPECT_EQ(answer, 5);
    ASSERT_EQ(lobby.window.Taken().size(), 1u);
    EXPECT_EQ(lobby.window.Taken()[0].wParam, 4u);
    EXPECT_TRUE(IsWindow(lobby.Handle()));
}

TEST_F(PublishedWindowTest, ACallBackWhileTheCallerWaitsIsRun)
{
    WindowThread lobby("TestLobby");
    ASSERT_TRUE(lobby.Start()) << lobby.error;
    // The client's window belongs to the test's own thread, which is blocked in SendMessageTimeout
    // when the call back arrives; the wait itself must run kPlain, or both sides would wait until
    // time runs out.
    RecordingWindow client;
    std::string error;
    ASSERT_TRUE(client.CreatePublished("TestClient", {kPlain}, &error)) << error;
    LRESULT answer = 0;
    ASSERT_TRUE(SendMessageTimeout(lobby.Handle(), kCallBack, client.GetSafeHwnd(), 0, 5000, &answer));
    // The client answers 41 + 1 = 42 and the lobby's window adds 1.
    EXPECT_EQ(answer, 43);
    ASSERT_EQ(client.Taken().size(), 1u);
    EXPECT_EQ(client.Taken()[0].wParam, 41u);
}

// Not a PublishedWindowTest, because that fixture would supply the private folder this test must
// first do without.
TEST(PublishedWindowFolderTest, NoPrivateRuntimeFolderNoPublishing)
{
    testsupport::TempFolder open("mrvt-open-runtime-");
    // Mode 0750: the group may read and enter, so the folder is not private.
    std::filesystem::permissions(open.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                  std::filesystem::perms::group_exec);
    {
        platform::testing::ScopedEnv env("XDG_RUNTIME_DIR", open.Path().c_str());
        RecordingWindow window;
        std::string error;
        EXPECT_FALSE(window.CreatePublished("TestLobby", {}, &error));
        EXPECT_NE(error.find("XDG_RUNTIME_DIR"), std::string::npos) << error;
        EXPECT_FALSE(window.Exists());
    }
    testsupport::PrivateRuntimeFolder runtime;
    RecordingWindow window;
    std::string error;
    // The class becomes part of the socket's file name, so a slash could lead out of the folder.
    EXPECT_FALSE(window.CreatePublished("../escape", {}, &error));
    EXPECT_FALSE(window.CreatePublished("", {}, &error));
    EXPECT_TRUE(window.CreatePublished("Good_Name-1", {}, &error)) << error;
}

} // namespace
