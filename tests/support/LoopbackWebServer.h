// A web server on loopback for the web views' tests: each path answers with the body put there;
// "/stall" answers nothing until the server ends, "/endless" sends a body that never ends, any
// other path 404. The request lines (with their bodies) are written down. One thread of its own;
// Put and Requests from any thread.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LoopbackStream.h"

namespace testsupport {

class LoopbackWebServer {
public:
    LoopbackWebServer();
    ~LoopbackWebServer();
    LoopbackWebServer(const LoopbackWebServer&) = delete;
    LoopbackWebServer& operator=(const LoopbackWebServer&) = delete;

    // "http://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path) const;
    void Put(const std::string& path, std::string body, std::string type = "text/html");
    // "GET /a.htm HTTP/1.1", with " " and the body after it when one came.
    std::vector<std::string> Requests();

private:
    struct Page {
        std::string body;
        std::string type;
    };
    void Serve();

    LoopbackListener listener_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::map<std::string, Page> pages_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

} // namespace testsupport
