// CommWaitView: the wait dialog on the screen. The dialog's model lives on the communication
// thread (CommWaitDlg); this window of the user-interface thread, which owns the display, draws the
// pictures the model publishes: a small pop-up window without a frame, opened while the dialog is
// shown and closed when it is hidden, with the skin's bitmap stretched over it (or the button face),
// the status text and the six-band wait bar.
//
// It is drawn when told of a new picture and, while the user-interface thread blocks in a request
// or a pause, by KeepDrawn between the slices of the wait (the application installs it as the
// thread's wait keeper): then only this window is drawn and nothing else is dispatched.
//
// User-interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/WaitDialogState.h"
#include "platform/HostWindow.h"
#include "platform/Window.h"

class TextRenderer;

class CommWaitView : public platform::Window {
public:
    // The dialog's 207 x 45 dialog units at the 9-point font's 1.5 pixels a unit: its size, the
    // wait bar's rectangle (5, 32, 197 x 9) and the text's (17, 12, 174 x 18).
    static constexpr int kWidth = 311;
    static constexpr int kHeight = 68;
    static constexpr RECT kBarRect{8, 48, 304, 62};
    static constexpr RECT kTextRect{26, 18, 287, 45};
    // The plain background without a skin bitmap (the system's button face).
    static constexpr COLORREF kButtonFace = RGB(240, 240, 240);
    // How often a blocked thread draws the window.
    static constexpr int kKeepSliceMs = 30;

    explicit CommWaitView(std::shared_ptr<WaitDialogState> state);
    ~CommWaitView() override;

    // Creates the window that is told of new pictures.
    bool CreateView();
    // Brings the screen in line with the latest picture: opens or closes the pop-up window and
    // draws a picture it has not drawn yet.
    void Refresh();
    // The wait keeper: Refresh, then the display's events are let in (they wait in the queue).
    void KeepDrawn();
    // Asked where the dialog's centre stands on the screen each time it opens; without an answer
    // (none set, or false) it takes the screen's centre.
    void SetPlacer(std::function<bool(POINT* screenCentre)> placer) { placer_ = std::move(placer); }

    // The pop-up window while the dialog is shown, else null.
    platform::HostWindow* GetHostWindow() const { return host_.get(); }
    // Pictures drawn so far (any thread may ask).
    int GetDrawCount() const { return draws_.load(); }
    // The text of the latest picture (GBK), empty while the dialog is hidden.
    std::string GetShownText();

    // Draws a picture into a kWidth x kHeight frame of words 0xAARRGGBB.
    static void DrawPicture(const WaitDialogPicture& picture, TextRenderer* text, std::vector<std::uint32_t>* frame);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Draw(const WaitDialogPicture& picture);

    std::shared_ptr<WaitDialogState> state_;
    std::unique_ptr<platform::HostWindow> host_;
    std::unique_ptr<TextRenderer> text_; // made when a text is first drawn
    std::function<bool(POINT*)> placer_;
    std::vector<std::uint32_t> frame_;
    std::uint64_t drawnGeneration_ = 0;
    std::atomic<int> draws_{0};
};
