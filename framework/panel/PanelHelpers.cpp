/*
 * Builds and places the buttons and titles of framed boxes, delivers events to named objects,
 * reads amounts and stretches images. MakeCloseButton builds on MakeSkinButton and PlaceAt; the
 * other functions stand alone. None of them keeps state between calls.
 */
#include "framework/panel/PanelHelpers.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlResourceNames.h"
#include "engine/controls/NineGridFrame.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SceneObject.h"
#include "framework/shell/ShellResourceNames.h"

ButtonObject* MakeSkinButton(SceneObject& owner, const char* image, const EventRecord& notify)
{
    auto owned = std::make_unique<ButtonObject>();
    ButtonObject* button = owned.get();
    // The move leaves owned empty, so the raw pointer has to be taken before it.
    owner.AddObject(std::move(owned));
    if (!button->IsRegistered()) {
        return nullptr;
    }
    ImageView view;
    owner.GetImage(&view, image, 0);
    button->Create(&view, &notify, 0, 4);
    button->SetSound(ButtonObject::kSoundEnter, kSndTouchButton);
    button->SetSound(ButtonObject::kSoundPress, kSndHitButton);
    return button;
}

void DrawDialogTitle(NineGridFrame& frame)
{
    constexpr int kTitleSize = 12;
    constexpr int kTitleX = 5;
    constexpr int kTitleY = 6;
    CanvasObject* canvas = frame.GetTitleCanvas();
    if (canvas == nullptr) {
        return;
    }
    canvas->Clear();
    canvas->SetFont(kTitleSize, 400, kSongTi);
    canvas->DrawText(kTitleX, kTitleY, frame.GetTitle().c_str());
    canvas->Invalidate();
}

ButtonObject* MakeCloseButton(NineGridFrame& frame, const EventRecord& notify)
{
    constexpr int kCloseRight = 7;
    constexpr int kCloseTop = 1;
    ButtonObject* close = MakeSkinButton(frame, kInfoBoxClose, notify);
    if (close == nullptr) {
        return nullptr;
    }
    // SetPos takes the centre, so half the button's size is added to the margins: its right edge
    // lies 7 pixels inside the frame and its top edge 1 below the frame's top. A frame ending at
    // 400 and a button 16 wide give x = 400 - 7 - 8 = 385.
    close->SetPos(frame.GetRight() - kCloseRight - close->GetWidth() / 2,
                  frame.GetTop() + kCloseTop + close->GetHeight() / 2);
    PlaceAt(close, frame.GetZ() + 0.02);
    if (frame.IsShown() != 0) {
        close->Show();
    }
    close->Invalidate();
    frame.AddChild(close, LinkFlags::kDecoration);
    return close;
}

void PlaceAt(BaseObject* object, double z)
{
    if (object != nullptr) {
        object->MoveZ(z - object->GetZ());
    }
}

int SendToNamed(SceneObject& from, const char* name, std::int32_t code)
{
    BaseObject* target = from.FindObject(name);
    if (target == nullptr) {
        return 0;
    }
    // The record lives only for this call and the handler runs before it returns, so a handler has
    // to copy what it wants to keep.
    EventRecord record{0, code, 0, 0};
    return target->OnEvent(&record);
}

std::int32_t ReadAmount(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    // isdigit is defined only for unsigned char values and EOF; a plain char may be negative for
    // the bytes of Chinese text.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; std::isdigit(*p) != 0; ++p) {
        value = value * 10 + (*p - '0');
        // The value is at most 2147483647 before each step, so the 64-bit multiplication cannot
        // overflow. Past that limit reading stops: 3000000000 gives 2147483647, and -3000000000
        // gives -2147483648, whose magnitude is one larger.
        if (value > kMost) {
            value = kMost + (negative ? 1 : 0);
            break;
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

void DrawStretched(CanvasObject& canvas, const ImageView& image, int x, int y, int w, int h)
{
    if (image.width >= w) {
        canvas.DrawImage(&image, x, y, w, h, 0, 0, 1.0);
        return;
    }
    // The views are copies, so the caller's image keeps its source rectangle. For an image 21 wide
    // drawn 100 wide, half is 10: columns 0-9 go to the left end, columns 10-11 are stretched over
    // 80 pixels, and columns 11-20 go to the right end.
    const int half = image.width / 2;
    ImageView left = image;
    left.width = half;
    ImageView middle = image;
    middle.sourceX += half;
    middle.width = 2;
    ImageView right = image;
    right.sourceX += image.width - half;
    right.width = half;
    canvas.DrawImage(&left, x, y, half, h, 0, 0, 1.0);
    canvas.DrawImage(&middle, x + half, y, w - 2 * half, h, 0, 0, 1.0);
    canvas.DrawImage(&right, x + w - half, y, half, h, 0, 0, 1.0);
}
