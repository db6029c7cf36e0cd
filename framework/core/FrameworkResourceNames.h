// FrameworkResourceNames: the skin resources the framework core names: the emoticons it gives its
// message boxes as icons, the main window's icon, and the sound of a player's call. Constant data.
#pragma once

#include "engine/core/EngineResourceNames.h"

// Emoticons shown as the icons of message boxes.
inline constexpr char kIconSorry[] = "qvf\xB1\xA7\xC7\xB8";       // qvf抱歉
inline constexpr char kIconVictory[] = "qvf\xCA\xA4\xC0\xFB";     // qvf胜利
inline constexpr char kIconGodOfWealth[] = "qvf\xB2\xC6\xC9\xF1"; // qvf财神
inline constexpr char kIconNoMoney[] = "qvf\xC3\xBB\xC7\xAE";     // qvf没钱

// The main window's icon for the desktop (its task bar and window switcher), a picture file below
// the program folder.
inline constexpr char kWindowIconFile[] = "Share\\Image\\common\\gameicon.png";

// A player calls another.
inline constexpr char kSndAhoo[] = "SndAhoo";

// What the framework core loads by those names.
inline constexpr SkinImage kFrameworkSkinImages[] = {
    {kIconSorry},
    {kIconVictory},
    {kIconGodOfWealth},
    {kIconNoMoney},
};

inline constexpr SkinSound kFrameworkSkinSounds[] = {
    {kSndAhoo, SkinSoundKind::Effect},
};
