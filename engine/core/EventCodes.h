// The engine's event codes: the `code` of an EventRecord. Codes from 80000001 up belong to the
// control classes that define them.
#pragma once

#include <cstdint>

// Numbers the engine's events and tells input events from the rest by range alone. The input codes
// form one block from mouse enter to focus lost, and the notifications and requests above that
// block fall outside the test. A code's place in the numbering therefore decides how it is
// classed, so a new one must be put on the proper side of the block's end.
constexpr std::int32_t VELORIN_EVENT_FIRST = 19840323;
constexpr std::int32_t VELORIN_EVENT_LAST = 19840405;

// Lower bound of the input block; the two values below it, 19840323 and 19840324, are in the
// engine's range but do not count as input.
constexpr std::int32_t VELORIN_EVENT_MOUSE_ENTER = 19840325;
constexpr std::int32_t VELORIN_EVENT_MOUSE_LEAVE = 19840326;
constexpr std::int32_t VELORIN_EVENT_MOUSE_MOVE = 19840327;
constexpr std::int32_t VELORIN_EVENT_LBUTTON_DOWN = 19840328;
constexpr std::int32_t VELORIN_EVENT_LBUTTON_UP = 19840329;
constexpr std::int32_t VELORIN_EVENT_CLICK = 19840330;
constexpr std::int32_t VELORIN_EVENT_DRAG = 19840331;
constexpr std::int32_t VELORIN_EVENT_RBUTTON_DOWN = 19840332;
constexpr std::int32_t VELORIN_EVENT_RBUTTON_UP = 19840333;
constexpr std::int32_t VELORIN_EVENT_RCLICK = 19840334;
constexpr std::int32_t VELORIN_EVENT_RDRAG = 19840335;
constexpr std::int32_t VELORIN_EVENT_CLICK_DONE = 19840336;
constexpr std::int32_t VELORIN_EVENT_DBLCLICK = 19840337;
constexpr std::int32_t VELORIN_EVENT_HOVER = 19840338;
constexpr std::int32_t VELORIN_EVENT_HOVER_END = 19840339;
constexpr std::int32_t VELORIN_EVENT_MBUTTON = 19840340;
// 19840341 has no name here, nor has 19840344, yet both lie inside the block and would pass as
// input.
constexpr std::int32_t VELORIN_EVENT_WHEEL_UP = 19840342;
constexpr std::int32_t VELORIN_EVENT_WHEEL_DOWN = 19840343;
constexpr std::int32_t VELORIN_EVENT_KEY_DOWN = 19840345;
constexpr std::int32_t VELORIN_EVENT_KEY_UP = 19840346;
constexpr std::int32_t VELORIN_EVENT_CHAR = 19840347;
constexpr std::int32_t VELORIN_EVENT_INPUT_GAINED = 19840348;
constexpr std::int32_t VELORIN_EVENT_INPUT_LOST = 19840349;
constexpr std::int32_t VELORIN_EVENT_WINDOW_ENTER = 19840350;
constexpr std::int32_t VELORIN_EVENT_WINDOW_LEAVE = 19840351;
constexpr std::int32_t VELORIN_EVENT_FOCUS_GAINED = 19840352;
constexpr std::int32_t VELORIN_EVENT_FOCUS_LOST = 19840353;
// First named code past the input block, so IsInputEventCode is false from here on.
constexpr std::int32_t VELORIN_EVENT_ENABLED = 19840355;
constexpr std::int32_t VELORIN_EVENT_DISABLED = 19840356;
constexpr std::int32_t VELORIN_EVENT_CURSOR_HAND = 19840357;
constexpr std::int32_t VELORIN_EVENT_CURSOR_ARROW = 19840358;
constexpr std::int32_t VELORIN_EVENT_SET_CURSOR = 19840360;
constexpr std::int32_t VELORIN_EVENT_SCROLL = 19840362;
constexpr std::int32_t VELORIN_EVENT_STEP_RIGHT = 19840363;
constexpr std::int32_t VELORIN_EVENT_STEP_LEFT = 19840364;
constexpr std::int32_t VELORIN_EVENT_STEP_UP = 19840365;
constexpr std::int32_t VELORIN_EVENT_STEP_DOWN = 19840366;
constexpr std::int32_t VELORIN_EVENT_DRAG_MOVE = 19840372;
constexpr std::int32_t VELORIN_EVENT_VALUE_SET = 19840374;
constexpr std::int32_t VELORIN_EVENT_SHOW_REQUEST = 19840375;
constexpr std::int32_t VELORIN_EVENT_HIDE_REQUEST = 19840376;
constexpr std::int32_t VELORIN_EVENT_TEXT = 19840388;
constexpr std::int32_t VELORIN_EVENT_DATA = 19840389;
constexpr std::int32_t VELORIN_EVENT_MSGBOX_OK = 19840392;
constexpr std::int32_t VELORIN_EVENT_MSGBOX_CANCEL = 19840393;
constexpr std::int32_t VELORIN_EVENT_MSGBOX_TICK = 19840394;

// Input codes reach an object only through its subscriptions.
constexpr std::int32_t VELORIN_EVENT_INPUT_FIRST = VELORIN_EVENT_MOUSE_ENTER;
// Must stay the highest input code: an input event numbered above it would not be recognised as
// one.
constexpr std::int32_t VELORIN_EVENT_INPUT_LAST = VELORIN_EVENT_FOCUS_LOST;

// Both ends are included: 19840325 and 19840353 give true, 19840324 and 19840354 give false. Being
// constexpr, it can also be used in compile-time checks.
constexpr bool IsInputEventCode(std::int32_t code)
{
    return code >= VELORIN_EVENT_INPUT_FIRST && code <= VELORIN_EVENT_INPUT_LAST;
}

// First code of the range the control classes use for their own events.
constexpr std::int32_t kApplicationEventFirst = 80000001;
