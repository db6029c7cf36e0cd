/*
 * Synthesises the effects and writes the background tune, then puts them in the sound pack. Each
 * helper sizes a Mix in seconds, lays tones, bells or noise into it at given start times and
 * returns it as a WAV. The layers simply add up and Wav scales the sum to the helper's own peak,
 * so the volumes inside a helper set the balance between its layers and the peak sets the
 * loudness. Noise seeds are fixed, which gives the same noise on every run. DrawSoundArt pairs the
 * played names with these helpers.
 */
#include "SoundArt.h"

#include <functional>
#include <string>

#include "MidiSong.h"
#include "SkinWriter.h"
#include "Synth.h"
#include "cardgame/CardResourceNames.h"
#include "engine/controls/ControlResourceNames.h"
#include "engine/core/EngineFiles.h"
#include "framework/core/FrameworkResourceNames.h"
#include "framework/shell/ShellResourceNames.h"
#include "game/GameResourceNames.h"

namespace {

using synth::Envelope;
using synth::Mix;
using synth::Wave;

// Notes by name, in Hz.
constexpr double kC5 = 523.25;
constexpr double kE5 = 659.26;
constexpr double kG5 = 783.99;
constexpr double kA5 = 880.00;
constexpr double kC6 = 1046.50;
constexpr double kE6 = 1318.51;
constexpr double kG4 = 392.00;
constexpr double kF4 = 349.23;
constexpr double kE4 = 329.63;
constexpr double kD4 = 293.66;

// One sine blip. Its decay is a quarter of its length, so a 0.03 s click has fallen to about 2% of
// full level when it ends and stops without a step.
std::vector<std::uint8_t> Click(double hz, double seconds, double volume)
{
    Mix m(seconds + 0.01);
    m.Tone(0, seconds, hz, Wave::Sine, volume, {0.001, seconds / 4});
    return m.Wav(0.5);
}

// Bells struck `step` apart, each ringing for `ring` over the ones before. With two notes, a step
// of 0.22 and a ring of 0.6 they start at 0 and 0.22 s; the last ends at 0.82 s, inside the 1.04 s
// buffer.
std::vector<std::uint8_t> Chime(std::initializer_list<double> notes, double step, double ring)
{
    Mix m(step * double(notes.size()) + ring);
    double at = 0;
    for (double hz : notes) {
        m.Bell(at, ring, hz, 0.6, ring / 2);
        at += step;
    }
    return m.Wav(0.7);
}

// Notes in a row, each held a tenth longer than the step so that it runs into the next, and a last
// note with its own length. Three notes with step 0.12 and last 0.35 start at 0, 0.12 and 0.24 s
// and end at 0.59 s. A faint sine an octave up brightens each note.
std::vector<std::uint8_t> Melody(std::initializer_list<double> notes, double step, double last, Wave wave)
{
    Mix m(step * double(notes.size()) + last + 0.05);
    double at = 0;
    std::size_t i = 0;
    for (double hz : notes) {
        // The index is raised before the comparison, so it equals the size exactly on the last
        // note.
        const bool final = ++i == notes.size();
        const double length = final ? last : step * 1.1;
        m.Tone(at, length, hz, wave, 0.5, {0.005, final ? last / 2 : step * 1.5});
        m.Tone(at, length, hz * 2, Wave::Sine, 0.12, {0.005, step});
        at += step;
    }
    return m.Wav(0.75);
}

// A card put down on the table: a soft slap and a low thump.
std::vector<std::uint8_t> Slap(double seconds, double brightness)
{
    Mix m(seconds + 0.02);
    // Brightness scales only where the filter starts: 0.6 opens it at 3600 Hz for a dull tap, 1.0
    // at 6000 Hz. Both close down to 900 Hz.
    m.Noise(0, seconds, 6000 * brightness, 900, 0.9, {0.001, seconds / 5}, 7);
    m.Tone(0, seconds, 160, 90, Wave::Sine, 0.5, {0.002, seconds / 4});
    return m.Wav(0.8);
}

// A broad noise burst, a falling rumble and a second, darker burst 0.05 s later. The lengths and
// decays follow `seconds`, so a longer blast also fades more slowly. The two bursts need different
// seeds, or the second would be a delayed copy of the first one's random sequence.
std::vector<std::uint8_t> Explosion(double seconds)
{
    Mix m(seconds + 0.05);
    m.Noise(0, seconds, 3000, 120, 1.0, {0.004, seconds / 3.5}, 11);
    m.Tone(0, seconds, 90, 35, Wave::Sine, 0.8, {0.01, seconds / 3});
    m.Noise(0.05, seconds * 0.6, 800, 100, 0.5, {0.02, seconds / 5}, 13);
    return m.Wav(0.9);
}

// Each knock is a short thump under a click of noise, with its own seed so that no two clicks are
// alike. Two knocks 0.13 s apart start at 0 and 0.13 s in a 0.46 s buffer.
std::vector<std::uint8_t> Knocks(int count, double gap)
{
    Mix m(gap * count + 0.2);
    for (int i = 0; i < count; ++i) {
        m.Tone(gap * i, 0.12, 150, 110, Wave::Sine, 0.8, {0.001, 0.03});
        m.Noise(gap * i, 0.04, 2500, 600, 0.4, {0.001, 0.01}, unsigned(3 + i));
    }
    return m.Wav(0.8);
}

std::vector<std::uint8_t> Riffle()
{
    Mix m(0.32);
    // Nine bursts of 0.03 s laid end to end, ending at 0.27 s, their volume growing from 0.6 to
    // 0.92.
    for (int i = 0; i < 9; ++i) {
        m.Noise(0.03 * i, 0.03, 5000, 2000, 0.6 + 0.04 * i, {0.001, 0.008}, unsigned(20 + i));
    }
    return m.Wav(0.6);
}

std::vector<std::uint8_t> Whoosh(double seconds)
{
    Mix m(seconds);
    // The filter opens over the first half and closes over the second. The attack takes 0.8 of the
    // first half (0.14 of 0.175 s for a 0.35 s sound), so the swell peaks just before the turn.
    m.Noise(0, seconds / 2, 300, 3500, 0.7, {seconds / 2.5, 1.0}, 5);
    m.Noise(seconds / 2, seconds / 2, 3500, 300, 0.7, {0.001, seconds / 4}, 6);
    return m.Wav(0.6);
}

std::vector<std::uint8_t> Applause()
{
    Mix m(1.4);
    std::uint32_t state = 99;
    for (int i = 0; i < 46; ++i) {
        // A small generator with a fixed start scatters the claps; its 32-bit wrap-around is part
        // of the sequence. One value gives both a start from 0 to 1.099 s, which leaves room for
        // the clap in the 1.4 s buffer, and a volume from 0.5 to 0.99.
        state = state * 1103515245u + 12345u;
        const double at = double(state % 1100) / 1000;
        m.Noise(at, 0.03, 4500, 1500, 0.5 + double(state % 50) / 100, {0.001, 0.007}, unsigned(40 + i));
    }
    return m.Wav(0.7);
}

std::vector<std::uint8_t> Whistle()
{
    Mix m(0.32);
    m.Tone(0, 0.3, 900, 1700, Wave::Sine, 0.7, {0.02, 0.2});
    // Both ends of this glide are double those above, which keeps it an octave higher all the way
    // up.
    m.Tone(0, 0.3, 1800, 3400, Wave::Sine, 0.1, {0.02, 0.15});
    return m.Wav(0.6);
}

std::vector<std::uint8_t> Gong()
{
    Mix m(1.2);
    m.Bell(0, 1.15, 220, 0.9, 0.9);
    m.Noise(0, 0.05, 3000, 800, 0.3, {0.001, 0.02}, 9);
    return m.Wav(0.75);
}

std::vector<std::uint8_t> Press()
{
    Mix m(0.07);
    m.Tone(0, 0.06, 900, 600, Wave::Triangle, 0.6, {0.001, 0.015});
    m.Noise(0, 0.015, 5000, 2000, 0.3, {0.001, 0.004}, 2);
    return m.Wav(0.55);
}

std::vector<std::uint8_t> Pop(double low, double high)
{
    Mix m(0.2);
    m.Tone(0, 0.07, low, low * 1.1, Wave::Sine, 0.7, {0.002, 0.025});
    // Starts just after the first blip ends at 0.07 s, so that two separate pops are heard.
    m.Tone(0.075, 0.08, high, high * 1.1, Wave::Sine, 0.7, {0.002, 0.03});
    return m.Wav(0.6);
}

std::vector<std::uint8_t> Coins()
{
    Mix m(0.75);
    const double notes[] = {1560, 2080, 2600};
    for (int i = 0; i < 3; ++i) {
        m.Bell(0.11 * i, 0.5, notes[i], 0.5, 0.35);
    }
    return m.Wav(0.7);
}

std::vector<std::uint8_t> Flick()
{
    Mix m(0.06);
    m.Noise(0, 0.05, 7000, 3000, 0.8, {0.001, 0.012}, 17);
    return m.Wav(0.5);
}

std::vector<std::uint8_t> Sad()
{
    Mix m(1.0);
    const double notes[] = {kG4, kF4, kE4, kD4};
    for (int i = 0; i < 4; ++i) {
        const double hz = notes[i];
        // The first three notes overlap the next by 0.02 s; the last is longer and sags by 3%,
        // from 293.66 to about 285 Hz.
        m.Tone(0.2 * i, i == 3 ? 0.45 : 0.22, hz, hz * (i == 3 ? 0.97 : 1.0), Wave::Triangle, 0.6,
               {0.01, i == 3 ? 0.25 : 0.15});
    }
    return m.Wav(0.7);
}

// The background song: a gentle tune on the pentatonic scale of D, flute over a plucked zither,
// with a bass, sixteen bars that loop.
std::vector<std::uint8_t> BackgroundSong()
{
    MidiSong song(96);
    song.Program(0, 73);  // flute
    song.Program(1, 107); // koto
    song.Program(2, 32);  // acoustic bass
    struct N {
        double beats;
        int key; // 0: a rest
    };
    // Each phrase must add up to 16 beats, rests included: two phrases make a round of 8 bars and
    // two rounds the 16 bars that the chords below cover.
    const N phraseA[] = {{1, 69}, {0.5, 71}, {0.5, 69}, {1, 66},   {1, 64}, {1.5, 62}, {0.5, 64}, {1, 66}, {1, 69},
                         {1, 71}, {1, 74},   {0.5, 71}, {0.5, 69}, {1, 66}, {2, 64},   {1, 62},   {1, 0}};
    const N phraseB[] = {{1, 66},   {1, 69},   {1, 71}, {1, 74}, {1.5, 76}, {0.5, 74}, {1, 71}, {1, 69},
                         {0.5, 71}, {0.5, 69}, {1, 66}, {1, 64}, {0.5, 66}, {0.5, 64}, {3, 62}, {1, 0}};
    double beat = 0;
    for (int round = 0; round < 2; ++round) {
        // The tune moves from the flute to the koto, an octave up, in the second round. The chords
        // change instruments at the same bar, so tune and chords never share a channel.
        const int channel = round == 0 ? 0 : 1;
        const int shift = round == 0 ? 0 : 12;
        auto play = [&](const auto& phrase) {
            for (const N& n : phrase) {
                if (n.key != 0) {
                    // Held for 95% of its time, so that a note ends before the next one starts,
                    // even on the same key.
                    song.Note(channel, beat, n.beats * 0.95, n.key + shift, 88);
                }
                beat += n.beats;
            }
        };
        play(phraseA);
        play(phraseB);
    }
    // Chords under every bar: D, B minor, G, A, twice in each round.
    const int roots[] = {50, 47, 43, 45};
    // Semitones from root to third: 3 for the minor chord, 4 for the major ones. In the second bar
    // root 47 gives the keys 47, 54, 59, 62, 54, 59, 66, 59, one every half beat.
    const int thirds[] = {4, 3, 4, 4};
    for (int bar = 0; bar < 16; ++bar) {
        const int root = roots[bar % 4];
        const double start = bar * 4.0;
        song.Note(2, start, 1.8, root - 12, 80);
        song.Note(2, start + 2, 1.8, root - 12 + 7, 70);
        // Plucked zither in the first round, a soft flute pad in the second, under the melody.
        const int ch = bar < 8 ? 1 : 0;
        const int pattern[] = {0, 7, 12, thirds[bar % 4] + 12, 7, 12, 19, 12};
        for (int e = 0; e < 8; ++e) {
            song.Note(ch, start + 0.5 * e, ch == 1 ? 0.45 : 0.5, root + pattern[e], ch == 1 ? 60 : 42);
        }
    }
    return song.Build();
}

} // namespace

// Builds the effects one after another from a table of names and makers; a maker runs only when
// its entry is packed. A new effect needs one more line in the table.
void DrawSoundArt(SkinWriter& skin)
{
    struct Effect {
        const char* name;
        std::function<std::vector<std::uint8_t>()> make;
    };
    const Effect effects[] = {
        {kSndTouchButton, [] { return Click(2400, 0.03, 0.5); }},
        {kSndHitButton, [] { return Press(); }},
        {kSndAhoo,
         [] {
             return Chime({kA5, kE5}, 0.22, 0.6);
         }},
        {kSndHi,
         [] {
             return Chime({kE5, kA5}, 0.12, 0.4);
         }},
        {kSndMsg, [] { return Pop(1200, 1600); }},
        {kSndMsgLower, [] { return Pop(1000, 1400); }},
        {kSndDang, [] { return Gong(); }},
        {kSndSelectBlock, [] { return Click(1800, 0.035, 0.5); }},
        {kSndFa, [] { return Whistle(); }},
        {kSndGameStart,
         [] {
             return Melody({kG4, kC5, kE5}, 0.12, 0.35, Wave::Square);
         }},
        {kSndGameWin,
         [] {
             return Melody({kC5, kE5, kG5, kC6, kE6}, 0.1, 0.6, Wave::Triangle);
         }},
        {kSndHitCard, [] { return Slap(0.04, 0.6); }},
        {kSndSort, [] { return Riffle(); }},
        {kSndPass, [] { return Knocks(2, 0.13); }},
        {kSnd4King,
         [] {
             return Melody({kC5, kE5, kG5, kC6}, 0.11, 0.5, Wave::Square);
         }},
        {kSndBomb4, [] { return Explosion(0.5); }},
        {kSndBomb5, [] { return Explosion(0.65); }},
        {kSndBomb6, [] { return Explosion(0.8); }},
        {kSndBomb78, [] { return Explosion(1.0); }},
        {kSndThrow, [] { return Slap(0.09, 1.0); }},
        {kSndArrangeTable, [] { return Whoosh(0.35); }},
        {kSndDealCard, [] { return Flick(); }},
        {kSndClap, [] { return Applause(); }},
        {kSndLose, [] { return Sad(); }},
        {kSndScore, [] { return Coins(); }},
    };
    for (const Effect& effect : effects) {
        // Found by the base of its name: "snd_score.mp3" is played from "snd_score.wav".
        skin.AddFile(SkinPack::Sound, GetFileBaseName(effect.name) + ".wav", effect.make());
    }
    skin.AddFile(SkinPack::Sound, std::string(kSongDefault) + ".mid", BackgroundSong());
}
