// XvfbServer: a private X server for tests that need a real window. Start picks a free display
// number itself (Xvfb -displayfd) and waits until the server is ready; the destructor stops it.
// A test that cannot start its server ends through MRVT_LACKING (TestNeeds.h).
#pragma once

#include <string>

namespace testsupport {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts Xvfb with one screen of width x height x 24 and sets DISPLAY for this process.
    // False, with *error set, when the server could not be started.
    bool Start(int width, int height, std::string* error);
    void Stop();

    // ":N" once started.
    const std::string& Display() const { return display_; }

private:
    int pid_ = -1;
    std::string display_;
    std::string previousDisplay_;
    bool hadDisplay_ = false;
};

} // namespace testsupport
