/*
 * Builds a message box around a text and turns whichever comes first, a button press or the end of
 * a countdown, into one answer record. Setup measures the text, sizes the frame from it, then adds
 * the icon, the buttons and the countdown, whose positions depend on that finished frame. The
 * buttons and the repeating tick send events back to the box, and OnEvent leads them to OnOk or
 * OnCancel. Both end in Answer, where answered_ lets a single record out and the box is deleted.
 */
#include "framework/panel/SystemInfoBox.h"

#include <algorithm>
#include <cstdio>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/core/GameCore.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameApp.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/shell/ShellResourceNames.h"
#include "net/ZekLog.h"

namespace {

constexpr unsigned kTickMs = 1000;
// The buttons stand this far from the box's middle.
constexpr int kButtonGap = 10;
constexpr double kPartDepth = 0.02;
// The text lies just in front of the frame, the countdown just in front of the text.
constexpr double kTextDepth = 0.01;

// Counts the divisions by ten: 120 becomes 12, then 1, which gives 3. Zero and negative numbers
// count as one digit.
int Digits(int n)
{
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

int SystemInfoBox::OnEvent(EventRecord* record)
{
    if (record != nullptr) {
        switch (record->code) {
        case kTick:
            OnCountdownTick();
            break;
        case kOkPressed:
            OnOk();
            break;
        case kCancelPressed:
            OnCancel();
            break;
        default:
            break;
        }
    }
    // The base class gets the record in every case, also a null one and also after an answer; the
    // box still exists then because Answer's deletion waits for the handler to end.
    return NineGridFrame::OnEvent(record);
}

void SystemInfoBox::DrawTitle()
{
    DrawDialogTitle(*this);
}

void SystemInfoBox::Setup(const char* text, const EventRecord* ok, const EventRecord* cancel, int seconds, int flags,
                          const char* iconName, const char* okImage, const char* cancelImage)
{
    // Stored first because the icon, button and timeout code read flags_ rather than a parameter.
    flags_ = flags;
    const int font = GetFontSize();
    const int sideGap = GetSideGap();
    const int lineGap = GetLineGap();
    const bool withIcon = (flags & kWithIcon) != 0;
    iconWidth_ = 0;
    if (withIcon && iconName != nullptr && *iconName != '\0') {
        ImageView icon;
        GetImage(&icon, iconName, 0);
        iconWidth_ = icon.width;
    }

    // The 10 by 10 size is provisional: measuring needs a canvas with its font and spacing set,
    // and Resample then gives it the measured size. Without a canvas Setup stops here, so the box
    // gets no frame, buttons or countdown.
    CanvasObject* canvas = CreateCanvas(10, 10, CanvasObject::kColourKey);
    if (canvas == nullptr) {
        return;
    }
    textCanvasId_ = canvas->GetId();
    canvas->SetTextColour(0, 1.0);
    canvas->SetFont(font, 400, kSongTi);
    canvas->SetSpacing(0, font / 3);
    if (!MeasureText(canvas, text, font)) {
        textWidth_ = font * GetTextColumns();
        textHeight_ = std::max(canvas->MeasureTextHeight(text, textWidth_), font * GetMinTextLines());
    }
    canvas->Resample(textWidth_, textHeight_);
    canvas->SetSize(textWidth_, textHeight_);
    canvas->Clear();

    // With font 12 the side gap is 18: a text 240 wide needs 240 + 18 + 18 = 276, and with an icon
    // 32 wide 240 + 32 + 18 + 9 = 299. For a text 48 high and buttons 24 high the height is 24 +
    // 24 + 48 + 12 = 108.
    const int width = textWidth_ + iconWidth_ + sideGap + (withIcon ? sideGap / 2 : sideGap);
    const int height = GetButtonHeight() + 2 * lineGap + textHeight_ + font;
    ImageView skin;
    ImageView clientImage;
    GetImage(&skin, GetSkinName(), 0);
    GetImage(&clientImage, GetSkinName(), 1);
    CreateWithImage(&skin, &clientImage, width, height);
    SetTitle(GetTitleText().c_str());

    // SetPos takes the centre, hence the halves. This has to follow CreateWithImage, since
    // ClientLeft and ClientTop read the frame's geometry.
    canvas->SetPos(ClientLeft() + iconWidth_ + sideGap + textWidth_ / 2.0, ClientTop() + lineGap + textHeight_ / 2.0);
    AddPart(canvas, kTextDepth);
    DrawText(canvas, text);
    canvas->Invalidate();

    CreateIcon(iconName);
    CreateButtons(ok, cancel, okImage, cancelImage);
    StartCountdown(seconds);
}

void SystemInfoBox::CreateButtons(const EventRecord* ok, const EventRecord* cancel, const char* okImage,
                                  const char* cancelImage)
{
    // The records are copied, so the caller's need not outlive Setup. A null one becomes a default
    // record, which Answer still sends.
    okRecord_ = ok != nullptr ? *ok : EventRecord{};
    cancelRecord_ = cancel != nullptr ? *cancel : EventRecord{};
    // The middle of the button row: with font 12, text 48 and buttons 24 it is 48 + 12 + 12 + 12 =
    // 84 below the client top, leaving one line gap of 12 under the buttons.
    const double y = ClientTop() + textHeight_ + GetFontSize() + GetLineGap() + GetButtonHeight() / 2.0;
    ButtonObject* okButton = CreateOkButton(okImage != nullptr ? okImage : kInfoBoxOk);
    okButtonId_ = PartId(okButton);
    ButtonObject* cancelButton = nullptr;
    if ((flags_ & kWithCancel) != 0) {
        cancelButton = CreateCancelButton(cancelImage != nullptr ? cancelImage : kInfoBoxCancel);
        cancelButtonId_ = PartId(cancelButton);
    }
    if (okButton != nullptr) {
        // A lone OK button is centred, also when the Cancel button could not be made. Beside
        // Cancel, an OK button 60 wide has its centre 40 left of the middle, so its right edge
        // stops 10 short of it.
        const double x = cancelButton == nullptr ? GetX() : GetX() - okButton->GetWidth() / 2 - kButtonGap;
        okButton->SetPos(x, y);
        AddPart(okButton, kPartDepth);
    }
    if (cancelButton != nullptr) {
        cancelButton->SetPos(GetX() + cancelButton->GetWidth() / 2 + kButtonGap, y);
        AddPart(cancelButton, kPartDepth);
    }
    CreateCloseButton();
}

ButtonObject* SystemInfoBox::CreateOkButton(const char* image)
{
    return MakeSkinButton(*this, image, EventRecord{GetId(), kOkPressed, 0, 0});
}

ButtonObject* SystemInfoBox::CreateCancelButton(const char* image)
{
    return MakeSkinButton(*this, image, EventRecord{GetId(), kCancelPressed, 0, 0});
}

ButtonObject* SystemInfoBox::CreateCloseButton()
{
    // Closing counts as Cancel where the box offers one, otherwise as OK, which then opens the
    // link too.
    const int code = (flags_ & kWithCancel) != 0 ? kCancelPressed : kOkPressed;
    ButtonObject* close = MakeCloseButton(*this, EventRecord{GetId(), code, 0, 0});
    closeButtonId_ = PartId(close);
    return close;
}

void SystemInfoBox::StartCountdown(int seconds)
{
    // Zero or less means no time limit: no number is shown and no ticks run.
    if (seconds <= 0) {
        return;
    }
    countdown_ = seconds;
    CanvasObject* text = GetTextCanvas();
    const int font = GetFontSize();
    // Half a font size per digit: font 12 and 120 seconds give a canvas 18 wide. The starting
    // value has the most digits, so later numbers fit as well.
    CanvasObject* canvas =
        text != nullptr ? CreateCanvas(font * Digits(seconds) / 2, font, CanvasObject::kColourKey) : nullptr;
    if (canvas != nullptr) {
        countdownId_ = canvas->GetId();
        canvas->SetFont(font, 400, kSongTi);
        canvas->SetTextColour(0, 1.0);
        canvas->SetPos(text->GetRight() - canvas->GetWidth(), text->GetBottom() + font + GetButtonHeight() / 2.0);
        AddPart(canvas, 0);
        // Replaces the depth AddPart has just set, because the number is placed relative to the
        // text and not to the frame.
        PlaceAt(canvas, text->GetZ() + kTextDepth);
        DrawCountdown();
    }
    // Runs even when the number has no canvas, so the timeout still works unseen.
    StartTicks(seconds);
}

void SystemInfoBox::StartTicks(int seconds)
{
    const EventRecord tick{GetId(), kTick, 0, 0};
    // From 5 seconds, five ticks bring the count to 0 and the sixth to -1, which answers. The
    // three extra repeats cover that tick with two to spare.
    AddRepeatTask(kTickMs, seconds + 3, &tick);
}

void SystemInfoBox::DrawCountdown()
{
    CanvasObject* canvas = GetCountdownCanvas();
    if (canvas == nullptr) {
        return;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%d", countdown_);
    canvas->Clear();
    canvas->DrawTextCentred(canvas->GetCanvasWidth() / 2, canvas->GetCanvasHeight() / 2, number);
    canvas->Invalidate();
}

void SystemInfoBox::CreateIcon(const char* image)
{
    if ((flags_ & kWithIcon) == 0 || image == nullptr || *image == '\0') {
        return;
    }
    ImageView view;
    GetImage(&view, image, 0);
    // Without the picture the box simply stays without an icon.
    if (view.record == nullptr) {
        return;
    }
    SpriteObject* icon = CreateSprite(&view);
    if (icon == nullptr) {
        return;
    }
    iconId_ = icon->GetId();
    icon->SetPos(ClientLeft() + GetSideGap() / 2.0 + view.width / 2.0, ClientTop() + GetLineGap() + view.height / 2.0);
    AddPart(icon, kPartDepth);
    if ((flags_ & kAnimatedIcon) != 0) {
        AddFrameTask(icon, 0, -1, 0, 0, nullptr);
    }
}

// Hook for measuring the text another way. An override that returns true must have set textWidth_
// and textHeight_, as SetTextSize does; false makes Setup use the column width and the minimum
// line count.
bool SystemInfoBox::MeasureText(CanvasObject* canvas, const char* text, int font)
{
    (void)canvas, (void)text, (void)font;
    return false;
}

void SystemInfoBox::DrawText(CanvasObject* canvas, const char* text)
{
    if (canvas == nullptr || text == nullptr) {
        return;
    }
    // Centres a short text vertically: 12 high in an area of 24 starts at 6. The lower limit of 0
    // keeps the first line visible when the text is taller than the area.
    const int y = std::max(0, (textHeight_ - canvas->MeasureTextHeight(text, textWidth_)) / 2);
    canvas->DrawText(0, y, text);
}

int SystemInfoBox::GetButtonHeight()
{
    // Measured on the default OK picture, even when Setup was given another one, so the layout
    // does not follow the height of a custom button.
    ImageView view;
    GetImage(&view, kInfoBoxOk, 0);
    return view.height;
}

int SystemInfoBox::GetFontSize()
{
    return GetIntSetting(GameCore::kSettingFontSize);
}

int SystemInfoBox::GetSideGap()
{
    return static_cast<int>(1.5 * GetFontSize());
}

int SystemInfoBox::GetLineGap()
{
    return GetFontSize();
}

const char* SystemInfoBox::GetSkinName()
{
    return kInfoBoxSkin;
}

std::string SystemInfoBox::GetTitleText()
{
    CGameApp* app = GetApp();
    return app != nullptr ? app->GetAppTitle() : std::string();
}

void SystemInfoBox::OnCountdownTick()
{
    if (answered_) {
        return;
    }
    --countdown_;
    // Zero is still drawn; the timeout comes one tick later.
    if (countdown_ >= 0) {
        DrawCountdown();
        return;
    }
    if ((flags_ & kTimeoutCancels) != 0) {
        OnCancel();
    } else {
        OnOk();
    }
}

void SystemInfoBox::OnOk()
{
    // Checked here as well as in Answer, because OpenLink runs first and a second press would open
    // the page again.
    if (answered_) {
        return;
    }
    OpenLink();
    Answer(okRecord_);
}

void SystemInfoBox::OnCancel()
{
    Answer(cancelRecord_);
}

void SystemInfoBox::SetLink(const char* url, int linkKind)
{
    linkText_ = url != nullptr ? url : "";
    linkKind_ = linkKind;
}

bool SystemInfoBox::Answer(const EventRecord& record)
{
    if (answered_) {
        return false;
    }
    // Set before the record is sent, so a press or tick that arrives while the receiver is working
    // finds the box already answered.
    answered_ = true;
    EndObjectTasks(GetId());
    // Hidden now and deleted after the current handler, so the box is still whole while the
    // receiver handles the record, whatever the receiver does with it.
    DeleteObject(this, TRUE);
    EventRecord answer = record;
    SendEvent(&answer);
    return true;
}

void SystemInfoBox::OpenLink()
{
    if (linkText_.empty()) {
        return;
    }
    // The server's link keeps the rules of every page the client opens: http and https only,
    // signed for the lobby as the board's kind asks (the signature never on a command line), and
    // the chat told when nothing could show it.
    CGameApp* app = GetApp();
    if (app == nullptr) {
        ZekLog("the information box's link has no application to open it");
        return;
    }
    app->OpenWebPage(linkText_, linkKind_);
}

void SystemInfoBox::SetTextSize(int width, int height)
{
    textWidth_ = std::max(width, 0);
    textHeight_ = std::max(height, 0);
}

CanvasObject* SystemInfoBox::GetTextCanvas()
{
    return FindPart<CanvasObject>(*this, textCanvasId_);
}

CanvasObject* SystemInfoBox::GetCountdownCanvas()
{
    return FindPart<CanvasObject>(*this, countdownId_);
}

ButtonObject* SystemInfoBox::GetOkButton()
{
    return FindPart<ButtonObject>(*this, okButtonId_);
}

ButtonObject* SystemInfoBox::GetCancelButton()
{
    return FindPart<ButtonObject>(*this, cancelButtonId_);
}

ButtonObject* SystemInfoBox::GetCloseButton()
{
    return FindPart<ButtonObject>(*this, closeButtonId_);
}

BaseObject* SystemInfoBox::GetIcon()
{
    return FindPart<BaseObject>(*this, iconId_);
}

double SystemInfoBox::ClientLeft()
{
    // The client rectangle is relative to the frame: a box whose left edge is at 100 with
    // client.left 8 gives 108.
    RECT client{};
    GetClientRect(&client);
    return GetLeft() + client.left;
}

double SystemInfoBox::ClientTop()
{
    RECT client{};
    GetClientRect(&client);
    return GetTop() + client.top;
}

// Puts a part dz in front of the frame and links it to the box. The part must not be null. It is
// shown at once only if the box is already visible.
void SystemInfoBox::AddPart(BaseObject* part, double dz)
{
    PlaceAt(part, GetZ() + dz);
    if (IsShown() != 0) {
        part->Show();
    }
    part->Invalidate();
    AddChild(part, LinkFlags::kDecoration);
}
