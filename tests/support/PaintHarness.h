// A headless engine with the resource module and the GDI paint module loaded, a host window with
// a client size and a presenter bound to it, for the paint module's tests and benchmark. Images
// are registered as memory resources under their names.
// User-interface (test) thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ResourceModule.h"
#include "engine/render/GdiPaintModule.h"
#include "engine/render/pps/ImageRecord.h"
#include "platform/Presenter.h"
#include "platform/Window.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/TempProgramFolder.h"

class PaintHarness {
public:
    // presenter: bound to the host window before the paint module loads (null: none).
    explicit PaintHarness(platform::Presenter* presenter = nullptr, int clientWidth = 100, int clientHeight = 100);
    ~PaintHarness();
    PaintHarness(const PaintHarness&) = delete;
    PaintHarness& operator=(const PaintHarness&) = delete;

    HeadlessEngine& Engine() { return engine_; }
    GameCore& Core() { return engine_.Core(); }
    ResourceModule& Resources() { return *resources_; }
    GdiPaintModule& Paint() { return *paint_; }
    HWND Window() const { return window_.GetSafeHwnd(); }
    const TempProgramFolder& Folder() const { return folder_; }

    // Registers the bytes as the file `fileName` ("card.png" is found as "card").
    void AddFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes);
    // The update region of the host window, empty when nothing is invalid.
    RECT UpdateRect() const;

private:
    TempProgramFolder folder_;
    platform::Window window_;
    HeadlessEngine engine_;
    ResourceModule* resources_ = nullptr;
    GdiPaintModule* paint_ = nullptr;
};

// A w x h single-frame 32-bit image with alpha, every pixel `argb`.
ImageRecord SolidImage(int width, int height, std::uint32_t argb);
// A w x h single-frame 32-bit image with the image flags (kImageAlpha, kImageColourKey or none),
// pixel (x, y) being argb(x, y).
ImageRecord PatternImage(int width, int height, std::uint32_t flags,
                         const std::function<std::uint32_t(int, int)>& argb);
// A view of the whole of one frame of the record, as bound to it now, without a matte.
ImageView WholeView(ImageRecord& record, int frame = 0);
