#include "PanelArt.h"

#include <algorithm>
#include <cmath>

#include "ArtKit.h"
#include "Icons.h"
#include "SkinWriter.h"
#include "Theme.h"
#include "engine/core/EngineResourceNames.h"
#include "framework/shell/ShellResourceNames.h"

namespace {

using namespace theme;

Frame Mirrored(const Frame& source, bool horizontal, bool vertical)
{
    Frame out(source.width, source.height);
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            out.At(horizontal ? source.width - 1 - x : x, vertical ? source.height - 1 - y : y) = source.At(x, y);
        }
    }
    return out;
}

void DrawWindowFrame(SkinWriter& skin, TextRenderer& text)
{
    {
        Frame top(32, 25);
        Painter p(top, text);
        p.Fill(RectShape(0, 0, 32, 25), Paint::Vertical(kSlateLight, kSlate, 0, 25));
        p.Fill(RectShape(0, 0, 32, 1), WithAlpha(kWhite, 0x30));
        p.Fill(RectShape(0, 23, 32, 24), WithAlpha(kGold, 0xA0));
        p.Fill(RectShape(0, 24, 32, 25), Shade(kSlate, -0.4f));
        skin.AddImage(SkinPack::Frame, kFrameTop, Picture(std::move(top)));
    }
    {
        Frame bottom(32, 4);
        Painter p(bottom, text);
        p.Fill(RectShape(0, 0, 32, 4), kSlate);
        p.Fill(RectShape(0, 0, 32, 1), WithAlpha(kGold, 0x90));
        skin.AddImage(SkinPack::Frame, kFrameBottom, Picture(std::move(bottom)));
    }
    {
        Frame left(4, 32);
        Painter p(left, text);
        p.Fill(RectShape(0, 0, 4, 32), kSlate);
        p.Fill(RectShape(3, 0, 4, 32), WithAlpha(kGold, 0x90));
        skin.AddImage(SkinPack::Frame, kFrameLeft, Picture(left));
        skin.AddImage(SkinPack::Frame, kFrameRight, Picture(Mirrored(left, true, false)));
    }
    {
        Frame glow(260, 25);
        Painter p(glow, text);
        p.Fill(RectShape(0, 0, 260, 23),
               Paint::Horizontal(WithAlpha(kFeltLight, 0x70), WithAlpha(kFeltLight, 0), 0, 260));
        skin.AddImage(SkinPack::Frame, kFramePatternLeft, Picture(std::move(glow)));
    }
    {
        Frame shade(220, 25);
        Painter p(shade, text);
        p.Fill(RectShape(0, 0, 220, 23),
               Paint::Horizontal(WithAlpha(0xFF000000, 0), WithAlpha(0xFF000000, 0x50), 0, 220));
        skin.AddImage(SkinPack::Frame, kFramePatternRight, Picture(std::move(shade)));
    }
    {
        // A thin gold ornament about the middle of the bar.
        Frame ornament(180, 25);
        Painter p(ornament, text);
        p.Fill(Capsule({8, 12.5f}, {76, 12.5f}, 1), Paint::Horizontal(WithAlpha(kGold, 0), kGold, 8, 76));
        p.Fill(Capsule({104, 12.5f}, {172, 12.5f}, 1), Paint::Horizontal(kGold, WithAlpha(kGold, 0), 104, 172));
        p.Fill(Polygon({{90, 5}, {98, 12.5f}, {90, 20}, {82, 12.5f}}), kGold);
        p.Fill(Polygon({{90, 8.5f}, {94, 12.5f}, {90, 16.5f}, {86, 12.5f}}), kSlate);
        skin.AddImage(SkinPack::Frame, kFramePatternMiddle, Picture(std::move(ornament)));
    }
    {
        Frame splitter(6, 120);
        Painter p(splitter, text);
        p.Fill(RectShape(0, 0, 6, 120), kSlate);
        p.Fill(RectShape(2.5f, 0, 3.5f, 120), WithAlpha(kGold, 0x60));
        skin.AddImage(SkinPack::Frame, kSplitterBackground, Picture(std::move(splitter)));
    }
    for (bool right : {true, false}) {
        Picture arrow;
        for (int hover = 0; hover < 2; ++hover) {
            Frame frame(6, 64);
            Painter p(frame, text);
            const Argb face = hover != 0 ? kGold : kSlateLight;
            p.Fill(RoundRect(0, 0, 6, 64, 3), face);
            const Argb ink = hover != 0 ? kSlate : kWhite;
            p.Fill(right ? Polygon({{1.2f, 27}, {5, 32}, {1.2f, 37}}) : Polygon({{4.8f, 27}, {1, 32}, {4.8f, 37}}),
                   ink);
            arrow.Add(std::move(frame));
        }
        skin.AddImage(SkinPack::Frame, right ? kSplitterArrowRight : kSplitterArrowLeft, std::move(arrow));
    }
}

void DrawTable(SkinWriter& skin, TextRenderer& text)
{
    {
        Frame felt(96, 96, kFelt);
        Painter p(felt, text);
        p.Grain(7, 0.035f);
        skin.AddImage(SkinPack::Frame, kTablePattern, Picture(std::move(felt)));
    }
    {
        constexpr int kSide = 600;
        Frame halo(kSide, kSide);
        Painter p(halo, text);
        p.Fill(Circle(300, 300, 300),
               Paint::Radial(WithAlpha(Shade(kFeltLight, 0.25f), 0x70), WithAlpha(kFeltLight, 0), 300, 300, 300));
        skin.AddImage(SkinPack::Frame, kTableHalo, Picture(std::move(halo)));
    }
    {
        // Gold quarter arcs in the corner, turned for the other three.
        Frame corner(80, 80);
        Painter p(corner, text);
        for (float r : {58.0f, 50.0f}) {
            p.Fill(Intersect(Outline(Circle(0, 0, r), r > 55 ? 1.6f : 1.0f), RectShape(0, 0, 80, 80)),
                   WithAlpha(kGold, 0xB0));
        }
        p.Fill(Polygon({{14, 4}, {24, 14}, {14, 24}, {4, 14}}), WithAlpha(kGold, 0xD0));
        p.Fill(Polygon({{14, 9}, {19, 14}, {14, 19}, {9, 14}}), kFelt);
        skin.AddImage(SkinPack::Frame, kTableCornerLT, Picture(corner));
        skin.AddImage(SkinPack::Frame, kTableCornerRT, Picture(Mirrored(corner, true, false)));
        skin.AddImage(SkinPack::Frame, kTableCornerLB, Picture(Mirrored(corner, false, true)));
        skin.AddImage(SkinPack::Frame, kTableCornerRB, Picture(Mirrored(corner, true, true)));
    }
}

// The match list bar: the match's name on the header band, then the own picture with the own
// rank and the players still in beside it, and the ranking list's paper under the list (which lets
// it show through) with its columns' titles above it. The list is (width - 12) x 168, centred 90
// above the bottom; its columns' texts stand at an eighth, the half and seven eighths of it.
Frame MatchListBarFrame(int width, TextRenderer& text)
{
    constexpr int kHeight = 330;
    Frame frame = PanelFrame(width, kHeight, {kFelt, kFeltDark, kGoldDark, 6, kSlate, 40}, text);
    Painter p(frame, text);
    const float listLeft = 6;
    const float listWidth = float(width - 12);
    const float listTop = float(kHeight - 90 - 84);
    p.Fill(RoundRect(listLeft - 1, listTop - 1, listLeft + listWidth + 1, float(kHeight - 5), 3), kPanel);
    p.Fill(Outline(RoundRect(listLeft - 1, listTop - 1, listLeft + listWidth + 1, float(kHeight - 5), 3), 1),
           kFeltDark);
    const TextLook label{kTextFace, 12, 400, Paint::Solid(Rgb(0xCDECD1))};
    // 我的名次 / 剩余人数: over the own rank and the players still in.
    p.TextCentred(178, 99, "\xCE\xD2\xB5\xC4\xC3\xFB\xB4\xCE / \xCA\xA3\xD3\xE0\xC8\xCB\xCA\xFD", label);
    // 名次, 玩家, 积分: the list's columns.
    const char* columns[] = {"\xC3\xFB\xB4\xCE", "\xCD\xE6\xBC\xD2", "\xBB\xFD\xB7\xD6"};
    const float at[] = {listWidth / 8, listWidth / 2, listWidth * 7 / 8};
    for (int i = 0; i < 3; ++i) {
        p.TextCentred(listLeft + at[i], listTop - 6, columns[i], label);
    }
    return frame;
}

void DrawSidePanel(SkinWriter& skin, TextRenderer& text)
{
    constexpr int kWidth = 282;
    const PanelLook panel{kPanel, 0, kPanelDark, 6};
    {
        // The frame behind the advert bar and the user list: top, stretched middle, bottom.
        Picture bar;
        for (int part = 0; part < 3; ++part) {
            Frame frame(kWidth, 8);
            Painter p(frame, text);
            const float top = part == 0 ? 0.0f : -12.0f;
            const float bottom = part == 2 ? 8.0f : 20.0f;
            DrawPanel(p, 0, top, float(kWidth), bottom, panel);
            bar.Add(std::move(frame));
        }
        skin.AddImage(SkinPack::Common, kBitSystemBar, std::move(bar));
    }
    skin.AddImage(SkinPack::Common, kSystemOperateBar, Picture(PanelFrame(kWidth, 32, panel, text)));
    skin.AddImage(SkinPack::Common, kSystemMatchListBar, Picture(MatchListBarFrame(kWidth, text)));
    {
        Frame header(kWidth, 28);
        Painter p(header, text);
        p.Fill(RectShape(0, 0, float(kWidth), 28), Paint::Vertical(Shade(kPanelDark, 0.2f), kPanelDark, 0, 28));
        p.Fill(RectShape(0, 27, float(kWidth), 28), kLine);
        skin.AddImage(SkinPack::Common, kSystemUserListBar, Picture(std::move(header)));
    }
    {
        // Rows: hovered, the second shade, the first shade. A row holds the player's picture, 30
        // pixels high one pixel below its top, above the line along its bottom.
        const Argb fills[] = {Rgb(0xF7E8BE), Rgb(0xFBFDFB), Rgb(0xEEF5F0)};
        constexpr int kRowHeight = 32;
        Picture rows;
        for (Argb fill : fills) {
            Frame row(kWidth, kRowHeight, fill);
            Painter p(row, text);
            p.Fill(RectShape(0, kRowHeight - 1, float(kWidth), kRowHeight), Rgb(0xDDE6E0));
            rows.Add(std::move(row));
        }
        skin.AddImage(SkinPack::Common, kUserListBlock, std::move(rows));
    }
    {
        // Match list rows: hovered, then the four row styles (the favoured two greener); the list
        // writes on them in dark green, the hovered row in a mid olive, which reads only on a
        // nearly white row, framed in gold.
        const Argb fills[] = {Rgb(0xFFFDF4), Rgb(0xD9EDD3), Rgb(0xE9F4E4), Rgb(0xF6F8F3), Rgb(0xE6ECE3)};
        Picture rows;
        for (Argb fill : fills) {
            Frame row(kWidth, 24, fill);
            Painter p(row, text);
            if (rows.FrameCount() == 0) {
                p.Fill(Outline(RectShape(0, 0, float(kWidth), 24), 1), kGold);
            } else {
                p.Fill(RectShape(0, 23, float(kWidth), 24), WithAlpha(0xFF000000, 0x40));
            }
            rows.Add(std::move(row));
        }
        skin.AddImage(SkinPack::Common, kMatchListBlock, std::move(rows));
    }
    {
        Frame bar(kWidth, 64);
        Painter p(bar, text);
        DrawPanel(p, 0, 0, float(kWidth), 64, panel);
        p.Fill(RoundRect(1, 1, float(kWidth) - 1, 28, 5), WithAlpha(kPanelDark, 0xC0));
        skin.AddImage(SkinPack::Chat, kSystemInputBar, Picture(std::move(bar)));
    }
    skin.AddImage(SkinPack::Chat, kInputBoxBkg, Picture(PanelFrame(180, 24, {kWhite, 0, kLine, 4}, text)));
    {
        // The chat's first line starts three pixels below the box's top, over this piece: it is
        // only the frame's rounded upper edge, with nothing drawn where the text goes.
        Frame top(kWidth, 8);
        Painter p(top, text);
        DrawPanel(p, 0, 0, float(kWidth), 20, {Rgb(0xFCFCF8), 0, kPanelDark, 6, 0, 0});
        skin.AddImage(SkinPack::Chat, kSystemChatBox1, Picture(std::move(top)));
        Frame body(kWidth, 20, Rgb(0xFCFCF8));
        Painter b(body, text);
        b.Fill(RectShape(0, 0, 1, 20), kPanelDark);
        b.Fill(RectShape(float(kWidth) - 1, 0, float(kWidth), 20), kPanelDark);
        skin.AddImage(SkinPack::Chat, kSystemChatBox2, Picture(std::move(body)));
    }
    {
        Frame title(100, 24);
        Painter p(title, text);
        p.Fill(RectShape(0, 0, 100, 24), Paint::Vertical(Shade(kPanelDark, 0.2f), kPanelDark, 0, 24));
        p.Fill(RectShape(0, 23, 100, 24), kLine);
        skin.AddImage(SkinPack::Common, kBitHistoryTitle, Picture(std::move(title)));
    }
    skin.AddImage(SkinPack::Common, kJfLine, Picture(Frame(1, 20, kLine)));
    {
        Frame divide(2, 22);
        divide.At(0, 0) = 0;
        Painter p(divide, text);
        p.Fill(RectShape(0, 3, 1, 19), kLine);
        p.Fill(RectShape(1, 3, 2, 19), kWhite);
        skin.AddImage(SkinPack::Common, kSystemDivide, Picture(std::move(divide)));
    }
    skin.AddImage(SkinPack::Common, kScrollCorner, Picture(Frame(16, 16, kPanelDark)));
}

// The rounded ends of the scroll bars' track and thumb: their radius and a pixel of the edge.
constexpr int kTrackCap = 8;
constexpr int kThumbCap = 7;

// A bar is drawn with its two ends kept and the rest stretched along it, each end as long as the
// image's hotspot plus half the image: the hotspot that makes the ends `cap` pixels long.
void KeepCaps(Picture* picture, bool vertical, int cap)
{
    const int length = vertical ? picture->Height() : picture->Width();
    const int hotspot = cap - (length + 1) / 2;
    picture->SetHotspot(vertical ? 0 : hotspot, vertical ? hotspot : 0);
}

void DrawScrollBars(SkinWriter& skin, TextRenderer& text)
{
    for (bool vertical : {true, false}) {
        const int w = vertical ? 16 : 64;
        const int h = vertical ? 64 : 16;
        Frame track(w, h);
        Painter p(track, text);
        DrawPanel(p, 0, 0, float(w), float(h), {kPanelDark, 0, Shade(kPanelDark, -0.15f), 7});
        Picture trackPicture(std::move(track));
        KeepCaps(&trackPicture, vertical, kTrackCap);
        skin.AddImage(SkinPack::Common, vertical ? kScrollBarVertBack : kScrollBarHorzBack, std::move(trackPicture));
        const int tw = vertical ? 16 : 40;
        const int th = vertical ? 40 : 16;
        Picture thumb;
        for (float shade : {0.0f, 0.2f, -0.2f}) {
            Frame frame(tw, th);
            Painter t(frame, text);
            const Argb face = Shade(kSlateLight, shade);
            DrawPanel(t, 1, 1, float(tw) - 1, float(th) - 1,
                      {Shade(face, 0.1f), Shade(face, -0.05f), Shade(face, -0.3f), 6});
            thumb.Add(std::move(frame));
        }
        KeepCaps(&thumb, vertical, kThumbCap);
        skin.AddImage(SkinPack::Common, vertical ? kScrollBarVertBtn : kScrollBarHorzBtn, std::move(thumb));
        Frame grip(8, 8);
        Painter g(grip, text);
        for (int i = 0; i < 3; ++i) {
            const float at = 1.5f + float(i) * 2.5f;
            g.Fill(vertical ? RectShape(1, at, 7, at + 1) : RectShape(at, 1, at + 1, 7), WithAlpha(kWhite, 0xC0));
        }
        skin.AddImage(SkinPack::Common, vertical ? kScrollBarVertPattern : kScrollBarHorzPattern,
                      Picture(std::move(grip)));
    }
}

// A nine-grid skin: opaque borders round a see-through hole, the title band on top; and the
// paper that fills the client cell.
Picture DialogSkin(Argb header, Argb border, TextRenderer& text)
{
    constexpr int kSize = 64;
    constexpr int kTitle = 28;
    constexpr int kSide = 6;
    Picture skin;
    Frame frame(kSize, kSize);
    Painter p(frame, text);
    const Shape outer = RoundRect(0.5f, 0.5f, kSize - 0.5f, kSize - 0.5f, 8);
    p.Fill(outer, Paint::Vertical(Shade(header, 0.12f), Shade(header, -0.1f), 0, kSize));
    p.Fill(Outline(outer, 1), border);
    p.Fill(RectShape(kSide - 1, kTitle - 1, kSize - kSide + 1, kSize - kSide + 1), WithAlpha(border, 0xC0));
    for (int y = kTitle; y < kSize - kSide; ++y) {
        for (int x = kSide; x < kSize - kSide; ++x) {
            frame.At(x, y) = 0;
        }
    }
    skin.Add(std::move(frame));
    Frame paper(kSize, kSize, kPaper);
    Painter q(paper, text);
    q.Grain(3, 0.012f);
    skin.Add(std::move(paper));
    return skin;
}

void DrawDialogs(SkinWriter& skin, TextRenderer& text)
{
    skin.AddImage(SkinPack::Common, kInfoBoxSkin, DialogSkin(kSlate, kGoldDark, text));
    skin.AddImage(SkinPack::Common, kNoticeBoxSkin, DialogSkin(kFelt, kGold, text));
    {
        Frame frame(40, 40);
        Painter p(frame, text);
        DrawPanel(p, 0, 0, 40, 40, {kWhite, kPaperDark, kGold, 6});
        skin.AddImage(SkinPack::Common, kNoticeBoxAvatarFrame, Picture(std::move(frame)));
    }
    {
        Frame banner(330, 64);
        Painter p(banner, text);
        DrawPanel(p, 0, 0, 330, 64, {Shade(kGold, 0.3f), kGoldDark, Shade(kGoldDark, -0.3f), 8});
        DrawIcon(p, Icon::Lock, 40, 32, 34, kSlate);
        p.Text(76, 10, "\xB1\xA3\xCF\xD5\xCF\xE4", TextLook{kLabelFace, 22, 700, Paint::Solid(kSlate)}); // 保险箱
        p.Text(76, 38, "\xD2\xF8\xD7\xD3\xB0\xB2\xC8\xAB\xB4\xE6\xB7\xC5\xA3\xAC\xCB\xE6\xCA\xB1\xBB\xAE\xB2\xA6",
               TextLook{kLabelFace, 13, 400, Paint::Solid(kSlate)}); // 银子安全存放，随时划拨
        skin.AddImage(SkinPack::Common, kSafeBoxAdvert, Picture(std::move(banner)));
    }
    skin.AddImage(SkinPack::Common, kSafeBoxFrameLine, Picture(PanelFrame(320, 44, {0, 0, kLine, 6}, text)));
    skin.AddImage(SkinPack::Common, kRepBitBoard,
                  Picture(PanelFrame(420, 44, {WithAlpha(kSlate, 0xE0), 0, kGoldDark, 22}, text)));
    {
        Picture bar;
        bar.Add(PanelFrame(150, 10, {Shade(kGo, 0.2f), Shade(kGo, -0.1f), 0, 5}, text));
        bar.Add(PanelFrame(150, 10, {Shade(kSlate, -0.2f), 0, kSlateLight, 5}, text));
        skin.AddImage(SkinPack::Common, kRepProgressBar, std::move(bar));
    }
}

} // namespace

void DrawPanelArt(SkinWriter& skin, TextRenderer& text)
{
    DrawWindowFrame(skin, text);
    DrawTable(skin, text);
    DrawSidePanel(skin, text);
    DrawScrollBars(skin, text);
    DrawDialogs(skin, text);
}
