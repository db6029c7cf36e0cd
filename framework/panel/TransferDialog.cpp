/*
 * Provides the event routing, input and amount bookkeeping that the derived dialogs plug their
 * drawing and requests into. Setup builds the parts in dependency order. TakeAmountFromInput then
 * stores amount_, the derived OnOk and Transfer work from it, and ShowSuccess records it. The
 * codes and the input's place come from kind_, fixed at construction.
 */
#include "framework/panel/TransferDialog.h"

#include <string>

#include "engine/controls/ControlHelpers.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameApp.h"
#include "framework/panel/ComboInput.h"
#include "framework/panel/DialogParts.h"
#include "framework/panel/InputEdit.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/panel/SafeBoxDlg.h"

// The codes are run-time values from kind_, so they are compared one by one instead of in a
// switch.
int TransferDialog::OnEvent(EventRecord* record)
{
    if (record != nullptr) {
        if (record->code == kind_.okCode) {
            OnOk();
        } else if (record->code == kind_.cancelCode) {
            Hide();
        } else if (record->code == kind_.transferCode) {
            Transfer();
        } else if (record->code == kSuccessAnswered) {
            SendToNamed(*this, SafeBoxDlg::kName, SafeBoxDlg::kClosePressed);
        }
    }
    return DepositDialog::OnEvent(record);
}

// The order matters: DrawContent draws the game's name and needs the content canvas, and
// CreateInput takes its position from that canvas.
void TransferDialog::Setup(const char* gameName)
{
    SetGameName(gameName);
    SetUpDialogFrame(*this, kind_.name, kAmountDialogWidth, kAmountDialogHeight, kind_.title);
    CreateContent();
    DrawContent();
    CreateInput();
    CreateButtons();
}

void TransferDialog::CreateInput()
{
    CanvasObject* content = GetContent();
    if (content == nullptr) {
        return;
    }
    // The vertical place derives from the content's width, not its height. With the take dialog's
    // 7 and -5, a content 210 wide puts the input 25 below the content's top.
    const double y = content->GetTop() + content->GetCanvasWidth() / kind_.yDivisor + kind_.yOffset;
    inputId_ = PartId(MakeAmountInput(*this, *content, content->GetLeft() + kind_.inputX, y));
    // The list must be loaded before FillInput copies it into the input.
    LoadAmounts();
    FillInput();
}

void TransferDialog::CreateButtons()
{
    CreateButtonRow(AmountDialogButtonRow(*this), kind_.okCode, kind_.cancelCode);
}

void TransferDialog::FocusInput()
{
    if (ComboInput* input = GetInput()) {
        input->Focus();
        // The last amount stays in the field; what the player types next replaces it.
        if (InputEdit* edit = input->GetEdit()) {
            edit->SelectForTyping();
        }
    }
}

// Remember decides whether the amount is new. Stopping on false keeps duplicates out of the drop
// list.
void TransferDialog::RememberAmount(std::int32_t amount)
{
    if (!amounts_.Remember(amount)) {
        return;
    }
    if (ComboInput* input = GetInput()) {
        input->AddHistory(std::to_string(amount).c_str());
    }
}

// Without an application the list is a default one, tied to no ini file or key.
void TransferDialog::LoadAmounts()
{
    CGameApp* app = GetApp();
    amounts_ = app != nullptr ? AmountHistoryList(app->GetUserIniPath(), app->GetIniPath(), kind_.iniKey)
                              : AmountHistoryList();
    amounts_.Load();
}

void TransferDialog::FillInput()
{
    ComboInput* input = GetInput();
    if (input == nullptr) {
        return;
    }
    for (const std::int32_t amount : amounts_.Values()) {
        input->AddHistory(std::to_string(amount).c_str());
    }
}

// amount_ is overwritten even when the check fails, so after a false return it holds the rejected
// value, or 0 without an input.
bool TransferDialog::TakeAmountFromInput()
{
    ComboInput* input = GetInput();
    amount_ = input != nullptr ? ReadAmount(input->GetText().c_str()) : 0;
    if (amount_ > 0) {
        return true;
    }
    ShowPanelMessage(kEnterAmount, nullptr, kInformationStyle);
    return false;
}

// Uses the stored amount, not the field's present text, so what is remembered is what was
// requested. The record is addressed to this dialog, whose OnEvent then tells the safe box to
// close.
void TransferDialog::ShowSuccess(const std::string& text)
{
    RememberAmount(amount_);
    const EventRecord answered{GetId(), kSuccessAnswered, 0, 0};
    ShowPanelMessage(text, &answered, kInformationStyle);
}

void TransferDialog::ShowAmountInInput(std::int32_t amount)
{
    if (ComboInput* input = GetInput()) {
        // AppendText adds to what is there, so the old text has to go first.
        input->Clear();
        input->AppendText(std::to_string(amount).c_str());
    }
}

// Looks the input up by id on each call. Callers test for null, which covers a dialog whose input
// was not made.
ComboInput* TransferDialog::GetInput()
{
    return FindPart<ComboInput>(*this, inputId_);
}
