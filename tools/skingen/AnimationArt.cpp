/*
 * Draws the waiting captions and the short table animations in code and hands each finished
 * picture to the SkinWriter under a resource name. The animations share one pattern: a Painter
 * draws on a fresh Frame from back to front, the frame is moved into a Picture with its duration,
 * and the picture is moved into the skin. All drawing on a frame therefore comes before its Add.
 * Movement depends on the frame index alone, with no clock or random source.
 */
#include "AnimationArt.h"

#include <cmath>
#include <numbers>

#include "ArtKit.h"
#include "SkinWriter.h"
#include "Theme.h"
#include "cardgame/CardResourceNames.h"
#include "framework/shell/ShellResourceNames.h"
#include "game/GameResourceNames.h"

namespace {

using namespace theme;

TextLook Gold(int size)
{
    return {kLabelFace, size, 700, Paint::Vertical(Shade(kGold, 0.5f), kGoldDark, 0, 0), Rgb(0x3A2408), 2};
}

TextLook Plain(int size)
{
    return {kLabelFace, size, 700, Paint::Solid(kWhite)};
}

void DrawWaits(SkinWriter& skin, TextRenderer& text)
{
    const Argb glass = WithAlpha(kSlate, 0xD8);
    struct Wait {
        const char* name;
        const char* text;
        int width;
        int height;
        int size;
    };
    // Each row gives the resource name, the caption as escaped bytes, the plate's width and
    // height, and the text size. The size goes with the plate: 20 on the 56-high plates, 16 or 18
    // on the 40-high ones.
    const Wait waits[] = {
        {kAnimationWaitArrangeTable, "\xD5\xFD\xD4\xDA\xCE\xAA\xC4\xFA\xB0\xB2\xC5\xC5\xD7\xF9\xCE\xBB", 340, 56,
         20}, // 正在为您安排座位
        {kAnimationWaitCaclRank, "\xD5\xFD\xD4\xDA\xBC\xC6\xCB\xE3\xC5\xC5\xC3\xFB", 340, 56, 20}, // 正在计算排名
        {kAnimationWaitFinal, "\xB5\xC8\xB4\xFD\xBE\xF6\xC8\xFC\xBF\xAA\xCA\xBC", 340, 56, 20},    // 等待决赛开始
        {kAnimationNoSignUp, "\xC4\xFA\xBB\xB9\xC3\xBB\xD3\xD0\xB1\xA8\xC3\xFB\xB1\xBE\xB3\xA1\xB1\xC8\xC8\xFC", 340,
         56, 20},                                                                 // 您还没有报名本场比赛
        {kAnimationAutoplaying, "\xD5\xFD\xD4\xDA\xCD\xD0\xB9\xDC", 180, 40, 16}, // 正在托管
        {kWaitSolo, "\xB5\xC8\xB4\xFD\xC6\xE4\xCB\xFB\xCD\xE6\xBC\xD2\xBC\xD3\xC8\xEB", 260, 40,
         16}, // 等待其他玩家加入
        {kPromptWaitChoice, "\xB5\xC8\xB4\xFD\xCD\xE6\xBC\xD2\xD1\xA1\xD4\xF1", 300, 40, 18}, // 等待玩家选择
        {kPromptSoloOrAsk, "\xC7\xEB\xD1\xA1\xD4\xF1\xCA\xC7\xB7\xF1\xC3\xF7\xB6\xC0\xBB\xF2\xD2\xAA\xC5\xC6", 300, 40,
         18}, // 请选择是否明独或要牌
        {kPromptOpenGuard, "\xC7\xEB\xD1\xA1\xD4\xF1\xCA\xC7\xB7\xF1\xC3\xF7\xB1\xA3", 300, 40, 18}, // 请选择是否明保
        {kPromptWaitGuard, "\xB5\xC8\xB4\xFD\xCD\xE6\xBC\xD2\xD1\xA1\xD4\xF1\xCA\xC7\xB7\xF1\xC3\xF7\xB1\xA3", 300, 40,
         18}, // 等待玩家选择是否明保
    };
    for (const Wait& wait : waits) {
        skin.AddImage(SkinPack::Common, wait.name,
                      WaitingText(wait.text, wait.width, wait.height, Plain(wait.size), glass, text));
    }
    // The countdown box shows frame (seconds mod 4): the dots move once a second.
    Picture ready =
        WaitingText("\xB5\xC8\xB4\xFD\xC6\xE4\xCB\xFB\xCD\xE6\xBC\xD2\xD7\xBC\xB1\xB8", 290, 30, Plain(16), glass,
                    text); // 等待其他玩家准备
    // Has to be set before the next statement, which moves the picture away.
    ready.SetAnimated(false);
    skin.AddImage(SkinPack::Common, kWaitReady, std::move(ready));
}

// A word that grows into place and stays a moment, played once.
Picture Arrival(std::string_view word, TextRenderer& text)
{
    Picture picture;
    picture.SetAnimated(true);
    constexpr int kFrames = 8;
    for (int i = 0; i < kFrames; ++i) {
        Frame frame(320, 110);
        Painter p(frame, text);
        // Runs from 1/8 to 1, not from 0, so the first frame already shows something: grow is
        // about 0.61 there, the text size int(52 * 0.606) = 31 and the plate's alpha 27. The last
        // frame reaches size 52 and alpha 0xD8.
        const float t = float(i + 1) / kFrames;
        const float grow = 0.55f + 0.45f * t;
        // Plate and corner radius scale about the centre (160, 55). At full size the plate spans
        // 10 to 310 and 11 to 99, inside the 320 by 110 frame; larger factors need a larger frame.
        p.Fill(RoundRect(160 - 150 * grow, 55 - 44 * grow, 160 + 150 * grow, 55 + 44 * grow, 22 * grow),
               WithAlpha(kSlate, std::uint32_t(0xD8 * t)));
        p.TextCentred(160, 55, word, Gold(int(52 * grow)));
        // Seven frames of 70 and a last one of 900, which is the stay.
        picture.Add(std::move(frame), i + 1 == kFrames ? 900 : 70);
    }
    return picture;
}

// Sparkles round a point, turning with the frame.
void Sparkles(Painter& p, float cx, float cy, float radius, int frame)
{
    for (int k = 0; k < 5; ++k) {
        // Five stars stand 2π/5, about 1.26 rad, apart and turn 0.4 rad a frame. Six frames turn
        // 2.4 rad, close to two spacings (2.51), so going from frame 5 back to frame 0 moves the
        // ring about 0.51 rad, little more than a normal step.
        const float a = float(k) * 2 * std::numbers::pi_v<float> / 5 + float(frame) * 0.4f;
        // The sizes cycle through 3.5, 5.5 and 7.5. In frame 0 the five stars have 3.5, 5.5, 7.5,
        // 3.5, 5.5, and each frame shifts that by one star, which makes them twinkle.
        const float size = 3.5f + 2.0f * float((k + frame) % 3);
        p.Fill(Star(cx + radius * std::cos(a), cy + radius * std::sin(a), size, size * 0.35f, 4),
               WithAlpha(Shade(kGold, 0.6f), 0xE0));
    }
}

// Crown and shield differ only in the emblem; glow, bobbing, sparkles and caption are shared, so
// both run in step with the same frame size and timing.
Picture RoleAnimation(bool crown, std::string_view word, TextRenderer& text)
{
    Picture picture;
    picture.SetAnimated(true);
    for (int i = 0; i < 6; ++i) {
        Frame frame(170, 140);
        Painter p(frame, text);
        // Six steps of 60 degrees make one full sine period: 0, 3.5, 3.5, 0, -3.5, -3.5. A seventh
        // frame would equal the first, so another frame count needs another divisor than 3 to
        // close the cycle.
        const float bob = 4 * std::sin(float(i) * std::numbers::pi_v<float> / 3);
        // The glow fades to alpha 0 at radius 44, the circle's own edge, so no rim shows.
        p.Fill(Circle(85, 56 + bob, 44), Paint::Radial(WithAlpha(kGold, 0x70), WithAlpha(kGold, 0), 85, 56 + bob, 44));
        if (crown) {
            const float y = 56 + bob;
            p.Fill(Polygon({{49, y + 22},
                            {49, y - 14},
                            {67, y + 2},
                            {85, y - 26},
                            {103, y + 2},
                            {121, y - 14},
                            {121, y + 22}}),
                   Paint::Vertical(Shade(kGold, 0.4f), kGoldDark, y - 26, y + 22));
            // The balls sit on the crown's three peaks, so these positions repeat the polygon's
            // points at y - 14 and y - 26 and have to move with them. Comparing x with 85 is
            // exact, since the value comes straight from the list.
            for (float x : {49.0f, 85.0f, 121.0f}) {
                p.Fill(Circle(x, (x == 85 ? y - 26 : y - 14), 4), kCardRed);
            }
        } else {
            const float y = 56 + bob;
            // The rectangle ends at y + 6 and the triangle starts at y + 2; the overlap joins them
            // into one shape, so the outline below follows the outer edge alone.
            const Shape shield =
                Union(RoundRect(57, y - 30, 113, y + 6, 6), Polygon({{57, y + 2}, {113, y + 2}, {85, y + 34}}));
            p.Fill(shield, Paint::Vertical(Shade(kCalm, 0.35f), Shade(kCalm, -0.3f), y - 30, y + 34));
            p.Fill(Outline(shield, 2), kGold);
            p.TextCentred(85, y - 4, "\xB1\xA3", Gold(30)); // 保
        }
        Sparkles(p, 85, 56 + bob, 58, i);
        // The caption keeps its height while the emblem bobs. It is drawn last because the
        // sparkles reach down to it.
        p.TextCentred(85, 118, word, Gold(28));
        picture.Add(std::move(frame), 120);
    }
    return picture;
}

void DrawTableAnimations(SkinWriter& skin, TextRenderer& text)
{
    skin.AddImage(SkinPack::Common, kAnimationMatchBegin,
                  Arrival("\xB1\xC8\xC8\xFC\xBF\xAA\xCA\xBC", text)); // 比赛开始
    skin.AddImage(SkinPack::Common, kAnimationMatchEnd, Arrival("\xB1\xC8\xC8\xFC\xBD\xE1\xCA\xF8", text)); // 比赛结束
    skin.AddImage(SkinPack::Common, kAnimationEnthrone, RoleAnimation(true, "\xB5\xC7\xBB\xF9", text));     // 登基
    skin.AddImage(SkinPack::Common, kAnimationGuard, RoleAnimation(false, "\xCA\xCC\xCE\xC0", text));       // 侍卫
    {
        // The pass prompt fades in, stays, and its user hides it after the last frame.
        Picture hint;
        hint.SetAnimated(true);
        // Text and plate are drawn once; each frame then blends the same pill more strongly, so
        // caption and background fade together.
        const Frame pill = TextPill("\xC3\xBB\xD3\xD0\xB4\xF3\xB9\xFD\xC9\xCF\xBC\xD2\xB5\xC4\xC5\xC6", Plain(16),
                                    WithAlpha(kStop, 0xE0), text, 220, 32); // 没有大过上家的牌
        for (int i = 1; i <= 4; ++i) {
            Frame frame(pill.width, pill.height);
            Painter p(frame, text);
            // Opacity goes 25, 50, 75, 100 percent; counting from 1 avoids an empty first frame.
            p.Draw(pill, 0, 0, float(i) / 4);
            hint.Add(std::move(frame), i == 4 ? 1500 : 80);
        }
        skin.AddImage(SkinPack::Common, kPassHint, std::move(hint));
    }
    {
        Picture shine;
        shine.SetAnimated(true);
        for (int i = 0; i < 6; ++i) {
            Frame frame(84, 64);
            Painter p(frame, text);
            // Lifts the sine into 0 to 1, so the glow's alpha below stays between 0x30 and 0x90:
            // 96 in frame 0, 137 in frames 1 and 2, 54 in frames 4 and 5.
            const float pulse = 0.5f + 0.5f * std::sin(float(i) * std::numbers::pi_v<float> / 3);
            p.Fill(Ellipse(42, 32, 40, 30),
                   Paint::Radial(WithAlpha(Shade(kGold, 0.5f), std::uint32_t(0x30 + 0x60 * pulse)), WithAlpha(kGold, 0),
                                 42, 32, 40));
            Sparkles(p, 42, 32, 26, i);
            shine.Add(std::move(frame), 120);
        }
        skin.AddImage(SkinPack::Common, kSignInShine, std::move(shine));
    }
    {
        Picture gem;
        gem.SetAnimated(true);
        for (int i = 0; i < 4; ++i) {
            Frame frame(16, 16);
            Painter p(frame, text);
            const Shape stone = Polygon({{8, 1}, {14, 6}, {8, 15}, {2, 6}});
            p.Fill(stone, Paint::Vertical(Rgb(0xD7A8F0), Rgb(0x6C2E9C), 1, 15));
            p.Fill(Outline(stone, 0.8f), Rgb(0x4A1B6E));
            // One position of the glint for each frame; the loop's count of 4 has to match this
            // array, which i indexes directly.
            const PointF spots[] = {{5, 5}, {10, 6}, {8, 10}, {6, 8}};
            p.Fill(Star(spots[i].x, spots[i].y, 2.5f, 0.8f, 4), kWhite);
            gem.Add(std::move(frame), 200);
        }
        // Goes into the Chat pack, unlike the other pictures here, which go into Common.
        skin.AddImage(SkinPack::Chat, kIconMember, std::move(gem));
    }
}

} // namespace

void DrawAnimationArt(SkinWriter& skin, TextRenderer& text)
{
    DrawWaits(skin, text);
    DrawTableAnimations(skin, text);
}
