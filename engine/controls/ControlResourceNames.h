// ControlResourceNames: the sounds the standard controls are given by their creators: an image button
// plays the first when the pointer enters it and the second when it is pressed. Constant data.
#pragma once

#include "engine/core/EngineResourceNames.h"

inline constexpr char kSndTouchButton[] = "SndTouchButton";
inline constexpr char kSndHitButton[] = "SndHitButton";

// What the controls play by those names.
inline constexpr SkinSound kControlSkinSounds[] = {
    {kSndTouchButton, SkinSoundKind::Effect},
    {kSndHitButton, SkinSoundKind::Effect},
};
