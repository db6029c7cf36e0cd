/*
 * Asks the local player to accept or refuse another player's wish to leave, with the stated reason
 * under the question. MeasureText and DrawText both read reason_, so Setup fills it before it
 * calls the base Setup.
 */
#include "framework/panel/QuitRequestBox.h"

#include "engine/scene/CanvasObject.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/shell/ShellResourceNames.h"

namespace {

constexpr char kAsksToQuit[] = "\xC7\xEB\xC7\xF3\xCD\xCB\xB3\xF6\x21"; // 请求退出!
constexpr int kFlags = SystemInfoBox::kWithCancel | SystemInfoBox::kTimeoutCancels | SystemInfoBox::kWithIcon;

} // namespace

void QuitRequestBox::Setup(const char* name, const char* reason, const char* picture, const EventRecord* agree,
                           const EventRecord* refuse, int seconds)
{
    const std::string who = name != nullptr ? name : "";
    // Only the name's own bytes are counted; the colour tags put around it below are left out.
    SetNameLength(who.size());
    reason_ = reason != nullptr ? reason : "";
    const std::string text = "<c=255>" + who + "<c=0> " + kAsksToQuit;
    SystemInfoBox::Setup(text.c_str(), agree, refuse, seconds, kFlags, picture, kBtnAgree, kBtnRefuse);
}

bool QuitRequestBox::MeasureText(CanvasObject* canvas, const char* text, int font)
{
    (void)text;
    const int width = TextWidthForName(font);
    const int reasonHeight = canvas != nullptr ? canvas->MeasureTextHeight(reason_.c_str(), width) : 0;
    // Two font heights are kept for the line above, so at font 14 the reason starts at 28.
    // DrawText uses the same offset; change both together.
    SetTextSize(width, reasonHeight + 2 * font);
    return true;
}

void QuitRequestBox::DrawText(CanvasObject* canvas, const char* text)
{
    LookOnRequestBox::DrawText(canvas, text);
    if (canvas == nullptr) {
        return;
    }
    const int font = GetFontSize();
    canvas->SetFont(font, 400, kSongTi);
    canvas->DrawText(0, 2 * font, reason_.c_str());
}

void QuitRequestBox::StartCountdown(int seconds)
{
    // With 0 or less no countdown is set and no ticks start.
    if (seconds < 1) {
        return;
    }
    SetCountdown(seconds);
    StartTicks(seconds);
}
