// TransferDialog: what the store and take dialogs share: a 260 x 190 frame with the game's name,
// an amount input whose drop list offers the last six amounts moved (kept in the game's ini,
// section "DEPOSIT", under the dialog's key), "确定" and "取消", and the success message whose OK
// hides "SafeBoxDlg" too. The dialogs differ in what they draw, where the input stands, their event
// codes and the requests their OK and transfer make.
// User-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "framework/panel/AmountHistoryList.h"
#include "framework/panel/DepositDialog.h"

class ComboInput;

class TransferDialog : public DepositDialog {
public:
    // Both dialogs' answer to their success message.
    static constexpr std::int32_t kSuccessAnswered = 80000006;

    ~TransferDialog() override = default;

    // OK, cancel, the transfer and the success message's OK; every event then goes on to the base.
    int OnEvent(EventRecord* record) override;

    // Names it, keeps the game's name, makes the frame with its title, the content, the drawing,
    // the amount input (with the amounts remembered) and the buttons. Call once, after registering.
    virtual void Setup(const char* gameName);
    virtual void DrawContent() = 0;
    virtual void CreateInput();
    virtual void CreateButtons();
    virtual void OnOk() = 0;
    virtual void Transfer() = 0;

    void SetGameName(const char* name) { gameName_ = name != nullptr ? name : ""; }
    // The keyboard goes to the amount field, whose text is selected: typing replaces it.
    void FocusInput();
    // A new amount joins the list, the file and the input's drop list; a known one changes nothing.
    void RememberAmount(std::int32_t amount);
    void LoadAmounts();
    // Each remembered amount goes into the input's drop list, oldest first.
    void FillInput();

    std::int32_t GetAmount() const { return amount_; }
    const AmountHistoryList& GetAmounts() const { return amounts_; }
    ComboInput* GetInput();

protected:
    // What sets one dialog apart.
    struct Kind {
        const char* name;
        const char* title;
        const char* iniKey;
        std::int32_t okCode;
        std::int32_t cancelCode;
        std::int32_t transferCode;
        // The input's centre from the content's top-left: x, and y as the content's width divided
        // by yDivisor plus yOffset.
        int inputX;
        int yDivisor;
        int yOffset;
    };

    explicit TransferDialog(const Kind& kind) : kind_(kind) {}

    // The amount the input holds, kept as the dialog's amount; false, after telling the player,
    // for an amount of 0 or less.
    bool TakeAmountFromInput();
    // The transfer succeeded: the amount is remembered and the success text shown.
    void ShowSuccess(const std::string& text);
    // The input shows the amount instead of what it held.
    void ShowAmountInInput(std::int32_t amount);
    const std::string& GameName() const { return gameName_; }
    std::int32_t* AmountField() { return &amount_; }

private:
    Kind kind_;
    std::int32_t amount_ = 0;
    std::string gameName_;
    AmountHistoryList amounts_;
    int inputId_ = 0;
};
