/*
 * Passes each scripted action straight to a handler of the input module, with no message queue
 * between, so the handler has returned when the action does. Presses carry their own button's MK_
 * flag and releases carry 0, and Click, Key and Type are made of the single actions.
 */
#include "tests/support/ScriptedInput.h"

#include "engine/core/InputModule.h"
#include "platform/WinMessages.h"

// The button flags are 0 whatever was pressed before.
void ScriptedInput::Move(int x, int y)
{
    x_ = x;
    y_ = y;
    input_.OnMouseMove(x, y, 0);
}

void ScriptedInput::LeftDown(int x, int y)
{
    input_.OnLButtonDown(x, y, static_cast<std::uint32_t>(MK_LBUTTON));
}

void ScriptedInput::LeftUp(int x, int y)
{
    input_.OnLButtonUp(x, y, 0);
}

void ScriptedInput::Click(int x, int y)
{
    LeftDown(x, y);
    LeftUp(x, y);
}

// Windows sends down, up, double-click, up for a real double click; this is the third message
// alone.
void ScriptedInput::LeftDoubleClick(int x, int y)
{
    input_.OnLButtonDblClk(x, y, static_cast<std::uint32_t>(MK_LBUTTON));
}

void ScriptedInput::RightDown(int x, int y)
{
    input_.OnRButtonDown(x, y, static_cast<std::uint32_t>(MK_RBUTTON));
}

void ScriptedInput::RightUp(int x, int y)
{
    input_.OnRButtonUp(x, y, 0);
}

void ScriptedInput::MiddleDown(int x, int y)
{
    input_.OnMButtonDown(x, y, static_cast<std::uint32_t>(MK_MBUTTON));
}

void ScriptedInput::MiddleUp(int x, int y)
{
    input_.OnMButtonUp(x, y, 0);
}

void ScriptedInput::Wheel(int x, int y, int delta)
{
    input_.OnMouseWheel(x, y, delta, 0);
}

void ScriptedInput::KeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags)
{
    input_.OnKeyDown(key, repeat, flags);
}

void ScriptedInput::KeyUp(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags)
{
    input_.OnKeyUp(key, repeat, flags);
}

void ScriptedInput::Key(std::uint32_t key)
{
    KeyDown(key);
    KeyUp(key);
}

void ScriptedInput::Char(std::uint8_t byte)
{
    input_.OnChar(byte, 1, 0);
}

void ScriptedInput::Type(std::string_view gbk)
{
    for (const char c : gbk) {
        // A byte such as 0xB0 is negative where char is signed; the cast makes it 176.
        Char(static_cast<std::uint8_t>(c));
    }
}

void ScriptedInput::KillFocus()
{
    input_.OnKillFocus();
}

void ScriptedInput::SetCursorRequest()
{
    input_.UpdateCursor();
}
