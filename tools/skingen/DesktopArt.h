// DesktopArt: the pictures the desktop shows for the program, outside the packs: the main window's
// icon (the title bar's game icon, drawn larger) and the icon of the replay files, which the desktop
// shows for them when the client opens them itself.
#pragma once

#include "Picture.h"

class SkinWriter;
class TextRenderer;

// The game's icon, a gold star on a card-back disc, size x size pixels (the title bar's is 20).
Frame DrawGameIcon(int size, TextRenderer& text);
// Hands the desktop's icons to the writer as PNG files at their places below the program folder.
void DrawDesktopArt(SkinWriter& skin, TextRenderer& text);
