// InputEdit: the engine's edit box as an amount field: it takes only digits, typed on the main
// keyboard's row or on the numeric keypad, can show what the program puts into it in bold, and can
// be switched to a display that the user cannot type into. It does not bring itself to the front
// when it takes the focus. The first click into the field since it last lost the keyboard, or since
// its amount was offered for typing over (selected), selects the whole text, so that the digits
// typed next replace it instead of joining it where the click fell; the next click places the caret.
//
// Edit flags: 0x1 keyboard input taken (without it characters and keys are ignored); 0x2 text
// added through AppendText is bold; 0x4 has no effect of its own. 7 at the start.
// User-interface thread.
#pragma once

#include "engine/controls/EditBoxObject.h"

class InputEdit : public EditBoxObject {
public:
    static constexpr int kTyping = 0x1;
    static constexpr int kBoldText = 0x2;
    static constexpr int kDefaultFlags = 7;

    InputEdit() = default;
    ~InputEdit() override = default;

    // A digit key's character, with kTyping; nothing else.
    void OnCharInput(InputState* state) override;
    // The editing keys, with kTyping.
    void OnKeyInput(InputState* state) override;
    // Nothing once the text has the maximum length; otherwise the text (bold with kBoldText), cut
    // to the maximum by whole characters.
    int AppendText(const char* text) override;
    // The focus and the caret, without coming to the front.
    void TakeFocus() override;
    // A click that the field waits for (after SelectForTyping, or one that brings the focus back)
    // selects the whole text; any other places the caret where it falls.
    void OnButtonDown(int x, int y) override;
    // The next click into the field selects its text again.
    void OnFocusLost() override;

    // Selects the whole text, which the next typing replaces, and keeps it so for the next click.
    void SelectForTyping();

    // The edit flags (not the engine object's flags, which SetFlags and GetFlags keep).
    void SetEditFlags(int flags) { editFlags_ = flags; }
    int GetEditFlags() const { return editFlags_; }

private:
    int editFlags_ = kDefaultFlags;
    bool selectOnClick_ = true; // until a click has used it: the field has not had the focus yet
};
