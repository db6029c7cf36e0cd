// SetDepositDlg: the dialog "快速设银" in which the player edits the six preset amounts of the input
// bar's silver menu. Its owner fills it with the presets at every opening; "确定" keeps what the six
// inputs hold (an empty or non-numeric input counts 0) and writes each preset to the user's data
// file, section "FIXDEPOSIT", keys "Fix0" to "Fix5", where the input bar reads them back; "取消" and
// the corner close leave everything as it was. Each input takes at most 8 digits.
//
// Its own events: 80000019 "确定", 80000020 "取消" or the corner close. Created once by the input
// bar and reused: hidden, never deleted, when it closes.
// User-interface thread.
#pragma once

#include <array>
#include <cstdint>

#include "framework/panel/DepositDialog.h"

class InputBox;

class SetDepositDlg : public DepositDialog {
public:
    static constexpr int kPresetCount = 6;
    static constexpr std::int32_t kOkPressed = 80000019;
    static constexpr std::int32_t kCancelPressed = 80000020;
    static constexpr double kDepth = 89990;

    using Values = std::array<std::int32_t, kPresetCount>;

    SetDepositDlg() = default;
    ~SetDepositDlg() override = default;

    // Its buttons; every event then goes on to the base.
    int OnEvent(EventRecord* record) override;

    // Names it "SetDepositDlg", makes the 260 x 270 frame with its title, the content, the six
    // inputs and the buttons. Call once, after registering.
    virtual void Setup();
    virtual void DrawContent();
    virtual void CreateInputs();
    virtual void CreateButtons();
    // Takes the six inputs' values, writes them to the user's data file and hides.
    virtual void OnOk();

    // Each input shows its preset.
    void SetValues(const Values& values);
    const Values& GetValues() const { return values_; }
    // Input 0-5, or null.
    InputBox* GetInput(int index);

private:
    Values values_{};
    std::array<int, kPresetCount> inputIds_{};
};
