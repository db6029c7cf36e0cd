// A web server on loopback for the web views' tests: each path answers with the body put there;
// "/stall" answers nothing until the server ends, "/endless" sends a body that never ends, any
// other path 404. The request lines (with their bodies) are written down. Each connection is
// served on a thread of its own, so that one that never sends its request (a stray connection from
// elsewhere on the machine) holds up no other. Put and Requests from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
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

    std::uint16_t Port() const { return listener_.Port(); }
    // "http://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path) const;
    void Put(const std::string& path, std::string body, std::string type = "text/html");
    // The path answers "302 Found" to the location.
    void PutRedirect(const std::string& path, std::string location);
    // "GET /a.htm HTTP/1.1", with " " and the body after it when one came.
    std::vector<std::string> Requests();

private:
    struct Page {
        std::string body;
        std::string type;
        std::string location; // a redirect when not empty
    };
    void Serve();
    bool Stopping();
    void Answer(LoopbackStream& stream);

    LoopbackListener listener_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false; // under mutex_
    std::map<std::string, Page> pages_;
    std::vector<std::string> requests_;
    std::vector<std::thread> connections_; // the serving thread's until the end
    std::thread thread_;
};

} // namespace testsupport
