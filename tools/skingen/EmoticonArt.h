// EmoticonArt: the 77 emoticons of the chat as simple drawn faces and things: each an animated
// picture (the emoticon prefix + its name) and a small still one for the picker (the small
// prefix + its name), and the index text that lists them for the picker.
#pragma once

class SkinWriter;
class TextRenderer;

void DrawEmoticonArt(SkinWriter& skin, TextRenderer& text);
