// skingen: draws the client's default skin with the engine's own canvas and text renderer and
// writes it where the client loads it from.
//
//   skingen --out FOLDER [--sheet FILE.png]   the skin into FOLDER (the program folder): the packs,
//                                             the skin ini and bitmaps in FOLDER/skins, the default
//                                             character's pictures in FOLDER/Share/Image/Character/0,
//                                             the desktop's icons in FOLDER/Share/Image/common
//   skingen --sheet FILE.png                  only the contact sheet: every image, labelled
//
// The sounds are synthesised and the voices spoken by espeak-ng, which must be installed.
//
// The build runs it whenever it changes; it prints how long the skin took.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AnimationArt.h"
#include "BoardArt.h"
#include "ButtonArt.h"
#include "CardArt.h"
#include "ContactSheet.h"
#include "DesktopArt.h"
#include "EmoticonArt.h"
#include "PanelArt.h"
#include "SkinFiles.h"
#include "SkinWriter.h"
#include "SoundArt.h"
#include "VoiceArt.h"
#include "WordArt.h"
#include "engine/render/TextRenderer.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: skingen --out FOLDER [--sheet FILE.png]\n"
                         "       skingen --sheet FILE.png\n");
    return 2;
}

int Fail(const std::string& text)
{
    std::fprintf(stderr, "skingen: %s\n", text.c_str());
    return 1;
}

bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && static_cast<bool>(file.flush());
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string out;
    std::string sheet;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) {
            out = args[++i];
        } else if (args[i] == "--sheet" && i + 1 < args.size()) {
            sheet = args[++i];
        } else {
            return Usage();
        }
    }
    if (out.empty() && sheet.empty()) {
        return Usage();
    }

    const auto start = std::chrono::steady_clock::now();
    TextRenderer text;
    SkinWriter skin;
    DrawCardArt(skin, text);
    DrawPanelArt(skin, text);
    DrawBoardArt(skin, text);
    DrawButtonArt(skin, text);
    DrawWordArt(skin, text);
    DrawAnimationArt(skin, text);
    DrawEmoticonArt(skin, text);
    DrawSkinFiles(skin, text);
    DrawWebPages(skin, text);
    DrawDesktopArt(skin, text);

    if (!out.empty()) {
        DrawSoundArt(skin);
        std::string error;
        if (!SpeakVoices(skin, &error) || !skin.Write(std::filesystem::path(out), &error)) {
            return Fail(error);
        }
    }
    if (!sheet.empty() && !WriteBytes(std::filesystem::path(sheet), MakeContactSheet(skin, text))) {
        return Fail("cannot write the contact sheet " + sheet);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("skingen: %zu images, %zu other resources and %zu files in %.2f s\n", skin.Images().size(),
                skin.FileCount(), skin.LooseFileCount(), seconds);
    return 0;
}
