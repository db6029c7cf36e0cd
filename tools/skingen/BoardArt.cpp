/*
 * Draws the backgrounds that texts and numbers are later laid on, and adds each to the common pack
 * under its resource name. DrawBoardArt runs four groups, which share only the skin and the text
 * renderer. Within a group each picture is painted on frames of its own and then moved into the
 * skin. Coordinates are fixed pixels counted from the frame's top left corner, so a change of a
 * board's size means going through the numbers drawn on it as well. Pictures of several frames
 * hold states or variants, and the order in which they are added is their index.
 */
#include "BoardArt.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "ArtKit.h"
#include "Icons.h"
#include "SkinWriter.h"
#include "Theme.h"
#include "cardgame/CardResourceNames.h"
#include "framework/shell/ShellResourceNames.h"
#include "game/GameResourceNames.h"

namespace {

using namespace theme;

// Bold label text without an outline, with a faint black shadow one pixel below it.
TextLook Title(int size, Argb colour = kWhite)
{
    return {kLabelFace, size, 700, Paint::Solid(colour), 0, 0, WithAlpha(0xFF000000, 0x60), 0, 1};
}

// A board with a title band.
Frame TitledBoard(int width, int height, std::string_view title, const PanelLook& look, TextRenderer& text)
{
    Frame frame = PanelFrame(width, height, look, text);
    if (!title.empty()) {
        Painter p(frame, text);
        // The title is centred in the header band, at y 17 for a band of 34, so a look used with a
        // title needs a headerHeight.
        p.TextCentred(float(width) / 2, float(look.headerHeight) / 2, title, Title(16));
    }
    return frame;
}

// The values follow PanelLook's order: body top, body bottom, border, corner radius, header
// colour, header height. Two zeros at the end mean no band.
const PanelLook kPaperBoard{kPaper, kPaperDark, kGoldDark, 10, kSlate, 34};
const PanelLook kDarkBoard{Rgb(0x2C3A44), Rgb(0x1F2A31), kGoldDark, 10, 0, 0};
// The system board's texts are white (the sign-up and its failures, the server's board notices)
// and the quit board's words pale: its body is dark.
const PanelLook kSystemBoard{Rgb(0x2C3A44), Rgb(0x1F2A31), kGoldDark, 10, kSlate, 34};

void DrawBoxes(SkinWriter& skin, TextRenderer& text)
{
    skin.AddImage(SkinPack::Common, kBitSystemBoard,
                  Picture(TitledBoard(340, 200, "\xCF\xB5\xCD\xB3\xCC\xE1\xCA\xBE", kSystemBoard, text))); // 系统提示
    {
        Frame detail = PanelFrame(300, 320, kDarkBoard, text);
        Painter p(detail, text);
        // Round the character picture (10, 10, 135 x 270), clear of the texts that begin at x 145.
        p.Fill(Outline(RoundRect(9, 9, 142, 281, 4), 1), WithAlpha(kGold, 0x90));
        p.Fill(RoundRect(150, 30, 292, 32, 1), WithAlpha(kGold, 0x60));
        skin.AddImage(SkinPack::Common, kBitPlayerDetail, Picture(std::move(detail)));
    }
    skin.AddImage(SkinPack::Common, kMatchResultDlg,
                  Picture(PanelFrame(280, 240, {Rgb(0x2C3A44), Rgb(0x1F2A31), kGold, 12}, text)));
    // Both body colours and the border are partly clear, so what lies behind these boxes shows
    // through.
    const PanelLook glass{WithAlpha(kSlate, 0xC8), WithAlpha(Shade(kSlate, -0.2f), 0xC8), WithAlpha(kGold, 0xA0), 8};
    skin.AddImage(SkinPack::Common, kGameInfoBox, Picture(PanelFrame(200, 70, glass, text)));
    skin.AddImage(SkinPack::Common, kMatchInfoBox, Picture(PanelFrame(260, 100, glass, text)));
    // The match boards that end or hold a stay at the table.
    struct Board {
        const char* name;
        const char* message;
    };
    const Board boards[] = {
        {kBitWashout, "\xBA\xDC\xD2\xC5\xBA\xB6\xA3\xAC\xC4\xFA\xD2\xD1\xB1\xBB\xCC\xD4\xCC\xAD"}, // 很遗憾，您已被淘汰
        {kBitMatchEnd, "\xB1\xC8\xC8\xFC\xD2\xD1\xBE\xAD\xBD\xE1\xCA\xF8"},                        // 比赛已经结束
        {kBitMatchLate, "\xB1\xA8\xC3\xFB\xD2\xD1\xBD\xD8\xD6\xB9"},                               // 报名已截止
        {kBitMatchStarted, "\xB1\xC8\xC8\xFC\xD2\xD1\xBE\xAD\xBF\xAA\xCA\xBC"},                    // 比赛已经开始
        {kBitSystemCancel,
         "\xB1\xBE\xB3\xA1\xB1\xC8\xC8\xFC\xD2\xD1\xB1\xBB\xCF\xB5\xCD\xB3\xC8\xA1\xCF\xFB"}, // 本场比赛已被系统取消
        {kBitSelfCancel, "\xC4\xFA\xD2\xD1\xCD\xCB\xB3\xF6\xB1\xBE\xB3\xA1\xB1\xC8\xC8\xFC"}, // 您已退出本场比赛
        {kBitWaitSignUpCheck,
         "\xB1\xA8\xC3\xFB\xC9\xF3\xBA\xCB\xD6\xD0\xA3\xAC\xC7\xEB\xC9\xD4\xBA\xF2"},     // 报名审核中，请稍候
        {kBitSystemRejected, "\xB1\xA8\xC3\xFB\xCE\xB4\xCD\xA8\xB9\xFD\xC9\xF3\xBA\xCB"}, // 报名未通过审核
    };
    // The boards share one size and the message is a single centred line. The longest here has ten
    // characters, about 200 pixels at size 20, which leaves some 60 free on each side of the 320;
    // a much longer message would need a wider frame.
    for (const Board& board : boards) {
        // The second 0 is fillTo: the body is flat.
        Frame frame = PanelFrame(320, 90, {WithAlpha(kSlate, 0xE8), 0, kGold, 14}, text);
        Painter p(frame, text);
        p.TextCentred(160, 45, board.message, Title(20, kGold));
        skin.AddImage(SkinPack::Common, board.name, Picture(std::move(frame)));
    }
}

// Both settlement boxes come from here and differ only in the kind after the title, so they share
// one layout. The kind must be GBK like the text it is joined to.
Frame SettlementBox(std::string_view kind, TextRenderer& text)
{
    constexpr int kWidth = 540;
    constexpr int kHeight = 340;
    Frame box = PanelFrame(kWidth, kHeight, {Rgb(0x24584A), Rgb(0x173B31), kGold, 12, kSlate, 44}, text);
    Painter p(box, text);
    p.TextCentred(kWidth / 2, 22, "\xB1\xBE\xBE\xD6\xBD\xE1\xCB\xE3 \xA1\xA4 " + std::string(kind),
                  Title(18, kGold)); // 本局结算 ·
    const TextLook head{kLabelFace, 13, 700, Paint::Solid(Rgb(0xBFD8CC))};
    p.Text(60, 52, "\xCD\xE6\xBC\xD2", head);  // 玩家
    p.Text(182, 52, "\xC9\xED\xB7\xDD", head); // 身份
    p.Text(246, 52, "\xBD\xB1\xC0\xF8", head); // 奖励
    p.Text(312, 52, "\xB5\xC3\xB7\xD6", head); // 得分
    for (int row = 0; row < 5; ++row) {
        // Five row stripes 32 pixels high, one every 38, with tops at 70, 108, 146, 184 and 222.
        // Even rows are a little brighter, so neighbours can be told apart.
        const float y = 70 + 38.0f * float(row);
        p.Fill(RoundRect(12, y, 382, y + 32, 5), WithAlpha(kWhite, row % 2 == 0 ? 0x14 : 0x0A));
    }
    // The frame at the right starts 10 pixels after the stripes end at x 382 and stops 12 short of
    // the box's edge.
    p.Fill(Outline(RoundRect(392, 56, 528, 244, 8), 1), WithAlpha(kGold, 0x80));
    p.Fill(RoundRect(12, 252, 382, 280, 5), WithAlpha(0xFF000000, 0x28));
    return box;
}

void DrawGameBoards(SkinWriter& skin, TextRenderer& text)
{
    skin.AddImage(SkinPack::Common, kSettlement2V3, Picture(SettlementBox("\xB6\xFE\xB4\xF2\xC8\xFD", text))); // 二打三
    skin.AddImage(SkinPack::Common, kSettlement1V4, Picture(SettlementBox("\xD2\xBB\xB4\xF2\xCB\xC4", text))); // 一打四
    {
        // The name plate: normal, hovered, royal, royal and hovered. The name stands centred, the
        // small picture in its frame at the left: wide enough that a name of 12 letters clears it.
        constexpr int kPlateWidth = 230;
        Picture plate;
        for (int frame = 0; frame < 4; ++frame) {
            // The low bit of the index is the pointer and the high bit the rank, so frame 3 is
            // royal and hovered.
            const bool hover = frame % 2 == 1;
            const bool royal = frame >= 2;
            Frame f(kPlateWidth, 40);
            Painter p(f, text);
            const Argb fill = royal ? Rgb(0x6B4A12) : kSlate;
            // A royal plate has the full gold border in both of its frames, so hovering shows only
            // in its body; on a plain plate the border grows stronger too.
            DrawPanel(p, 0, 0, kPlateWidth, 40,
                      {WithAlpha(Shade(fill, hover ? 0.18f : 0.05f), 0xE0), WithAlpha(Shade(fill, -0.2f), 0xE0),
                       royal ? kGold : WithAlpha(kGold, hover ? 0xD0 : 0x70), 8});
            p.Fill(Outline(RoundRect(33, 5, 69, 38, 4), 1), WithAlpha(kGold, 0x90));
            plate.Add(std::move(f));
        }
        skin.AddImage(SkinPack::Common, kPlayerBoardSmall, std::move(plate));
    }
    {
        // The chat bubble, its tail towards the speaker: frame 0 bottom right, 1 top left, 2 bottom,
        // 3 bottom left, 4 top right.
        struct Tail {
            bool top;
            float x;
        };
        // The position in this list is the frame's index, so an entry may be changed but not
        // moved. x is the middle of the tail's base; the tip leans 14 pixels to the left when x is
        // under 90 and to the right otherwise, so the tail at 90 ends at x 104.
        const Tail tails[] = {{false, 150}, {true, 30}, {false, 90}, {false, 30}, {true, 150}};
        Picture bubble;
        for (const Tail& tail : tails) {
            Frame f(180, 130);
            Painter p(f, text);
            // A tail on top pushes the body down by 20 pixels to make room. All five frames are
            // 180 x 130 either way.
            const float top = tail.top ? 20.0f : 0.0f;
            // The body spans y 1 to 109, or 21 to 129 under a tail. The tail's base lies one pixel
            // inside it, at 108 or 22, so the two shapes overlap and leave no gap.
            const Shape body = RoundRect(1, top + 1, 179, top + 109, 14);
            const Shape point =
                tail.top ? Polygon({{tail.x - 12, 22}, {tail.x + 12, 22}, {tail.x + (tail.x < 90 ? -14 : 14), 2}})
                         : Polygon({{tail.x - 12, 108}, {tail.x + 12, 108}, {tail.x + (tail.x < 90 ? -14 : 14), 128}});
            // Body and tail are joined before they are filled and outlined. Drawn one by one, the
            // clear fill would darken where they overlap and an outline would cross the tail's
            // root.
            const Shape whole = Union(body, point);
            p.Fill(whole, WithAlpha(Rgb(0x1E2A32), 0xE6));
            p.Fill(Outline(whole, 1.2f), WithAlpha(kGold, 0xC0));
            bubble.Add(std::move(f));
        }
        skin.AddImage(SkinPack::Common, kChatBubble, std::move(bubble));
    }
    {
        // The voice menu in three pieces: top with its title, stretched middle, bottom.
        Frame top(200, 53);
        Painter p(top, text);
        // The panel is 70 high in a frame of 53, so its rounded lower corners and bottom edge fall
        // outside and the sides run straight into the middle piece. The three pieces must keep the
        // same width, and the body is flat so that no colour step shows where they meet.
        DrawPanel(p, 0, 0, 200, 70, {kPaper, 0, kGoldDark, 10, kSlate, 40});
        p.Text(14, 12, "\xD3\xEF\xD2\xF4", Title(16)); // 语音
        skin.AddImage(SkinPack::Common, kVoiceBox1, Picture(std::move(top)));
        Frame middle(200, 10, kPaper);
        Painter m(middle, text);
        // Every row of this piece is alike, two edge pixels with paper between them, so it can be
        // stretched to any height.
        m.Fill(RectShape(0, 0, 1, 10), kGoldDark);
        m.Fill(RectShape(199, 0, 200, 10), kGoldDark);
        skin.AddImage(SkinPack::Common, kVoiceBox2, Picture(std::move(middle)));
        Frame bottom(200, 19);
        Painter b(bottom, text);
        // Starting 20 pixels above the frame keeps the upper edge and its corners of radius 10 out
        // of sight; only the lower end of the panel is seen.
        DrawPanel(b, 0, -20, 200, 19, {kPaper, 0, kGoldDark, 10});
        skin.AddImage(SkinPack::Common, kVoiceBox3, Picture(std::move(bottom)));
    }
    skin.AddImage(SkinPack::Common, kBitGameSetBoard,
                  Picture(TitledBoard(260, 215, "\xD3\xCE\xCF\xB7\xC9\xE8\xD6\xC3", kPaperBoard, text))); // 游戏设置
    {
        Picture box;
        // Frame 0 is the empty box, frame 1 the ticked one.
        for (int on = 0; on < 2; ++on) {
            Frame f(16, 16);
            Painter p(f, text);
            const Shape square = RoundRect(1, 1, 15, 15, 3);
            p.Fill(square, on != 0 ? kGo : kWhite);
            p.Fill(Outline(square, 1), on != 0 ? Shade(kGo, -0.3f) : kLine);
            if (on != 0) {
                // The tick's two strokes share the point (7, 11.5), and their union is filled as
                // one shape.
                p.Fill(Union(Capsule({4, 8}, {7, 11.5f}, 2), Capsule({7, 11.5f}, {12.5f, 4.5f}, 2)), kWhite);
            }
            box.Add(std::move(f));
        }
        skin.AddImage(SkinPack::Common, kCheckBox, std::move(box));
    }
}

void DrawSignIn(SkinWriter& skin, TextRenderer& text)
{
    constexpr int kWidth = 600;
    constexpr int kHeight = 320;
    Frame scroll(kWidth, kHeight);
    Painter p(scroll, text);
    DrawPanel(p, 18, 16, kWidth - 18, kHeight - 10, {Rgb(0xF8EBCB), Rgb(0xEBD6A5), Rgb(0x9C6B3A), 6});
    // The rollers cover x 4 to 26 and 574 to 596, while the sheet runs from 18 to 582. They are
    // drawn after it so that each hides 8 pixels of its side, and the sheet seems to come out from
    // under them.
    for (float x : {4.0f, float(kWidth) - 26}) {
        // The gradient is given in the frame's coordinates, so it has to move with x for both
        // rollers to be shaded alike.
        p.Fill(RoundRect(x, 4, x + 22, kHeight - 2, 10), Paint::Horizontal(Rgb(0x8A5A2B), Rgb(0x5E3A18), x, x + 22));
        p.Fill(Outline(RoundRect(x, 4, x + 22, kHeight - 2, 10), 1), Rgb(0x3E2610));
    }
    p.TextCentred(kWidth / 2, 52, "\xC3\xBF\xC8\xD5\xC7\xA9\xB5\xBD", // 每日签到
                  TextLook{kLabelFace, 28, 700, Paint::Solid(Rgb(0x8E2B2B)), Rgb(0xFFF4D6), 2});
    p.Text(150, 96, "\xC0\xDB\xBC\xC6\xBF\xC9\xC1\xEC:",
           TextLook{kLabelFace, 16, 700, Paint::Solid(Rgb(0x7A5230))}); // 累计可领:
    p.Fill(RectShape(40, 262, kWidth - 40, 263), WithAlpha(Rgb(0x9C6B3A), 0x80));
    skin.AddImage(SkinPack::Common, kSignInScroll, Picture(std::move(scroll)));
    Picture tile;
    // Frame 0 is the muted tile and frame 1 the bright one with a red edge. The coin has the same
    // place and size in both, so nothing jumps when the frame changes.
    for (int open = 0; open < 2; ++open) {
        Frame f(94, 100);
        Painter t(f, text);
        if (open != 0) {
            DrawPanel(t, 0, 0, 94, 100, {Rgb(0xFFE9A8), Rgb(0xF2C94C), kCardRed, 10});
            DrawIcon(t, Icon::Coin, 47, 52, 26, kGold);
        } else {
            DrawPanel(t, 0, 0, 94, 100, {Rgb(0xF1E2BE), Rgb(0xE3CFA0), Rgb(0xB59A6A), 10});
            DrawIcon(t, Icon::Coin, 47, 52, 26, Rgb(0xC9B48A));
        }
        tile.Add(std::move(f));
    }
    skin.AddImage(SkinPack::Common, kSignInDayFrame, std::move(tile));
}

void DrawTableDecorations(SkinWriter& skin, TextRenderer& text)
{
    {
        Frame mark(360, 140);
        Painter p(mark, text);
        // Ring and lettering share an alpha of 0x26, about 15 percent, which keeps the mark faint
        // on the table.
        p.Fill(Outline(Ellipse(180, 70, 170, 62), 2), WithAlpha(kWhite, 0x26));
        p.TextCentred(180, 70, "\xC5\xD7 \xD0\xC7",
                      TextLook{kLabelFace, 84, 700, Paint::Solid(WithAlpha(kWhite, 0x26))}); // 抛 星
        skin.AddImage(SkinPack::Common, kBitBkgPattern, Picture(std::move(mark)));
    }
    {
        // The slogan's top edge stands level with the start button's middle (beside it once the
        // own seat is taken, under it before): the pill lies below a clear band taller than half
        // the button.
        constexpr int kClearBand = 26;
        const Frame pill = TextPill(
            "\xCE\xE5\xC8\xCB\xC5\xD7\xD0\xC7 \xA1\xA4 \xBA\xC3\xC5\xC6\xC1\xAC\xC1\xAC", // 五人抛星 · 好牌连连
            TextLook{kLabelFace, 16, 700, Paint::Solid(kGold)}, WithAlpha(kSlate, 0xB0), text, 240, 34);
        Frame slogan(pill.width, kClearBand + pill.height);
        // The pill is copied in below 26 clear rows: at a width of 240 the copy starts at pixel 26
        // x 240 = 6240, and the slogan is 60 high. This works only while both frames have the same
        // width. Copying keeps the pill's own alpha values, its soft edges included.
        std::copy(pill.pixels.begin(), pill.pixels.end(),
                  slogan.pixels.begin() + std::ptrdiff_t(kClearBand) * std::ptrdiff_t(pill.width));
        skin.AddImage(SkinPack::Common, kSlogan, Picture(std::move(slogan)));
    }
}

} // namespace

void DrawBoardArt(SkinWriter& skin, TextRenderer& text)
{
    DrawBoxes(skin, text);
    DrawGameBoards(skin, text);
    DrawSignIn(skin, text);
    DrawTableDecorations(skin, text);
}
