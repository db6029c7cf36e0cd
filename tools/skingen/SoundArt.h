// SoundArt: every sound the code plays by name as a short synthesised effect (a WAV file, which
// the audio output plays), and the background song "default" as a Standard MIDI File tune that
// loops, all in the sound pack.
#pragma once

class SkinWriter;

void DrawSoundArt(SkinWriter& skin);
