// DialogParts: what the safe-box dialogs, the keypad and the preset dialog share: their frame, the
// content canvas they draw on, their captioned buttons, the amount input, the text style and the
// rule they draw, and the messages they show. Free functions; user-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/EventRecord.h"
#include "platform/WinTypes.h"

class BaseObject;
class ButtonObject;
class CanvasObject;
class ComboInput;
class NineGridFrame;
class SceneObject;

inline constexpr char kOkCaption[] = "\xC8\xB7\xB6\xA8";     // 确定
inline constexpr char kCancelCaption[] = "\xC8\xA1\xCF\xFB"; // 取消
inline constexpr char kEnterAmount[] =
    "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xF8\xD7\xD3\xCA\xFD\xB6\xEE\xA1\xA3"; // 请输入银子数额。
inline constexpr COLORREF kDialogCaptionColour = 0x2E23;
inline constexpr int kDialogTextSize = 12;
// The store and take dialogs' size, and the deposit dialogs' content's distance from the client's edges.
inline constexpr int kAmountDialogWidth = 260;
inline constexpr int kAmountDialogHeight = 190;
inline constexpr int kDialogContentInset = 15;

// The frame of the safe-box and preset dialogs: named, skinned from the information box's skin at
// w x h, titled.
void SetUpDialogFrame(NineGridFrame& dialog, const char* name, int w, int h, const char* title);

// The content of the amount dialogs: a transparent canvas of the client cell less inset pixels
// on every side, centred on the cell and made the frame's content, writing in black. Null when it
// could not be made.
CanvasObject* MakeDialogContent(NineGridFrame& dialog, int inset);

// An image button of a dialog with its caption centred in 12-pixel "宋体" in the dialogs' caption
// colour, centred at (x, y), 0.02 in front of the dialog; linked to parent (the dialog or its
// content) as a decoration.
ButtonObject* MakeDialogButton(NineGridFrame& dialog, BaseObject& parent, const char* image, const char* caption,
                               const EventRecord& notify, double x, double y);

// The "确定" and "取消" buttons of a dialog on the notice box's button image, in a row at y, each
// 12 pixels from the content's centre; the corner close button sends the cancel code too. The
// three buttons' ids, in that order, go to ids.
void MakeOkCancelRow(NineGridFrame& dialog, BaseObject& content, double y, std::int32_t okCode, std::int32_t cancelCode,
                     int ids[3]);

// The amount input of a safe-box dialog: a combo of width 100 taking at most 8 bytes, centred at
// (x, y), 0.02 in front of the dialog, linked to the content as a decoration. Null when it could
// not be made.
ComboInput* MakeAmountInput(NineGridFrame& dialog, BaseObject& content, double x, double y);

// A message of the safe-box dialogs: an information box through the application (no cancel
// record, a countdown of 10 seconds, the card-playing emoticon). Information takes style 0x30
// (an animated icon, OK only), a question 0x35 (also cancel, and the countdown cancels).
inline constexpr int kInformationStyle = 0x30;
inline constexpr int kQuestionStyle = 0x35;
void ShowPanelMessage(const std::string& text, const EventRecord* ok, int style);

// Puts the object in the middle of the screen.
void CentreOnScreen(SceneObject& object);

// The dialogs' text: 12-pixel "宋体", weight 400, black, no character gap, a line gap of 4.
void SetDialogTextStyle(CanvasObject& canvas);
// The game's name (at most 31 bytes, whole characters) in 20-pixel "宋体", weight 800, with a
// character gap of 1, at (x, y); the dialogs' text style afterwards.
void DrawGameName(CanvasObject& canvas, const std::string& name, int x, int y);
// A rule across the canvas at y, to x = w, in the dialogs' rule colour.
void DrawDialogRule(CanvasObject& canvas, int y, int w);
// The y of the store and take dialogs' button row.
double AmountDialogButtonRow(NineGridFrame& dialog);
