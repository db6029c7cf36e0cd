#include "framework/panel/InputEdit.h"

#include <string>

#include "engine/core/InputState.h"
#include "framework/panel/PanelHelpers.h"

namespace {

bool IsDigitKey(std::uint32_t key)
{
    constexpr std::uint32_t kMainRow0 = 0x30;
    constexpr std::uint32_t kMainRow9 = 0x39;
    constexpr std::uint32_t kNumPad0 = 0x60;
    constexpr std::uint32_t kNumPad9 = 0x69;
    return (key >= kMainRow0 && key <= kMainRow9) || (key >= kNumPad0 && key <= kNumPad9);
}

} // namespace

void InputEdit::OnCharInput(InputState* state)
{
    if ((editFlags_ & kTyping) == 0 || state == nullptr || !IsDigitKey(state->keyDown)) {
        return;
    }
    EditBoxObject::OnCharInput(state);
}

void InputEdit::OnKeyInput(InputState* state)
{
    if ((editFlags_ & kTyping) != 0) {
        EditBoxObject::OnKeyInput(state);
    }
}

int InputEdit::AppendText(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    // A selection is replaced by what is typed: a full field takes it.
    if (GetMaxLength() > 0 && GetTextLength() >= GetMaxLength() && !HasSelection()) {
        return 0;
    }
    // The edit box cuts what does not fit from the end of the text just added.
    if ((editFlags_ & kBoldText) != 0) {
        return EditBoxObject::AppendText(("<e=b>" + std::string(text) + "<>").c_str());
    }
    return EditBoxObject::AppendText(text);
}

void InputEdit::TakeFocus()
{
    // The edit box's own TakeFocus also clears a placeholder, but brings the box to the front:
    // the depth it had is given back.
    const double z = GetZ();
    EditBoxObject::TakeFocus();
    PlaceAt(this, z);
}

void InputEdit::OnButtonDown(int x, int y)
{
    EditBoxObject::OnButtonDown(x, y);
    if (!selectOnClick_) {
        return;
    }
    selectOnClick_ = false;
    SelectAll();
    // The press ends here: a small move before the release does not take the selection apart.
    OnButtonUp(x, y);
}

void InputEdit::OnFocusLost()
{
    EditBoxObject::OnFocusLost();
    selectOnClick_ = true;
}

void InputEdit::SelectForTyping()
{
    SelectAll();
    selectOnClick_ = true;
}
