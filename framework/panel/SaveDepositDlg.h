// SaveDepositDlg: the dialog "存入保险箱" that moves silver from the running game into the safe box.
// The player enters an amount (or picks one of the last six stored, kept under "DEPOSIT" "Save");
// "确定" asks for confirmation, and the confirmation's OK sends request 200042. A store tells
// "SafeBoxDlg" to refresh its balance and remembers the amount; the success message's OK hides
// the safe box too. A refused store shows the server's text; when the server allows only part of
// the amount, the input then holds the part allowed.
//
// Its own events: 80000007 "确定", 80000008 "取消" or the corner close, 80000009 the confirmation's
// OK, 80000006 the success message's OK. Made once by "SafeBoxDlg" and reused: hidden, never
// deleted, when it closes.
// User-interface thread.
#pragma once

#include <cstdint>

#include "framework/panel/TransferDialog.h"

class SaveDepositDlg : public TransferDialog {
public:
    static constexpr char kName[] = "SaveDepositDlg";
    static constexpr std::int32_t kOkPressed = 80000007;
    static constexpr std::int32_t kCancelPressed = 80000008;
    static constexpr std::int32_t kConfirmed = 80000009;
    static constexpr double kDepth = 89970;

    SaveDepositDlg();
    ~SaveDepositDlg() override = default;

    // "从 <game> 划出 [amount] 两存入保险箱" and the rule.
    void DrawContent() override;
    // Refuses an amount of 0 or less; otherwise asks for confirmation and hides.
    void OnOk() override;
    // Request 200042 with the amount confirmed.
    void Transfer() override;
};
