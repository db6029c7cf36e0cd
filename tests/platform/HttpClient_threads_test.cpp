// The HTTP POST client against a one-shot server on a loopback port: the request as it arrives
// (method, path, headers, body), the status and body of the answer, and the refusals.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/HttpClient.h"
#include "platform/TcpSocket.h"
#include "tests/support/LoopbackStream.h"

namespace {

// Accepts one connection on a free loopback port, reads one request with a Content-Length body
// and answers it with the given answer bytes. Every wait has a deadline.
class OneShotServer {
public:
    // Binds to port 0, so the system picks a free port, and reads the chosen number back for
    // Port(). The socket listens before the constructor returns, so a client may connect at once,
    // even if the thread has not reached its first wait yet.
    explicit OneShotServer(std::string answer) : answer_(std::move(answer))
    {
        listener_ = platform::CreateTcpSocket();
        std::uint32_t loopback = 0;
        EXPECT_TRUE(platform::ParseDottedIpv4("127.0.0.1", &loopback));
        EXPECT_TRUE(platform::BindSocket(listener_, {loopback, 0}));
        EXPECT_TRUE(platform::ListenSocket(listener_, 1));
        platform::Ipv4Endpoint at;
        EXPECT_TRUE(platform::LocalEndpoint(listener_, &at));
        port_ = at.port;
        // Started last, because Serve() uses the listening socket that the lines above prepare.
        thread_ = std::thread([this] { Serve(); });
    }
    // Joins before closing the listener, which the thread may still be waiting on. If no client
    // ever connects, the join lasts until Serve() gives up after its 10 second wait.
    ~OneShotServer()
    {
        thread_.join();
        platform::CloseSocket(listener_);
    }
    std::uint16_t Port() const { return port_; }
    // The request as received; read after the client's call returned.
    const std::string& Request() const { return request_; }

private:
    // Runs on the server's thread: one accept, one request gathered in request_, one answer. A
    // wait that runs out ends the step it belongs to, so a silent client can't hang the test.
    void Serve()
    {
        platform::SocketPoller poller;
        if (!poller.Wait(listener_, true, false, 10000).readable) {
            return;
        }
        platform::SocketHandle client = platform::AcceptSocket(listener_, nullptr);
        if (client == platform::kInvalidSocket) {
            return;
        }
        char buffer[4096];
        // Looks at what has arrived before waiting for more; otherwise a request that came
        // complete in one read would be followed by a wait for bytes that never come.
        for (;;) {
            const std::size_t headerEnd = request_.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                const std::size_t at = request_.find("Content-Length: ");
                // 16 is the length of "Content-Length: " with its blank, so the number is parsed
                // from its first digit. A request without the header counts as having no body.
                const std::size_t length =
                    at != std::string::npos ? std::strtoul(request_.c_str() + at + 16, nullptr, 10) : 0;
                // The 4 is the blank line's "\r\n\r\n". The 10012 byte body of the first test
                // takes at least three reads of 4096 bytes before this holds.
                if (request_.size() >= headerEnd + 4 + length) {
                    break;
                }
            }
            if (!poller.Wait(client, true, false, 10000).readable) {
                break;
            }
            const long got = platform::Receive(client, buffer, sizeof buffer);
            // The client closed or the read failed: the loop ends, and the answer is still tried
            // with whatever part of the request came in.
            if (got <= 0) {
                break;
            }
            request_.append(buffer, static_cast<std::size_t>(got));
        }
        std::size_t sent = 0;
        while (sent < answer_.size()) {
            const long n = platform::Send(client, answer_.data() + sent, answer_.size() - sent);
            // Nothing was taken, for instance because the send buffer is full: wait until the
            // socket is writable and send the same rest again, as sent has not moved.
            if (n <= 0) {
                if (!poller.Wait(client, false, true, 10000).writable) {
                    break;
                }
                continue;
            }
            sent += static_cast<std::size_t>(n);
        }
        platform::ShutdownBoth(client);
        platform::CloseSocket(client);
    }

    std::string answer_;
    platform::SocketHandle listener_ = platform::kInvalidSocket;
    std::uint16_t port_ = 0;
    std::string request_;
    std::thread thread_;
};

TEST(HttpPost, TheRequestArrivesWithItsHeadersAndBodyAndTheAnswerComesBack)
{
    // The 9 bytes are "line", a line break of two and "two"; a break inside the body must come
    // back unchanged.
    OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\nline\r\ntwo");
    platform::HttpPost post;
    post.url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/img/upload?gameid=470&type=1";
    post.headers = {"Accept-Language: zh-cn", "Content-Type: multipart/form-data; boundary=B"};
    // 5 + 10000 + 7 bytes: longer than the server's buffer, and of 0xFF bytes, which are no valid
    // text, so a body that was cut or converted on its way would fail the comparison below.
    post.body = std::string("--B\r\n") + std::string(10000, '\xFF') + "\r\n--B--";
    post.connectTimeoutS = 10;
    post.transferTimeoutS = 20;
    platform::HttpAnswer answer;
    std::string error;
    ASSERT_EQ(platform::HttpPostRequest(post, &answer, &error), platform::HttpResult::Answered) << error;
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "line\r\ntwo");
    const std::string& request = server.Request();
    // rfind from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(request.rfind("POST /img/upload?gameid=470&type=1 HTTP/1.1\r\n", 0), 0u) << request.substr(0, 80);
    EXPECT_NE(request.find("\r\nAccept-Language: zh-cn\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nContent-Type: multipart/form-data; boundary=B\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nContent-Length: " + std::to_string(post.body.size()) + "\r\n"), std::string::npos);
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), post.body);
}

TEST(HttpPost, AnotherStatusIsAnAnswerWithItsCode)
{
    OneShotServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    platform::HttpPost post;
    post.url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/x";
    post.connectTimeoutS = 10;
    post.transferTimeoutS = 20;
    platform::HttpAnswer answer;
    EXPECT_EQ(platform::HttpPostRequest(post, &answer, nullptr), platform::HttpResult::Answered);
    EXPECT_EQ(answer.status, 404);
}

TEST(HttpPost, AnAnswerLongerThanTheLimitFails)
{
    // The answer is well formed and five times the limit set below, so its size is the only reason
    // to fail.
    OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n" +
                         std::string(5000, 'x'));
    platform::HttpPost post;
    post.url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/x";
    post.connectTimeoutS = 10;
    post.transferTimeoutS = 20;
    post.maxAnswerBytes = 1000;
    platform::HttpAnswer answer;
    EXPECT_EQ(platform::HttpPostRequest(post, &answer, nullptr), platform::HttpResult::Failed);
    // A part of the answer may have been stored by then, but never more than the limit.
    EXPECT_LE(answer.body.size(), 1000u);
}

// A server that takes the request and never answers: the owner that cancels gets its call back
// long before the time-outs, and a flag that stays false changes nothing.
TEST(HttpPost, ACancelledRequestEndsWithoutWaitingForItsTimeOut)
{
    const platform::SocketHandle listener = platform::CreateTcpSocket();
    std::uint32_t loopback = 0;
    ASSERT_TRUE(platform::ParseDottedIpv4("127.0.0.1", &loopback));
    ASSERT_TRUE(platform::BindSocket(listener, {loopback, 0}));
    ASSERT_TRUE(platform::ListenSocket(listener, 1)); // the connection waits in the backlog, unanswered
    platform::Ipv4Endpoint at;
    ASSERT_TRUE(platform::LocalEndpoint(listener, &at));
    platform::HttpPost post;
    post.url = "http://127.0.0.1:" + std::to_string(at.port) + "/x";
    // Far above the 300 ms after which the flag is set, and twice the 50 s checked below, so a
    // call that ignored the flag could not pass on a slow machine.
    post.connectTimeoutS = 100;
    post.transferTimeoutS = 100;
    // The flag is shared: the request, the thread and this test each hold it, so it lives as long
    // as the last of them.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    post.cancel = cancel;
    std::thread owner([cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        *cancel = true;
    });
    const auto started = std::chrono::steady_clock::now();
    // An EXPECT and not an ASSERT: returning here would destroy the thread unjoined, which ends
    // the whole program.
    EXPECT_EQ(platform::HttpPostRequest(post, nullptr, nullptr), platform::HttpResult::Failed);
    const auto waited = std::chrono::steady_clock::now() - started;
    owner.join();
    platform::CloseSocket(listener);
    EXPECT_LT(waited, std::chrono::seconds(50)) << "the request waited for its time-out";

    OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    post.url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/x";
    // A fresh flag, since the one from the first half stays true and would cancel this request as
    // well.
    post.cancel = std::make_shared<std::atomic<bool>>(false);
    platform::HttpAnswer answer;
    EXPECT_EQ(platform::HttpPostRequest(post, &answer, nullptr), platform::HttpResult::Answered);
    EXPECT_EQ(answer.body, "ok");
}

TEST(HttpPost, OtherSchemesAndAClosedPortAreRefused)
{
    platform::HttpPost post;
    // Two other schemes, an address with no scheme and an empty one. They give NoRequest with a
    // reason, while a proper address that can't be reached gives NoConnection below.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "127.0.0.1/x", ""}) {
        post.url = url;
        std::string error;
        EXPECT_EQ(platform::HttpPostRequest(post, nullptr, &error), platform::HttpResult::NoRequest) << url;
        EXPECT_FALSE(error.empty());
    }
    // A port that nobody listens on.
    const testsupport::RefusingPort refusing;
    ASSERT_NE(refusing.Port(), 0);
    post.url = "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/";
    post.connectTimeoutS = 5;
    EXPECT_EQ(platform::HttpPostRequest(post, nullptr, nullptr), platform::HttpResult::NoConnection);
}

} // namespace
