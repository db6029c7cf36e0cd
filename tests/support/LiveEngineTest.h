// LiveEngineTest: a fixture for tests of the engine in its real host window, on the private X
// server of XvfbWindowTest: the SDL display, a CVelorinWnd whose engine runs the test's root object
// on the manual clock, and an SdlEventScript that plays the user at the window.
// Main (test) thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/CVelorinWnd.h"
#include "platform/Clock.h"
#include "platform/sdl/SdlHostWindow.h"
#include "tests/support/SdlEventScript.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/XvfbWindowTest.h"

namespace testsupport {

class LiveEngineTest : public XvfbWindowTest {
protected:
    // Opens the window (title in GBK, width x height) on the SDL display and starts its engine with
    // root. False, with a failure recorded, when either cannot be done.
    bool StartLive(const char* title, int width, int height, std::unique_ptr<RectObject> root);
    // The window goes, and the null display comes back.
    void TearDown() override;

    platform::SdlHostWindow& Sdl() { return static_cast<platform::SdlHostWindow&>(*window_->GetHostWindow()); }
    // Lets the loop read the events and run the engine's ticks for ms of the manual clock.
    void Run(platform::Millis ms);
    // The picture the window shows, read back: width x height words 0xAARRGGBB.
    std::vector<std::uint32_t> Screen();

    TempProgramFolder folder_; // the engine's run log goes here
    platform::ManualClock clock_;
    std::unique_ptr<CVelorinWnd> window_;
    std::unique_ptr<SdlEventScript> script_;
};

} // namespace testsupport
