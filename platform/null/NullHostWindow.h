// NullHostWindow: a host window without a display. Its picture stays in a NullPresenter; nothing
// reads input: tests send the window its messages themselves and set where the pointer is.
// Checklist: presenter bound to the handle, client size reported, title, pointer-inside flag,
// text-input rectangle, messages, flashes, raises and the icon kept for tests; placing and minimising change
// the window records at once and send WM_SIZE; no cursor, capture or confinement is shown.
// User-interface thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/HostWindow.h"
#include "platform/null/NullPresenter.h"

namespace platform {

class NullHostWindow final : public HostWindow {
public:
    [[nodiscard]] static std::unique_ptr<NullHostWindow> Open(HWND window, const HostWindowSpec& spec,
                                                              std::string* error);
    ~NullHostWindow() override;

    Presenter& GetPresenter() override { return presenter_; }
    void SetTitle(const std::string& gbk) override { title_ = gbk; }
    bool IsPointerInside() const override { return pointerInside_; }
    void SetTextInputRect(const RECT& client) override { textInputRect_ = client; }
    RECT GetTextInputRect() const override { return textInputRect_; }
    // Writes the message to the standard error stream and keeps it.
    void ShowMessage(const std::string& textGbk, const std::string& captionGbk) override;
    // Counts the flashes.
    void Flash() override { ++flashes_; }
    // As the window system does at once: the records change and WM_SIZE is sent for a new size.
    void Place(POINT origin, int width, int height) override;
    void Minimise() override;
    // Counts the raises; no window system is there to move the focus.
    void Raise() override { ++raises_; }
    // Keeps the icon.
    void SetIcon(int width, int height, const std::vector<std::uint32_t>& argb) override;

    NullPresenter& Picture() { return presenter_; }
    const std::string& Title() const { return title_; }
    bool IsPopup() const { return popup_; }
    bool IsFrameless() const { return frameless_; }
    const std::optional<POINT>& PopupCentre() const { return popupCentre_; }
    void SetPointerInside(bool inside) { pointerInside_ = inside; }
    // The texts of the messages shown, in order.
    const std::vector<std::string>& Messages() const { return messages_; }
    int FlashCount() const { return flashes_; }
    int RaiseCount() const { return raises_; }
    // The icon's size (0 x 0 without one) and pixels.
    SIZE IconSize() const { return iconSize_; }
    const std::vector<std::uint32_t>& IconPixels() const { return icon_; }

private:
    NullHostWindow(HWND window, const HostWindowSpec& spec);

    NullPresenter presenter_;
    std::string title_;
    bool popup_ = false;
    bool frameless_ = false;
    std::optional<POINT> popupCentre_;
    bool pointerInside_ = false;
    RECT textInputRect_{};
    std::vector<std::string> messages_;
    int flashes_ = 0;
    int raises_ = 0;
    SIZE iconSize_{};
    std::vector<std::uint32_t> icon_;
};

} // namespace platform
