/*
 * Turns packed MIDI messages into FluidSynth calls and renders the result as stereo samples.
 * Create builds the settings, the synthesiser and the loaded font in that order, and the
 * destructor undoes them in reverse. Messages raise messaged_, which the next Render takes down:
 * that flag is how a resting synthesiser is woken.
 */
#include "platform/fluid/FluidSynthOutput.h"

#include <fluidsynth.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// FluidSynth's notes on what it loads would go to the terminal: only errors are worth that.
void QuietenLog()
{
    // The static's initialiser runs once, however many synthesisers are made.
    static const bool done = [] {
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        return true;
    }();
    (void)done;
}

} // namespace

std::string FluidSynthOutput::FindSoundFont()
{
    for (const char* font : kSoundFonts) {
        std::error_code ignored;
        if (std::filesystem::is_regular_file(font, ignored)) {
            return font;
        }
    }
    return {};
}

std::shared_ptr<FluidSynthOutput> FluidSynthOutput::Create(int sampleRate, const std::string& soundFont,
                                                           std::string* error)
{
    QuietenLog();
    // Every early return below drops this half-built object, whose destructor frees just what is
    // not null.
    std::shared_ptr<FluidSynthOutput> output(new FluidSynthOutput());
    output->settings_ = new_fluid_settings();
    if (output->settings_ == nullptr) {
        if (error != nullptr) {
            *error = "FluidSynth settings";
        }
        return nullptr;
    }
    // The settings are filled in before new_fluid_synth, which reads them. At 44100 Hz the tail is
    // 88200 frames.
    fluid_settings_setnum(output->settings_, "synth.sample-rate", sampleRate);
    output->tailFrames_ = kTailSeconds * static_cast<std::size_t>(sampleRate > 0 ? sampleRate : 0);
    fluid_settings_setint(output->settings_, "synth.threadsafe-api", 1);
    // Each instrument's samples are read when a program first selects it: a song loads only what it
    // uses, and FluidSynth does not read the whole font on a team of OpenMP threads.
    fluid_settings_setint(output->settings_, "synth.dynamic-sample-loading", 1);
    output->synth_ = new_fluid_synth(output->settings_);
    if (output->synth_ == nullptr) {
        if (error != nullptr) {
            *error = "FluidSynth synthesiser";
        }
        return nullptr;
    }
    if (fluid_synth_sfload(output->synth_, soundFont.c_str(), 1) == FLUID_FAILED) {
        if (error != nullptr) {
            *error = "loading the sound font " + soundFont;
        }
        return nullptr;
    }
    return output;
}

FluidSynthOutput::~FluidSynthOutput()
{
    if (synth_ != nullptr) {
        delete_fluid_synth(synth_);
    }
    if (settings_ != nullptr) {
        delete_fluid_settings(settings_);
    }
}

void FluidSynthOutput::ShortMessage(DWORD message)
{
    messaged_ = true;
    // 0x00643C90 is status 0x90 on channel 0 with note 0x3C and velocity 0x64.
    const int status = static_cast<int>(message & 0xF0);
    const int channel = static_cast<int>(message & 0x0F);
    const int data1 = static_cast<int>((message >> 8) & 0x7F);
    const int data2 = static_cast<int>((message >> 16) & 0x7F);
    switch (status) {
    case 0x80:
        fluid_synth_noteoff(synth_, channel, data1);
        break;
    case 0x90:
        // MIDI lets a note-on of velocity 0 stand for a note-off.
        if (data2 == 0) {
            fluid_synth_noteoff(synth_, channel, data1);
        } else {
            fluid_synth_noteon(synth_, channel, data1, data2);
        }
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth_, channel, data1, data2);
        break;
    case 0xB0:
        fluid_synth_cc(synth_, channel, data1, data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth_, channel, data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth_, channel, data1);
        break;
    case 0xE0:
        // The bend is 14 bits, low seven first: 0 and 64 give 8192, the centre.
        fluid_synth_pitch_bend(synth_, channel, data1 | (data2 << 7));
        break;
    default:
        break;
    }
}

void FluidSynthOutput::AllNotesOff()
{
    messaged_ = true;
    // Channel -1 means all channels.
    fluid_synth_all_sounds_off(synth_, -1);
}

void FluidSynthOutput::Render(std::int16_t* samples, std::size_t frames)
{
    // Reading and clearing in one step keeps a message that arrives meanwhile for the next render.
    const bool messaged = messaged_.exchange(false);
    if (!messaged && quietFrames_ >= tailFrames_ && fluid_synth_get_active_voice_count(synth_) == 0) {
        std::memset(samples, 0, frames * 2 * sizeof *samples);
        silent_ = true;
        return;
    }
    // Left goes to the even samples and right to the odd ones.
    fluid_synth_write_s16(synth_, static_cast<int>(frames), samples, 0, 2, samples, 1, 2);
    // An active voice restarts the count, so the tail is measured in unbroken quiet frames.
    quietFrames_ = fluid_synth_get_active_voice_count(synth_) == 0 ? quietFrames_ + frames : 0;
    silent_ = quietFrames_ >= tailFrames_;
}

} // namespace platform
