/*
 * Shows the wait dialog's pictures in a pop-up window. A kWaitPictureChanged message, a paint
 * message and KeepDrawn all lead to Refresh, which takes a snapshot of the shared state, opens or
 * closes the pop-up and calls Draw when the snapshot's generation differs from the last one drawn.
 * Draw composes the picture in frame_ through DrawPicture and hands the whole frame to the
 * pop-up's presenter. CreateView has to succeed first, since Refresh does nothing until this
 * window exists.
 */
#include "framework/core/CommWaitView.h"

#include <algorithm>
#include <utility>

#include "engine/render/TextRenderer.h"
#include "engine/render/TextStyle.h"
#include "net/ZekLog.h"
#include "platform/MessageLoop.h"
#include "platform/WindowDisplay.h"

namespace {

constexpr int kFontPixels = 12; // 9 points

// A COLORREF keeps red in its low byte, a frame word keeps blue there, so the channels are placed
// one by one and alpha is set to opaque: RGB(1, 2, 3) becomes 0xFF010203.
std::uint32_t PictureWord(COLORREF colour)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

// The bitmap stretched over the whole frame, each frame pixel taking its nearest source pixel.
void StretchBitmap(const WaitDialogPicture::Bitmap& bitmap, std::vector<std::uint32_t>* frame)
{
    for (int y = 0; y < CommWaitView::kHeight; ++y) {
        // The division rounds down, so sy stays below the bitmap's height: with a height of 34,
        // the last row gives 67 * 34 / 68 = 33.
        const int sy = y * bitmap.height / CommWaitView::kHeight;
        for (int x = 0; x < CommWaitView::kWidth; ++x) {
            const int sx = x * bitmap.width / CommWaitView::kWidth;
            (*frame)[static_cast<std::size_t>(y) * CommWaitView::kWidth + static_cast<std::size_t>(x)] =
                bitmap.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(bitmap.width) +
                              static_cast<std::size_t>(sx)];
        }
    }
}

} // namespace

CommWaitView::CommWaitView(std::shared_ptr<WaitDialogState> state) : state_(std::move(state)) {}

CommWaitView::~CommWaitView()
{
    // The state gives up the window handle before the window behind it is destroyed; the pop-up,
    // opened on that same handle, closes before it too.
    if (state_) {
        state_->SetDrawingWindow(0);
    }
    host_.reset();
    Destroy();
}

bool CommWaitView::CreateView()
{
    if (!Create()) {
        return false;
    }
    if (state_) {
        state_->SetDrawingWindow(GetSafeHwnd());
    }
    return true;
}

void CommWaitView::Refresh()
{
    if (!state_ || !Exists()) {
        return;
    }
    const WaitDialogPicture picture = state_->Snapshot();
    if (!picture.shown) {
        host_.reset();
        return;
    }
    if (!host_) {
        platform::HostWindowSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.popup = true;
        POINT centre{};
        if (placer_ && placer_(&centre)) {
            spec.popupCentre = centre;
        }
        std::string error;
        host_ = platform::HostWindow::Open(GetSafeHwnd(), spec, &error);
        if (!host_) {
            ZekLog("the wait dialog cannot be shown: %s", error.c_str());
            return;
        }
        // A new pop-up has shown nothing yet. Clearing the number makes the test below draw the
        // current picture even if an earlier pop-up already showed that generation.
        drawnGeneration_ = 0;
    }
    if (picture.generation != drawnGeneration_) {
        Draw(picture);
    }
}

std::string CommWaitView::GetShownText()
{
    if (!state_) {
        return {};
    }
    const WaitDialogPicture picture = state_->Snapshot();
    return picture.shown ? picture.text : std::string();
}

void CommWaitView::KeepDrawn()
{
    Refresh();
    platform::PumpThreadEvents();
}

void CommWaitView::Draw(const WaitDialogPicture& picture)
{
    if (!text_ && !picture.text.empty()) {
        text_ = std::make_unique<TextRenderer>();
    }
    DrawPicture(picture, text_.get(), &frame_);
    const RECT whole{0, 0, kWidth, kHeight};
    platform::Presenter& presenter = host_->GetPresenter();
    // A picture the window could not show stays for its next draw; the wait goes on either way.
    if (presenter.Update(frame_.data(), &whole, 1)) {
        (void)presenter.Present();
    }
    // Noted whether or not the presenter took the frame, so repeated Refresh calls, such as those
    // of KeepDrawn, do not compose the same picture again.
    drawnGeneration_ = picture.generation;
    ++draws_;
}

void CommWaitView::DrawPicture(const WaitDialogPicture& picture, TextRenderer* text, std::vector<std::uint32_t>* frame)
{
    // Refilling every pixel removes the previous picture. The order of the layers matters from
    // here on: background, then text, then the wait bar on top.
    frame->assign(static_cast<std::size_t>(kWidth) * kHeight, PictureWord(kButtonFace));
    const WaitDialogPicture::Bitmap* bitmap = picture.background.get();
    // StretchBitmap indexes the pixels without checks, so the sizes are proved here. The signs are
    // tested before the casts, which would turn a negative size into a huge one.
    if (bitmap != nullptr && bitmap->width > 0 && bitmap->height > 0 &&
        bitmap->pixels.size() >= static_cast<std::size_t>(bitmap->width) * static_cast<std::size_t>(bitmap->height)) {
        StretchBitmap(*bitmap, frame);
    }
    if (text != nullptr && !picture.text.empty()) {
        // The text lies on the background (a transparent static control), wrapped inside its box.
        TextStyle style;
        style.SetFace(kSongTi);
        style.size = kFontPixels;
        style.weight = 400;
        style.colour = RGB(0, 0, 0);
        style.leftMargin = kTextRect.left;
        // Counted from the frame's right edge: 311 - 287 = 24 pixels.
        style.rightMargin = kWidth - kTextRect.right;
        style.wrap = 1;
        text->SetStyle(&style);
        text->DrawText(frame->data(), kWidth, kHeight, kTextRect.left, kTextRect.top, picture.text.c_str());
    }
    WaitBar::Paint(picture.bands, picture.barBackground, kBarRect, frame->data(), kWidth, kHeight);
}

LRESULT CommWaitView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kWaitPictureChanged) {
        Refresh();
        return 0;
    }
    if (message == WM_PAINT) {
        // The window system lost the picture: draw it again.
        PAINTSTRUCT paint{};
        BeginPaint(GetSafeHwnd(), &paint);
        // Without this, Refresh would find the generation unchanged and leave the lost picture
        // undrawn.
        drawnGeneration_ = 0;
        Refresh();
        EndPaint(GetSafeHwnd(), &paint);
        return 0;
    }
    return Window::WindowProc(message, wParam, lParam);
}
