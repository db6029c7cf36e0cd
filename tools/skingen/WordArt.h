// WordArt: the skin's digits, glyph strips and pictures of words: clock and counter digits, the
// match screens' characters, the information boxes' labels, the role words, place marks, result
// marks, stamps and signs, the badges of rank and state.
#pragma once

class SkinWriter;
class TextRenderer;

void DrawWordArt(SkinWriter& skin, TextRenderer& text);
