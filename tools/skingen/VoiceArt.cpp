/*
 * Has espeak-ng speak the phrases and packs the results as sounds. Voices lists what to say, with
 * the file name and voice for each; SpeakVoices runs the program in batches, each process writing
 * a numbered WAV into a scratch folder, then reads the files back in list order. The first failure
 * ends the run, leaving the voices packed so far in the writer, and the scratch folder goes in
 * either case.
 */
#include "VoiceArt.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <system_error>
#include <vector>

#include "SkinWriter.h"
#include "engine/core/EngineFiles.h"
#include "game/GameResourceNames.h"
#include "platform/Gbk.h"
#include "platform/posix/ChildProcess.h"

namespace {

constexpr int kAtOnce = 8;
// The limit for one wait on one process, not for a batch.
constexpr int kWaitMs = 30000;
constexpr char kMaleVoice[] = "cmn";
// The same Mandarin voice with one of espeak-ng's female variants.
constexpr char kFemaleVoice[] = "cmn+f3";

struct Voice {
    std::string fileName; // GBK, as packed: the played name's base + ".wav"
    std::string text;     // UTF-8, as spoken
    const char* voice;
};

std::vector<Voice> Voices()
{
    std::vector<Voice> voices;
    auto add = [&](const char* male, const char* female, const char* text) {
        for (const auto& [prefix, voice] : {std::pair{male, kMaleVoice}, std::pair{female, kFemaleVoice}}) {
            // The GBK text forms the file name the game asks for, while espeak-ng gets it as
            // UTF-8.
            voices.push_back({GetFileBaseName(VoiceFileName(prefix, text)) + ".wav", platform::GbkToUtf8(text), voice});
        }
    };
    for (const char* phrase : kVoicePhrases) {
        add(kVoiceMale, kVoiceFemale, phrase);
    }
    for (const char* phrase : kSpokenPhrases) {
        add(kVoiceMale, kVoiceFemale, phrase);
    }
    for (const char* text : kEventVoices) {
        add(kVoiceMaleEvent, kVoiceFemaleEvent, text);
    }
    return voices;
}

// A folder of its own under the system's temporary folder, removed with its files at the end.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::random_device random;
        // The random number keeps runs at the same time out of each other's folder.
        path_ = std::filesystem::temp_directory_path() / ("skingen-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        // The overload with an error code reports failure without throwing, as a destructor must.
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the folder while the other object still used it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// False when the file cannot be opened. An empty file still counts as read, so the caller has to
// check the size.
bool ReadBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

} // namespace

bool SpeakVoices(SkinWriter& skin, std::string* error)
{
    const std::filesystem::path espeak = platform::FindProgram("espeak-ng");
    if (espeak.empty()) {
        *error = "espeak-ng is not installed (Debian package espeak-ng); it speaks the voices";
        return false;
    }
    const std::vector<Voice> voices = Voices();
    // Declared before the batches, so it is destroyed after their process objects on every way
    // out.
    ScratchFolder scratch;
    // Twenty voices would run as batches of 8, 8 and 4; a batch starts only when the one before
    // has been read.
    for (std::size_t first = 0; first < voices.size(); first += kAtOnce) {
        const std::size_t end = std::min(voices.size(), first + kAtOnce);
        std::vector<std::unique_ptr<platform::ChildProcess>> running;
        for (std::size_t i = first; i < end; ++i) {
            auto child = std::make_unique<platform::ChildProcess>();
            const std::filesystem::path wav = scratch.Path() / (std::to_string(i) + ".wav");
            if (!child->Start(espeak, {"-v", voices[i].voice, "-s", "150", "-w", wav.string(), voices[i].text}, {},
                              error)) {
                return false;
            }
            running.push_back(std::move(child));
        }
        for (std::size_t i = first; i < end; ++i) {
            const int status = running[i - first]->Wait(kWaitMs);
            std::vector<std::uint8_t> bytes;
            const std::filesystem::path wav = scratch.Path() / (std::to_string(i) + ".wav");
            // 44 bytes is the length of a plain WAV header, so anything shorter holds no sound.
            if (status != 0 || !ReadBytes(wav, bytes) || bytes.size() < 44) {
                *error = "espeak-ng could not speak \"" + voices[i].text + "\" (status " + std::to_string(status) + ")";
                return false;
            }
            skin.AddFile(SkinPack::Sound, voices[i].fileName, std::move(bytes));
        }
    }
    return true;
}
