#include "tests/support/XvfbWindowTest.h"

#include <cstdlib>

#include "tests/support/TestNeeds.h"

namespace testsupport {

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;

} // namespace

std::unique_ptr<XvfbServer> XvfbWindowTest::server_;
std::string XvfbWindowTest::startError_;

void XvfbWindowTest::SetUpTestSuite()
{
    // One server for the whole program: SDL's video, once started, stays on its display, so a
    // later suite of the same program must find the same server.
    if (server_ != nullptr || !startError_.empty()) {
        return;
    }
    setenv("SDL_RENDER_DRIVER", "software", 1);
    // The software renderer draws into the X server's own framebuffer: left to itself, SDL would
    // put a window's surface on an OpenGL texture, and Mesa's software GL brings threads of its own.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    server_ = std::make_unique<XvfbServer>();
    if (!server_->Start(kScreenWidth, kScreenHeight, &startError_)) {
        server_.reset();
    }
}

void XvfbWindowTest::TearDownTestSuite()
{
    // The server stays until the program ends (see SetUpTestSuite).
}

void XvfbWindowTest::SetUp()
{
    if (server_ == nullptr) {
        MRVT_LACKING("an X server (Xvfb): " + startError_);
    }
}

} // namespace testsupport
