/*
 * Builds a framed edit field and redraws it for each new size. OnCreate looks up the frame image,
 * makes the main canvas, the frame canvas and the edit, and fills the frame's inside. The size
 * setters store their sides and call Layout, which draws the frame afresh from image_, so the
 * image has to be looked up first. The canvases and the edit are found again at each use, and a
 * method that finds its part gone does nothing or returns an empty value.
 */
#include "framework/panel/InputBox.h"

#include <algorithm>

#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventRecord.h"
#include "engine/scene/CanvasObject.h"
#include "framework/panel/InputEdit.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/shell/ShellResourceNames.h"

namespace {

// Single-line, with a history of what was entered (the edit box's flags).
constexpr int kEditCreateFlags = 0x42000;
constexpr double kFrameDepth = 0.1;
constexpr double kEditDepth = 0.2;
// Pixels of the frame image left visible on each side; the 4 taken off in OnCreate is this inset
// twice.
constexpr int kInset = 2;

// The part [sx, sx + sw) x [sy, sy + sh) of the view scaled into (x, y, w, h) of the canvas.
void DrawPiece(CanvasObject& canvas, ImageView view, int sx, int sy, int sw, int sh, int x, int y, int w, int h)
{
    // Narrow boxes have empty pieces: a box 2 wide gives corners of 2 / 3 = 0 pixels, and its
    // middle column takes both pixels.
    if (sw < 1 || sh < 1 || w < 1 || h < 1) {
        return;
    }
    // The offsets are added because the view may start inside a larger picture. The view is a
    // copy, so image_ keeps its own origin and size.
    view.sourceX += sx;
    view.sourceY += sy;
    view.width = sw;
    view.height = sh;
    canvas.DrawImage(&view, x, y, w, h, 0, 0, 1.0);
}

} // namespace

const ImageView& InputBox::LoadFrameImage()
{
    GetImage(&image_, kInputBoxBkg, 0);
    return image_;
}

int InputBox::OnCreate()
{
    LoadFrameImage();
    if (!BuildParts(image_.width - 4, image_.height - 4)) {
        return 0;
    }
    FillFrame(kInset, kInset, image_.width - kInset, image_.height - kInset, kEditBackground);
    return 0;
}

// True means that both canvases exist, not that the edit does: when the edit is not registered,
// editId_ is left unset and the box stays a bare frame.
bool InputBox::BuildParts(int editWidth, int editHeight)
{
    CanvasObject* main = CreateCanvas(image_.width, image_.height, CanvasObject::kColourKey);
    CanvasObject* frame = CreateCanvas(image_.width, image_.height, CanvasObject::kColourKey);
    if (main == nullptr || frame == nullptr) {
        return false;
    }
    SetMainElement(main, LinkFlags::kDecoration);
    main->Show();
    frameId_ = frame->GetId();
    frame->DrawImage(&image_, 0, 0, 0, 0, 0, 0, 1.0);
    frame->SetPos(main->GetX(), main->GetY());
    PlaceAt(frame, GetZ() + kFrameDepth);
    main->AddChild(frame, kPartLink);
    frame->Show();

    auto owned = std::make_unique<InputEdit>();
    // Taken before the move, since AddObject receives the ownership and the edit is still set up
    // below.
    InputEdit* edit = owned.get();
    AddObject(std::move(owned));
    if (!edit->IsRegistered()) {
        return true;
    }
    editId_ = edit->GetId();
    edit->Create(editWidth, editHeight, kEditCreateFlags);
    edit->SetBackgroundColour(kEditBackground);
    edit->SetTextColour(0);
    edit->SetPos(main->GetX(), main->GetY());
    PlaceAt(edit, GetZ() + kEditDepth);
    main->AddChild(edit, kPartLink);
    edit->Show();
    edit->TakeFocus();
    return true;
}

void InputBox::SetSize(double w, double h)
{
    // Checked before the cast, so that a side of -0.5 is refused and not cut to 0. A side of 0.9
    // is stored as 0 and so selects the image's own.
    if (w < 0 || h < 0) {
        return;
    }
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    Layout();
}

void InputBox::SetWidth(int w)
{
    if (w >= 0) {
        width_ = w;
        Layout();
    }
}

void InputBox::SetHeight(int h)
{
    if (h >= 0) {
        height_ = h;
        Layout();
    }
}

// Leaves the frame blank, so whoever calls this has to draw it again, as Layout does.
void InputBox::SizeCanvases(int w, int h)
{
    CanvasObject* main = GetMainCanvas();
    CanvasObject* frame = GetFrameCanvas();
    if (main == nullptr || frame == nullptr) {
        return;
    }
    main->Resample(w, h);
    main->SetSize(w, h);
    main->Clear();
    frame->Resample(w, h);
    frame->SetSize(w, h);
    frame->SetPos(main->GetX(), main->GetY());
    frame->Clear();
}

void InputBox::Layout()
{
    const int w = Width();
    const int h = Height();
    SizeCanvases(w, h);
    CanvasObject* frame = GetFrameCanvas();
    if (frame == nullptr) {
        return;
    }
    // Nine pieces: corners of a third of the image (or of the box, when it is smaller) kept.
    const int iw = image_.width;
    const int ih = image_.height;
    // An image 60 wide in a box 150 wide has corners of 20, and its middle 20 pixels are stretched
    // to 110. In a box 30 wide the corners are 10 and the middle 40 shrink to 10; corners of 20
    // would overlap there.
    const int cw = std::min(w, iw) / 3;
    const int ch = std::min(h, ih) / 3;
    const int xs[] = {0, cw, iw - cw, iw};
    const int ys[] = {0, ch, ih - ch, ih};
    const int xd[] = {0, cw, w - cw, w};
    const int yd[] = {0, ch, h - ch, h};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            DrawPiece(*frame, image_, xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row],
                      xd[column], yd[row], xd[column + 1] - xd[column], yd[row + 1] - yd[row]);
        }
    }
    if (InputEdit* edit = GetEdit()) {
        // In a box 40 high the edit is 36 high when hit-tested by its pixels, otherwise
        // kEditHeight.
        const bool pixelExact = (edit->GetFlags() & ObjectFlags::kPixelHitTest) != 0;
        const int editHeight = pixelExact ? h - 2 * kInset : kEditHeight;
        // The background too, so that the edit is as large as the text it shows.
        edit->ResizeBackground(w - 2 * kInset, editHeight);
        edit->Resize(w - 2 * kInset, editHeight);
        // Positions are centres, so the edit, narrower by two insets, leaves one inset free on the
        // left and on the right.
        edit->SetPos(frame->GetX(), frame->GetY());
        edit->Invalidate();
    }
    // Has to come after the nine pieces, as it paints over all of them but the outer kInset
    // pixels.
    FillFrame(kInset, kInset, w - kInset, h - kInset, kEditBackground);
}

void InputBox::Focus()
{
    if (InputEdit* edit = GetEdit()) {
        edit->TakeFocus();
    }
}

void InputBox::Clear()
{
    if (InputEdit* edit = GetEdit()) {
        edit->Clear();
        edit->RequestRedraw();
    }
}

void InputBox::AppendText(const char* text)
{
    if (InputEdit* edit = GetEdit()) {
        edit->AppendText(text);
    }
    // The focus moves here even when the edit took nothing, as a full one does.
    Focus();
}

std::string InputBox::GetText()
{
    InputEdit* edit = GetEdit();
    if (edit == nullptr) {
        return std::string();
    }
    char* text = edit->GetPlainText();
    // Copied before the block is freed, because the edit hands over a buffer that this method has
    // to release.
    std::string copy = text != nullptr ? text : "";
    FreeEventBlock(ToEventParam(text));
    return copy;
}

void InputBox::FillFrame(int x1, int y1, int x2, int y2, COLORREF colour)
{
    CanvasObject* frame = GetFrameCanvas();
    // A box 4 wide makes the range [2, 2), which is empty and draws nothing.
    if (frame == nullptr || colour == CanvasObject::kColourKey || x2 <= x1 || y2 <= y1) {
        return;
    }
    // DrawRect paints in the text colour, so the frame's own is saved and put back. Its far corner
    // is inclusive, hence the - 1: [2, 98) is drawn from 2 to 97.
    const COLORREF before = frame->GetTextColour();
    frame->SetTextColour(colour, 1.0);
    frame->DrawRect(x1, y1, x2 - 1, y2 - 1, true);
    frame->SetTextColour(before, 1.0);
    frame->Invalidate();
}

void InputBox::SetMaxLength(int bytes)
{
    if (InputEdit* edit = GetEdit()) {
        edit->SetMaxLength(bytes);
    }
}

void InputBox::SetEditFlags(int flags)
{
    if (InputEdit* edit = GetEdit()) {
        edit->SetEditFlags(flags);
    }
}

int InputBox::GetEditFlags()
{
    InputEdit* edit = GetEdit();
    // 0 stands both for a missing edit and for one with no flags set.
    return edit != nullptr ? edit->GetEditFlags() : 0;
}

InputEdit* InputBox::GetEdit()
{
    return FindPart<InputEdit>(*this, editId_);
}

CanvasObject* InputBox::GetFrameCanvas()
{
    return FindPart<CanvasObject>(*this, frameId_);
}

CanvasObject* InputBox::GetMainCanvas()
{
    return dynamic_cast<CanvasObject*>(GetMainElement());
}
