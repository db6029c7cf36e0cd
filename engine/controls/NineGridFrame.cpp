/*
 * Cuts a skin image into nine cells and paints them as a frame around a client area. LoadSkin
 * turns the skin's alpha into source_, SetClientSize turns the border sizes found there into
 * dest_, and Redraw pairs the two cell by cell, so source_ has to be filled first. Build runs
 * these steps before it makes the canvases, and Redraw returns early until both canvas ids are
 * stored. Content may be given before or after that; it is linked to the frame canvas once both
 * exist.
 */
#include "engine/controls/NineGridFrame.h"

#include <algorithm>

#include "engine/controls/ControlHelpers.h"
#include "engine/render/ImageRef.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"
#include "platform/Rect.h"

namespace {

constexpr int kTitleSize = 14;
constexpr int kTitleWeight = 400;
// Measured on the title canvas, which covers the top edge cell and not the corner: with a left
// border of 10 the text starts 17 pixels from the frame's left side.
constexpr int kTitleX = 7;
constexpr int kTitleY = 5;
// Parts lie just in front of the frame canvas.
constexpr double kPartDepth = 0.01;

bool IsEmpty(const RECT& r)
{
    return RectWidth(r) < 1 || RectHeight(r) < 1;
}

} // namespace

void NineGridFrame::CreateWithImage(const ImageView* skin, const ImageView* clientImage, int clientWidth,
                                    int clientHeight)
{
    clientImage_ = clientImage != nullptr ? *clientImage : ImageView{};
    Build(skin, clientWidth, clientHeight);
}

void NineGridFrame::Create(const ImageView* skin, COLORREF clientFill, int clientWidth, int clientHeight)
{
    clientFill_ = clientFill;
    Build(skin, clientWidth, clientHeight);
}

void NineGridFrame::SetTitle(const char* text)
{
    // Kept even while there is no title canvas: DrawTitle then does nothing, and Redraw draws the
    // stored text once Build has made one.
    title_ = text != nullptr ? text : "";
    DrawTitle();
}

void NineGridFrame::LoadSkin(const ImageView* skin)
{
    skin_ = skin != nullptr ? *skin : ImageView{};
    ImageRef ref;
    ref.SetView(&skin_);
    const auto transparent = [&](int x, int y) { return ref.AlphaAt(x, y) == 0; };
    const int sx = skin_.sourceX;
    const int sy = skin_.sourceY;
    const int w = skin_.width;
    const int h = skin_.height;
    const int cx = sx + w / 2;

    int top = sy;
    while (top < sy + h && transparent(cx, top)) {
        ++top;
    }
    int bottom = sy + h;
    while (top < bottom - 1 && transparent(cx, bottom - 1)) {
        --bottom;
    }
    int holeY = top;
    while (holeY < bottom && !transparent(cx, holeY)) {
        ++holeY;
    }
    // A column with no gap falls back to the middle row. If the pixels there are opaque the hole
    // stays empty: a solid 30 x 20 skin gives four corners of 15 x 10 and edges with a width or
    // height of 0, which DrawCell skips.
    if (holeY >= bottom) {
        holeY = sy + h / 2;
    }

    const RECT whole{sx, sy, sx + w, sy + h};
    // The hole starts empty at (cx, holeY), with right and bottom exclusive, and each loop tests
    // the bound before it reads the pixel. In a skin 30 wide with columns 10 to 19 clear in that
    // row, left goes from 15 to 10 and right from 15 to 20, so both side borders are 10.
    RECT hole{cx, holeY, cx, holeY};
    while (hole.left - 1 >= whole.left && transparent(hole.left - 1, holeY)) {
        --hole.left;
    }
    while (hole.right < whole.right && transparent(hole.right, holeY)) {
        ++hole.right;
    }
    while (hole.top - 1 >= whole.top && transparent(cx, hole.top - 1)) {
        --hole.top;
    }
    while (hole.bottom < whole.bottom && transparent(cx, hole.bottom)) {
        ++hole.bottom;
    }

    const LONG l0 = whole.left, t0 = whole.top, r0 = whole.right, b0 = whole.bottom;
    const LONG L = hole.left, T = hole.top, R = hole.right, B = hole.bottom;
    source_ = {whole, RECT{l0, t0, L, T}, RECT{L, t0, R, T},  RECT{R, t0, r0, T}, RECT{l0, T, L, B},
               hole,  RECT{R, T, r0, B},  RECT{l0, B, L, b0}, RECT{L, B, R, b0},  RECT{R, B, r0, b0}};

    // Not taken during the first Build, which loads the skin before the canvases exist. Later, a
    // 200-wide frame whose side borders change from 10 to 15 keeps its width, and its client goes
    // from 180 to 170.
    if (CanvasObject* frame = FrameCanvas()) {
        SetClientSize(static_cast<int>(frame->GetWidth()) - LeftBorder() - RightBorder(),
                      static_cast<int>(frame->GetHeight()) - TopBorder() - BottomBorder());
    }
}

// Corners keep the skin's own size; only the edges and the centre stretch. With side borders of
// 10, a top of 20 and a bottom of 8, a client of 100 x 50 gives a 120 x 78 frame whose client cell
// is {10, 20, 110, 70}.
void NineGridFrame::SetClientSize(int w, int h)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    const int left = LeftBorder();
    const int right = RightBorder();
    const int top = TopBorder();
    const int bottom = BottomBorder();
    const LONG W = w + left + right;
    const LONG H = h + top + bottom;
    dest_ = {RECT{0, 0, W, H},
             RECT{0, 0, left, top},
             RECT{left, 0, W - right, top},
             RECT{W - right, 0, W, top},
             RECT{0, top, left, H - bottom},
             RECT{left, top, W - right, H - bottom},
             RECT{W - right, top, W, H - bottom},
             RECT{0, H - bottom, left, H},
             RECT{left, H - bottom, W - right, H},
             RECT{W - right, H - bottom, W, H}};
    Redraw();
}

void NineGridFrame::DrawTitle()
{
    CanvasObject* canvas = TitleCanvas();
    if (canvas == nullptr) {
        return;
    }
    canvas->Clear();
    canvas->SetFont(kTitleSize, kTitleWeight, kSongTi);
    canvas->DrawText(kTitleX, kTitleY, title_.c_str());
    canvas->Invalidate();
}

void NineGridFrame::Redraw()
{
    CanvasObject* frame = FrameCanvas();
    CanvasObject* title = TitleCanvas();
    if (frame == nullptr || title == nullptr) {
        return;
    }
    // The frame gets its size before anything is placed, since PlaceOnCell works from its top-left
    // corner and from the part's own size.
    frame->SetSize(RectWidth(dest_[kWhole]), RectHeight(dest_[kWhole]));
    frame->Resample(RectWidth(dest_[kWhole]), RectHeight(dest_[kWhole]));
    title->SetSize(RectWidth(dest_[kTop]), RectHeight(dest_[kTop]));
    title->Resample(RectWidth(dest_[kTop]), RectHeight(dest_[kTop]));
    if (BaseObject* content = Content()) {
        content->SetSize(RectWidth(dest_[kClient]), RectHeight(dest_[kClient]));
        // Only a canvas has pixels of its own to fit to the new size.
        if (auto* canvas = dynamic_cast<CanvasObject*>(content)) {
            canvas->Resample(RectWidth(dest_[kClient]), RectHeight(dest_[kClient]));
        }
        PlaceOnCell(content, kClient);
    }
    DrawTitle();
    PlaceOnCell(title, kTop);

    frame->Clear();
    for (int i = 1; i <= 9; ++i) {
        if (i != kClient) {
            DrawCell(frame, skin_, source_[i], dest_[i]);
        }
    }
    const RECT& client = dest_[kClient];
    if (clientImage_.record != nullptr) {
        const RECT whole{clientImage_.sourceX, clientImage_.sourceY, clientImage_.sourceX + clientImage_.width,
                         clientImage_.sourceY + clientImage_.height};
        DrawCell(frame, clientImage_, whole, client);
    } else if (!IsEmpty(client)) {
        // An empty client cell paints nothing: its inclusive corners would fall on the borders.
        const COLORREF colour = frame->GetTextColour();
        frame->SetTextColour(clientFill_, 1.0);
        // For the cell {10, 20, 110, 70} the last pixel painted is (109, 69), because a RECT
        // leaves out its right and bottom.
        frame->DrawRect(client.left, client.top, client.right - 1, client.bottom - 1, true);
        frame->SetTextColour(colour, 1.0);
    }
    frame->Invalidate();
}

void NineGridFrame::SetContent(BaseObject* object)
{
    BaseObject* old = Content();
    // Going on with the same object would delete it and then link it.
    if (object != nullptr && object == old) {
        return;
    }
    if (old != nullptr) {
        DeleteObject(old, TRUE);
    }
    // Stored even when there is no frame yet: LinkContent does nothing then, and Build links the
    // content found by this id.
    contentId_ = PartId(object);
    if (object != nullptr) {
        LinkContent(object);
    }
}

RECT* NineGridFrame::GetClientRect(RECT* out)
{
    if (out != nullptr) {
        *out = dest_[kClient];
    }
    return out;
}

BaseObject* NineGridFrame::GetClientCanvas()
{
    if (BaseObject* content = Content()) {
        return content;
    }
    CanvasObject* frame = FrameCanvas();
    if (frame == nullptr) {
        return nullptr;
    }
    CanvasObject* canvas =
        CreateCanvas(RectWidth(dest_[kClient]), RectHeight(dest_[kClient]), CanvasObject::kColourKey);
    if (canvas == nullptr) {
        return nullptr;
    }
    contentId_ = canvas->GetId();
    canvas->SetTopmost();
    PlaceOnCell(canvas, kClient);
    LinkContent(canvas);
    return canvas;
}

void NineGridFrame::Build(const ImageView* skin, int clientWidth, int clientHeight)
{
    LoadSkin(skin);
    SetClientSize(clientWidth, clientHeight);
    CanvasObject* frame = CreateCanvas(100, 100, CanvasObject::kColourKey);
    CanvasObject* title = CreateCanvas(0, 0, CanvasObject::kColourKey);
    if (frame == nullptr || title == nullptr) {
        return;
    }
    frame->SetTopmost();
    title->SetTopmost();
    frameCanvasId_ = frame->GetId();
    titleCanvasId_ = title->GetId();
    // Has an effect only from here on, since it finds the canvases through the two ids just
    // stored; the call inside SetClientSize came too early to paint.
    Redraw();
    title->SetZ(frame->GetZ() + kPartDepth);
    frame->AddChild(title, LinkFlags::kDecoration);
    SetMainElement(frame, LinkFlags::kDecoration);
    // Content given before the frame existed joins it now.
    if (BaseObject* content = Content()) {
        LinkContent(content);
        Redraw();
    }
}

CanvasObject* NineGridFrame::FrameCanvas()
{
    return FindPart<CanvasObject>(*this, frameCanvasId_);
}

CanvasObject* NineGridFrame::TitleCanvas()
{
    return FindPart<CanvasObject>(*this, titleCanvasId_);
}

BaseObject* NineGridFrame::Content()
{
    return FindPart<BaseObject>(*this, contentId_);
}

void NineGridFrame::PlaceOnCell(BaseObject* part, int cell)
{
    // The cells are laid out from the frame canvas's own top-left corner.
    CanvasObject* frame = FrameCanvas();
    if (frame == nullptr) {
        return;
    }
    // A position is a part's centre, so half the part's size is added to the cell's corner; the
    // part must have its size already. Frame left 200, cell left 10 and a part 100 wide give x =
    // 260.
    part->SetPos(frame->GetLeft() + dest_[cell].left + part->GetWidth() / 2,
                 frame->GetTop() + dest_[cell].top + part->GetHeight() / 2);
}

void NineGridFrame::LinkContent(BaseObject* content)
{
    CanvasObject* frame = FrameCanvas();
    if (frame == nullptr) {
        return;
    }
    content->SetZ(frame->GetZ() + kPartDepth);
    if (IsShown() != 0) {
        content->Show();
    }
    content->Invalidate();
    frame->AddChild(content, LinkFlags::kDecoration);
}

int NineGridFrame::LeftBorder() const
{
    return RectWidth(source_[kTopLeft]);
}

int NineGridFrame::RightBorder() const
{
    return RectWidth(source_[kTopRight]);
}

int NineGridFrame::TopBorder() const
{
    return RectHeight(source_[kTopLeft]);
}

int NineGridFrame::BottomBorder() const
{
    return RectHeight(source_[kBottomLeft]);
}

void NineGridFrame::DrawCell(CanvasObject* canvas, ImageView view, const RECT& from, const RECT& to)
{
    // DrawImage takes a size of 0 for the whole canvas: an empty cell must not reach it.
    if (IsEmpty(from) || IsEmpty(to)) {
        return;
    }
    // The view is a copy, so narrowing it to one cell leaves skin_ and clientImage_ whole for the
    // next draw.
    view.sourceX = from.left;
    view.sourceY = from.top;
    view.width = RectWidth(from);
    view.height = RectHeight(from);
    canvas->DrawImage(&view, to.left, to.top, RectWidth(to), RectHeight(to), 0, 0, 1.0);
}
