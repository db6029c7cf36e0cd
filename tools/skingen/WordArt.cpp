/*
 * Draws the skin's lettering and small signs: digit strips, word labels, badges, stamps and a few
 * icons. Each is drawn as one or more frames, gathered in a Picture and handed to the SkinWriter
 * under the name the game loads. Where a picture has several frames their order carries the
 * meaning, since a frame stands for a digit, a character, a day, a place or a level. The words are
 * GBK bytes written as escapes, with the readable text beside them. The drawing functions share
 * only the writer and the text renderer.
 */
#include "WordArt.h"

#include <string>

#include "ArtKit.h"
#include "DesktopArt.h"
#include "Icons.h"
#include "SkinWriter.h"
#include "Theme.h"
#include "cardgame/CardResourceNames.h"
#include "framework/shell/ShellResourceNames.h"
#include "game/GameResourceNames.h"

namespace {

using namespace theme;

// The dark brown edge that digits get unless a strip asks for another, as the red ones do with
// white.
constexpr Argb kOutline = Rgb(0x2A1C08);

// Bold digits with a thin outline, which keeps them readable on light and dark grounds alike.
TextLook Digits(int size, Argb fill, Argb outline = kOutline)
{
    return {kLabelFace, size, 700, Paint::Solid(fill), outline, 1};
}

// The same bold face without an outline, for words that stand on a plain ground or a pill.
TextLook Label(int size, Argb fill)
{
    return {kLabelFace, size, 700, Paint::Solid(fill)};
}

void DrawDigitStrips(SkinWriter& skin, TextRenderer& text)
{
    struct Strip {
        const char* name;
        int width;
        int height;
        TextLook look;
        const char* extra;
    };
    // Width and height are in pixels and the look's size is the font's, kept a little below the
    // height so that the outline fits too: 22 in a cell 24 high. The last column names characters
    // wanted besides the digits, such as the signs of a score.
    const Strip strips[] = {
        {kDigitClock, 16, 24, Digits(22, kGold), ""},
        {kDigitPen, 12, 18, Digits(17, kGold), "+-"},
        {kDigitPen2, 12, 18, Digits(17, kWhite), ""},
        {kDigitRestCard, 10, 16, Digits(15, kWhite), ""},
        {kDigitUserRank, 12, 18, Digits(17, kGold), ""},
        {kDigitUserRest, 12, 18, Digits(17, kWhite), ""},
        {kDigitWaitMatchStart, 24, 40, Digits(36, kGold), ""},
        {kDigitMatchRank, 16, 30, Digits(26, kCardRed, kWhite), ""},
        {kDigitBaseScore, 12, 18, Digits(17, kGold), ""},
        {kSignInDigits2, 12, 18, Digits(17, Rgb(0x7A5230), kPaper), ""},
        {kSignInDigits3, 14, 20, Digits(19, kCardRed, kWhite), ""},
    };
    for (const Strip& s : strips) {
        skin.AddImage(SkinPack::Common, s.name, DigitStrip(s.width, s.height, s.look, text, s.extra));
    }
    // The match screens' words, one frame a character, in the order their users list them.
    const TextLook big = Digits(30, kGold);
    // Eighteen characters, the single-byte colon among them. One character stands twice, as frames
    // 4 and 7 counted from 0; dropping the repeat would shift every frame after it.
    skin.AddImage(
        SkinPack::Common, kWordWaitMatchStart,
        GlyphStrip("\xB1\xC8\xC8\xFC\xB5\xB9\xBC\xC6\xCA\xB1:\xCC\xEC\xCA\xB1\xB7\xD6\xC3\xEB\xD0\xA1"
                   "\xB1\xA8\xC3\xFB\xB7\xD1\xD2\xF8\xC1\xBD\xCD\xA8\xB1\xA6", // 比赛倒计时:天时分秒小报名费银两通宝
                   32, 40, big, text));
    // Six frames, two for each of three words, the last two being the characters that stand around
    // a number.
    skin.AddImage(SkinPack::Common, kWordWashTurn,
                  GlyphStrip("\xB6\xA8\xBE\xD6\xCC\xD4\xCC\xAD\xB5\xDA\xC2\xD6", 32, 40, big, text)); // 定局淘汰第轮
    // Eleven frames; the full-width comma at the end is one of them.
    skin.AddImage(SkinPack::Common, kWordRestTable,
                  GlyphStrip("\xBB\xB9\xD3\xD0\xD7\xC0\xD3\xCE\xCF\xB7\xD6\xD0\xC7\xB0\xC3\xFB\xBD\xFA\xBC\xB6\xA3\xAC",
                             32, 40, big, text)); // 还有桌游戏中前名晋级，
    // Single glyphs that follow the digits.
    skin.AddImage(SkinPack::Common, kWordZhang, GlyphStrip("\xD5\xC5", 16, 16, Digits(14, kWhite), text));        // 张
    skin.AddImage(SkinPack::Common, kStrFen, GlyphStrip("\xB7\xD6", 18, 18, Digits(16, kGold), text));            // 分
    skin.AddImage(SkinPack::Common, kCharDi, GlyphStrip("\xB5\xDA", 30, 30, Digits(26, kCardRed, kWhite), text)); // 第
    skin.AddImage(SkinPack::Common, kCharMing,
                  GlyphStrip("\xC3\xFB", 30, 30, Digits(26, kCardRed, kWhite), text)); // 名
}

void DrawLabels(SkinWriter& skin, TextRenderer& text)
{
    const TextLook pale = Label(14, Rgb(0xF3E3B5));
    struct Named {
        const char* name;
        const char* text;
    };
    // Captions in one pale gold look, each a picture of a single frame. The colon belongs to the
    // drawn text, so nothing has to add it beside the value.
    const Named labels[] = {
        {kStrBaseScore, "\xBB\xF9\xB4\xA1\xB7\xD6:"}, // 基础分:
        {kStrFanPai, "\xB7\xAD\xC5\xC6:"},            // 翻牌:
        {kStrSoloPlay, "\xB4\xF2\xB6\xC0:"},          // 打独:
        {kBitSoloPlay, "\xB6\xC0\xB4\xF2:"},          // 独打:
        {kGuardCardLabel, "\xC0\xCF\xBB\xA8:"},       // 老花:
    };
    for (const Named& label : labels) {
        skin.AddImage(SkinPack::Common, label.name, Picture(Word(label.text, pale, text)));
    }
    skin.AddImage(
        SkinPack::Common, kNextBaseScore,
        Picture(Word("\xCF\xC2\xBE\xD6\xBB\xF9\xB4\xA1\xB7\xD6", Label(14, Rgb(0xD9ECE0)), text))); // 下局基础分
    skin.AddImage(SkinPack::Common, kBitSureQuit,
                  Picture(Word("\xC4\xFA\xC8\xB7\xB6\xA8\xD2\xAA\xCD\xCB\xB3\xF6\xD3\xCE\xCF\xB7\xC2\xF0\xA3\xBF",
                               Label(18, kWhite), text))); // 您确定要退出游戏吗？
    // Alpha 0xD8 makes the pill about 85% opaque, so the table shows faintly through it.
    skin.AddImage(SkinPack::Common, kHintAskCard,
                  Picture(TextPill("\xCF\xC8\xB5\xE3\xC6\xF0\xC5\xC6\xB2\xC5\xC4\xDC\xD2\xAA\xC5\xC6",
                                   Label(14, kWhite), WithAlpha(kSlate, 0xD8), text, 0, 28))); // 先点起牌才能要牌
    skin.AddImage(
        SkinPack::Common, kSignPass,
        Picture(TextPill("\xB2\xBB\xB3\xF6", Label(16, kWhite), WithAlpha(kSlate, 0xD8), text, 64, 30))); // 不出
    skin.AddImage(SkinPack::Common, kAnimationReady,
                  Picture(TextPill("\xD7\xBC\xB1\xB8", Label(16, kWhite), kGo, text, 64, 30))); // 准备
    // This tag goes into the chat pack, unlike the other labels here.
    skin.AddImage(SkinPack::Chat, kLabelSystemNotice,
                  Picture(TextPill("\xCF\xB5\xCD\xB3", Label(12, kWhite), kStop, text, 36, 16))); // 系统
    // The stroke between the own rank and the players still in, which stand 15 pixels apart.
    skin.AddImage(SkinPack::Common, kBitDivision, Picture(Word("/", Digits(17, kWhite), text)));
    Picture days;
    // Day n is frame n - 1: day 1 is frame 0 and day 5 is frame 4. The number is put between the
    // two GBK characters as plain ASCII.
    for (int day = 1; day <= 5; ++day) {
        days.Add(TextPill("\xB5\xDA" + std::to_string(day) + "\xCC\xEC", Label(13, kWhite), Rgb(0x9C6B3A), text, 60,
                          20)); // 第n天
    }
    skin.AddImage(SkinPack::Common, kSignInDay, std::move(days));
    Picture score;
    // Two frames of one size and one word, first on a dull ground and then in red on gold, so that
    // switching frames changes the look but not the place.
    score.Add(TextPill("\xBB\xFD\xB7\xD6", Label(12, kWhite), Rgb(0xA89B86), text, 40, 20)); // 积分
    // 积分
    score.Add(TextPill("\xBB\xFD\xB7\xD6", Label(12, kCardRed), kGold, text, 40, 20));
    skin.AddImage(SkinPack::Common, kSignInScore, std::move(score));
    Picture matchScore;
    // Again two states of one size, 110 by 16: a see-through slate panel with a half-transparent
    // gold edge, then a solid gold one. No text is drawn on either.
    matchScore.Add(PanelFrame(110, 16, {WithAlpha(kSlate, 0xC0), 0, WithAlpha(kGold, 0x80), 8}, text));
    matchScore.Add(PanelFrame(110, 16, {kGold, kGoldDark, Shade(kGoldDark, -0.3f), 8}, text));
    skin.AddImage(SkinPack::Common, kPlayerMatchScore, std::move(matchScore));
}

// A rubber stamp: a red ring or box round the text.
Frame Stamp(int width, int height, std::string_view word, int size, TextRenderer& text)
{
    Frame frame(width, height);
    Painter p(frame, text);
    // Equal sides give a ring, others a box with rounded corners: 24 by 24 becomes a circle of
    // radius 11, 62 by 30 a box. Both stay one pixel inside the frame so that the edge is not cut
    // off.
    const Shape box = width == height ? Circle(float(width) / 2, float(height) / 2, float(width) / 2 - 1)
                                      : RoundRect(1, 1, float(width) - 1, float(height) - 1, 5);
    // Painted from the back to the front: a white ground of about 38% opacity, the red edge, then
    // the word, which would be veiled if the ground came later.
    p.Fill(box, WithAlpha(kWhite, 0x60));
    p.Fill(Outline(box, 2), kCardRed);
    p.TextCentred(float(width) / 2, float(height) / 2, word, Label(size, kCardRed));
    return frame;
}

// Draws the round badges, the ribbons for finishing places and the two stamps. Strips of several
// frames are filled in the order of the value they show, so a reordered table would show the wrong
// sign for a value.
void DrawBadges(SkinWriter& skin, TextRenderer& text)
{
    struct Role {
        const char* name;
        Argb colour;
        const char* word;
        Argb ink;
    };
    // Each role has its own picture, so the order of these rows does not matter. The ink is chosen
    // with the ground: red on gold, white on the darker colours.
    const Role roles[] = {
        {kRoleWordEmperor, kGold, "\xBB\xCA", kCardRed},       // 皇
        {kRoleWordGuard, kCalm, "\xB1\xA3", kWhite},           // 保
        {kRoleWordRebel, Rgb(0x8E2B2B), "\xB7\xB4", kWhite},   // 反
        {kRoleWordUnknown, Rgb(0x8A949C), "\xA3\xBF", kWhite}, // ？
    };
    for (const Role& role : roles) {
        skin.AddImage(SkinPack::Common, role.name, Picture(Badge(28, role.colour, role.word, role.ink, text)));
    }
    // Finishing places: the board's ribbon and the settlement box's badge, first to fifth.
    const char* placeWords[] = {"\xCD\xB7\xBF\xC6", "\xB6\xFE\xBF\xC6", "\xC8\xFD\xBF\xC6", "\xCB\xC4\xBF\xC6",
                                "\xCE\xE5\xBF\xC6"}; // 头科 二科 三科 四科 五科
    const char* placeNumbers[] = {"\xD2\xBB", "\xB6\xFE", "\xC8\xFD", "\xCB\xC4", "\xCE\xE5"}; // 一 二 三 四 五
    // Gold, silver and bronze for the first three places, and the same slate for fourth and fifth.
    const Argb placeColours[] = {kGold, Rgb(0xBFC7CE), Rgb(0xC98B4E), kSlateLight, kSlateLight};
    Picture ribbons;
    Picture badges;
    // Frame i shows place i + 1 in both pictures. The words, numbers and colours are read with the
    // same index, so the three lists must stay equally long and in the same order.
    for (int i = 0; i < 5; ++i) {
        // Dark ink on the three bright medal colours, white on the slate ones.
        const Argb ink = i < 3 ? kSlate : kWhite;
        ribbons.Add(TextPill(placeWords[i], Label(16, ink), placeColours[i], text, 64, 30));
        badges.Add(Badge(24, placeColours[i], placeNumbers[i], ink, text));
    }
    skin.AddImage(SkinPack::Common, kPlace, std::move(ribbons));
    skin.AddImage(SkinPack::Common, kWordPlace, std::move(badges));
    Picture winLoss;
    // Frame 0 is the win and frame 1 the loss; the draw is a picture of its own below.
    winLoss.Add(Badge(56, kCardRed, "\xCA\xA4", kWhite, text));      // 胜
    winLoss.Add(Badge(56, Rgb(0x6F7A82), "\xB0\xDC", kWhite, text)); // 败
    skin.AddImage(SkinPack::Common, kIconWinLoss, std::move(winLoss));
    skin.AddImage(SkinPack::Common, kPicDraw, Picture(Badge(56, kGo, "\xC6\xBD", kWhite, text)));           // 平
    skin.AddImage(SkinPack::Common, kPicOpen, Picture(Badge(30, kAction, "\xC3\xF7", kWhite, text)));       // 明
    skin.AddImage(SkinPack::Common, kPicHidden, Picture(Badge(30, kSlateLight, "\xB0\xB5", kWhite, text))); // 暗
    skin.AddImage(SkinPack::Common, kPicSolo, Picture(Badge(30, kStop, "\xB6\xC0", kWhite, text)));         // 独
    skin.AddImage(SkinPack::Common, kSignMark, Picture(Stamp(24, 24, "\xC7\xA9", 13, text)));               // 签
    skin.AddImage(SkinPack::Common, kSignInClaimed,
                  Picture(Stamp(62, 30, "\xD2\xD1\xC1\xEC\xC8\xA1", 15, text))); // 已领取
    // The board's state marks.
    skin.AddImage(SkinPack::Common, kAnimationAutoPlay, Picture(Badge(24, kAction, "\xCD\xD0", kWhite, text))); // 托
    skin.AddImage(SkinPack::Common, kAnimationOffline,
                  Picture(Badge(24, Rgb(0x6F7A82), "\xC0\xEB", kWhite, text))); // 离
    // Rank levels 0-9, the colour rising with the level.
    const Argb tiers[] = {Rgb(0xC98B4E), Rgb(0xBFC7CE), kGold, Rgb(0x5BC0DE), Rgb(0xA569BD)};
    Picture ranks;
    for (int level = 0; level < 10; ++level) {
        // Two levels share a colour: levels 0 and 1 take the first, level 7 the fourth (7 / 2 = 3)
        // and level 9 the fifth. More than ten levels would need more colours, or the index would
        // run past the list.
        ranks.Add(Badge(24, tiers[level / 2], std::to_string(level), kSlate, text));
    }
    skin.AddImage(SkinPack::Common, kBitDuan, std::move(ranks));
}

// Draws each small sign on a frame of its own. The painter works on the frame it was given, so the
// frame is moved into its picture only after the last stroke.
void DrawIcons(SkinWriter& skin, TextRenderer& text)
{
    {
        Frame frame(24, 24);
        Painter p(frame, text);
        // A dark disc of 75% opacity behind the eye, so that the white lines stand out on a light
        // ground too.
        p.Fill(Circle(12, 12, 11.5f), WithAlpha(kSlate, 0xC0));
        DrawIcon(p, Icon::Eye, 12, 12, 16, kWhite);
        skin.AddImage(SkinPack::Common, kBitLookOn, Picture(std::move(frame)));
    }
    // The game's own icon at 20 pixels, drawn by the shared function and put in the frame pack.
    skin.AddImage(SkinPack::Frame, kGameIcon, Picture(DrawGameIcon(20, text)));
    {
        Frame frame(36, 25);
        Painter p(frame, text);
        // The bomb is built in layers: the round body, the neck over its top right, the fuse
        // leading away from the neck and the spark at its tip. The shading is centred at 12, 12,
        // up and left of the body's centre at 15, 15, which makes the ball look lit from that
        // side.
        p.Fill(Circle(15, 15, 9.5f), Paint::Radial(Rgb(0x6B6B6B), Rgb(0x1C1C1C), 12, 12, 10));
        p.Fill(RectShape(20, 5, 25, 9), Rgb(0x3A3A3A));
        p.Fill(Capsule({23, 6}, {29, 2}, 1.6f), Rgb(0x9C6B3A));
        p.Fill(Star(30.5f, 2.5f, 3, 1.2f, 5), kAction);
        skin.AddImage(SkinPack::Common, kBombIcon, Picture(std::move(frame)));
    }
    {
        Frame frame(16, 16);
        Painter p(frame, text);
        DrawIcon(p, Icon::Coin, 8, 8, 15, kGold);
        skin.AddImage(SkinPack::Chat, kIconQuickSetSilver, Picture(std::move(frame)));
    }
    {
        Frame frame(16, 16);
        Painter p(frame, text);
        // This icon and the coin above belong to the chat pack, and both are 16 pixels square.
        DrawIcon(p, Icon::Lock, 8, 8, 14, kSlateLight);
        skin.AddImage(SkinPack::Chat, kIconSafeBox, Picture(std::move(frame)));
    }
}

} // namespace

// Runs the four groups in turn. None reads what another drew, so their order only sets the order
// in which the writer gets the pictures. The names must differ across all four, because the writer
// stops the generator when a name comes twice.
void DrawWordArt(SkinWriter& skin, TextRenderer& text)
{
    DrawDigitStrips(skin, text);
    DrawLabels(skin, text);
    DrawBadges(skin, text);
    DrawIcons(skin, text);
}
