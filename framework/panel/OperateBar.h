// OperateBar: a strip of the side panel, named "OpereateBar", with room for three evenly spaced
// buttons. The side panel can make it (SubSystem::CreateOperateBar) but does not, so in this client
// it does not exist and takes no height; a panel of a game that wants it makes it and fills its
// slots. Without its picture it stays empty (and tells the engine's error sink).
// User-interface thread.
#pragma once

#include <array>

#include "engine/scene/CompositeObject.h"

class ButtonObject;

class OperateBar : public CompositeObject {
public:
    static constexpr int kSlots = 3;

    OperateBar() = default;
    ~OperateBar() override = default;

    int OnCreate() override;

    // The buttons spread over the width: nothing without a first one.
    virtual void ArrangeButtons();

    // Puts a button into slot 0, 1 or 2.
    void SetButton(int slot, ButtonObject* button);
    ButtonObject* GetButton(int slot);

private:
    std::array<int, kSlots> buttons_{};
};
