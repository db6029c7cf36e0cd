// CMrVtVoiceMenuItem: one phrase of the voice menu, a link button whose caption stands at the left
// of its white face rather than in its middle, bold and tinted under the pointer, inverted while
// pressed.
//
// User-interface thread.
#pragma once

#include <string>

#include "engine/controls/LinkButtonObject.h"

class CMrVtVoiceMenuItem : public LinkButtonObject {
public:
    CMrVtVoiceMenuItem() = default;
    ~CMrVtVoiceMenuItem() override = default;

    // 0 normal, 1 under the pointer, 2 pressed, 3 as 0; any other state only redraws.
    void DrawState(int state) override;
    std::string GetCaption() { return GetText(); }
};
