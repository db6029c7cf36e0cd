// PanelArt: the window frame, the table background, the splitter, the side panel's bars and
// rows, the scroll bar skins, the skins of the message and notify boxes, and the strips of the
// safe-box dialog and the replay panel.
#pragma once

class SkinWriter;
class TextRenderer;

void DrawPanelArt(SkinWriter& skin, TextRenderer& text);
