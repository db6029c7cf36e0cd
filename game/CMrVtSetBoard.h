// CMrVtSetBoard: the small draggable board on which the player switches the game's five personal
// options on or off. It edits the application's game settings in memory, through the five values
// bound at construction (the application writes them to its ini file when it ends); OK makes the
// values follow the check boxes and tells "MainGame" that the settings changed, cancel makes the
// boxes follow the values. Made without values, it edits the game application's settings. Created once with the table
// view, then only shown and hidden.
//
// User-interface thread.
#pragma once

#include <array>
#include <cstdint>

#include "engine/scene/CompositeObject.h"

class CheckBoxObject;

class CMrVtSetBoard : public CompositeObject {
public:
    // The rows, in their order on the board.
    enum Row { kMusic, kSoundEffect, kCardSelect, kRejectPassSound, kRejectKanPaiAsk, kRows };
    // The values the rows edit, by row; a null value reads as 0 and takes no change.
    using OptionValues = std::array<int*, kRows>;

    // Events: the OK and cancel buttons, and a click on each row's label (by row: 80000107,
    // 80000106, 80000110, 80000108, 80000109).
    static constexpr std::int32_t kEventOk = 19840378;
    static constexpr std::int32_t kEventCancel = 19840379;
    static constexpr std::array<std::int32_t, kRows> kLabelEvents = {80000107, 80000106, 80000110, 80000108, 80000109};

    // Without values the board edits the game application's settings (when GetApp is one).
    CMrVtSetBoard() = default;
    explicit CMrVtSetBoard(const OptionValues& values) : values_(values) {}
    ~CMrVtSetBoard() override = default;

    // Builds the board: the picture, a check box and a label per row, OK and cancel.
    int OnCreate() override;
    // OK, cancel and the label clicks; the rest goes to the composite.
    int OnEvent(EventRecord* record) override;

    // The check boxes' states become the values; "MainGame" is handed the settings-changed event.
    virtual void ApplySettings();
    // The check boxes show the values again.
    virtual void RevertSettings();

    CheckBoxObject* GetCheckBox(int row);

private:
    int ValueOf(int row) const;

    OptionValues values_{};
    std::array<int, kRows> boxIds_{};
};
