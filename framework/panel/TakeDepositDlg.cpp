/*
 * Runs the two-step take behind OK: first a query that decides whether a keypad is needed, then
 * the take itself. OnOk stores the amount through TakeAmountFromInput, sends request 200043, and
 * either opens the keypad or calls Transfer directly. On the keypad path Transfer runs later, when
 * kTakeNow reaches TransferDialog::OnEvent. The dialog is hidden by then, but its stored amount
 * links the two steps.
 */
#include "framework/panel/TakeDepositDlg.h"

#include <array>
#include <string>

#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/panel/DialogParts.h"
#include "framework/panel/NumKeyPadDlg.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/panel/SafeBoxDlg.h"
#include "platform/ByteOrder.h"

namespace {

constexpr char kTitle[] = "\xBB\xAE\xB2\xA6\xB5\xBD\xD3\xCE\xCF\xB7";                       // 划拨到游戏
constexpr char kFromSafeBox[] = "\xB4\xD3\xB1\xA3\xCF\xD5\xCF\xE4\xD6\xD0\xC8\xA1\xB3\xF6"; // 从保险箱中取出
constexpr char kUnit[] = "\xC1\xBD";                                                        // 两
constexpr char kInto[] = "\xB5\xBD";                                                        // 到
// 正在查询保护密码，请稍等......
constexpr char kAsking[] =
    "\xD5\xFD\xD4\xDA\xB2\xE9\xD1\xAF\xB1\xA3\xBB\xA4\xC3\xDC\xC2\xEB\xA3\xAC\xC7\xEB\xC9\xD4\xB5\xC8......";
// 正在取银子，请您稍等......
constexpr char kTaking[] = "\xD5\xFD\xD4\xDA\xC8\xA1\xD2\xF8\xD7\xD3\xA3\xAC\xC7\xEB\xC4\xFA\xC9\xD4\xB5\xC8......";
// 银子已经成功划入 %s
constexpr char kTaken[] = "\xD2\xF8\xD7\xD3\xD2\xD1\xBE\xAD\xB3\xC9\xB9\xA6\xBB\xAE\xC8\xEB %s";
constexpr char kInputBar[] = "InputBar";
// The safe box has no protection password: the take needs no keypad.
constexpr std::int32_t kResultNoPassword = 60000;
// Where the challenge stands in the reply to 200043.
constexpr std::size_t kChallengeOffset = 4;

} // namespace

// The order follows Kind: name, title, ini key, the OK, cancel and transfer codes, then the
// input's x, divisor and y offset. The base class compares incoming events with these codes, so
// they must match what the buttons and the keypad send.
TakeDepositDlg::TakeDepositDlg()
    : TransferDialog(Kind{kName, kTitle, "Take", kOkPressed, kCancelPressed, kTakeNow, 145, 7, -5})
{
}

// Positions scale with the canvas. At a height of 140 the first text row is at 20, the second at
// 61, the game's name at 55 and the rule at 108.
void TakeDepositDlg::DrawContent()
{
    int w = 0;
    int h = 0;
    CanvasObject* content = StartDrawing(&w, &h);
    if (content == nullptr) {
        return;
    }
    content->DrawText(0, h / 7, kFromSafeBox);
    content->DrawText(w - 26, h / 7, kUnit);
    content->DrawText(0, static_cast<int>(0.4 * h + 5), kInto);
    DrawGameName(*content, GameName(), 30, static_cast<int>(0.4 * h - 1));
    DrawDialogRule(*content, 2 * h / 3 + 15, w);
    content->Invalidate();
}

// The amount must be read first: Transfer uses the stored value and does not look at the input
// again.
void TakeDepositDlg::OnOk()
{
    if (!TakeAmountFromInput()) {
        return;
    }
    CGameApp* app = GetApp();
    CGameConnection* connection = app != nullptr ? app->GetConnection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    std::string text;
    std::array<std::uint8_t, 24> reply{};
    std::int32_t result = 0;
    app->ShowStatusText(kAsking, 1);
    // A nonzero return means a challenge came back in reply. On zero, result tells a box without a
    // password (60000) from a refusal, whose reason is in text.
    const int done = connection->Request200043(&text, &reply, &result);
    app->ShowStatusText(kAsking, 0);
    if (done != 0) {
        // The input bar owns the keypad when there is one.
        auto* owner = dynamic_cast<SceneObject*>(FindObject(kInputBar));
        OpenNumKeyPad(owner != nullptr ? *owner : *this, platform::LoadLe32Signed(reply.data() + kChallengeOffset), 0);
        Hide();
        return;
    }
    if (result == kResultNoPassword) {
        Transfer();
        Hide();
        return;
    }
    ShowPanelMessage(text, nullptr, kInformationStyle);
}

// Reached from OnOk without a password, or through kTakeNow after the keypad. Failure shows the
// server's text and leaves the remembered amounts and the safe box's display as they were.
void TakeDepositDlg::Transfer()
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app != nullptr ? app->GetConnection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    std::string text;
    app->ShowStatusText(kTaking, 1);
    const int done = connection->RequestDepositSilver(&text, GetAmount(), GetNumKeyPadAnswer(*this));
    app->ShowStatusText(kTaking, 0);
    if (done == 0) {
        ShowPanelMessage(text, nullptr, kInformationStyle);
        return;
    }
    // The refresh below does not wait for the message to be answered. The answer arrives later as
    // a separate event, kSuccessAnswered.
    ShowSuccess(FormatText(kTaken, GameName().c_str()));
    SendToNamed(*this, SafeBoxDlg::kName, SafeBoxDlg::kRefresh);
}
