/*
 * Carries out a deposit in two steps, so that nothing is sent before the player has agreed. OnOk
 * takes the amount from the input, asks the question and hides the dialog; Transfer then makes the
 * request with the amount kept from that step. On success the safe box is told to refresh, and on
 * failure the server's text is shown.
 */
#include "framework/panel/SaveDepositDlg.h"

#include <string>

#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/panel/DialogParts.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/panel/SafeBoxDlg.h"

namespace {

constexpr char kTitle[] = "\xB4\xE6\xC8\xEB\xB1\xA3\xCF\xD5\xCF\xE4";               // 存入保险箱
constexpr char kFrom[] = "\xB4\xD3";                                                // 从
constexpr char kTakeOut[] = "\xBB\xAE\xB3\xF6";                                     // 划出
constexpr char kIntoSafeBox[] = "\xC1\xBD\xB4\xE6\xC8\xEB\xB1\xA3\xCF\xD5\xCF\xE4"; // 两存入保险箱
// 确定要从【%s】划出【%d两】银子到保险箱?
constexpr char kConfirm[] = "\xC8\xB7\xB6\xA8\xD2\xAA\xB4\xD3\xA1\xBE%s\xA1\xBF\xBB\xAE\xB3\xF6\xA1\xBE%d\xC1\xBD\xA1"
                            "\xBF\xD2\xF8\xD7\xD3\xB5\xBD\xB1\xA3\xCF\xD5\xCF\xE4?";
// 正在存银子，请您稍候......
constexpr char kStoring[] = "\xD5\xFD\xD4\xDA\xB4\xE6\xD2\xF8\xD7\xD3\xA3\xAC\xC7\xEB\xC4\xFA\xC9\xD4\xBA\xF2......";
// 银子已经存入保险箱！
constexpr char kStored[] = "\xD2\xF8\xD7\xD3\xD2\xD1\xBE\xAD\xB4\xE6\xC8\xEB\xB1\xA3\xCF\xD5\xCF\xE4\xA3\xA1";
// The server lowered the amount to the part that may be moved.
constexpr std::int32_t kResultPartAllowed = 60092;

} // namespace

SaveDepositDlg::SaveDepositDlg()
    : TransferDialog(Kind{kName, kTitle, "Save", kOkPressed, kCancelPressed, kConfirmed, 80, 3, -3})
{
}

void SaveDepositDlg::DrawContent()
{
    int w = 0;
    int h = 0;
    CanvasObject* content = StartDrawing(&w, &h);
    if (content == nullptr) {
        return;
    }
    // The rows scale with the canvas height. At h = 150 the first row is at 21 with the game name
    // 6 higher at 15, the second row at 65 and the rule at 115.
    const int second = static_cast<int>(0.4 * h + 5);
    content->DrawText(0, h / 7, kFrom);
    content->DrawText(0, second, kTakeOut);
    content->DrawText(135, second, kIntoSafeBox);
    DrawGameName(*content, GameName(), 25, h / 7 - 6);
    DrawDialogRule(*content, 2 * h / 3 + 15, w);
    content->Invalidate();
}

void SaveDepositDlg::OnOk()
{
    if (!TakeAmountFromInput()) {
        return;
    }
    // The record is addressed to this dialog, so the answer comes back here as kConfirmed even
    // though the dialog is hidden by then.
    const EventRecord confirmed{GetId(), kConfirmed, 0, 0};
    ShowPanelMessage(FormatText(kConfirm, GameName().c_str(), GetAmount()), &confirmed, kQuestionStyle);
    Hide();
}

void SaveDepositDlg::Transfer()
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app != nullptr ? app->GetConnection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    std::string text;
    std::int32_t result = 0;
    app->ShowStatusText(kStoring, 1);
    const int done = connection->RequestTakeSilver(&text, AmountField(), &result);
    // The waiting text is taken away before the outcome is looked at, so it goes on success and
    // failure alike.
    app->ShowStatusText(kStoring, 0);
    if (done != 0) {
        // Sent by name, so this dialog needs no pointer to the safe box.
        SendToNamed(*this, SafeBoxDlg::kName, SafeBoxDlg::kRefresh);
        ShowSuccess(kStored);
        return;
    }
    ShowPanelMessage(text, nullptr, kInformationStyle);
    // The request has already put the allowed part into the amount field, so GetAmount gives the
    // lowered number: 5000 entered with 3000 allowed leaves 3000 in the input.
    if (result == kResultPartAllowed) {
        ShowAmountInInput(GetAmount());
    }
}
