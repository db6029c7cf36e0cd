/*
 * Works out the bar's six colours and draws them into a pixel buffer that the caller owns.
 * SetColors fills the bands outwards from the foreground band, and Rotate then shifts them in
 * place. Paint touches no member: it draws whatever copy of the bands it is handed, so it needs no
 * lock on the object. Start and Stop just run the window's timer; the bands move when Rotate is
 * called.
 */
#include "framework/core/WaitBar.h"

#include <algorithm>

#include "platform/MessageLoop.h"

namespace {

// One step from a channel towards the background's, never past it.
BYTE StepChannel(int channel, int step, int background)
{
    // The step is subtracted, so a negative one brightens. With foreground 0 and background 200
    // the step is -66, and the channel runs 0, 66, 132, 198.
    int next = channel - step;
    if (step < 0) {
        next = std::min(next, background);
    } else if (step > 0) {
        next = std::max(next, background);
    }
    return static_cast<BYTE>(std::clamp(next, 0, 255));
}

struct Steps {
    int red = 0;
    int green = 0;
    int blue = 0;
};

COLORREF StepColour(COLORREF colour, const Steps& steps, COLORREF background)
{
    return RGB(StepChannel(GetRValue(colour), steps.red, GetRValue(background)),
               StepChannel(GetGValue(colour), steps.green, GetGValue(background)),
               StepChannel(GetBValue(colour), steps.blue, GetBValue(background)));
}

// A COLORREF (0x00BBGGRR) as a picture word 0xAARRGGBB.
std::uint32_t PictureWord(COLORREF colour)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

void FillRect(std::uint32_t* pixels, int width, int height, int left, int top, int right, int bottom,
              std::uint32_t word)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    for (int y = top; y < bottom; ++y) {
        // A rectangle wholly left of the picture ends with right below left; the max turns that
        // into an empty range instead of a backward one.
        std::fill(pixels + static_cast<std::ptrdiff_t>(y) * width + left,
                  pixels + static_cast<std::ptrdiff_t>(y) * width + std::max(left, right), word);
    }
}

} // namespace

void WaitBar::SetColors(COLORREF foreground, COLORREF background)
{
    foreground_ = foreground;
    background_ = background;
    // Integer division truncates toward zero, as the steps must.
    const Steps steps{(GetRValue(foreground) - GetRValue(background)) / 3,
                      (GetGValue(foreground) - GetGValue(background)) / 3,
                      (GetBValue(foreground) - GetBValue(background)) / 3};
    bands_[kForegroundBand] = foreground;
    for (int band = kForegroundBand - 1; band >= 0; --band) {
        bands_[static_cast<std::size_t>(band)] =
            StepColour(bands_[static_cast<std::size_t>(band) + 1], steps, background);
    }
    // These bands start again from the foreground band, so band 4 equals band 2 and band 5 equals
    // band 1.
    for (int band = kForegroundBand + 1; band < kBands; ++band) {
        bands_[static_cast<std::size_t>(band)] =
            StepColour(bands_[static_cast<std::size_t>(band) - 1], steps, background);
    }
}

void WaitBar::Start(HWND window, UINT ms)
{
    KillTimer(window, kTimerId);
    SetTimer(window, kTimerId, ms);
}

void WaitBar::Stop(HWND window)
{
    KillTimer(window, kTimerId);
}

void WaitBar::Rotate()
{
    // Reverse iterators make this a right rotation: a b c d e f becomes f a b c d e.
    std::rotate(bands_.rbegin(), bands_.rbegin() + 1, bands_.rend());
}

void WaitBar::Paint(const Bands& bands, COLORREF background, const RECT& rect, std::uint32_t* pixels, int width,
                    int height)
{
    if (pixels == nullptr) {
        return;
    }
    FillRect(pixels, width, height, rect.left, rect.top, rect.right, rect.bottom, PictureWord(background));
    // The bar's own width, in its own coordinates: a sixth each, the last band to the edge.
    const int barWidth = rect.right - rect.left;
    // A width of 100 gives bands of 16; five of them cover 80 and the last takes the remaining 20.
    const int band = barWidth / kBands;
    for (int i = 0; i < kBands; ++i) {
        const int left = rect.left + band * i;
        const int right = i == kBands - 1 ? rect.right : left + band;
        FillRect(pixels, width, height, left, rect.top, right, rect.bottom,
                 PictureWord(bands[static_cast<std::size_t>(i)]));
    }
}
