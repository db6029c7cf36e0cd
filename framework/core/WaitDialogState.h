// WaitDialogState: what the wait dialog shows, handed from the dialog's model on the communication
// thread to the window on the user-interface thread that draws it. The model publishes a whole new
// picture after each change (the text shown or hidden, the bands moved, the skin loaded) and the
// drawing window is told with one posted message, which it may also not wait for: a thread blocked
// in a request reads the picture between the slices of its wait.
//
// Any thread: Publish on the communication thread, the rest on the user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/core/WaitBar.h"
#include "platform/WinMessages.h"

// Posted to the drawing window when a new picture is there.
constexpr UINT kWaitPictureChanged = WM_APP + 1461;

struct WaitDialogPicture {
    // The skin's background bitmap as words 0xAARRGGBB, rows top down.
    struct Bitmap {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
    };

    bool shown = false;
    std::string text; // GBK
    WaitBar::Bands bands{};
    COLORREF barBackground = RGB(255, 255, 255);
    std::shared_ptr<const Bitmap> background; // null: the plain button face
    std::uint64_t generation = 0;             // new with every publish
};

class WaitDialogState {
public:
    // Keeps the picture (its generation counted on) and tells the drawing window, unless it was
    // told and has not yet looked.
    void Publish(WaitDialogPicture picture);
    // The latest picture; the drawing window may be told again from now on.
    WaitDialogPicture Snapshot();
    // The window told of new pictures (0: none).
    void SetDrawingWindow(HWND window) { drawingWindow_.store(window); }

private:
    mutable std::mutex lock_;
    WaitDialogPicture picture_;
    std::atomic<HWND> drawingWindow_{0};
    std::atomic<bool> told_{false};
};
