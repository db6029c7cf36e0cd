#include "DesktopArt.h"

#include "Icons.h"
#include "Painter.h"
#include "SkinFiles.h"
#include "SkinWriter.h"
#include "Theme.h"
#include "cardgame/CardResourceNames.h"
#include "framework/core/FrameworkResourceNames.h"

namespace {

using namespace theme;

// The size of the desktop's icons: what task bars and file managers show without scaling up.
constexpr int kDesktopIconSize = 48;

// A replay: a card of the game's back with the star in its corner and the play mark of the player.
Frame DrawReplayIcon(int size, TextRenderer& text)
{
    const float k = float(size) / 48.0f;
    Frame frame(size, size);
    Painter p(frame, text);
    const Shape card = RoundRect(7 * k, 3 * k, 41 * k, 45 * k, 5 * k);
    p.Fill(card, Paint::Vertical(Shade(kCardBack, 0.25f), kCardBack, 3 * k, 45 * k));
    p.Fill(Outline(card, 2 * k), kGold);
    p.Fill(Star(15 * k, 11.5f * k, 5 * k, 2.2f * k, 5), kGold);
    DrawIcon(p, Icon::Play, 25 * k, 27 * k, 20 * k, kWhite);
    return frame;
}

} // namespace

Frame DrawGameIcon(int size, TextRenderer& text)
{
    const float k = float(size) / 20.0f;
    Frame frame(size, size);
    Painter p(frame, text);
    p.Fill(Circle(10 * k, 10 * k, 9.5f * k), Paint::Radial(Shade(kCardBack, 0.3f), kCardBack, 8 * k, 7 * k, 10 * k));
    p.Fill(Star(10 * k, 10.5f * k, 7.5f * k, 3.3f * k, 5), kGold);
    return frame;
}

void DrawDesktopArt(SkinWriter& skin, TextRenderer& text)
{
    Frame window = DrawGameIcon(kDesktopIconSize, text);
    skin.AddLooseFile(SkinRelativePath(kWindowIconFile), EncodeFramePng(window), Picture(window));
    Frame replay = DrawReplayIcon(kDesktopIconSize, text);
    skin.AddLooseFile(SkinRelativePath(kReplayIconFile), EncodeFramePng(replay), Picture(replay));
}
