// Scripted input for engine tests: mouse and keyboard actions fed to the input module through the
// same entry points the host window calls for its window messages, in window coordinates.
// User-interface (test) thread.
#pragma once

#include <cstdint>
#include <string_view>

class InputModule;

class ScriptedInput {
public:
    explicit ScriptedInput(InputModule& input) : input_(input) {}

    void Move(int x, int y);
    void LeftDown(int x, int y);
    void LeftUp(int x, int y);
    void Click(int x, int y);           // down and up at one point
    void LeftDoubleClick(int x, int y); // the window's own double-click message
    void RightDown(int x, int y);
    void RightUp(int x, int y);
    void MiddleDown(int x, int y);
    void MiddleUp(int x, int y);
    void Wheel(int x, int y, int delta); // positive: away from the user
    void KeyDown(std::uint32_t key, std::uint32_t repeat = 1, std::uint32_t flags = 0);
    void KeyUp(std::uint32_t key, std::uint32_t repeat = 1, std::uint32_t flags = 0);
    void Key(std::uint32_t key); // down then up
    void Char(std::uint8_t byte);
    // Each byte of a GBK text as one character message, as the window delivers them.
    void Type(std::string_view gbk);
    void KillFocus();
    void SetCursorRequest(); // WM_SETCURSOR

private:
    InputModule& input_;
    int x_ = 0;
    int y_ = 0;
};
