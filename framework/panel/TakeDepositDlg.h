// TakeDepositDlg: the dialog "划拨到游戏" that moves silver from the safe box into the running game.
// The player enters an amount (or picks one of the last six taken, kept under "DEPOSIT" "Take");
// "确定" asks the server whether a protection password guards the safe box (request 200043). With
// one, the keypad opens with the server's challenge and, once the player has typed the password,
// sends 80000012 back; without one the take starts at once. The take (request 200041) carries the
// keypad's answer, never the password. A take remembers the amount and tells "SafeBoxDlg" to
// refresh its balance; the success message's OK hides the safe box too.
//
// Its own events: 80000010 "确定", 80000011 "取消" or the corner close, 80000012 take now, 80000006
// the success message's OK. Made once by "SafeBoxDlg" and reused: hidden, never deleted, when it
// closes.
// User-interface thread.
#pragma once

#include <cstdint>

#include "framework/panel/TransferDialog.h"

class TakeDepositDlg : public TransferDialog {
public:
    static constexpr char kName[] = "TakeDepositDlg";
    static constexpr std::int32_t kOkPressed = 80000010;
    static constexpr std::int32_t kCancelPressed = 80000011;
    static constexpr std::int32_t kTakeNow = 80000012;
    static constexpr double kDepth = 89960;

    TakeDepositDlg();
    ~TakeDepositDlg() override = default;

    // "从保险箱中取出 [amount] 两 到 <game>" and the rule.
    void DrawContent() override;
    // Refuses an amount of 0 or less; otherwise asks for the protection-password challenge and
    // opens the keypad (or takes at once when there is no password).
    void OnOk() override;
    // Request 200041 with the amount and the keypad's answer.
    void Transfer() override;
};
