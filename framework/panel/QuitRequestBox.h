// QuitRequestBox: another player asks to leave the running game and gives a reason. Drawn as the
// look-on request (the name in a bold line, the picture in its frame, "同意" and "拒绝"), with the
// reason below the line; a countdown without a number refuses when nobody answers in time.
// User-interface thread.
#pragma once

#include <string>

#include "framework/panel/LookOnRequestBox.h"

class QuitRequestBox : public LookOnRequestBox {
public:
    QuitRequestBox() = default;
    ~QuitRequestBox() override = default;

    using LookOnRequestBox::Setup;
    // As wide as the look-on request; two lines and the reason's height.
    bool MeasureText(CanvasObject* canvas, const char* text, int font) override;
    // The look-on request's text, then the reason below it.
    void DrawText(CanvasObject* canvas, const char* text) override;
    // Only the ticks, and only for 1 second or more: the countdown is not shown.
    void StartCountdown(int seconds) override;

    virtual void Setup(const char* name, const char* reason, const char* picture, const EventRecord* agree,
                       const EventRecord* refuse, int seconds);

    const std::string& GetReason() const { return reason_; }

private:
    std::string reason_;
};
