/*
 * Answers HTTP requests from a map of pages held in memory. A serving thread accepts connections
 * and gives each a thread of its own, which reads one request, records it, answers and ends. The
 * pages, the recorded requests and the stop flag are shared under one mutex; the destructor sets
 * the flag, wakes the stalled connections and joins all the threads.
 */
#include "tests/support/LoopbackWebServer.h"

#include <memory>
#include <utility>

namespace testsupport {

LoopbackWebServer::LoopbackWebServer()
{
    thread_ = std::thread([this] { Serve(); });
}

LoopbackWebServer::~LoopbackWebServer()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    stopped_.notify_all();
    // The serving thread is joined first: only it adds to connections_, so the list no longer
    // changes while the loop below goes through it.
    thread_.join();
    for (std::thread& connection : connections_) {
        connection.join();
    }
}

std::string LoopbackWebServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(Port()) + path;
}

void LoopbackWebServer::Put(const std::string& path, std::string body, std::string type)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pages_[path] = {std::move(body), std::move(type), {}};
}

void LoopbackWebServer::PutRedirect(const std::string& path, std::string location)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pages_[path] = {"moved", "text/plain", std::move(location)};
}

std::vector<std::string> LoopbackWebServer::Requests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void LoopbackWebServer::Serve()
{
    while (!Stopping()) {
        // The short wait lets the loop see stop_ soon: an idle server checks it about every 50 ms.
        std::shared_ptr<LoopbackStream> stream = listener_.Accept(50);
        if (stream) {
            connections_.emplace_back([this, stream] { Answer(*stream); });
        }
    }
}

bool LoopbackWebServer::Stopping()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
}

void LoopbackWebServer::Answer(LoopbackStream& stream)
{
    std::string head;
    if (!stream.ReadUntil("\r\n\r\n", &head)) {
        return;
    }
    const std::string line = head.substr(0, head.find("\r\n"));
    std::string body;
    const std::size_t length = head.find("Content-Length: ");
    if (length != std::string::npos) {
        Bytes data;
        // 16 is the length of "Content-Length: ", and stoul stops at the line end after the
        // digits.
        stream.ReadExactly(std::stoul(head.substr(length + 16)), &data);
        body = ToText(data);
    }
    {
        // Recorded before any answer goes out, so a client that has its reply finds its request in
        // Requests.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(line + (body.empty() ? "" : " " + body));
    }
    // In "GET /a.htm HTTP/1.1" the spaces are at 3 and 10, so this takes 10 - 3 - 1 = 6 characters
    // from position 4: "/a.htm".
    const std::string path = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
    if (path == "/stall") {
        std::unique_lock<std::mutex> lock(mutex_);
        stopped_.wait(lock, [this] { return stop_; });
        return;
    }
    if (path == "/endless") {
        stream.Write(std::string("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<p>"));
        const std::string block(64 * 1024, 'x');
        while (!Stopping() && stream.Write(block)) {
        }
        return;
    }
    Page page;
    bool found = false;
    {
        // The page is copied so that the lock is not held during the write, which can block while
        // the client does not read.
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = pages_.find(path);
        found = it != pages_.end();
        if (found) {
            page = it->second;
        }
    }
    if (!found) {
        stream.Write(std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
        return;
    }
    if (!page.location.empty()) {
        stream.Write("HTTP/1.1 302 Found\r\nLocation: " + page.location + "\r\nContent-Length: " +
                     std::to_string(page.body.size()) + "\r\nConnection: close\r\n\r\n" + page.body);
        stream.Close();
        return;
    }
    stream.Write("HTTP/1.1 200 OK\r\nContent-Type: " + page.type + "\r\nContent-Length: " +
                 std::to_string(page.body.size()) + "\r\nConnection: close\r\n\r\n" + page.body);
    stream.Close();
}

} // namespace testsupport
