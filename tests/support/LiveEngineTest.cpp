/*
 * Opens a real host window on the SDL display, runs the engine in it on the manual clock, and
 * undoes both in TearDown.
 */
#include "tests/support/LiveEngineTest.h"

#include "platform/MessageLoop.h"
#include "platform/WindowDisplay.h"
#include "platform/WindowInput.h"

namespace testsupport {

bool LiveEngineTest::StartLive(const char* title, int width, int height, std::unique_ptr<RectObject> root)
{
    platform::ResetWindowInput();
    // Chosen before the window is created, because Sdl() casts its host window to the SDL type.
    platform::SelectDisplayBackend(platform::DisplayBackend::Sdl);
    window_ = std::make_unique<CVelorinWnd>();
    if (!window_->Create(title, 0, 0, RECT{0, 0, width, height}, nullptr)) {
        ADD_FAILURE() << "the host window did not open";
        return false;
    }
    if (window_->StartEngine(std::move(root), nullptr) == 0) {
        ADD_FAILURE() << "the engine did not start";
        return false;
    }
    // The script is made last because it needs the id of the open window.
    script_ = std::make_unique<SdlEventScript>(Sdl().WindowId());
    return true;
}

void LiveEngineTest::TearDown()
{
    // The script goes before the window it plays on.
    script_.reset();
    window_.reset();
    platform::SelectDisplayBackend(platform::DisplayBackend::Null);
    platform::ResetWindowInput();
}

void LiveEngineTest::Run(platform::Millis ms)
{
    platform::AdvanceAndPump(clock_, ms);
}

std::vector<std::uint32_t> LiveEngineTest::Screen()
{
    std::vector<std::uint32_t> pixels;
    // A failed read-back is recorded but does not stop the test here; the caller still gets the
    // vector.
    EXPECT_TRUE(Sdl().Picture().ReadBack(&pixels));
    return pixels;
}

} // namespace testsupport
