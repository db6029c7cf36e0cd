/*
 * Adapts the system info box to a request made by a named player. Setup stores the length of the
 * name and passes the marked-up text and both answers to the base class; the overrides then size
 * the text area from that length, draw the text with its underline and put a frame behind the
 * icon.
 */
#include "framework/panel/LookOnRequestBox.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/controls/ControlHelpers.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/shell/ShellResourceNames.h"

namespace {

constexpr char kAsksToLook[] = "\xC7\xEB\xC7\xF3\xBF\xB4\xC5\xC6\x21"; // 请求看牌!
constexpr int kFlags = SystemInfoBox::kWithCancel | SystemInfoBox::kTimeoutCancels | SystemInfoBox::kWithIcon;
constexpr COLORREF kLineDark = 0xBDD0B4;
constexpr COLORREF kLineLight = 0xDEEED7;
constexpr int kMinColumns = 12;

} // namespace

void LookOnRequestBox::Setup(const char* name, const char* picture, const EventRecord* accept,
                             const EventRecord* refuse)
{
    const std::string who = name != nullptr ? name : "";
    nameLength_ = who.size();
    const std::string text = "<c=255>" + who + "<c=0> " + kAsksToLook;
    SystemInfoBox::Setup(text.c_str(), accept, refuse, 0, kFlags, picture, kBtnAgree, kBtnRefuse);
}

// Two bytes count as one column, and the 10 is the space plus the 9 bytes of kAsksToLook. At font
// 12 a name of 8 bytes gives 9 columns, raised to 12, so 144 pixels; one of 20 bytes gives 15
// columns, so 180. The cap of 1000 keeps the cast and the product small.
int LookOnRequestBox::TextWidthForName(int font) const
{
    const int columns = static_cast<int>(std::min<std::size_t>((nameLength_ + 10) / 2, 1000));
    return font * std::max(kMinColumns, columns);
}

bool LookOnRequestBox::MeasureText(CanvasObject* canvas, const char* text, int font)
{
    (void)canvas, (void)text;
    // The text is not measured, as its colour tags would count as width. The second line's height
    // makes room for the underline: at font 12 the area is 24 high and the lines lie at 17 and 18.
    SetTextSize(TextWidthForName(font), 2 * font);
    return true;
}

void LookOnRequestBox::DrawText(CanvasObject* canvas, const char* text)
{
    if (canvas == nullptr) {
        return;
    }
    const int font = GetFontSize();
    canvas->SetFont(font, 700, kSongTi);
    canvas->SetTextColour(0, 1.0);
    canvas->DrawText(0, 0, text != nullptr ? text : "");
    const int width = canvas->GetCanvasWidth();
    canvas->SetTextColour(kLineDark, 1.0);
    canvas->DrawLine(0, font + 5, width, font + 5);
    canvas->SetTextColour(kLineLight, 1.0);
    canvas->DrawLine(0, font + 6, width, font + 6);
    canvas->SetTextColour(0, 1.0);
}

void LookOnRequestBox::CreateIcon(const char* image)
{
    SystemInfoBox::CreateIcon(image);
    BaseObject* icon = GetIcon();
    if (icon == nullptr) {
        return;
    }
    ImageView view;
    GetImage(&view, kNoticeBoxAvatarFrame, 0);
    SpriteObject* frame = CreateSprite(&view);
    if (frame == nullptr) {
        return;
    }
    frameId_ = frame->GetId();
    frame->SetPos(icon->GetX(), icon->GetY());
    frame->SetZ(icon->GetZ() - 0.0000001);
    // The box may already be on screen when its icon is made, and then the frame has to be shown
    // here.
    if (IsShown() != 0) {
        frame->Show();
    }
    frame->Invalidate();
    AddChild(frame, LinkFlags::kDecoration);
}

ButtonObject* LookOnRequestBox::CreateCloseButton()
{
    return nullptr;
}

const char* LookOnRequestBox::GetSkinName()
{
    return kNoticeBoxSkin;
}
