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
    stop_ = true;
    thread_.join();
}

std::string LoopbackWebServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(listener_.Port()) + path;
}

void LoopbackWebServer::Put(const std::string& path, std::string body, std::string type)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pages_[path] = {std::move(body), std::move(type)};
}

std::vector<std::string> LoopbackWebServer::Requests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void LoopbackWebServer::Serve()
{
    std::vector<std::unique_ptr<LoopbackStream>> held;
    while (!stop_) {
        std::unique_ptr<LoopbackStream> stream = listener_.Accept(50);
        if (!stream) {
            continue;
        }
        std::string head;
        if (!stream->ReadUntil("\r\n\r\n", &head)) {
            continue;
        }
        const std::string line = head.substr(0, head.find("\r\n"));
        std::string body;
        const std::size_t length = head.find("Content-Length: ");
        if (length != std::string::npos) {
            Bytes data;
            stream->ReadExactly(std::stoul(head.substr(length + 16)), &data);
            body = ToText(data);
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(line + (body.empty() ? "" : " " + body));
        }
        const std::string path = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
        if (path == "/stall") {
            held.push_back(std::move(stream));
            continue;
        }
        if (path == "/endless") {
            stream->Write(std::string("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<p>"));
            const std::string block(64 * 1024, 'x');
            while (!stop_ && stream->Write(block)) {
            }
            continue;
        }
        Page page;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto it = pages_.find(path);
            found = it != pages_.end();
            if (found) {
                page = it->second;
            }
        }
        if (!found) {
            stream->Write(std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
            continue;
        }
        stream->Write("HTTP/1.1 200 OK\r\nContent-Type: " + page.type + "\r\nContent-Length: " +
                      std::to_string(page.body.size()) + "\r\nConnection: close\r\n\r\n" + page.body);
        stream->Close();
    }
}

} // namespace testsupport
