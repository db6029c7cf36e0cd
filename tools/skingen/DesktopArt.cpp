#include "DesktopArt.h"

#include "Icons.h"
#include "Painter.h"
#include "SkinFiles.h"
#include "SkinWriter.h"
#include "Theme.h"
#include "framework/core/FrameworkResourceNames.h"

namespace {

using namespace theme;

// The size of the desktop's icons: what task bars and file managers show without scaling up.
constexpr int kDesktopIconSize = 48;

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
}
