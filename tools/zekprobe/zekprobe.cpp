// zekprobe: a command-line client of the game server built on the network library, for people and
// scripts. It connects as the framework does (the greeting block, AES on, compression off, a CRC in
// every frame), sends each request and waits for its reply, then listens for pushed messages, and
// prints one line per event. Exit status 0 when every request got its reply, 1 when one did not,
// 2 for a usage, key-file or connection problem.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "net/CProxyConnectSocket.h"
#include "net/CZekSocket.h"
#include "net/ZekKeyTable.h"
#include "net/ZekStageHeader.h"
#include "platform/AsciiText.h"
#include "platform/MessageLoop.h"

namespace {

const char kGreeting[] = "Tvwzn! Yifjx Onefcj."; // sent with its terminating zero
// The 20 characters of kGreeting and its terminating zero; a change to the text must change this
// number too.
constexpr int kGreetingLength = 21;
constexpr int kConnectSeconds = 10;
constexpr int kChunkLimit = 4000;

const char kUsage[] =
    "usage: zekprobe HOST PORT --key-file FILE [--key-index N] [--proxy KIND:HOST:PORT[:USER:PASSWORD]]\n"
    "                [--request ID[:HEXBODY]]... [--wait MS] [--listen MS]\n"
    "  KIND is socks4, socks4a, socks5 or http; the key index defaults to 2.\n"
    "  A password on the command line is visible to other users of the machine: give USER and leave\n"
    "  PASSWORD empty (KIND:HOST:PORT:USER:) to read it from the environment variable\n"
    "  ZEKPROBE_PROXY_PASSWORD instead.\n";

// Where the proxy password comes from when the command line leaves it empty.
const char kPasswordVariable[] = "ZEKPROBE_PROXY_PASSWORD";

struct Request {
    std::int32_t id = 0;
    std::vector<std::uint8_t> body;
};

// The kind stays kProxyNone unless --proxy is given, and main then connects directly.
struct Proxy {
    int kind = kProxyNone;
    std::string host;
    unsigned port = 0;
    std::string user;
    std::string password;
};

struct Options {
    std::string host;
    unsigned port = 0;
    std::string keyFile;
    std::size_t keyIndex = 2;
    Proxy proxy;
    std::vector<Request> requests;
    long waitMs = 10000;
    long listenMs = 0;
};

bool ParseNumber(const std::string& text, long min, long max, long* out)
{
    // Empty text needs its own check: strtol would return 0 with end at the terminator, which
    // looks like a valid zero.
    if (text.empty() || text.size() > 10) {
        return false;
    }
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || value < min || value > max) {
        return false;
    }
    *out = value;
    return true;
}

// Reads two digits a byte, the high one first: "1f" gives 1 * 16 + 15 = 31. Empty text is an empty
// body and succeeds. After a bad digit *out keeps the bytes read before it.
bool ParseHex(const std::string& text, std::vector<std::uint8_t>* out)
{
    // An even length is what makes text[i + 1] below a real digit position.
    if (text.size() % 2 != 0) {
        return false;
    }
    out->clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = platform::HexDigitValue(text[i]);
        int lo = platform::HexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        out->push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

// A length of zero or less gives an empty string, so a message without a body prints as "body="
// with nothing after it.
std::string Hex(const std::uint8_t* bytes, std::int32_t length)
{
    std::string out;
    if (length > 0) {
        platform::AppendHex(bytes, static_cast<std::size_t>(length), out);
    }
    return out;
}

bool ParseRequest(const std::string& text, Request* out)
{
    std::size_t colon = text.find(':');
    long id = 0;
    // Without a colon, find returns npos and substr then yields the whole text as the id. The
    // lower bound is written as a subtraction because 2147483648 does not fit a long of 32 bits.
    if (!ParseNumber(text.substr(0, colon), -2147483647L - 1, 2147483647L, &id)) {
        return false;
    }
    out->id = static_cast<std::int32_t>(id);
    // "201212:0a" gives the id 201212 and one byte, 10. A colon with nothing after it is accepted
    // and means an empty body.
    return colon == std::string::npos || ParseHex(text.substr(colon + 1), &out->body);
}

bool ParseProxy(const std::string& text, Proxy* out)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // KIND, HOST, PORT and USER end at a colon; the password is the rest and may hold colons.
    while (parts.size() < 4) {
        std::size_t colon = text.find(':', start);
        if (colon == std::string::npos) {
            break;
        }
        parts.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
    // The rest of the text is the last part, even when it is empty. "http:h:80:u:a:b" fills four
    // parts in the loop and leaves "a:b" as the password, five in all. "socks5:h:1080" gives
    // three. A user without the colon after it gives four and is refused, so an empty password has
    // to be written out as a trailing colon.
    parts.push_back(text.substr(start));
    if (parts.size() != 3 && parts.size() != 5) {
        return false;
    }
    const std::string& kind = parts[0];
    if (kind == "socks4") {
        out->kind = kProxySocks4;
    } else if (kind == "socks4a") {
        out->kind = kProxySocks4a;
    } else if (kind == "socks5") {
        out->kind = kProxySocks5;
    } else if (kind == "http") {
        out->kind = kProxyHttp;
    } else {
        return false;
    }
    long port = 0;
    if (parts[1].empty() || !ParseNumber(parts[2], 1, 65535, &port)) {
        return false;
    }
    out->host = parts[1];
    out->port = static_cast<unsigned>(port);
    if (parts.size() == 5) {
        out->user = parts[3];
        out->password = parts[4];
    }
    return true;
}

// A user with an empty password takes the password from the environment, where other users of the
// machine cannot read it. False when the variable is not set.
bool TakePasswordFromEnvironment(Proxy* proxy)
{
    // Nothing is needed without a user, which covers a run without a proxy, and a password given
    // on the command line wins over the variable.
    if (proxy->user.empty() || !proxy->password.empty()) {
        return true;
    }
    const char* password = std::getenv(kPasswordVariable);
    if (password == nullptr) {
        return false;
    }
    // A variable that is set but empty counts as set: the password stays empty and the call
    // succeeds.
    proxy->password = password;
    return true;
}

bool ParseArguments(int argc, char** argv, Options* options, std::string* error)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop does not see that argument again. The reference a
        // still names the option afterwards, since args does not change. Callers that also parse
        // the value replace the error with their own text.
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) {
                *error = a + " needs a value";
                return false;
            }
            *out = args[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--key-file") {
            if (!value(&options->keyFile)) {
                return false;
            }
        } else if (a == "--key-index") {
            if (!value(&v) || !ParseNumber(v, 0, 100000, &n)) {
                *error = "--key-index needs a number";
                return false;
            }
            options->keyIndex = static_cast<std::size_t>(n);
        } else if (a == "--proxy") {
            if (!value(&v) || !ParseProxy(v, &options->proxy)) {
                *error = "--proxy needs KIND:HOST:PORT[:USER:PASSWORD] with KIND socks4, socks4a, socks5 or http";
                return false;
            }
        } else if (a == "--request") {
            Request r;
            if (!value(&v) || !ParseRequest(v, &r)) {
                *error = "--request needs ID[:HEXBODY]";
                return false;
            }
            options->requests.push_back(std::move(r));
        } else if (a == "--wait") {
            if (!value(&v) || !ParseNumber(v, 0, 86400000, &options->waitMs)) {
                *error = "--wait needs milliseconds";
                return false;
            }
        } else if (a == "--listen") {
            if (!value(&v) || !ParseNumber(v, 0, 86400000, &options->listenMs)) {
                *error = "--listen needs milliseconds";
                return false;
            }
        } else if (a.rfind("--", 0) == 0) {
            *error = "unknown option " + a;
            return false;
        } else {
            positional.push_back(a);
        }
    }
    long port = 0;
    // Checked after the loop, so HOST and PORT may stand before, between or after the options.
    if (positional.size() != 2 || positional[0].empty() || !ParseNumber(positional[1], 1, 65535, &port)) {
        *error = "HOST and PORT are needed";
        return false;
    }
    if (options->keyFile.empty()) {
        *error = "--key-file is needed";
        return false;
    }
    if (!TakePasswordFromEnvironment(&options->proxy)) {
        *error = std::string("--proxy names a user without a password, and ") + kPasswordVariable + " is not set";
        return false;
    }
    options->host = positional[0];
    options->port = static_cast<unsigned>(port);
    return true;
}

void Line(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    // Flushed after each line, so that a script reading through a pipe gets an event when it
    // happens and not when the buffer fills.
    std::fflush(stdout);
}

// Prints a notify message and frees its records. True for the closed status.
bool PrintNotification(const MSG& msg)
{
    // The two parameters carry heap records that the receiver owns. Both are wrapped before the
    // first return, so each path frees them, also when only one is there. A notify message must
    // therefore pass through here exactly once: skipping it leaks the records, and a second pass
    // would free them twice.
    std::unique_ptr<ZekEnvelope> envelope(reinterpret_cast<ZekEnvelope*>(msg.wParam));
    std::unique_ptr<ZekMessage> message(reinterpret_cast<ZekMessage*>(msg.lParam));
    if (!envelope || !message) {
        return false;
    }
    // Status messages carry no message serial; everything else came from the server.
    if (envelope->messageSerial == 0 && message->header.id == kZekStatusClosed) {
        Line("status closed");
        return true;
    }
    // An error status does not count as closed, so listening goes on after it.
    if (envelope->messageSerial == 0 && message->header.id == kZekStatusError) {
        Line("status error");
    } else {
        Line("push id=" + std::to_string(message->header.id) + " body=" + Hex(message->body, message->bodyLength));
    }
    return false;
}

// Prints what has arrived. True once the connection has closed.
bool DrainNotifications()
{
    bool closed = false;
    MSG msg{};
    while (PeekMessage(&msg, PM_REMOVE)) {
        if (msg.message == kZekNotifyMessage) {
            // The call stands first because || would skip it once closed is true, and the
            // remaining messages would be neither printed nor freed.
            closed = PrintNotification(msg) || closed;
        }
    }
    return closed;
}

// Receives for ms; nothing can come after the connection has closed, so that ends it too.
void Listen(long ms, bool closed)
{
    // The drain comes first in the condition, so that waiting messages are printed even when there
    // is no time to listen or the connection has closed.
    if (DrainNotifications() || closed || ms <= 0) {
        return;
    }
    // The timer belongs to the thread, not to a window, and is known by the returned id, which
    // WM_TIMER brings back in wParam. It is not restarted by messages, so ms limits the whole
    // listening time and not the pause between two pushes.
    UINT timer = SetTimer(0, 0, static_cast<UINT>(ms));
    MSG msg{};
    while (GetMessage(&msg)) {
        if (msg.message == kZekNotifyMessage) {
            if (PrintNotification(msg)) {
                break;
            }
        } else if (msg.message == WM_TIMER && msg.wParam == timer) {
            break;
        }
    }
    KillTimer(0, timer);
    // Takes what was queued behind the closed status or the timer, which the loop left unread.
    DrainNotifications();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!ParseArguments(argc, argv, &options, &error)) {
        std::fprintf(stderr, "zekprobe: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    ZekKeyTable keys;
    if (!keys.Load(options.keyFile, error)) {
        std::fprintf(stderr, "zekprobe: %s\n", error.c_str());
        return 2;
    }
    const std::uint8_t* key = keys.Entry(options.keyIndex);
    if (key == nullptr) {
        std::fprintf(stderr, "zekprobe: the key file has no entry %zu\n", options.keyIndex);
        return 2;
    }

    MSG none{};
    PeekMessage(&none, 0); // the thread's queue exists before the network thread posts to it
    // Both ways of connecting get this thread's id, and the notifications are read from this same
    // thread's queue by DrainNotifications and Listen.
    const DWORD self = GetCurrentThreadId();
    CZekSocket socket(key, 128, kZekMethodAes, 0, 1, kChunkLimit);
    CProxyConnectSocket tunnel;
    int connected = 0;
    if (options.proxy.kind == kProxyNone) {
        connected = socket.Connect(options.host.c_str(), options.port, kConnectSeconds, 0, self, 0, kGreeting,
                                   kGreetingLength, 10000, 0);
    } else {
        const Proxy& p = options.proxy;
        // The proxy is asked for the server's host and port first. Only when that succeeds does
        // socket take over the tunnel's handle, with the same greeting as on a direct connection.
        connected = tunnel.ConnectThroughProxy(options.host, options.port, p.kind, p.host, p.port, p.user.c_str(),
                                               p.password.c_str(), kConnectSeconds, 1) &&
                    socket.Attach(tunnel.Handle(), 0, self, 0, kGreeting, kGreetingLength, 10000, nullptr, 0, 5);
    }
    if (!connected) {
        std::fprintf(stderr, "zekprobe: cannot connect to %s:%u\n", options.host.c_str(), options.port);
        return 2;
    }

    bool allAnswered = true;
    bool closed = false;
    // Requests go out one at a time, in the order of the command line: the next waits until this
    // one is answered or has failed. A failure is remembered for the exit status but does not stop
    // the rest.
    for (const Request& r : options.requests) {
        ZekEnvelope envelope;
        envelope.socket = socket.GetSocket();
        envelope.replyExpected = 1;
        ZekMessage request;
        request.header.id = r.id;
        request.SetBody(r.body.data(), static_cast<std::int32_t>(r.body.size()));
        ZekMessage reply;
        int timedOut = 0;
        if (socket.SendRequest(envelope, request, &reply, &timedOut, static_cast<DWORD>(options.waitMs), 0, 0, 1,
                               nullptr, 0)) {
            // The result printed is the id field of the reply's header; the id printed first is
            // that of the request.
            Line("reply " + std::to_string(r.id) + " result=" + std::to_string(reply.header.id) +
                 " body=" + Hex(reply.body, reply.bodyLength));
        } else {
            Line("reply " + std::to_string(r.id) + " failed timed-out=" + std::to_string(timedOut ? 1 : 0));
            allAnswered = false;
        }
        // Prints the pushes that came in during the request before the next one starts. The call
        // stands before || so that it runs even after the connection has closed.
        closed = DrainNotifications() || closed;
    }
    // The closed status may already have been taken from the queue above and would not be seen
    // again. Passing it on keeps Listen from waiting the full time on a dead connection.
    Listen(options.listenMs, closed);
    socket.Close();
    tunnel.Close();
    // Messages that were posted up to the close still hold their records, so they are printed and
    // freed before the end.
    DrainNotifications();
    // Only missing replies make the status 1; a connection that closed after the last reply does
    // not.
    return allAnswered ? 0 : 1;
}
