// BoardArt: the boards and boxes the code draws its texts and numbers on: the system board, the
// player detail box, the match boards and result dialog, the information boxes, the settlement
// boxes, the name plate, the chat bubble, the voice menu, the settings board and its check box,
// the sign-in scroll, and the table's watermark and slogan.
#pragma once

class SkinWriter;
class TextRenderer;

void DrawBoardArt(SkinWriter& skin, TextRenderer& text);
