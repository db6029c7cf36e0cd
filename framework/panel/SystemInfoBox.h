// SystemInfoBox: the client's message box inside the scene: a skinned frame with a text, an
// optional icon, an OK button, an optional cancel button, a close button in the corner, an optional
// countdown that answers by itself, and an optional link that OK opens in the browser. It never
// blocks: the creator hands it two records, and the box sends the one that matches the answer and
// deletes itself.
//
// Lifecycle: made, Setup, then shown, placed and raised by its creator; it lives until OK, cancel,
// the close button or the countdown answers. The first answer ends its tasks, sends exactly one
// record (at once) and deletes the box after the current handler; whatever arrives after it (a
// countdown tick already on its way, a second press) is ignored. A box is never reused.
//
// Layout, with font = the engine's text size (setting 5): the text area is 17 x font wide and at
// least 4 x font high; the client holds the icon column, the text with a side gap of 1.5 x font on
// its sides, a line gap of font above it, then a row of font and the buttons' row. The countdown's
// number stands at the right end of the buttons' row.
//
// Its own events: 80000001 a countdown tick, 80000002 OK, 80000003 cancel. Derived boxes measure
// and draw their text themselves and may replace the countdown.
// User-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/controls/NineGridFrame.h"

class ButtonObject;
class CanvasObject;

class SystemInfoBox : public NineGridFrame {
public:
    // Style flags.
    static constexpr int kWithCancel = 0x1;     // a cancel button; the close button then cancels
    static constexpr int kTimeoutCancels = 0x4; // the countdown's end cancels instead of answering OK
    static constexpr int kWithIcon = 0x10;      // an icon left of the text
    static constexpr int kAnimatedIcon = 0x20;  // the icon's frames loop for ever
    // The box's own events.
    static constexpr std::int32_t kTick = 80000001;
    static constexpr std::int32_t kOkPressed = 80000002;
    static constexpr std::int32_t kCancelPressed = 80000003;

    SystemInfoBox() = default;
    ~SystemInfoBox() override = default;

    // Ticks, OK and cancel; every event then goes on to the base.
    int OnEvent(EventRecord* record) override;
    // The title in 12-pixel "宋体" at (5, 6) of the title canvas.
    void DrawTitle() override;

    // Builds the whole box. text is the canvas renderer's markup; ok and cancel may be null (the
    // answer then sends nothing); the icon is used only with kWithIcon; null button images are the
    // skin's OK and cancel images. Call once, after registering.
    virtual void Setup(const char* text, const EventRecord* ok, const EventRecord* cancel, int seconds, int flags,
                       const char* iconName, const char* okImage, const char* cancelImage);
    virtual void CreateButtons(const EventRecord* ok, const EventRecord* cancel, const char* okImage,
                               const char* cancelImage);
    virtual ButtonObject* CreateOkButton(const char* image);
    virtual ButtonObject* CreateCancelButton(const char* image);
    // The corner button: cancels with kWithCancel, else answers OK.
    virtual ButtonObject* CreateCloseButton();
    // Nothing for seconds of 0 or less.
    virtual void StartCountdown(int seconds);
    virtual void CreateIcon(const char* image);
    // True when it has set the text area's size itself (SetTextSize); the base leaves it to Setup.
    virtual bool MeasureText(CanvasObject* canvas, const char* text, int font);
    // The base centres the text vertically in the text area.
    virtual void DrawText(CanvasObject* canvas, const char* text);
    // Height of frame 0 of the skin's OK image.
    virtual int GetButtonHeight();
    virtual int GetTextHeight() { return textHeight_; }
    virtual int GetTextWidth() { return textWidth_; }
    virtual int GetTextColumns() { return 17; }
    virtual int GetMinTextLines() { return 4; }
    // 0 without an icon.
    virtual int GetIconWidth() { return iconWidth_; }
    // The engine's text size.
    virtual int GetFontSize();
    virtual int GetSideGap();
    virtual int GetLineGap();
    virtual const char* GetSkinName();
    // The application's title.
    virtual std::string GetTitleText();
    virtual void OnCountdownTick();
    virtual void OnOk();
    virtual void OnCancel();
    // OK will first open the URL (signed by the application with linkKind) in the browser, as the
    // application opens every page (CGameApp::OpenWebPage): an http or https page only.
    virtual void SetLink(const char* url, int linkKind);

    int GetCountdown() const { return countdown_; }
    int GetStyleFlags() const { return flags_; }
    bool HasAnswered() const { return answered_; }
    const std::string& GetLink() const { return linkText_; }
    CanvasObject* GetTextCanvas();
    CanvasObject* GetCountdownCanvas();
    ButtonObject* GetOkButton();
    ButtonObject* GetCancelButton();
    ButtonObject* GetCloseButton();
    // The icon sprite, or null.
    BaseObject* GetIcon();

protected:
    void SetTextSize(int width, int height);
    void SetCountdown(int seconds) { countdown_ = seconds; }
    // The stored records; a derived box may fill in a parameter before it answers.
    const EventRecord& OkRecord() const { return okRecord_; }
    const EventRecord& CancelRecord() const { return cancelRecord_; }
    // The first answer ends the box's tasks, sends the record, and deletes the box after the current
    // handler; false (and nothing done) once the box has answered.
    bool Answer(const EventRecord& record);
    // The countdown's number drawn centred on its canvas.
    void DrawCountdown();
    // The tick task of the countdown: {box, kTick} every second, seconds + 3 times.
    void StartTicks(int seconds);
    // Opens the link as a web page of the application, when there is one.
    void OpenLink();

private:
    // The frame's geometry: the left and top of the client cell in world coordinates.
    double ClientLeft();
    double ClientTop();
    // Links a part in front of the box.
    void AddPart(BaseObject* part, double dz);

    int countdown_ = 0;
    int countdownId_ = 0;
    int okButtonId_ = 0;
    int cancelButtonId_ = 0;
    int closeButtonId_ = 0;
    int iconId_ = 0;
    int textCanvasId_ = 0;
    int flags_ = 0;
    int textWidth_ = 0;
    int textHeight_ = 0;
    int iconWidth_ = 0;
    EventRecord okRecord_;
    EventRecord cancelRecord_;
    std::string linkText_;
    int linkKind_ = 0;
    bool answered_ = false;
};
