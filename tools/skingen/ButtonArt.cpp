/*
 * Draws the skin's buttons from one table, each as a picture of four frames: normal, hovered,
 * pressed and disabled. DrawButtonArt walks the table and hands each look and label to DrawButton,
 * which for each state lets DrawFace paint the background and then puts the icon, the label or
 * both on top. The colour in the look also picks the style: one with an alpha of 0 makes a bare
 * button, an icon with next to no face. Tabs take a separate path, as their pressed state stands
 * for the active tab and not for a push.
 */
#include "ButtonArt.h"

#include <algorithm>

#include "Painter.h"
#include "SkinWriter.h"
#include "Theme.h"
#include "cardgame/CardResourceNames.h"
#include "engine/core/EngineResourceNames.h"
#include "framework/shell/ShellResourceNames.h"
#include "game/GameResourceNames.h"

namespace {

using namespace theme;

// The values match the order in which DrawButton adds its frames, so a state is also its frame's
// index.
enum State { kNormal, kHover, kPressed, kDisabled };

// One row of the table. An empty label leaves the icon alone or, where the look has no icon
// either, a plain face.
struct NamedButton {
    const char* name;
    SkinPack pack;
    ButtonLook look;
    const char* label; // GBK
};

// Looks by kind.
ButtonLook Big(Argb colour, int w = 72, int h = 32)
{
    return {w, h, colour, kWhite, 15, std::nullopt};
}
ButtonLook Small(Argb colour, int w, int h, int size = 12)
{
    return {w, h, colour, kWhite, size, std::nullopt};
}
ButtonLook Square(Argb colour, Icon icon, int size = 26)
{
    return {size, size, colour, kWhite, 12, icon};
}
// The colour of 0 is what makes the button bare: DrawFace and DrawButton test its alpha, not a
// flag.
ButtonLook Bare(Icon icon, int w, int h, Argb ink)
{
    return {w, h, 0, ink, 12, icon};
}
ButtonLook Round(Argb colour, Icon icon, int size)
{
    return {size, size, colour, kWhite, 12, icon, true};
}
// The flag is set by name because it isn't among the leading members the braces fill.
ButtonLook Tab(int w, int h, int size)
{
    ButtonLook look{w, h, kFelt, kWhite, size, std::nullopt};
    look.tab = true;
    return look;
}

constexpr Argb kGrey = Rgb(0x8A949C);
constexpr Argb kFrameInk = Rgb(0xD8E0E6);
// Dark ink for icons on the side panel, and for the label of an active tab, whose face takes the
// panel's colour.
constexpr Argb kPanelInk = Rgb(0x3E5A4E);

// Each row gives the resource name, the pack, the look and the GBK label. The helpers above cover
// buttons with either a label or an icon; the three that carry both (voice, sign-in and share)
// spell out their look as width, height, colour, ink, label size and icon. The sizes here are the
// sizes of the finished pictures, so a longer label needs a wider button: DrawButton neither
// shrinks nor wraps it.
const NamedButton kButtons[] = {
    // The window frame (on its 25-pixel bar).
    {kBtnFrameClose, SkinPack::Frame, Bare(Icon::Cross, 24, 20, kFrameInk), ""},
    {kBtnFrameFit, SkinPack::Frame, Bare(Icon::Restore, 24, 20, kFrameInk), ""},
    {kBtnFrameMax, SkinPack::Frame, Bare(Icon::Square, 24, 20, kFrameInk), ""},
    {kBtnFrameMin, SkinPack::Frame, Bare(Icon::Minus, 24, 20, kFrameInk), ""},
    {kBtnSet2, SkinPack::Frame, Bare(Icon::Gear, 24, 20, kFrameInk), ""},
    {kBtnHelp2, SkinPack::Frame, Bare(Icon::Question, 24, 20, kFrameInk), ""},
    {kBtnShop2, SkinPack::Frame, Bare(Icon::Bag, 24, 20, kFrameInk), ""},
    // The scroll bars' arrows.
    {kScrollBarVertUpBtn, SkinPack::Common, Square(kSlateLight, Icon::ArrowUp, 16), ""},
    {kScrollBarVertDownBtn, SkinPack::Common, Square(kSlateLight, Icon::ArrowDown, 16), ""},
    {kScrollBarHorzLeftBtn, SkinPack::Common, Square(kSlateLight, Icon::ArrowLeft, 16), ""},
    {kScrollBarHorzRightBtn, SkinPack::Common, Square(kSlateLight, Icon::ArrowRight, 16), ""},
    // The table's play buttons.
    {kBtnStartGame, SkinPack::Common, Big(kGo, 104, 40), "\xBF\xAA\xCA\xBC"},  // 开始
    {kBtnThrow, SkinPack::Common, Big(kAction), "\xB3\xF6\xC5\xC6"},           // 出牌
    {kBtnPass, SkinPack::Common, Big(kCalm), "\xB2\xBB\xB3\xF6"},              // 不出
    {kBtnRemaind, SkinPack::Common, Big(kCalm), "\xCC\xE1\xCA\xBE"},           // 提示
    {kBtnAskForCard, SkinPack::Common, Big(kAction), "\xD2\xAA\xC5\xC6"},      // 要牌
    {kBtnOpenSolo, SkinPack::Common, Big(kStop), "\xC3\xF7\xB6\xC0"},          // 明独
    {kBtnHiddenSolo, SkinPack::Common, Big(kSlateLight), "\xB0\xB5\xB6\xC0"},  // 暗独
    {kBtnOpenGuard, SkinPack::Common, Big(kGo), "\xC3\xF7\xB1\xA3"},           // 明保
    {kBtnHiddenGuard, SkinPack::Common, Big(kSlateLight), "\xB0\xB5\xB1\xA3"}, // 暗保
    // Select and sort buttons, 30 pixels apart in the corner.
    {kBtnSort1, SkinPack::Common, Small(kCalm, 26, 26, 13), "\xB5\xA5"},                              // 单
    {kBtnSort2, SkinPack::Common, Small(kCalm, 26, 26, 13), "\xB6\xD4"},                              // 对
    {kBtnSort3, SkinPack::Common, Small(kCalm, 26, 26, 13), "\xC8\xFD"},                              // 三
    {kBtnSortBomb, SkinPack::Common, Small(kStop, 26, 26, 13), "\xD5\xA8"},                           // 炸
    {kBtnSortBig, SkinPack::Common, Small(kCalm, 26, 26, 13), "\xB4\xF3"},                            // 大
    {kBtnSortSmall, SkinPack::Common, Small(kCalm, 26, 26, 13), "\xD0\xA1"},                          // 小
    {kBtnSortType, SkinPack::Common, Small(kCalm, 26, 26, 13), "\xD5\xC5"},                           // 张
    {kBtnAutoPlayOn, SkinPack::Common, Small(kAction, 26, 26, 11), "\xCD\xD0\xB9\xDC"},               // 托管
    {kBtnAutoPlayOff, SkinPack::Common, Small(kStop, 26, 26, 11), "\xC8\xA1\xCF\xFB"},                // 取消
    {kBtnAutoPlay, SkinPack::Common, Small(kAction, 64, 26), "\xCD\xD0\xB9\xDC"},                     // 托管
    {kBtnCancelAutoPlay, SkinPack::Common, Small(kStop, 76, 26), "\xC8\xA1\xCF\xFB\xCD\xD0\xB9\xDC"}, // 取消托管
    {kBtnCheckResult, SkinPack::Common, Small(kCalm, 64, 26), "\xB3\xC9\xBC\xA8"},                    // 成绩
    {kBtnAskCardView, SkinPack::Common, Small(kCalm, 64, 26), "\xBF\xB4\xC5\xC6"},                    // 看牌
    {kBtnVoice, SkinPack::Common, {56, 28, kCalm, kWhite, 12, Icon::Speech}, "\xD3\xEF\xD2\xF4"},     // 语音
    {kBtnSignIn, SkinPack::Common, {64, 40, kGold, kWhite, 13, Icon::Calendar}, "\xC7\xA9\xB5\xBD"},  // 签到
    {kBtnVoiceClose, SkinPack::Common, Round(kStop, Icon::Cross, 20), ""},
    // Boxes, boards and dialogs.
    {kBtnGameSetOk, SkinPack::Common, Small(kGo, 76, 30, 14), "\xC8\xB7\xB6\xA8"},       // 确定
    {kBtnGameSetCancel, SkinPack::Common, Small(kGrey, 76, 30, 14), "\xC8\xA1\xCF\xFB"}, // 取消
    {kBtnRedCrossEx, SkinPack::Common, Round(kStop, Icon::Cross, 22), ""},
    {kBtnBuyCharacter, SkinPack::Common, Small(kAction, 96, 30, 14), "\xB9\xBA\xC2\xF2\xD0\xCE\xCF\xF3"}, // 购买形象
    {kBtnSignUp, SkinPack::Common, Big(kAction, 112, 40), "\xB1\xA8\xC3\xFB\xB2\xCE\xC8\xFC"},      // 报名参赛
    {kBtnGiveUp, SkinPack::Common, Small(kGrey, 80, 30, 14), "\xCD\xCB\xC8\xFC"},                   // 退赛
    {kBtnAward, SkinPack::Common, Small(kAction, 96, 32, 14), "\xC1\xEC\xC8\xA1\xBD\xB1\xC0\xF8"},  // 领取奖励
    {kBtnExChange, SkinPack::Common, Small(kCalm, 96, 32, 14), "\xB6\xD2\xBB\xBB\xBD\xB1\xC6\xB7"}, // 兑换奖品
    {kBtnResultClose, SkinPack::Common, Round(kStop, Icon::Cross, 24), ""},
    {kBtnResultOk, SkinPack::Common, Big(kGo, 96, 34), "\xC8\xB7\xB6\xA8"},                     // 确定
    {kBtnShare, SkinPack::Common, {76, 28, kCalm, kWhite, 13, Icon::Flag}, "\xB7\xD6\xCF\xED"}, // 分享
    {kBtnSignInClaim, SkinPack::Common, Small(kAction, 70, 26, 13), "\xC1\xEC\xC8\xA1"},        // 领取
    {kBtnSignInClose, SkinPack::Common, Round(kStop, Icon::Cross, 28), ""},
    {kInfoBoxOk, SkinPack::Common, Small(kGo, 72, 28, 14), "\xC8\xB7\xB6\xA8"},       // 确定
    {kInfoBoxCancel, SkinPack::Common, Small(kGrey, 72, 28, 14), "\xC8\xA1\xCF\xFB"}, // 取消
    {kInfoBoxClose, SkinPack::Common, Round(kStop, Icon::Cross, 18), ""},
    {kNoticeBoxButton, SkinPack::Common, Small(kPaperDark, 72, 28), ""},
    {kBtnAgree, SkinPack::Common, Small(kGo, 72, 28, 14), "\xCD\xAC\xD2\xE2"},    // 同意
    {kBtnRefuse, SkinPack::Common, Small(kStop, 72, 28, 14), "\xBE\xDC\xBE\xF8"}, // 拒绝
    {kSafeBoxButton, SkinPack::Common, Small(kGold, 90, 28), ""},
    // The side panel.
    {kBtnFace, SkinPack::Chat, Bare(Icon::Smile, 26, 24, kPanelInk), ""},
    {kBtnClearChat, SkinPack::Chat, Bare(Icon::Eraser, 26, 24, kPanelInk), ""},
    {kBtnScreenshot, SkinPack::Chat, Bare(Icon::Camera, 26, 24, kPanelInk), ""},
    {kBtnComplain, SkinPack::Chat, Bare(Icon::Flag, 26, 24, kPanelInk), ""},
    {kBtnSafeBox, SkinPack::Chat, Bare(Icon::Lock, 26, 24, kPanelInk), ""},
    {kBtnQuickChat, SkinPack::Chat, Bare(Icon::ArrowDown, 20, 24, kPanelInk), ""},
    {kBtnSendChat, SkinPack::Chat, Small(kGo, 52, 24, 13), "\xB7\xA2\xCB\xCD"}, // 发送
    {kBtnFacePrevPage, SkinPack::Chat, Bare(Icon::ArrowLeft, 32, 32, kPanelInk), ""},
    {kBtnFaceNextPage, SkinPack::Chat, Bare(Icon::ArrowRight, 32, 32, kPanelInk), ""},
    {kBtnDepositTab, SkinPack::Common, Tab(88, 24, 13), "\xD2\xF8\xD7\xD3\xBC\xC7\xC2\xBC"}, // 银子记录
    {kBtnScoreTab, SkinPack::Common, Tab(88, 24, 13), "\xBB\xFD\xB7\xD6\xBC\xC7\xC2\xBC"},   // 积分记录
    {kBtnAdvertTab, SkinPack::Common, Tab(88, 24, 13), "\xBB\xEE\xB6\xAF\xB9\xAB\xB8\xE6"},  // 活动公告
    // The replay panel.
    {kRepBtnPlay, SkinPack::Common, Round(kGo, Icon::Play, 28), ""},
    {kRepBtnStop, SkinPack::Common, Round(kStop, Icon::Stop, 28), ""},
    {kRepBtnReset, SkinPack::Common, Round(kCalm, Icon::Reset, 28), ""},
    {kRepBtnPreStep, SkinPack::Common, Round(kCalm, Icon::StepBack, 28), ""},
    {kRepBtnNextStep, SkinPack::Common, Round(kCalm, Icon::StepForward, 28), ""},
    {kRepBtnOpenFile, SkinPack::Common, Round(kAction, Icon::Folder, 28), ""},
};

// A tab: the felt's green while another is active, lighter under the pointer, the panel's own
// colour while active (held), grey when disabled.
void DrawTabFace(Painter& p, const ButtonLook& look, State state)
{
    const float w = float(look.width);
    const float h = float(look.height);
    // The rounded shape runs 8 pixels past the frame and is then cut at its height. With a radius
    // of 6 the lower corners lie wholly in the part cut off, so only the upper ones are round.
    const Shape face = Intersect(RoundRect(0.5f, 0.5f, w - 0.5f, h + 8, 6), RectShape(0, 0, w, h));
    Argb base = look.colour;
    if (state == kHover) {
        base = Shade(base, 0.18f);
    } else if (state == kPressed) {
        base = kPanel;
    } else if (state == kDisabled) {
        base = Shade(Grey(base), 0.25f);
    }
    p.Fill(face, Paint::Vertical(Shade(base, 0.08f), Shade(base, -0.04f), 0, h));
    // The outline stops one pixel above the lower end, so no line parts the tab from what lies
    // under it. It is shaded from the look's own colour, not from base, and so stays the same in
    // all four states.
    p.Fill(Intersect(Outline(face, 1), RectShape(0, 0, w, h - 1)), Shade(look.colour, -0.3f));
}

// Paints only the background for one state. The three styles are told apart in a fixed order: tab
// first, then bare, then the coloured face, round or not.
void DrawFace(Painter& p, const ButtonLook& look, State state)
{
    const float w = float(look.width);
    const float h = float(look.height);
    if (look.tab) {
        DrawTabFace(p, look, state);
        return;
    }
    // A round face takes its radius from the shorter side. Other faces have corners of radius 6,
    // or half the height when that is less, as on a button under 12 pixels high.
    const Shape face = look.round ? Circle(w / 2, h / 2, std::min(w, h) / 2 - 0.5f)
                                  : RoundRect(0.5f, 0.5f, w - 0.5f, h - 0.5f, std::min(h / 2, 6.0f));
    if ((look.colour >> 24) == 0) {
        // A bare button: only a hint of a face under the pointer or the press. Its buttons find
        // their presses by the picture's pixels, so the face is there in every state, too faint to
        // see: a press between the icon's strokes hits the button, not the window's bar below it.
        if (state == kHover) {
            p.Fill(face, WithAlpha(kWhite, 0x38));
        } else if (state == kPressed) {
            p.Fill(face, WithAlpha(0xFF000000, 0x38));
        } else {
            p.Fill(face, WithAlpha(kWhite, 0x01));
        }
        return;
    }
    Argb base = look.colour;
    if (state == kHover) {
        base = Shade(base, 0.16f);
    } else if (state == kPressed) {
        base = Shade(base, -0.16f);
    } else if (state == kDisabled) {
        // The colour is turned grey before it is lightened, so disabled buttons look washed out
        // whatever their kind.
        base = Shade(Grey(base), 0.25f);
    }
    // Lighter above and darker below makes the face look raised.
    p.Fill(face, Paint::Vertical(Shade(base, 0.12f), Shade(base, -0.06f), 0, h));
    p.Fill(Outline(face, 1), Shade(base, -0.3f));
    // A thin light line just inside the edge, on the upper half only, adds to the raised look. A
    // pressed button goes without it and so seems pushed in.
    if (state != kPressed) {
        p.Fill(Intersect(Outline(Grow(face, -1.5f), 1), RectShape(0, 0, w, h / 2)), WithAlpha(kWhite, 0x50));
    }
}

} // namespace

// Returns the four frames in the order of State, all of the look's width and height. Nothing but
// the look, the label and the state decides what is drawn, so equal arguments give equal pictures.
Picture DrawButton(const ButtonLook& look, std::string_view label, TextRenderer& text)
{
    Picture picture;
    for (State state : {kNormal, kHover, kPressed, kDisabled}) {
        Frame frame(look.width, look.height);
        Painter p(frame, text);
        DrawFace(p, look, state);
        // Icon and label move down one pixel together while the button is pressed. A tab's content
        // stays put, as its pressed frame may be shown for as long as the tab is active.
        const float shift = state == kPressed && !look.tab ? 1 : 0;
        Argb ink = look.ink;
        // This test comes first because an active tab has the panel's colour behind its label,
        // where the usual white would be hard to read.
        if (look.tab && state == kPressed) {
            ink = kPanelInk;
        } else if (state == kDisabled) {
            // A bare button has no face to turn grey, so its icon is made partly clear as well to
            // show that it is disabled.
            ink = (look.colour >> 24) == 0 ? WithAlpha(Grey(ink), 0x90) : Shade(Grey(ink), -0.05f);
        } else if (state == kHover && (look.colour >> 24) == 0) {
            // The face of a bare button barely changes under the pointer, so its icon is lightened
            // too. Buttons with a coloured face keep their ink.
            ink = Shade(ink, 0.3f);
        }
        const float w = float(look.width);
        const float h = float(look.height);
        // The icon's size beside a label: 0.55 of the height but no more than 18, so 15.4 on a
        // button 28 high and 18 on one 40 high.
        const float iconSize = std::min(h * 0.55f, 18.0f);
        const int labelWidth = Painter::TextWidth(label, look.labelSize);
        float x = w / 2;
        if (look.icon && !label.empty()) {
            // Icon, a gap of 4 and label are centred as one group. On the 56 x 28 voice button,
            // with a label measuring 24, the group is 15.4 + 4 + 24 = 43.4 wide and starts at 6.3,
            // which puts the icon's centre at 14 and the label's at 37.7.
            const float total = iconSize + 4 + float(labelWidth);
            DrawIcon(p, *look.icon, w / 2 - total / 2 + iconSize / 2, h / 2 + shift, iconSize, ink);
            x = w / 2 - total / 2 + iconSize + 4 + float(labelWidth) / 2;
        } else if (look.icon) {
            // An icon by itself is sized from the shorter side, without the limit of 18: 11 pixels
            // on a 24 x 20 frame button.
            DrawIcon(p, *look.icon, w / 2, h / 2 + shift, std::min(w, h) * 0.55f, ink);
        }
        if (!label.empty()) {
            // True where the ink stands on a coloured face, which is where a shadow helps it.
            // Disabled buttons, bare ones and the active tab go without.
            const bool dark = (look.colour >> 24) != 0 && state != kDisabled && !(look.tab && state == kPressed);
            TextLook labelLook{kLabelFace, look.labelSize, 700, Paint::Solid(ink)};
            if (dark) {
                labelLook.shadow = WithAlpha(0xFF000000, 0x50);
                labelLook.shadowDx = 0;
            }
            // x is the middle of the label: the button's centre, unless an icon beside it moved it
            // to the right.
            p.TextCentred(x, h / 2 + shift, label, labelLook);
        }
        picture.Add(std::move(frame));
    }
    return picture;
}

// Each button goes into the pack named in its row, so moving one to another pack takes only a
// change in the table.
void DrawButtonArt(SkinWriter& skin, TextRenderer& text)
{
    for (const NamedButton& button : kButtons) {
        skin.AddImage(button.pack, button.name, DrawButton(button.look, button.label, text));
    }
}
