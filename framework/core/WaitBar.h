// WaitBar: the wait dialog's moving bar. Six bands of colour fade from the foreground colour (band
// 3) towards the background one, one step each way; every tick of its timer the six colours move
// one band to the right, so the dark band runs along the bar. It is painted full height: the
// background first, then the six bands, each a sixth of the width, the last one to the right edge.
//
// Communication thread (the wait dialog's); Paint runs on whichever thread draws the picture.
#pragma once

#include <array>
#include <cstdint>

#include "platform/WinTypes.h"

class WaitBar {
public:
    static constexpr int kBands = 6;
    static constexpr int kForegroundBand = 3;
    // The timer of the dialog's window that moves the bands.
    static constexpr UINT kTimerId = 1;
    using Bands = std::array<COLORREF, kBands>;

    // Bands 2, 1, 0 are each one step from the band to their right, bands 4 and 5 one step from
    // the band to their left; the step per channel is (foreground - background) / 3, truncated,
    // and a step never goes past the background's channel.
    void SetColors(COLORREF foreground, COLORREF background);
    // Sets (again) the timer that moves the bands every ms on the window; Stop kills it.
    void Start(HWND window, UINT ms);
    void Stop(HWND window);
    // The timer's tick: band 5's colour goes to band 0, every other one band to the right.
    void Rotate();

    const Bands& GetBands() const { return bands_; }
    COLORREF GetBackground() const { return background_; }
    COLORREF GetForeground() const { return foreground_; }

    // Paints a bar of bands over the rectangle of a picture of width x height words 0xAARRGGBB
    // (rows top down), clipped to the picture.
    static void Paint(const Bands& bands, COLORREF background, const RECT& rect, std::uint32_t* pixels, int width,
                      int height);

private:
    Bands bands_{};
    COLORREF foreground_ = 0;
    COLORREF background_ = RGB(255, 255, 255);
};
