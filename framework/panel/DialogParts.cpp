/*
 * Gathers the building steps that several dialogs repeat, so that they share one look. A caller
 * sets up the frame first, then makes the content canvas, then places buttons and inputs around
 * it, since positions are taken from the frame and the content. Parts are centred by SetPos and
 * owned by the dialog, while callers get a pointer or an id that may stand for a part that was not
 * made.
 */
#include "framework/panel/DialogParts.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/NineGridFrame.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/RecordFields.h"
#include "framework/panel/ComboInput.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/shell/ShellResourceNames.h"

void SetUpDialogFrame(NineGridFrame& dialog, const char* name, int w, int h, const char* title)
{
    dialog.SetName(name);
    ImageView skin;
    ImageView clientImage;
    // Images 0 and 1 of the same skin give the border and the client area.
    dialog.GetImage(&skin, kInfoBoxSkin, 0);
    dialog.GetImage(&clientImage, kInfoBoxSkin, 1);
    dialog.CreateWithImage(&skin, &clientImage, w, h);
    dialog.SetTitle(title);
}

CanvasObject* MakeDialogContent(NineGridFrame& dialog, int inset)
{
    RECT client{};
    dialog.GetClientRect(&client);
    const int w = static_cast<int>(client.right - client.left);
    const int h = static_cast<int>(client.bottom - client.top);
    CanvasObject* content =
        dialog.CreateCanvas(std::max(w - 2 * inset, 1), std::max(h - 2 * inset, 1), CanvasObject::kColourKey);
    if (content == nullptr) {
        return nullptr;
    }
    content->SetTextColour(0, 1.0);
    dialog.SetContent(content);
    // The client rectangle is relative to the dialog, so its left and top are added; the inset
    // drops out because the canvas shares the client's centre.
    content->SetPos(dialog.GetLeft() + client.left + w / 2.0, dialog.GetTop() + client.top + h / 2.0);
    return content;
}

ButtonObject* MakeDialogButton(NineGridFrame& dialog, BaseObject& parent, const char* image, const char* caption,
                               const EventRecord& notify, double x, double y)
{
    ButtonObject* button = MakeSkinButton(dialog, image, notify);
    if (button == nullptr) {
        return nullptr;
    }
    button->SetCaption(caption, kDialogCaptionColour, kDialogTextSize);
    button->SetPos(x, y);
    PlaceAt(button, dialog.GetZ() + 0.02);
    // A part added to a dialog already on screen must be shown here; in a hidden dialog it is left
    // as made.
    if (dialog.IsShown() != 0) {
        button->Show();
    }
    button->Invalidate();
    parent.AddChild(button, LinkFlags::kDecoration);
    return button;
}

void MakeOkCancelRow(NineGridFrame& dialog, BaseObject& content, double y, std::int32_t okCode, std::int32_t cancelCode,
                     int ids[3])
{
    constexpr int kGap = 12;
    ImageView image;
    dialog.GetImage(&image, kNoticeBoxButton, 0);
    // Half the button's width turns the 12-pixel gap into a centre: for an 80-pixel image the ok
    // button is centred 52 left of the middle and ends 12 short of it.
    const double half = image.width / 2;
    ids[0] = PartId(MakeDialogButton(dialog, dialog, kNoticeBoxButton, kOkCaption,
                                     EventRecord{dialog.GetId(), okCode, 0, 0}, content.GetX() - kGap - half, y));
    ids[1] = PartId(MakeDialogButton(dialog, dialog, kNoticeBoxButton, kCancelCaption,
                                     EventRecord{dialog.GetId(), cancelCode, 0, 0}, content.GetX() + kGap + half, y));
    ids[2] = PartId(MakeCloseButton(dialog, EventRecord{dialog.GetId(), cancelCode, 0, 0}));
}

ComboInput* MakeAmountInput(NineGridFrame& dialog, BaseObject& content, double x, double y)
{
    constexpr int kWidth = 100;
    constexpr int kMaxBytes = 8;
    auto owned = std::make_unique<ComboInput>();
    // The raw pointer is taken before the move, which leaves owned empty.
    ComboInput* input = owned.get();
    dialog.AddObject(std::move(owned));
    if (!input->IsRegistered()) {
        return nullptr;
    }
    PlaceAt(input, dialog.GetZ() + 0.02);
    input->SetWidth(kWidth);
    input->SetMaxLength(kMaxBytes);
    input->SetPos(x, y);
    if (dialog.IsShown() != 0) {
        input->Show();
    }
    content.AddChild(input, LinkFlags::kDecoration);
    return input;
}

void ShowPanelMessage(const std::string& text, const EventRecord* ok, int style)
{
    constexpr int kSeconds = 10;
    // With no application object the message is dropped silently.
    if (CGameApp* app = GetApp()) {
        app->ShowSystemBoard(text, ok, nullptr, kSeconds, style, kIconPlayCards);
    }
}

void CentreOnScreen(SceneObject& object)
{
    object.SetPos(object.GetScreenWidth() / 2.0, object.GetScreenHeight() / 2.0);
}

void SetDialogTextStyle(CanvasObject& canvas)
{
    constexpr int kLineGap = 4;
    canvas.SetFont(kDialogTextSize, 400, kSongTi);
    canvas.SetTextColour(0, 1.0);
    canvas.SetSpacing(0, kLineGap);
}

void DrawGameName(CanvasObject& canvas, const std::string& name, int x, int y)
{
    constexpr std::size_t kMaxBytes = 31;
    constexpr int kSize = 20;
    constexpr int kWeight = 800;
    canvas.SetFont(kSize, kWeight, kSongTi);
    canvas.SetSpacing(1, -1);
    // The cut falls between characters: a two-byte GBK character that would straddle byte 31 is
    // left out whole.
    canvas.DrawText(x, y, name.substr(0, recordfields::GbkCutLength(name, kMaxBytes)).c_str());
    SetDialogTextStyle(canvas);
}

void DrawDialogRule(CanvasObject& canvas, int y, int w)
{
    constexpr COLORREF kRuleColour = 0x64A08C;
    // The colour is put back so that text drawn after the rule keeps its own; the opacity is set
    // to 1.0 in any case.
    const COLORREF before = canvas.GetTextColour();
    canvas.SetTextColour(kRuleColour, 1.0);
    canvas.DrawLine(0, y, w, y);
    canvas.SetTextColour(before, 1.0);
}

double AmountDialogButtonRow(NineGridFrame& dialog)
{
    RECT client{};
    dialog.GetClientRect(&client);
    // Seven eighths down the client, less 2, in whole pixels: a height of 150 gives 1050 / 8 =
    // 131, so 129 below the client's top.
    return dialog.GetTop() + client.top + (client.bottom - client.top) * 7 / 8 - 2;
}
