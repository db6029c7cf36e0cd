// The scene services ShowMessageBox and ShowStatsWindow build the engine's message box, a control
// of the layer above the scene. That layer installs the two makers here once, before the engine
// starts (MessageBoxObject::InstallSceneServices); until then the services do nothing.
// User-interface thread.
#pragma once

#include "engine/core/EventRecord.h"

class SceneObject;

struct SceneMessageBoxMakers {
    // A box for text with OK and Cancel for the records given (null: no such button) and a
    // countdown of seconds (0 or less: none), registered through owner.
    void (*showMessageBox)(SceneObject& owner, const char* text, const EventRecord* ok, const EventRecord* cancel,
                           int seconds) = nullptr;
    // The window of the engine's statistics, registered through owner.
    void (*showStatsWindow)(SceneObject& owner) = nullptr;
};

// Replaces the makers; empty makers remove them.
void SetSceneMessageBoxMakers(const SceneMessageBoxMakers& makers);
const SceneMessageBoxMakers& GetSceneMessageBoxMakers();
