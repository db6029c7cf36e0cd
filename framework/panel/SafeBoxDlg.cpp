/*
 * Shows a stored balance and turns button presses into transfer dialogs, a hide or a server
 * refresh. Setup runs its steps in a fixed order: the frame gives the client area, the content
 * canvas fills it, and the drawing and the buttons look that canvas up. Buttons and advert send
 * records addressed to this dialog, which come back through OnEvent. Parts are remembered by id
 * and looked up again at each use, so the code tests for null before touching one. DrawContent
 * runs in Setup and again when a refresh brings a different balance; it makes the advert and the
 * note only when they are not found.
 */
#include "framework/panel/SafeBoxDlg.h"

#include <array>
#include <memory>
#include <string>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventCodes.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/panel/DialogParts.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/panel/SaveDepositDlg.h"
#include "framework/panel/TakeDepositDlg.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/ByteOrder.h"

namespace {

constexpr char kTitle[] = "\xB1\xA3\xCF\xD5\xCF\xE4";                        // 保险箱
constexpr char kTakeCaption[] = "\xBB\xAE\xB2\xA6\xB5\xBD\xD3\xCE\xCF\xB7";  // 划拨到游戏
constexpr char kStoreCaption[] = "\xB4\xE6\xC8\xEB\xB1\xA3\xCF\xD5\xCF\xE4"; // 存入保险箱
constexpr char kCloseCaption[] = "\xB9\xD8\xB1\xD5";                         // 关闭
// 您在保险箱存有现银：
constexpr char kHolding[] = "\xC4\xFA\xD4\xDA\xB1\xA3\xCF\xD5\xCF\xE4\xB4\xE6\xD3\xD0\xCF\xD6\xD2\xF8\xA3\xBA";
constexpr char kBalanceFormat[] = "%d \xC1\xBD"; // %d 两
// 您可以在游戏开始之前取出银子划拨到某个游戏，或者从游戏中划出银子存入到保险箱中，确保安全。
constexpr char kExplanation[] =
    "\xC4\xFA\xBF\xC9\xD2\xD4\xD4\xDA\xD3\xCE\xCF\xB7\xBF\xAA\xCA\xBC\xD6\xAE\xC7\xB0\xC8\xA1\xB3\xF6\xD2\xF8\xD7\xD3"
    "\xBB\xAE\xB2\xA6\xB5\xBD\xC4\xB3\xB8\xF6\xD3\xCE\xCF\xB7\xA3\xAC\xBB\xF2\xD5\xDF\xB4\xD3\xD3\xCE\xCF\xB7\xD6\xD0"
    "\xBB\xAE\xB3\xF6\xD2\xF8\xD7\xD3\xB4\xE6\xC8\xEB\xB5\xBD\xB1\xA3\xCF\xD5\xCF\xE4\xD6\xD0\xA3\xAC\xC8\xB7\xB1\xA3"
    "\xB0\xB2\xC8\xAB\xA1\xA3";
// 保险箱打开失败。
constexpr char kRefreshFailed[] = "\xB1\xA3\xCF\xD5\xCF\xE4\xB4\xF2\xBF\xAA\xCA\xA7\xB0\xDC\xA1\xA3";

constexpr COLORREF kLineColour = 0x96AFA5;
constexpr int kBalanceSize = 25;
constexpr int kBalanceWeight = 1200;
constexpr int kBalanceCharWidth = 13;
constexpr int kNoteInset = 40;
constexpr int kNoteHeight = 30;
constexpr int kButtonGap = 24;
constexpr double kPartDepth = 0.02;
// Where the balance stands in the reply to 200040.
constexpr std::size_t kBalanceOffset = 4;
// The lobby opens the pay page as a plain page.
constexpr std::int32_t kPayPageKind = 1;

} // namespace

int SafeBoxDlg::OnEvent(EventRecord* record)
{
    if (record != nullptr) {
        switch (record->code) {
        case kTakePressed:
            OpenTakeDialog();
            break;
        case kStorePressed:
            OpenSaveDialog();
            break;
        case kClosePressed:
            Hide();
            Invalidate();
            break;
        case kRefresh:
            RefreshBalance();
            break;
        // advertId_ is 0 until DrawContent has made the picture, so the test for 0 keeps a click
        // whose param1 is 0 from opening the pay page.
        case VELORIN_EVENT_CLICK:
            // Only the advert's own subscription names it.
            if (advertId_ != 0 && record->param1 == advertId_) {
                OpenPayPage();
            }
            break;
        default:
            break;
        }
    }
    return NineGridFrame::OnEvent(record);
}

void SafeBoxDlg::DrawTitle()
{
    DrawDialogTitle(*this);
}

void SafeBoxDlg::Setup(std::int32_t balance, std::int32_t secondValue)
{
    // A negative balance is dropped here, so a new dialog then shows its initial 0.
    SetBalance(balance);
    secondValue_ = secondValue;
    SetUpDialogFrame(*this, kName, width_, height_, kTitle);
    CreateContent();
    DrawContent();
    CreateButtons();
}

// Makes the canvas that the advert, the note and the buttons are attached to. If it cannot be
// made, contentId_ is left as it was.
void SafeBoxDlg::CreateContent()
{
    RECT client{};
    GetClientRect(&client);
    const int w = static_cast<int>(client.right - client.left);
    const int h = static_cast<int>(client.bottom - client.top);
    CanvasObject* content = CreateCanvas(w + 1, h, CanvasObject::kColourKey);
    if (content == nullptr) {
        return;
    }
    contentId_ = content->GetId();
    SetContent(content);
    // SetPos takes the centre. The canvas is one pixel wider than the client area, so for a client
    // width of 300 it is 301 wide and centred 150.5 from the client's left, which puts its left
    // edge exactly on the client's.
    content->SetPos(GetLeft() + client.left + (w + 1) / 2.0, GetTop() + client.top + h / 2.0);
}

// Can be called repeatedly: the canvas is cleared and painted anew, while the advert and the note,
// which are objects of their own, are reused once they exist.
void SafeBoxDlg::DrawContent()
{
    CanvasObject* content = GetContent();
    if (content == nullptr) {
        return;
    }
    const int w = content->GetCanvasWidth();
    const int ch = content->GetCanvasHeight();
    content->Clear();

    ImageView advert;
    GetImage(&advert, kSafeBoxAdvert, 0);
    // The advert's height h sets every row beneath it. With h = 80 the lower line is at 81, the
    // caption at 95, the frame line picture at 100 and the balance at 113.
    const int h = advert.height;
    CanvasObject* picture = GetAdvert();
    // Made only when there is no picture yet and the image was found; if that fails, the next
    // DrawContent tries again.
    if (picture == nullptr && advert.record != nullptr) {
        picture = CreateCanvas(advert.width, advert.height, CanvasObject::kColourKey);
        if (picture != nullptr) {
            advertId_ = picture->GetId();
            picture->DrawImage(&advert, 0, 0, 0, 0, 0, 0, 1.0);
            // The extra pixel leaves row 0 to the top line: with h = 80 the picture covers rows 1
            // to 80, between the lines at 0 and 81.
            picture->SetPos(content->GetX(), content->GetTop() + 1 + h / 2.0);
            PlaceAt(picture, content->GetZ() + kPartDepth);
            picture->SetEnabled(true);
            // The record carries the advert's own id, which OnEvent compares with param1 to tell
            // this click from others.
            const EventRecord click{GetId(), VELORIN_EVENT_CLICK, advertId_, 0};
            picture->Subscribe(VELORIN_EVENT_CLICK, &click);
            // A picture made by a refresh while the dialog is already on screen has to be shown
            // here.
            if (IsShown() != 0) {
                picture->Show();
            }
            content->AddChild(picture, LinkFlags::kDecoration);
        }
    }

    // DrawLine takes no colour, so the colour is set on the canvas before the four lines.
    content->SetTextColour(kLineColour, 1.0);
    content->DrawLine(0, 0, w - 1, 0);
    content->DrawLine(0, h + 1, w - 1, h + 1);
    content->DrawLine(0, 0, 0, ch - 1);
    content->DrawLine(w - 1, 0, w - 1, ch - 1);

    ImageView frameLine;
    GetImage(&frameLine, kSafeBoxFrameLine, 0);
    if (frameLine.record != nullptr) {
        content->DrawImage(&frameLine, 5, h + 20, 0, 0, 0, 0, 1.0);
    }
    SetDialogTextStyle(*content);
    content->DrawText(13, h + 15, kHolding);
    const std::string balance = FormatText(kBalanceFormat, static_cast<int>(balance_));
    content->SetFont(kBalanceSize, kBalanceWeight, kSongTi);
    content->SetSpacing(1, -1);
    // Centred by an estimate of 13 pixels a byte, not by measuring. A balance of 500 gives "500
    // 两", 6 bytes in this encoding, so 78 pixels. A different font size needs a different
    // kBalanceCharWidth.
    content->DrawText((w - kBalanceCharWidth * static_cast<int>(balance.size())) / 2, h + 33, balance.c_str());
    // Puts the dialog's style back after the large balance font.
    SetDialogTextStyle(*content);
    content->Invalidate();

    CanvasObject* note = FindPart<CanvasObject>(*this, noteId_);
    if (note == nullptr) {
        note = CreateCanvas(w - kNoteInset, kNoteHeight, CanvasObject::kColourKey);
        if (note == nullptr) {
            return;
        }
        noteId_ = note->GetId();
        // This is the centre of a note 30 pixels high, so it covers h + frameLine.height + 30 to +
        // 60. CreateButtons counts on that lower edge. The place is set only when the note is
        // made; later drawings just renew its text.
        note->SetPos(content->GetX(), content->GetTop() + h + frameLine.height + 45);
        PlaceAt(note, content->GetZ() + kPartDepth);
        if (IsShown() != 0) {
            note->Show();
        }
        content->AddChild(note, LinkFlags::kDecoration);
    }
    note->Clear();
    SetDialogTextStyle(*note);
    note->DrawText(0, 0, kExplanation);
    note->Invalidate();
}

// Places three buttons in a centred row below the note and adds the corner close. The images are
// fetched here only for their sizes.
void SafeBoxDlg::CreateButtons()
{
    CanvasObject* content = GetContent();
    if (content == nullptr) {
        return;
    }
    ImageView safeButton;
    ImageView noticeButton;
    ImageView advert;
    ImageView frameLine;
    GetImage(&safeButton, kSafeBoxButton, 0);
    GetImage(&noticeButton, kNoticeBoxButton, 0);
    GetImage(&advert, kSafeBoxAdvert, 0);
    GetImage(&frameLine, kSafeBoxFrameLine, 0);
    RECT client{};
    GetClientRect(&client);
    const int clientWidth = static_cast<int>(client.right - client.left);
    const int clientHeight = static_cast<int>(client.bottom - client.top);
    // With buttons 90, 90 and 70 wide the row is 298. In a client 350 wide the centres are then
    // 71, 185 and 289 from its left, so the row runs from 26 to 324 with equal margins.
    const int rowWidth = 2 * safeButton.width + noticeButton.width + 2 * kButtonGap;
    // The 60 is the note's lower edge as placed in DrawContent. The buttons are centred in what is
    // left: with b = 180 and a client height of 240 their centres are at 210. Moving the note
    // means changing this number too.
    const int b = advert.height + frameLine.height + 60;
    const double y = GetTop() + client.top + b + (clientHeight - b) / 2;
    const double takeX = GetLeft() + client.left + clientWidth / 2 - rowWidth / 2 + safeButton.width / 2;
    const double storeX = takeX + safeButton.width / 2 + kButtonGap + safeButton.width / 2;
    const double closeX = storeX + safeButton.width / 2 + kButtonGap + noticeButton.width / 2;

    ButtonObject* take = MakeDialogButton(*this, *content, kSafeBoxButton, kTakeCaption,
                                          EventRecord{GetId(), kTakePressed, 0, 0}, takeX, y);
    ButtonObject* store = MakeDialogButton(*this, *content, kSafeBoxButton, kStoreCaption,
                                           EventRecord{GetId(), kStorePressed, 0, 0}, storeX, y);
    ButtonObject* close = MakeDialogButton(*this, *content, kNoticeBoxButton, kCloseCaption,
                                           EventRecord{GetId(), kClosePressed, 0, 0}, closeX, y);
    takeButtonId_ = PartId(take);
    storeButtonId_ = PartId(store);
    closeButtonId_ = PartId(close);
    // The corner close sends the same code as the close button, so both take one path in OnEvent.
    cornerButtonId_ = PartId(MakeCloseButton(*this, EventRecord{GetId(), kClosePressed, 0, 0}));
    CGameApp* app = GetApp();
    // Having no application counts as not allowed. Only the two transfer buttons are disabled;
    // closing still works.
    if (app == nullptr || app->IsFlag13Bit24Allowed() == 0) {
        for (ButtonObject* button : {take, store}) {
            if (button != nullptr) {
                button->EnableAndNotify(false);
            }
        }
    }
}

// Shared by both transfer dialogs, which therefore must offer Setup, FocusInput and kDepth. The id
// is written only after registration, so a failed attempt leaves it unchanged and the next press
// tries again.
template <class Dialog> void SafeBoxDlg::OpenDialog(int* id)
{
    auto* dialog = FindPart<Dialog>(*this, *id);
    if (dialog == nullptr) {
        auto owned = std::make_unique<Dialog>();
        dialog = owned.get();
        // Ownership passes on here; the raw pointer taken before the move is what the rest of the
        // method works with. Setup comes later because it needs a registered object.
        AddObject(std::move(owned));
        if (!dialog->IsRegistered()) {
            return;
        }
        *id = dialog->GetId();
        CGameApp* app = GetApp();
        dialog->Setup(app != nullptr ? app->GetAppTitle().c_str() : "");
        PlaceAt(dialog, Dialog::kDepth);
        dialog->SetDraggable(true);
        // Owned, and nothing else: it stands and moves on its own.
        AddChild(dialog, LinkFlags::kOwned);
    }
    // Done at every opening, so a dialog the player dragged away comes back to the middle.
    CentreOnScreen(*dialog);
    dialog->Show();
    dialog->FocusInput();
    dialog->Invalidate();
}

void SafeBoxDlg::OpenSaveDialog()
{
    OpenDialog<SaveDepositDlg>(&saveId_);
}

void SafeBoxDlg::OpenTakeDialog()
{
    OpenDialog<TakeDepositDlg>(&takeId_);
}

// Changes the number only; DrawContent has to follow before the player sees it.
void SafeBoxDlg::SetBalance(std::int32_t balance)
{
    if (balance >= 0) {
        balance_ = balance;
    }
}

// Setup reads these two values when it makes the frame, so a call after Setup does not resize it.
// If either side is 0 or less, both keep their former values.
void SafeBoxDlg::SetSize(int w, int h)
{
    if (w > 0 && h > 0) {
        width_ = w;
        height_ = h;
    }
}

// A missing application, a missing connection and a failed request end in the same message and
// leave the balance and the drawing untouched.
void SafeBoxDlg::RefreshBalance()
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app != nullptr ? app->GetConnection() : nullptr;
    std::string text;
    std::array<std::uint8_t, 32> reply{};
    if (connection == nullptr || connection->RequestSafeBox(&text, &reply) == 0) {
        ShowPanelMessage(kRefreshFailed, nullptr, kInformationStyle);
        return;
    }
    // Bytes 4 to 7 of the reply, least significant first: E8 03 00 00 gives 1000.
    const std::int32_t balance = platform::LoadLe32Signed(reply.data() + kBalanceOffset);
    // An unchanged balance costs no redraw. A negative one differs but is refused by SetBalance,
    // so the old number is drawn again.
    if (balance != balance_) {
        SetBalance(balance);
        DrawContent();
    }
}

// Hidden dialogs can be skipped, as OpenDialog centres them when they are next shown.
void SafeBoxDlg::RecentreChildren()
{
    if (SaveDepositDlg* save = GetSaveDialog(); save != nullptr && save->IsShown() != 0) {
        CentreOnScreen(*save);
    }
    if (TakeDepositDlg* take = GetTakeDialog(); take != nullptr && take->IsShown() != 0) {
        CentreOnScreen(*take);
    }
}

// Does nothing without an application or when the address is empty.
void SafeBoxDlg::OpenPayPage()
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    const std::string url = app->GetPayUrl();
    if (!url.empty()) {
        app->OpenUrlInLobby(url, kPayPageKind);
    }
}

// Gives null until the first opening has stored an id, so callers must test the result; the same
// goes for the getters below.
SaveDepositDlg* SafeBoxDlg::GetSaveDialog()
{
    return FindPart<SaveDepositDlg>(*this, saveId_);
}

TakeDepositDlg* SafeBoxDlg::GetTakeDialog()
{
    return FindPart<TakeDepositDlg>(*this, takeId_);
}

CanvasObject* SafeBoxDlg::GetContent()
{
    return FindPart<CanvasObject>(*this, contentId_);
}

CanvasObject* SafeBoxDlg::GetAdvert()
{
    return FindPart<CanvasObject>(*this, advertId_);
}

ButtonObject* SafeBoxDlg::GetTakeButton()
{
    return FindPart<ButtonObject>(*this, takeButtonId_);
}

ButtonObject* SafeBoxDlg::GetStoreButton()
{
    return FindPart<ButtonObject>(*this, storeButtonId_);
}

ButtonObject* SafeBoxDlg::GetCloseButton()
{
    return FindPart<ButtonObject>(*this, closeButtonId_);
}

ButtonObject* SafeBoxDlg::GetCornerButton()
{
    return FindPart<ButtonObject>(*this, cornerButtonId_);
}
