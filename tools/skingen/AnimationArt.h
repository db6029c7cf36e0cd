// AnimationArt: the images the code plays by a frame task: the match screens' waits and their
// start and end, the auto-play and solo waits, the pass prompt, the role-choice prompts, the
// enthronement and guard animations, the sign-in shine and the member gem.
#pragma once

class SkinWriter;
class TextRenderer;

void DrawAnimationArt(SkinWriter& skin, TextRenderer& text);
