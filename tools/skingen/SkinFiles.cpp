/*
 * Draws and encodes the files that lie loose beside the skin packs. DrawSkinFiles and DrawWebPages
 * follow the same path: a helper composes the text or paints a Frame through Painter, an encoder
 * turns a frame into the bytes of a BMP or PNG file, and the writer's AddLooseFile takes the bytes
 * with their relative path. Drawn images are handed over a second time as a Picture, next to their
 * encoded form. Saving is left to the writer.
 */
#include "SkinFiles.h"

#include <string>

#include "ArtKit.h"
#include "Painter.h"
#include "SkinWriter.h"
#include "Theme.h"
#include "framework/shell/ShellResourceNames.h"
#include "game/GameResourceNames.h"
#include "platform/ByteOrder.h"
#include "platform/Gbk.h"
#include "platform/ImageEncode.h"

namespace {

using namespace theme;

constexpr char kSkinIni[] = "skins/skin.ini";
constexpr char kWaitDialogBitmap[] = "commdlgbk.bmp";

// The colours as the framework reads them: three decimal numbers, red green blue.
std::string SkinIni()
{
    struct Colour {
        const char* key;
        Argb colour;
    };
    const Colour colours[] = {
        {"AdvHeader", kFelt},         {"AdvText", kInk},        {"AdvBk", kPanel},    {"AdvGrid", kPanelDark},
        {"PlayerViewHeader", kSlate}, {"PlayerViewText", kInk}, {"TitleText", kGold}, {"WaitBarfg", kFelt},
        {"WaitBarbg", Rgb(0xE2ECE6)},
    };
    std::string ini = "[CommColors]\r\n";
    for (const Colour& c : colours) {
        // The shifts pick the bytes out of 0xAARRGGBB and leave alpha out: 0xE2ECE6 becomes "226
        // 236 230".
        ini += std::string(c.key) + "=" + std::to_string((c.colour >> 16) & 0xFF) + " " +
               std::to_string((c.colour >> 8) & 0xFF) + " " + std::to_string(c.colour & 0xFF) + "\r\n";
    }
    // The same constant names the file in DrawSkinFiles, so the entry and the bitmap stay in step.
    // The name has no folder here, although the file itself goes into skins.
    ini += "\r\n[BitmapResource]\r\nCommDlgBK=" + std::string(kWaitDialogBitmap) + "\r\n";
    return ini;
}

// Behind the wait dialog's text (drawn in black on it) and its moving bar.
Frame WaitDialogBackground(TextRenderer& text)
{
    Frame frame(312, 74);
    Painter p(frame, text);
    p.Fill(RectShape(0, 0, 312, 74), Paint::Vertical(kPaper, kPaperDark, 0, 74));
    // The band is centred on a rectangle one pixel in, so its two pixels run from 0 to 2 and stay
    // within the frame.
    p.Fill(Outline(RectShape(1, 1, 311, 73), 2), kGoldDark);
    p.Fill(RectShape(0, 0, 312, 5), kFelt);
    return frame;
}

// Used twice: as a BMP for the skin and as the PNG banner of the advert page, which shows it at
// 120 x 40.
Frame AdvertBackground(TextRenderer& text)
{
    Frame frame(282, 160, kPanel);
    Painter p(frame, text);
    p.Grain(11, 0.015f);
    for (int i = 0; i < 6; ++i) {
        const float y = 12 + 26.0f * float(i);
        p.Fill(RectShape(0, y, 282, y + 1), WithAlpha(kPanelDark, 0xA0));
    }
    p.TextCentred(141, 80, "\xC5\xD7\xD0\xC7",
                  TextLook{kLabelFace, 48, 700, Paint::Solid(WithAlpha(kFelt, 0x30))}); // 抛星
    return frame;
}

} // namespace

// Equal sides choose the portrait, so squares of 24, 32 and 48 pixels share one drawing, and other
// sizes get the standing figure. Nearly all measures are fractions of w and h, which lets both
// scale. Parts are painted back to front, so reordering the calls changes what covers what.
Frame DrawCharacter(int width, int height, TextRenderer& text)
{
    Frame frame(width, height);
    Painter p(frame, text);
    const float w = float(width);
    const float h = float(height);
    const Argb skin = Rgb(0xF2C9A0);
    const Argb robe = Rgb(0x2F6F8C);
    const Argb hair = Rgb(0x2B2118);
    if (width == height) {
        // A portrait: head and shoulders in a rounded square.
        p.Fill(RoundRect(0.5f, 0.5f, w - 0.5f, h - 0.5f, w * 0.18f),
               Paint::Vertical(Rgb(0xDCEBE3), Rgb(0xA9C9B9), 0, h));
        const Shape clip = RoundRect(0.5f, 0.5f, w - 0.5f, h - 0.5f, w * 0.18f);
        // The shoulders' ellipse is centred just below the frame, at 1.02 of the height; clipping
        // keeps it within the rounded corners.
        p.Fill(Intersect(Ellipse(w / 2, h * 1.02f, w * 0.42f, h * 0.3f), clip), robe);
        p.Fill(Circle(w / 2, h * 0.42f, w * 0.22f), skin);
        // The hair is the top of a circle slightly larger than the head, cut off at 0.34 of the
        // height so that the face stays free.
        p.Fill(Intersect(Circle(w / 2, h * 0.38f, w * 0.24f), RectShape(0, 0, w, h * 0.34f)), hair);
        p.Fill(Outline(clip, 1), Rgb(0x6E8F7E));
        return frame;
    }
    // Standing: robe, sleeves, head with a cap; the background stays see-through.
    const float cx = w / 2;
    // A flat, quarter-opaque black ellipse serves as the shadow, laid down before the robe so that
    // the hem covers part of it.
    p.Fill(Ellipse(cx, h * 0.97f, w * 0.4f, h * 0.025f), WithAlpha(0xFF000000, 0x40));
    p.Fill(Polygon({{cx - w * 0.3f, h * 0.96f},
                    {cx - w * 0.2f, h * 0.36f},
                    {cx + w * 0.2f, h * 0.36f},
                    {cx + w * 0.3f, h * 0.96f}}),
           Paint::Vertical(Shade(robe, 0.15f), Shade(robe, -0.25f), h * 0.36f, h * 0.96f));
    p.Fill(RectShape(cx - w * 0.2f, h * 0.56f, cx + w * 0.2f, h * 0.6f), kGold);
    p.Fill(Capsule({cx - w * 0.2f, h * 0.4f}, {cx - w * 0.33f, h * 0.66f}, w * 0.13f), Shade(robe, -0.1f));
    p.Fill(Capsule({cx + w * 0.2f, h * 0.4f}, {cx + w * 0.33f, h * 0.66f}, w * 0.13f), Shade(robe, -0.1f));
    // The hands share the x of the sleeve ends and sit lower, at 0.69 against 0.66 of the height,
    // so they show below the cuffs.
    p.Fill(Circle(cx - w * 0.33f, h * 0.69f, w * 0.055f), skin);
    p.Fill(Circle(cx + w * 0.33f, h * 0.69f, w * 0.055f), skin);
    p.Fill(RectShape(cx - w * 0.06f, h * 0.3f, cx + w * 0.06f, h * 0.37f), skin);
    p.Fill(Ellipse(cx, h * 0.22f, w * 0.16f, h * 0.095f), skin);
    p.Fill(Intersect(Ellipse(cx, h * 0.19f, w * 0.18f, h * 0.09f), RectShape(0, 0, w, h * 0.18f)), hair);
    p.Fill(RoundRect(cx - w * 0.2f, h * 0.1f, cx + w * 0.2f, h * 0.14f, 2), hair);
    p.Fill(Circle(cx - w * 0.055f, h * 0.225f, w * 0.016f), hair);
    p.Fill(Circle(cx + w * 0.055f, h * 0.225f, w * 0.016f), hair);
    return frame;
}

std::vector<std::uint8_t> EncodeBmp(const Frame& frame)
{
    constexpr std::uint32_t kFileHeader = 14;
    constexpr std::uint32_t kInfoHeader = 40;
    // Bitmap rows are padded to a multiple of four bytes: a width of 282 gives 846, rounded up to
    // 848, while 312 gives 936 and needs no padding.
    const std::uint32_t stride = (std::uint32_t(frame.width) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = stride * std::uint32_t(frame.height);
    // Zeroed at full size, so header fields not set below stay zero, among them the compression
    // field, where zero means plain pixels; the row padding is covered too.
    std::vector<std::uint8_t> out(kFileHeader + kInfoHeader + imageBytes, 0);
    std::uint8_t* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    platform::StoreLe32(p + 2, std::uint32_t(out.size()));
    platform::StoreLe32(p + 10, kFileHeader + kInfoHeader);
    platform::StoreLe32(p + 14, kInfoHeader);
    platform::StoreLe32(p + 18, std::int32_t(frame.width));
    platform::StoreLe32(p + 22, std::int32_t(frame.height)); // positive: rows bottom-up
    platform::StoreLe16(p + 26, 1);                          // planes
    platform::StoreLe16(p + 28, 24);                         // bits per pixel
    platform::StoreLe32(p + 34, imageBytes);
    platform::StoreLe32(p + 38, std::int32_t(2835)); // 72 dots per inch
    platform::StoreLe32(p + 42, std::int32_t(2835));
    for (int y = 0; y < frame.height; ++y) {
        // The first frame row lands last in the file; the step is the padded stride, not width *
        // 3.
        std::uint8_t* row = p + kFileHeader + kInfoHeader + std::size_t(frame.height - 1 - y) * stride;
        for (int x = 0; x < frame.width; ++x) {
            const Argb c = frame.At(x, y);
            row[x * 3] = std::uint8_t(c);
            row[x * 3 + 1] = std::uint8_t(c >> 8);
            row[x * 3 + 2] = std::uint8_t(c >> 16);
        }
    }
    return out;
}

// Flattens the pixels row after row without padding and moves alpha to the end: a half-clear red
// 0x80FF0000 becomes the bytes FF 00 00 80.
std::vector<std::uint8_t> EncodeFramePng(const Frame& frame)
{
    platform::PngPicture png;
    png.width = std::uint32_t(frame.width);
    png.height = std::uint32_t(frame.height);
    png.colour = platform::PngColour::Rgba;
    png.rows.reserve(frame.pixels.size() * 4);
    for (Argb c : frame.pixels) {
        png.rows.push_back(std::uint8_t(c >> 16));
        png.rows.push_back(std::uint8_t(c >> 8));
        png.rows.push_back(std::uint8_t(c));
        png.rows.push_back(std::uint8_t(c >> 24));
    }
    return platform::EncodePng(png);
}

namespace {

// The advert page and the room notice that tools/run.sh serves from the program folder's "web"
// folder on a loopback web server, for the stand-in lobby's game (id 7): a page of a few kilobytes
// with two pictures and links, and a notice in the chat's markup (GBK).
constexpr const char* kAdvertPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>抛星 · 活动</title>
<style>
body { margin: 0; background: #fdf6e3; color: #3b2f2f; font-size: 12px; }
.top { background: #8b1a1a; color: #ffe9a8; padding: 4px 6px; font-weight: bold; }
.box { margin: 4px 6px; padding: 4px; border: 1px solid #c9a66b; background: #fffaf0; }
.gold { color: #b8860b; font-weight: bold; }
a { color: #1a4f8b; }
td { padding: 1px 4px; }
</style></head>
<body>
<div class="top">本周活动</div>
<div class="box"><img src="banner.png" width="120" height="40" style="float:right">
<p>连胜五局即可获得<span class="gold">银子 500</span>。每日签到另有奖励。</p>
<p><a href="rank.htm" id="刷新排名">查看排名</a> · <a href="rules.htm">活动规则</a></p></div>
<div class="box"><img src="coin.png" width="24" height="24"> 今日幸运玩家：<b>robot-2</b>
<table><tr><td>第一名</td><td>robot-3</td><td class="gold">1200</td></tr>
<tr><td>第二名</td><td>robot-4</td><td class="gold">980</td></tr>
<tr><td>第三名</td><td>robot-2</td><td class="gold">760</td></tr></table></div>
<div class="box">本页由本机的网页服务器提供。</div>
</body></html>
)";

// Its link back and the one in the rules page name qv.htm, the name DrawWebPages gives the advert
// page.
constexpr const char* kRankPage = R"(<html><head><meta charset="utf-8"></head><body style="margin:4px">
<p><b>排名</b>（刚刚刷新）</p><ol><li>robot-3 1200</li><li>robot-4 980</li><li>robot-2 760</li></ol>
<p><a href="qv.htm">返回</a></p></body></html>
)";

constexpr const char* kRulesPage = R"(<html><head><meta charset="utf-8"></head><body style="margin:4px">
<p><b>活动规则</b></p><p>每局结束后按得分计入排名，每周一清零。</p><p><a href="qv.htm">返回</a></p></body></html>
)";

// A literal converts to std::string up to its first zero byte, so the terminator is not stored.
std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

} // namespace

void DrawWebPages(SkinWriter& skin, TextRenderer& text)
{
    // The links and image sources in the pages are relative, so the three pages and both pictures
    // have to stay in this one folder under these names.
    const std::filesystem::path advert = std::filesystem::path("web") / "advert" / "window" / "7";
    skin.AddLooseFile(advert / "qv.htm", Bytes(kAdvertPage));
    skin.AddLooseFile(advert / "rank.htm", Bytes(kRankPage));
    skin.AddLooseFile(advert / "rules.htm", Bytes(kRulesPage));
    Frame banner = AdvertBackground(text);
    skin.AddLooseFile(advert / "banner.png", EncodeFramePng(banner), Picture(banner));
    Frame coin = DrawCharacter(24, 24, text);
    skin.AddLooseFile(advert / "coin.png", EncodeFramePng(coin), Picture(coin));
    // " 欢迎来到本机的牌桌，祝您好运！" in the notice's colour, GBK.
    const std::string notice = "<notify> <c=255>\xBB\xB6\xD3\xAD\xC0\xB4\xB5\xBD\xB1\xBE\xBB\xFA\xB5\xC4"
                               "\xC5\xC6\xD7\xC0\xA3\xAC\xD7\xA3\xC4\xFA\xBA\xC3\xD4\xCB\xA3\xA1<>\r\n";
    skin.AddLooseFile(std::filesystem::path("web") / "notify" / "game" / "7.txt", Bytes(notice));
}

void DrawSkinFiles(SkinWriter& skin, TextRenderer& text)
{
    const std::string ini = SkinIni();
    skin.AddLooseFile(kSkinIni, std::vector<std::uint8_t>(ini.begin(), ini.end()));
    Frame wait = WaitDialogBackground(text);
    skin.AddLooseFile(std::filesystem::path("skins") / kWaitDialogBitmap, EncodeBmp(wait), Picture(wait));
    Frame advert = AdvertBackground(text);
    skin.AddLooseFile(SkinRelativePath(kSkinAdvertBack), EncodeBmp(advert), Picture(advert));
    struct Size {
        const char* file;
        int width;
        int height;
    };
    // The two squares get the portrait, 135 x 270 the standing figure.
    const Size sizes[] = {{kCharacterFile32, 32, 32}, {kCharacterFile48, 48, 48}, {kCharacterFile135, 135, 270}};
    const std::filesystem::path folder = SkinRelativePath(kCharacterFolder) / "0";
    for (const Size& size : sizes) {
        Frame character = DrawCharacter(size.width, size.height, text);
        skin.AddLooseFile(folder / size.file, EncodeFramePng(character), Picture(character));
    }
}

std::filesystem::path SkinRelativePath(std::string_view systemPath)
{
    // Conversion comes before the slash replacement: the second byte of a GBK character can be
    // 0x5C, the code of the backslash, and replacing first would break such names. In UTF-8 a byte
    // of that value is a real backslash.
    std::string path = platform::GbkToUtf8(systemPath);
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return std::filesystem::path(path);
}
