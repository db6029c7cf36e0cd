/*
 * Sets up a window, an engine core and two modules for paint tests, and makes small images for
 * them. Setup goes from the window through the presenter and the core to the modules; teardown
 * unloads the modules first, while the window and its presenter are still there. The image helpers
 * fill a record from a function of the pixel position, and a view then points at such a record.
 */
#include "tests/support/PaintHarness.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/WindowDisplay.h"

PaintHarness::PaintHarness(platform::Presenter* presenter, int clientWidth, int clientHeight)
{
    if (!window_.Create()) {
        ADD_FAILURE() << "the host window could not be made";
    }
    platform::SetWindowClientSize(Window(), clientWidth, clientHeight);
    if (presenter != nullptr) {
        platform::BindPresenter(Window(), presenter);
    }
    Core().Init(Window());
    // The engine is given ownership of both modules; the members only refer to them, for use until
    // UnloadAll.
    resources_ = engine_.Load(std::make_unique<ResourceModule>(), true, true);
    paint_ = engine_.Load(std::make_unique<GdiPaintModule>(), true, true);
}

PaintHarness::~PaintHarness()
{
    Core().UnloadAll();
    platform::BindPresenter(Window(), nullptr);
    window_.Destroy();
}

void PaintHarness::AddFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes)
{
    resources_->RegisterMemory(fileName, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

RECT PaintHarness::UpdateRect() const
{
    RECT r{};
    // FALSE asks without erasing the background, and the call leaves the invalid region as it was.
    if (!GetUpdateRect(Window(), &r, FALSE)) {
        return RECT{};
    }
    return r;
}

ImageRecord SolidImage(int width, int height, std::uint32_t argb)
{
    return PatternImage(width, height, kImageAlpha, [argb](int, int) { return argb; });
}

ImageRecord PatternImage(int width, int height, std::uint32_t flags, const std::function<std::uint32_t(int, int)>& argb)
{
    ImageRecord r;
    r.width = static_cast<std::uint16_t>(width);
    r.height = static_cast<std::uint16_t>(height);
    r.frameCount = 1;
    r.flags = flags;
    r.dataSize = static_cast<std::uint32_t>(width * height * 4);
    r.pixels = std::make_unique<std::uint8_t[]>(r.dataSize);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = argb(x, y);
            // Rows follow one another without padding: in an image 3 pixels wide, pixel (1, 1)
            // starts at byte (1 * 3 + 1) * 4 = 16.
            std::memcpy(r.pixels.get() + (static_cast<std::size_t>(y) * width + x) * 4, &pixel, 4);
        }
    }
    return r;
}

ImageView WholeView(ImageRecord& record, int frame)
{
    ImageView view;
    view.serial = record.serial;
    // The view points at the caller's record, which must therefore outlive it and stay in place.
    view.record = &record;
    view.width = record.width;
    view.height = record.height;
    view.currentFrame = frame;
    view.keyColour = kNoMatte;
    return view;
}
