// The engine's own message box, drawn inside the scene: a coloured background carrying the
// message, up to two text buttons ("确定" and "取消") and an optional countdown of whole seconds
// that chooses Cancel when it runs out. It fades in, can be dragged by its background, and fades
// out and deletes itself once closed. The caller's records for OK and Cancel are posted, so they
// reach their targets at the object module's next update, after the box has begun to close; a
// box closes once, whatever arrives while it fades. Nothing else waits for it: every other object
// keeps its input while it is shown.
//
// Lifecycle: registered, Create; shown (fading in, then opaque); closing (after OK, Cancel or the
// countdown's end: fading out, its countdown tick ended); deleted at the end of the fade, its parts
// with it. While the countdown runs one 1-second tick is pending at a time.
//
// The scene services ShowMessageBox and ShowStatsWindow are built on it (MakeMessageBox, MakeStatsWindow).
// User-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/CompositeObject.h"

class CanvasObject;
class TextButtonObject;

class MessageBoxObject : public CompositeObject {
public:
    static constexpr int kMaxSeconds = 99;
    static constexpr int kButtonWidth = 80;
    static constexpr int kButtonHeight = 30;
    static constexpr int kCountdownWidth = 40;
    static constexpr int kCountdownHeight = 20;
    // Engine settings read: colours of the text, the background, the frame's outer line and the
    // buttons' faces.
    static constexpr int kSettingTextColour = 8;
    static constexpr int kSettingBackground = 9;
    static constexpr int kSettingFrameColour = 10;
    static constexpr int kSettingButtonColour = 11;

    MessageBoxObject() = default;
    ~MessageBoxObject() override = default;

    // The buttons' choices, the countdown's ticks and the background's drags.
    int OnEvent(EventRecord* record) override;

    // Makes the w x h background, a button for each record given and the countdown (seconds above
    // 99 count as 99; 0 or less: none), topmost and in front. Call once, after registering. The
    // background.
    virtual CanvasObject* Create(int w, int h, const EventRecord* ok, const EventRecord* cancel, int seconds);
    virtual CanvasObject* GetBackgroundCanvas();
    virtual TextButtonObject* GetOkButton();
    virtual TextButtonObject* GetCancelButton();
    virtual CanvasObject* GetCountdownCanvas();
    // Draws the seconds left.
    virtual void DrawCountdown();
    // Fades the box out and deletes it; a second call does nothing.
    virtual void Close();

    bool IsClosing() const { return closing_; }

    // The scene service: a box for the text, sized to it, laid out and faded in at the middle of
    // the screen, registered through owner. The box; null when it could not be made.
    static MessageBoxObject* MakeMessageBox(SceneObject& owner, const char* text, const EventRecord* ok,
                                            const EventRecord* cancel, int seconds);
    // The scene service: the statistics window, registered through owner. The window; null when it
    // could not be made.
    static MessageBoxObject* MakeStatsWindow(SceneObject& owner);
    // Makes the scene services ShowMessageBox and ShowStatsWindow use these two. Call once
    // before the engine starts.
    static void InstallSceneServices();

    // The lines of a message: split at each newline; an empty line is left out, the lines after it
    // are kept.
    static std::vector<std::string> SplitLines(const char* text);

private:
    TextButtonObject* MakeButton(const char* caption, int code, const EventRecord* record, EventRecord& keep);
    void PostAndClose(const EventRecord& record);
    void ScheduleTick();
    // In the middle of the screen, from transparent to opaque in about a third of a second.
    void FadeInAtCentre();

    int okButtonId_ = 0;
    int cancelButtonId_ = 0;
    int countdownId_ = 0;
    int secondsLeft_ = 0;
    EventRecord okRecord_;
    EventRecord cancelRecord_;
    bool closing_ = false;
    std::uint64_t tickTask_ = 0; // the pending countdown tick
};
