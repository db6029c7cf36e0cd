/*
 * Runs platform::HttpGet against servers on the loopback address and checks its result code, the
 * bytes its sink receives and the requests that reach the server. Most tests pair a scripted peer,
 * which plays one connection, with a sink that gathers the body into a Collected; the redirect
 * test uses a web server with several paths, as it needs more than one request. The call blocks
 * the test while the peer plays its part, and Join() comes before anything the peer wrote is read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/HttpGet.h"
#include "tests/support/LoopbackStream.h"
#include "tests/support/LoopbackWebServer.h"

namespace {

using testsupport::LoopbackStream;
using testsupport::ScriptedPeer;

// A server for one request: reads the request head and writes the answer.
ScriptedPeer Answering(const std::string& answer, std::string* requestHead = nullptr)
{
    // The answer is captured by value because the script outlives this call. The head goes through
    // the caller's pointer, so that string must last until the peer is joined.
    return ScriptedPeer([answer, requestHead](LoopbackStream& stream) {
        std::string head;
        // Without a complete request head nothing is answered, and the client sees the exchange
        // end.
        if (!stream.ReadUntil("\r\n\r\n", &head)) {
            return;
        }
        if (requestHead != nullptr) {
            *requestHead = head;
        }
        stream.Write(answer);
        stream.Close();
    });
}

std::string Url(std::uint16_t port, const std::string& path)
{
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

std::string Reply(const std::string& status, const std::string& body, const std::string& extraHeaders = "")
{
    // The extra headers must bring their own line ends: the "\r\n" after them is the blank line
    // that closes the head. With none given, it follows the Connection line directly.
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
           extraHeaders + "\r\n" + body;
}

struct Collected {
    std::string body;
    // Counts the sink's calls, which tells a sink that was never called from one that got an empty
    // body.
    int pieces = 0;
};

// The sink keeps only the pointer, so the Collected must outlive the transfer. Returning true asks
// for more; a false would stop it.
platform::HttpBodySink Collect(Collected* out)
{
    return [out](const std::uint8_t* data, std::size_t length) {
        out->body.append(reinterpret_cast<const char*>(data), length);
        ++out->pieces;
        return true;
    };
}

TEST(HttpClientTest, FetchesTheBodyOfAnHttpPage)
{
    std::string head;
    ScriptedPeer server = Answering(Reply("200 OK", "<notify>hello"), &head);
    Collected got;
    std::string error;
    EXPECT_EQ(platform::HttpGet(Url(server.Port(), "//notify/game/7.txt"), Collect(&got), {}, &error),
              platform::HttpGetResult::kDone)
        << error;
    server.Join();
    EXPECT_EQ(got.body, "<notify>hello");
    // The doubled slash must reach the server as written, not folded into one.
    EXPECT_EQ(head.rfind("GET //notify/game/7.txt HTTP/1.1\r\n", 0), 0u) << head;
}

TEST(HttpClientTest, OnlyHttpAndHttpsAreFetched)
{
    // "httpx" shows that the scheme is compared whole and not by its first letters; two entries
    // have no scheme at all.
    for (const char* url :
         {"ftp://127.0.0.1/x", "file:///etc/passwd", "notify/game/1.txt", "", "httpx://a/b", "gopher://127.0.0.1/"}) {
        Collected got;
        EXPECT_EQ(platform::HttpGet(url, Collect(&got)), platform::HttpGetResult::kRefusedUrl) << url;
        EXPECT_EQ(got.pieces, 0) << url;
    }
}

// Redirects are followed one by one, each judged before anything goes to it: a POST goes on as a
// GET after a 302, a chain longer than the limit fails, and one the caller refuses ends there.
TEST(HttpClientTest, RedirectsAreFollowedOnlyWhereTheCallerAllows)
{
    testsupport::LoopbackWebServer server;
    server.Put("/thanks", "done");
    server.PutRedirect("/form", "/thanks");
    server.PutRedirect("/loop", "/loop");
    server.PutRedirect("/away", "/elsewhere");
    server.Put("/elsewhere", "not to be read");

    Collected got;
    platform::HttpGetOptions post;
    post.post = true;
    post.postData = "a=1";
    std::string error;
    EXPECT_EQ(platform::HttpGet(server.Url("/form"), Collect(&got), post, &error), platform::HttpGetResult::kDone)
        << error;
    EXPECT_EQ(got.body, "done") << "the redirect's own body is nobody's page";

    platform::HttpGetOptions limited;
    // Three redirects allowed means four requests for /loop, the first and three followed, as the
    // request list below shows.
    limited.maxRedirects = 3;
    EXPECT_EQ(platform::HttpGet(server.Url("/loop"), Collect(&got), limited), platform::HttpGetResult::kFailed);

    std::vector<std::string> judged;
    platform::HttpGetOptions judging;
    // Gets the address already resolved: the server sends "/elsewhere" and the full address is
    // what is judged. Refusing it gives kRefusedUrl, and no request for it appears in the list
    // below.
    judging.mayFollow = [&judged](const std::string& url) {
        judged.push_back(url);
        return url.find("/elsewhere") == std::string::npos;
    };
    EXPECT_EQ(platform::HttpGet(server.Url("/away"), Collect(&got), judging, &error),
              platform::HttpGetResult::kRefusedUrl);
    EXPECT_EQ(judged, std::vector<std::string>{server.Url("/elsewhere")});

    const std::vector<std::string> requests = server.Requests();
    EXPECT_EQ(requests, (std::vector<std::string>{"POST /form HTTP/1.1 a=1", "GET /thanks HTTP/1.1",
                                                  "GET /loop HTTP/1.1", "GET /loop HTTP/1.1", "GET /loop HTTP/1.1",
                                                  "GET /loop HTTP/1.1", "GET /away HTTP/1.1"}));
}

TEST(HttpClientTest, AnErrorStatusOrARedirectToAnotherSchemeFails)
{
    struct Case {
        std::string answer;
        const char* why;
    };
    const std::vector<Case> cases = {
        {Reply("404 Not Found", "<notify>missing"), "an error status delivers no body"},
        {Reply("500 Server Error", "<notify>broken"), "a server error"},
        {Reply("302 Found", "", "Location: file:///etc/passwd\r\n"), "a redirect to a local file"},
        {Reply("302 Found", "", "Location: ftp://127.0.0.1/x\r\n"), "a redirect to ftp"},
        // A redirect is told by its status; one that names no address leads nowhere: neither its
        // own body nor an empty page is the page.
        {Reply("302 Found", "<p>moved</p>", "Location:\r\n"), "a redirect to a blank address"},
        {Reply("301 Moved Permanently", "<p>moved</p>", "Location:    \r\n"), "a redirect to blanks"},
        {Reply("303 See Other", "<p>moved</p>"), "a redirect with no address"},
        {Reply("307 Temporary Redirect", "<p>moved</p>", "Location: \r\nLocation: \r\n"), "two blank ones"},
    };
    for (const Case& c : cases) {
        // A new peer for each case, since one answers a single request.
        ScriptedPeer server = Answering(c.answer);
        Collected got;
        std::string error;
        EXPECT_EQ(platform::HttpGet(Url(server.Port(), "/n.txt"), Collect(&got), {}, &error),
                  platform::HttpGetResult::kFailed)
            << c.why;
        server.Join();
        EXPECT_EQ(got.body, "") << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
}

TEST(HttpClientTest, TheReaderOrTheCancelFlagStopsTheTransfer)
{
    {
        ScriptedPeer server = Answering(Reply("200 OK", std::string(100000, 'x')));
        int pieces = 0;
        // Returns false on the first piece of a 100000 byte body; the count must then stay at 1,
        // so nothing is delivered after the refusal.
        const auto stopAtFirst = [&pieces](const std::uint8_t*, std::size_t) {
            ++pieces;
            return false;
        };
        EXPECT_EQ(platform::HttpGet(Url(server.Port(), "/big"), stopAtFirst), platform::HttpGetResult::kStopped);
        server.Join();
        EXPECT_EQ(pieces, 1);
    }
    {
        // The server sends the head and part of the body, then nothing: the cancel flag ends the wait.
        std::atomic<bool> cancel{false};
        // Promises 1000 bytes and sends 8, then holds the connection open. Closing it would end
        // the transfer by itself and prove nothing about the flag.
        ScriptedPeer server([](LoopbackStream& stream) {
            std::string head;
            stream.ReadUntil("\r\n\r\n", &head);
            stream.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<notify>");
            stream.WaitEnd();
        });
        platform::HttpGetOptions options;
        options.cancel = &cancel;
        // Sets the flag from within the sink but returns true, so the stop can come only from the
        // flag.
        const auto cancelOnData = [&cancel](const std::uint8_t*, std::size_t) {
            cancel = true;
            return true;
        };
        EXPECT_EQ(platform::HttpGet(Url(server.Port(), "/stall"), cancelOnData, options),
                  platform::HttpGetResult::kStopped);
        server.Join();
    }
}

TEST(HttpClientTest, NoServerFails)
{
    std::uint16_t port = 0;
    {
        // Borrows a free port and gives it up at the end of the block, which leaves a port number
        // that nobody listens on.
        testsupport::LoopbackListener listener;
        port = listener.Port();
    }
    Collected got;
    std::string error;
    EXPECT_EQ(platform::HttpGet(Url(port, "/x"), Collect(&got), {}, &error), platform::HttpGetResult::kFailed);
    EXPECT_FALSE(error.empty());
}

} // namespace
