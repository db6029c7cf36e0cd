// ForceQuitBox: the player asks the others to let him leave a running game, with a reason typed
// into an edit box below the text. OK hands the reason over in the OK record's first parameter as
// a heap text (NewEventText) that the receiver frees; cancel and the corner close send the cancel
// record without one.
// User-interface thread.
#pragma once

#include "framework/panel/SystemInfoBox.h"

class EditBoxObject;

class ForceQuitBox : public SystemInfoBox {
public:
    static constexpr COLORREF kEditBackground = 0xEAF2F2;
    static constexpr COLORREF kEditBorder = 0x5A5151;

    ForceQuitBox() = default;
    ~ForceQuitBox() override = default;

    using SystemInfoBox::Setup;
    // The text area holds the text and, below it, room for the reason's lines.
    bool MeasureText(CanvasObject* canvas, const char* text, int font) override;
    // The text from the top, then the reason box across the bottom of the text area.
    void DrawText(CanvasObject* canvas, const char* text) override;
    // Sends the OK record with a copy of the reason.
    void OnOk() override;

    // A cancel button, no icon, no countdown; the close button cancels. lines: the reason's height.
    virtual void Setup(const char* text, const EventRecord* ok, const EventRecord* cancel, int lines);
    // The reason's length in bytes.
    virtual void SetMaxLength(int bytes);

    int GetLines() const { return lines_; }
    EditBoxObject* GetReasonBox();

private:
    int lines_ = 3;
    int reasonId_ = 0;
};
