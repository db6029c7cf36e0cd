#include "platform/PublishedWindows.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/ByteOrder.h"
#include "platform/MessageLoop.h"
#include "platform/MessageSystem.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"
#include "platform/Window.h"

namespace platform::published {
namespace {

constexpr std::uint32_t kRequestMagic = 0x5156524D; // "MRVQ"
constexpr std::uint32_t kReplyMagic = 0x4156524D;   // "MRVA"
constexpr std::uint32_t kKindPost = 1;
constexpr std::uint32_t kKindSend = 2;
// A post, and a call's answer, wait at most this long for room in the socket.
constexpr Millis kWriteWaitMs = 2000;
// Outgoing connections kept per target for the next call.
constexpr std::size_t kIdlePerTarget = 4;
constexpr std::size_t kReadBlock = 64 * 1024;

// One connection a published window accepted; served on the window's owner thread.
struct Incoming {
    int fd = -1;
    HWND window = 0;
    std::vector<std::uint8_t> buffer;
    bool closed = false;
};

struct Entry {
    DWORD owner = 0;
    int listenFd = -1;
    std::filesystem::path path;
    std::string className;
    std::vector<UINT> fromOutside; // the messages the window takes through its socket
    std::vector<std::shared_ptr<Incoming>> incoming;
};

struct Request {
    std::uint32_t kind = 0;
    UINT message = 0;
    HWND target = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::uint64_t serial = 0;
    std::uint64_t dwData = 0;
    std::vector<std::uint8_t> data;
};

std::mutex g_lock;
std::map<HWND, Entry> g_entries;         // this process's published windows
std::map<HWND, std::vector<int>> g_idle; // outgoing connections not in use, by target
std::atomic<bool> g_alwaysRemote{false};
std::atomic<std::uint64_t> g_nextSerial{1};

bool IsClassChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool IsValidClassName(const std::string& name)
{
    return !name.empty() && name.size() <= kMaxClassChars && std::all_of(name.begin(), name.end(), IsClassChar);
}

std::string SocketName(HWND hwnd, const std::string& className)
{
    char head[16];
    std::snprintf(head, sizeof head, "w%08x.", static_cast<unsigned>(hwnd));
    return head + className;
}

// "w<8 hex>.<class>" of a published window; false for any other name.
bool ParseSocketName(const std::string& name, HWND* hwnd, std::string* className)
{
    if (name.size() < 11 || name[0] != 'w' || name[9] != '.') {
        return false;
    }
    HWND value = 0;
    for (std::size_t i = 1; i < 9; ++i) {
        const char c = name[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) {
            return false;
        }
        value = value * 16 + static_cast<HWND>(digit);
    }
    const std::string cls = name.substr(10);
    if (!IsPublishedHandle(value) || !IsValidClassName(cls)) {
        return false;
    }
    *hwnd = value;
    *className = cls;
    return true;
}

bool FillAddress(const std::filesystem::path& path, sockaddr_un* address)
{
    const std::string text = path.string();
    if (text.size() >= sizeof address->sun_path) {
        return false;
    }
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, text.c_str(), text.size() + 1);
    return true;
}

bool PeerIsSameUser(int fd)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && length == sizeof cred &&
           cred.uid == geteuid();
}

struct Listed {
    HWND hwnd = 0;
    std::string className;
    std::filesystem::path path;
};

// The published windows' sockets in the runtime folder, in name order.
std::vector<Listed> ListSockets()
{
    std::vector<Listed> found;
    const std::optional<std::filesystem::path> folder = UserRuntimeFolder();
    if (!folder) {
        return found;
    }
    std::error_code ec;
    for (std::filesystem::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        Listed entry;
        if (ParseSocketName(it->path().filename().string(), &entry.hwnd, &entry.className)) {
            entry.path = it->path();
            found.push_back(std::move(entry));
        }
    }
    std::sort(found.begin(), found.end(), [](const Listed& a, const Listed& b) { return a.path < b.path; });
    return found;
}

std::optional<std::filesystem::path> SocketPathOf(HWND hwnd)
{
    for (const Listed& entry : ListSockets()) {
        if (entry.hwnd == hwnd) {
            return entry.path;
        }
    }
    return std::nullopt;
}

// A socket of ours that nobody listens on any more (its process ended without removing it).
void RemoveStale(const std::filesystem::path& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == geteuid()) {
        unlink(path.c_str());
    }
}

// What a connect to a published window's socket says of its listener.
enum class Listener { kListening, kGone, kUnknown };

Listener ProbeListener(const std::filesystem::path& path)
{
    sockaddr_un address{};
    if (!FillAddress(path, &address)) {
        return Listener::kUnknown;
    }
    // Not blocking: a listener whose queue is full (busy, or stopped in a debugger) answers at
    // once that it is there instead of holding the start up.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return Listener::kUnknown;
    }
    const int result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int err = errno;
    close(fd);
    if (result == 0 || err == EAGAIN || err == EINPROGRESS) {
        return Listener::kListening;
    }
    return err == ECONNREFUSED ? Listener::kGone : Listener::kUnknown;
}

// The sockets that processes killed before they could remove them left in the folder: each that
// no process listens on any more goes. Only this user's sockets under a window's name are looked
// at, and a live window's socket is never refused (it listens from the moment its name appears,
// see Publish), so no other running program loses its window.
void RemoveStaleSockets()
{
    std::vector<std::filesystem::path> own;
    {
        std::lock_guard lock(g_lock);
        for (const auto& [hwnd, entry] : g_entries) {
            own.push_back(entry.path);
        }
    }
    for (const Listed& entry : ListSockets()) {
        if (std::ranges::find(own, entry.path) == own.end() && ProbeListener(entry.path) == Listener::kGone) {
            RemoveStale(entry.path);
        }
    }
}

int ConnectTo(HWND hwnd)
{
    const std::optional<std::filesystem::path> path = SocketPathOf(hwnd);
    sockaddr_un address{};
    if (!path || !FillAddress(*path, &address)) {
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int err = errno;
        close(fd);
        if (err == ECONNREFUSED) {
            RemoveStale(*path);
        }
        return -1;
    }
    if (!PeerIsSameUser(fd)) {
        close(fd);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// An idle connection to the window, or a new one. A connection is kept idle only after a call was
// answered in full or a post written whole, so nothing unasked for waits on it; one whose peer has
// gone fails at its first write, and the caller then tries a new one.
int TakeIdle(HWND hwnd)
{
    std::lock_guard lock(g_lock);
    auto it = g_idle.find(hwnd);
    if (it == g_idle.end() || it->second.empty()) {
        return -1;
    }
    const int fd = it->second.back();
    it->second.pop_back();
    return fd;
}

void GiveBack(HWND hwnd, int fd)
{
    {
        std::lock_guard lock(g_lock);
        std::vector<int>& idle = g_idle[hwnd];
        if (idle.size() < kIdlePerTarget) {
            idle.push_back(fd);
            return;
        }
    }
    close(fd);
}

void ForgetIdle(HWND hwnd)
{
    std::vector<int> idle;
    {
        std::lock_guard lock(g_lock);
        auto it = g_idle.find(hwnd);
        if (it == g_idle.end()) {
            return;
        }
        idle.swap(it->second);
        g_idle.erase(it);
    }
    for (int fd : idle) {
        close(fd);
    }
}

// Writes the whole record; *written (when given) tells how much went out before a failure.
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t length, Millis deadline, std::size_t* written = nullptr)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = send(fd, bytes + done, length - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitForDescriptor(fd, POLLOUT, deadline)) {
            continue;
        }
        break;
    }
    if (written != nullptr) {
        *written = done;
    }
    return done == length;
}

// A connection with the whole record written on it: an idle one, or, when that one's peer has gone
// before a byte of the record left, a new one. -1 when the window cannot be reached.
int WriteRequest(HWND hwnd, const std::vector<std::uint8_t>& record, Millis deadline)
{
    const int idle = TakeIdle(hwnd);
    if (idle >= 0) {
        std::size_t written = 0;
        if (WriteAll(idle, record.data(), record.size(), deadline, &written)) {
            return idle;
        }
        close(idle);
        if (written > 0) {
            return -1;
        }
    }
    const int fd = ConnectTo(hwnd);
    if (fd < 0) {
        return -1;
    }
    if (!WriteAll(fd, record.data(), record.size(), deadline)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads exactly length bytes; false on an end of stream, an error or the deadline.
bool ReadExactly(int fd, std::uint8_t* bytes, std::size_t length, Millis deadline)
{
    // The answer is not there yet when the call has just gone out: wait first.
    bool waited = false;
    while (length > 0) {
        if (!waited && !WaitForDescriptor(fd, POLLIN, deadline)) {
            return false;
        }
        waited = true;
        const ssize_t n = recv(fd, bytes, length, MSG_DONTWAIT);
        if (n > 0) {
            bytes += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) {
            return false;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return false;
        }
        waited = false;
    }
    return true;
}

std::vector<std::uint8_t> EncodeRequest(const Request& r)
{
    std::vector<std::uint8_t> out(kRequestHeaderBytes + r.data.size(), 0);
    std::uint8_t* p = out.data();
    StoreLe32(p + 0, kRequestMagic);
    StoreLe32(p + 4, static_cast<std::uint32_t>(out.size()));
    StoreLe32(p + 8, r.kind);
    StoreLe32(p + 12, r.message);
    StoreLe64(p + 16, r.target);
    StoreLe64(p + 24, r.wParam);
    StoreLe64(p + 32, static_cast<std::uint64_t>(r.lParam));
    StoreLe64(p + 40, r.serial);
    StoreLe64(p + 48, r.dwData);
    StoreLe32(p + 56, static_cast<std::uint32_t>(r.data.size()));
    if (!r.data.empty()) {
        std::memcpy(p + kRequestHeaderBytes, r.data.data(), r.data.size());
    }
    return out;
}

// The request at the head of buffer, when its record is complete and sound. *length is the record's
// length once its head is there (0 before); *bad is set for a record that can never be sound.
std::optional<Request> DecodeRequest(const std::vector<std::uint8_t>& buffer, std::size_t* length, bool* bad)
{
    *length = 0;
    if (buffer.size() < 8) {
        return std::nullopt;
    }
    const std::uint8_t* p = buffer.data();
    const std::uint64_t total = LoadLe32(p + 4);
    if (LoadLe32(p) != kRequestMagic || total < kRequestHeaderBytes ||
        total > kRequestHeaderBytes + kMaxCopyDataBytes) {
        *bad = true;
        return std::nullopt;
    }
    *length = static_cast<std::size_t>(total);
    if (buffer.size() < total) {
        return std::nullopt;
    }
    Request r;
    r.kind = LoadLe32(p + 8);
    r.message = LoadLe32(p + 12);
    r.target = static_cast<HWND>(LoadLe64(p + 16));
    r.wParam = static_cast<WPARAM>(LoadLe64(p + 24));
    r.lParam = static_cast<LPARAM>(LoadLe64(p + 32));
    r.serial = LoadLe64(p + 40);
    r.dwData = LoadLe64(p + 48);
    const std::uint64_t dataBytes = LoadLe32(p + 56);
    const bool copyData = r.message == WM_COPYDATA;
    if ((r.kind != kKindPost && r.kind != kKindSend) || dataBytes != total - kRequestHeaderBytes ||
        LoadLe32(p + 60) != 0 || (copyData && r.kind != kKindSend) || (!copyData && dataBytes != 0)) {
        *bad = true;
        return std::nullopt;
    }
    r.data.assign(p + kRequestHeaderBytes, p + total);
    return r;
}

void CloseIncoming(const std::shared_ptr<Incoming>& in)
{
    if (in->closed) {
        return;
    }
    in->closed = true;
    UnwatchDescriptor(in->fd);
    close(in->fd);
    std::lock_guard lock(g_lock);
    auto it = g_entries.find(in->window);
    if (it != g_entries.end()) {
        std::erase(it->second.incoming, in);
    }
}

// True when the target declared the message; otherwise the refusal is logged.
bool TakesFromOutside(const Request& r)
{
    {
        std::lock_guard lock(g_lock);
        auto it = g_entries.find(r.target);
        if (it != g_entries.end() &&
            std::ranges::find(it->second.fromOutside, r.message) != it->second.fromOutside.end()) {
            return true;
        }
    }
    std::fprintf(stderr, "mrvt: the published window %08x refused message %u from another process\n",
                 static_cast<unsigned>(r.target), static_cast<unsigned>(r.message));
    return false;
}

void Answer(const std::shared_ptr<Incoming>& in, const Request& r, std::uint32_t ran, LRESULT result)
{
    if (in->closed) {
        return;
    }
    std::array<std::uint8_t, kReplyBytes> reply{};
    StoreLe32(reply.data() + 0, kReplyMagic);
    StoreLe32(reply.data() + 4, static_cast<std::uint32_t>(kReplyBytes));
    StoreLe64(reply.data() + 8, r.serial);
    StoreLe32(reply.data() + 16, ran);
    StoreLe64(reply.data() + 24, static_cast<std::uint64_t>(result));
    if (!WriteAll(in->fd, reply.data(), reply.size(), NowMs() + kWriteWaitMs)) {
        CloseIncoming(in);
    }
}

// Runs one request on this (the owner) thread; a call is answered on its connection.
void RunRequest(const std::shared_ptr<Incoming>& in, const Request& r)
{
    if (!TakesFromOutside(r)) {
        if (r.kind == kKindSend) {
            Answer(in, r, 0, 0);
        }
        return;
    }
    if (r.kind == kKindPost) {
        PostLocalMessage(r.target, r.message, r.wParam, r.lParam);
        return;
    }
    DWORD owner = 0;
    Window* window = MessageSystem::Instance().Lookup(r.target, &owner);
    LRESULT result = 0;
    std::uint32_t ran = 0;
    if (window != nullptr && owner == ::GetCurrentThreadId()) {
        COPYDATASTRUCT data;
        LPARAM lParam = r.lParam;
        if (r.message == WM_COPYDATA) {
            data.dwData = static_cast<std::uintptr_t>(r.dwData);
            data.cbData = static_cast<DWORD>(r.data.size());
            data.lpData = r.data.empty() ? nullptr : r.data.data();
            lParam = reinterpret_cast<LPARAM>(&data);
        }
        result = window->WindowProc(r.message, r.wParam, lParam);
        ran = 1;
    }
    Answer(in, r, ran, result);
}

void OnIncomingReady(const std::shared_ptr<Incoming>& in)
{
    bool ended = false;
    std::array<std::uint8_t, kReadBlock> block;
    for (;;) {
        const ssize_t n = recv(in->fd, block.data(), block.size(), MSG_DONTWAIT);
        if (n > 0) {
            in->buffer.insert(in->buffer.end(), block.data(), block.data() + n);
            if (in->buffer.size() > kRequestHeaderBytes + kMaxCopyDataBytes + kReadBlock) {
                ended = true; // more than one record can hold and no complete one: not our peer's
                break;
            }
            if (static_cast<std::size_t>(n) < block.size()) {
                break; // a read that took less than a block took all that had come
            }
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    while (!in->closed) {
        std::size_t length = 0;
        bool bad = false;
        std::optional<Request> request = DecodeRequest(in->buffer, &length, &bad);
        if (bad || (request && request->target != in->window)) {
            CloseIncoming(in);
            return;
        }
        if (!request) {
            break;
        }
        in->buffer.erase(in->buffer.begin(), in->buffer.begin() + static_cast<std::ptrdiff_t>(length));
        RunRequest(in, *request);
    }
    if (ended) {
        CloseIncoming(in);
    }
}

void OnListenReady(HWND hwnd)
{
    for (;;) {
        int listenFd = -1;
        {
            std::lock_guard lock(g_lock);
            auto it = g_entries.find(hwnd);
            if (it == g_entries.end()) {
                return;
            }
            listenFd = it->second.listenFd;
        }
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        if (!PeerIsSameUser(fd)) {
            close(fd);
            continue;
        }
        auto in = std::make_shared<Incoming>();
        in->fd = fd;
        in->window = hwnd;
        {
            std::lock_guard lock(g_lock);
            g_entries[hwnd].incoming.push_back(in);
        }
        WatchDescriptor(fd, [in] { OnIncomingReady(in); });
    }
}

void SetError(std::string* error, std::string text)
{
    if (error != nullptr) {
        *error = std::move(text);
    }
}

HWND RandomHandle()
{
    std::array<std::uint8_t, 4> bytes{};
    if (!RandomBytes(bytes)) {
        return 0;
    }
    return kFirstHandle + (LoadLe32(bytes.data()) % (kLastHandle - kFirstHandle + 1));
}

} // namespace

HWND Publish(Window* window, const std::string& className, std::vector<UINT> fromOutside, std::string* error)
{
    if (!IsValidClassName(className)) {
        SetError(error, "a published window's class name is 1-48 letters, digits, '_' or '-'");
        return 0;
    }
    const std::optional<std::filesystem::path> folder = UserRuntimeFolder();
    if (!folder) {
        SetError(error, "no private runtime folder: XDG_RUNTIME_DIR must name a folder of this user with mode 0700 "
                        "(when unset, one is made in the temporary folder)");
        return 0;
    }
    RemoveStaleSockets();
    for (int attempt = 0; attempt < 64; ++attempt) {
        const HWND hwnd = RandomHandle();
        if (hwnd == 0) {
            SetError(error, "the system's random source failed");
            return 0;
        }
        if (MessageSystem::Instance().Lookup(hwnd) != nullptr || SocketPathOf(hwnd)) {
            continue;
        }
        // The socket is bound and listening under a name no window has before it takes the
        // window's: a socket under a window's name that refuses a connect is then always one whose
        // process is gone, which a start of another process may remove.
        const std::filesystem::path path = *folder / SocketName(hwnd, className);
        const std::filesystem::path making = *folder / ("." + SocketName(hwnd, className));
        sockaddr_un address{};
        if (!FillAddress(making, &address)) {
            SetError(error, "the runtime folder's path is too long for a socket: " + SystemPath(path));
            return 0;
        }
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            SetError(error, std::string("socket: ") + std::strerror(errno));
            return 0;
        }
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const int err = errno;
            close(fd);
            if (err == EADDRINUSE) {
                continue;
            }
            SetError(error, "bind " + SystemPath(making) + ": " + std::strerror(err));
            return 0;
        }
        chmod(making.c_str(), 0600);
        if (listen(fd, 16) != 0) {
            const int err = errno;
            close(fd);
            unlink(making.c_str());
            SetError(error, std::string("listen: ") + std::strerror(err));
            return 0;
        }
        const int linked = link(making.c_str(), path.c_str());
        const int err = errno;
        unlink(making.c_str());
        if (linked != 0) {
            close(fd);
            if (err == EEXIST) {
                continue;
            }
            SetError(error, "link " + SystemPath(path) + ": " + std::strerror(err));
            return 0;
        }
        MessageSystem::Instance().Register(window, hwnd);
        {
            std::lock_guard lock(g_lock);
            Entry entry;
            entry.owner = ::GetCurrentThreadId();
            entry.listenFd = fd;
            entry.path = path;
            entry.className = className;
            entry.fromOutside = std::move(fromOutside);
            g_entries[hwnd] = std::move(entry);
        }
        WatchDescriptor(fd, [hwnd] { OnListenReady(hwnd); });
        return hwnd;
    }
    SetError(error, "no free published window handle");
    return 0;
}

void Unpublish(HWND hwnd)
{
    Entry entry;
    {
        std::lock_guard lock(g_lock);
        auto it = g_entries.find(hwnd);
        if (it == g_entries.end()) {
            return;
        }
        entry = std::move(it->second);
        g_entries.erase(it);
    }
    UnwatchDescriptor(entry.listenFd);
    close(entry.listenFd);
    unlink(entry.path.c_str());
    for (const std::shared_ptr<Incoming>& in : entry.incoming) {
        if (!in->closed) {
            in->closed = true;
            UnwatchDescriptor(in->fd);
            close(in->fd);
        }
    }
    ForgetIdle(hwnd);
}

void UnpublishThread(DWORD threadId)
{
    std::vector<HWND> own;
    {
        std::lock_guard lock(g_lock);
        for (const auto& [hwnd, entry] : g_entries) {
            if (entry.owner == threadId) {
                own.push_back(hwnd);
            }
        }
    }
    for (HWND hwnd : own) {
        Unpublish(hwnd);
    }
}

bool IsPublishedHere(HWND hwnd)
{
    std::lock_guard lock(g_lock);
    return g_entries.count(hwnd) != 0;
}

BOOL Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        return FALSE; // its bytes belong to the sender for the length of a call, so it is only sent
    }
    Request r;
    r.kind = kKindPost;
    r.message = message;
    r.target = hwnd;
    r.wParam = wParam;
    r.lParam = lParam;
    const int fd = WriteRequest(hwnd, EncodeRequest(r), NowMs() + kWriteWaitMs);
    if (fd < 0) {
        return FALSE;
    }
    GiveBack(hwnd, fd);
    return TRUE;
}

BOOL Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Millis timeoutMs, LRESULT* result)
{
    Request r;
    r.kind = kKindSend;
    r.message = message;
    r.target = hwnd;
    r.wParam = wParam;
    r.lParam = lParam;
    r.serial = g_nextSerial.fetch_add(1);
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data == nullptr || data->cbData > kMaxCopyDataBytes || (data->cbData > 0 && data->lpData == nullptr)) {
            return FALSE;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(data->lpData);
        r.dwData = data->dwData;
        r.data.assign(bytes, bytes + data->cbData);
        r.lParam = 0;
    }
    const Millis deadline = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
    const int fd = WriteRequest(hwnd, EncodeRequest(r), deadline);
    if (fd < 0) {
        return FALSE;
    }
    std::array<std::uint8_t, kReplyBytes> reply{};
    if (!ReadExactly(fd, reply.data(), reply.size(), deadline)) {
        close(fd); // an answer that comes later must not meet the next call
        return FALSE;
    }
    if (LoadLe32(reply.data()) != kReplyMagic || LoadLe32(reply.data() + 4) != kReplyBytes ||
        LoadLe64(reply.data() + 8) != r.serial) {
        close(fd);
        return FALSE;
    }
    GiveBack(hwnd, fd);
    if (LoadLe32(reply.data() + 16) != 1) {
        return FALSE;
    }
    if (result != nullptr) {
        *result = static_cast<LRESULT>(LoadLe64(reply.data() + 24));
    }
    return TRUE;
}

bool IsAlive(HWND hwnd)
{
    if (!AlwaysRemote() && IsPublishedHere(hwnd)) {
        return true;
    }
    // A connection is made each time: an idle one says nothing of whether its peer still stands.
    const int fd = ConnectTo(hwnd);
    if (fd < 0) {
        return false;
    }
    GiveBack(hwnd, fd);
    return true;
}

HWND Find(const std::string& className)
{
    if (!IsValidClassName(className)) {
        return 0;
    }
    {
        std::lock_guard lock(g_lock);
        for (const auto& [hwnd, entry] : g_entries) {
            if (entry.className == className) {
                return hwnd;
            }
        }
    }
    for (const Listed& entry : ListSockets()) {
        if (entry.className == className && IsAlive(entry.hwnd)) {
            return entry.hwnd;
        }
    }
    return 0;
}

void SetAlwaysRemoteForTesting(bool on)
{
    g_alwaysRemote = on;
}

bool AlwaysRemote()
{
    return g_alwaysRemote.load();
}

} // namespace platform::published
