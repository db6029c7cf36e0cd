// VoiceArt: the spoken voices of the table, the voice menu's phrases and the announcements' and
// throws' words in a male and a female voice, spoken in Mandarin by espeak-ng (run as a program,
// several at once) and packed as WAV files into the sound pack under the names the code plays.
#pragma once

#include <string>

class SkinWriter;

// False, with *error saying why, when espeak-ng is missing or a phrase could not be spoken.
bool SpeakVoices(SkinWriter& skin, std::string* error);
