/*
 * Builds the chat input bar and runs the menus and dialogs that hang on it, including those that
 * move silver between the player and the safe box. OnCreate makes the parts and Arrange, which can
 * be run again for a new size, places them. Parts are kept as ids and looked up on each use, so
 * callers must expect null. Menu rows are made late, by the getters of the two menus. OnEvent
 * receives the deposit menu's choices: an amount goes to SetSilverTo, which stores a surplus at
 * once or, for a shortage, reaches TakeSilver directly or through the key pad.
 */
#include "framework/panel/InputBar.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/EditBoxObject.h"
#include "engine/controls/PopupMenuObject.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/RectObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/GameFrameEvents.h"
#include "framework/panel/NumKeyPadDlg.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/panel/PopMenu.h"
#include "framework/panel/SafeBoxDlg.h"
#include "framework/panel/SetDepositDlg.h"
#include "framework/panel/SubSystem.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/ByteOrder.h"
#include "platform/Ini.h"

namespace {

constexpr char kName[] = "InputBar";
constexpr char kPanelName[] = "SubSystem";
constexpr char kKeyPadName[] = "NumKeyPadDlg";
constexpr int kPartLink = 0x180A2;
// The frame, input and button depths are added to the bar's own z, whereas kQuickMenuZ is an
// absolute z.
constexpr double kFrameDepth = 0.1;
constexpr double kInputDepth = 0.2;
constexpr double kButtonDepth = 0.3;
constexpr int kInputWidth = 168;
constexpr int kInputFlags = 0x42000;
constexpr COLORREF kInputColour = 0x414A28;
constexpr COLORREF kQuickMenuColour = 0x2E7412;
constexpr COLORREF kPhraseColour = 0xA40755;
constexpr double kQuickMenuZ = 10000;
constexpr double kDepositMenuDepth = 100;
constexpr std::int32_t kDefaultPresets[InputBar::kPresets] = {100, 200, 500, 1000, 10000, 30000};
// The board of a silver request: ten seconds, the information icon, the playing emoticon.
constexpr int kBoardSeconds = 10;
constexpr int kBoardStyle = 48;

// %d 两
constexpr char kAmountFormat[] = "%d \xC1\xBD";
// 快速设银
constexpr char kQuickSetText[] = "\xBF\xEC\xCB\xD9\xC9\xE8\xD2\xF8";
// 保 险 箱
constexpr char kSafeBoxText[] = "\xB1\xA3 \xCF\xD5 \xCF\xE4";
// 当前银子等于设定值。
constexpr char kEqual[] = "\xB5\xB1\xC7\xB0\xD2\xF8\xD7\xD3\xB5\xC8\xD3\xDA\xC9\xE8\xB6\xA8\xD6\xB5\xA1\xA3";
// 正在存银子，请您稍候......
constexpr char kStoring[] = "\xD5\xFD\xD4\xDA\xB4\xE6\xD2\xF8\xD7\xD3\xA3\xAC\xC7\xEB\xC4\xFA\xC9\xD4\xBA\xF2......";
// The arguments are the amount stored, the application's title and the silver left, in that order.
// kTaken expects the same order, with the amount taken out first.
constexpr char kStored[] =
    // 设定成功。\r\n\r\n(已经存入保险箱 %d 两，%s当前有银子 %d 两)
    "\xC9\xE8\xB6\xA8\xB3\xC9\xB9\xA6\xA1\xA3\r\n\r\n(\xD2\xD1\xBE\xAD\xB4\xE6\xC8\xEB\xB1\xA3\xCF\xD5\xCF\xE4 %d "
    "\xC1\xBD\xA3\xAC%s\xB5\xB1\xC7\xB0\xD3\xD0\xD2\xF8\xD7\xD3 %d \xC1\xBD)";
constexpr char kAskingPassword[] =
    // 正在查询保护密码，请稍等......
    "\xD5\xFD\xD4\xDA\xB2\xE9\xD1\xAF\xB1\xA3\xBB\xA4\xC3\xDC\xC2\xEB\xA3\xAC\xC7\xEB\xC9\xD4\xB5\xC8......";
// 正在取银子，请您稍等......
constexpr char kTaking[] = "\xD5\xFD\xD4\xDA\xC8\xA1\xD2\xF8\xD7\xD3\xA3\xAC\xC7\xEB\xC4\xFA\xC9\xD4\xB5\xC8......";
// 设定成功。 已经从保险箱中取出 两， 当前有银子 两
constexpr char kTaken[] = "\xC9\xE8\xB6\xA8\xB3\xC9\xB9\xA6\xA1\xA3\r\n\r\n("
                          "\xD2\xD1\xBE\xAD\xB4\xD3\xB1\xA3\xCF\xD5\xCF\xE4\xD6\xD0\xC8\xA1\xB3\xF6 %d "
                          "\xC1\xBD\xA3\xAC%s\xB5\xB1\xC7\xB0\xD3\xD0\xD2\xF8\xD7\xD3 %d \xC1\xBD)";
constexpr char kOpening[] =
    // 正在打开保险箱，请稍等......
    "\xD5\xFD\xD4\xDA\xB4\xF2\xBF\xAA\xB1\xA3\xCF\xD5\xCF\xE4\xA3\xAC\xC7\xEB\xC9\xD4\xB5\xC8......";
// 保险箱打开失败。
constexpr char kOpenFailed[] = "\xB1\xA3\xCF\xD5\xCF\xE4\xB4\xF2\xBF\xAA\xCA\xA7\xB0\xDC\xA1\xA3";

} // namespace

EditBoxObject* InputBar::GetInput()
{
    return FindPart<EditBoxObject>(*this, inputId_);
}

ButtonObject* InputBar::GetQuickChatButton()
{
    return FindPart<ButtonObject>(*this, quickId_);
}

ButtonObject* InputBar::GetSendButton()
{
    return FindPart<ButtonObject>(*this, sendId_);
}

// A slot out of range gives null just as an empty one does, so callers need only one test.
ButtonObject* InputBar::GetButton(int slot)
{
    return slot >= 0 && slot < kMaxButtons ? FindPart<ButtonObject>(*this, buttons_[static_cast<std::size_t>(slot)])
                                           : nullptr;
}

// Adds the waiting phrases before returning, so the caller sees a complete menu with its final
// size. Code that must not trigger this, such as AddQuickChatPhrase, looks the menu up by id
// instead.
PopupMenuObject* InputBar::GetQuickChatMenu()
{
    auto* menu = FindPart<PopupMenuObject>(*this, quickMenuId_);
    if (menu != nullptr) {
        AddDuePhrases(*menu);
    }
    return menu;
}

PopMenu* InputBar::GetDepositMenu()
{
    auto* menu = FindPart<PopMenu>(*this, depositMenuId_);
    if (menu != nullptr && depositRowsDue_) {
        // Cleared first, so the rows are added once per created menu, however often it is asked
        // for.
        depositRowsDue_ = false;
        AddDepositRows(*menu);
    }
    return menu;
}

CanvasObject* InputBar::GetFrame()
{
    return FindPart<CanvasObject>(*this, frameId_);
}

// The receiver for the bar's chat notices: the panel found by name, else the bar's owner, else 0.
// The id is copied into each record when that record is made, so a panel created later does not
// change records already handed out.
int InputBar::PanelId()
{
    if (BaseObject* panel = FindObject(kPanelName)) {
        return panel->GetId();
    }
    BaseObject* owner = GetOwner();
    return owner != nullptr ? owner->GetId() : 0;
}

// Needs the main element to be set already, because the button is linked to it without a test;
// OnCreate sets it before the first call. With onPress the button notifies on the press and is
// also given its depth here.
ButtonObject* InputBar::MakeButton(const char* image, int code, bool onPress)
{
    ButtonObject* button = MakeSkinButton(*this, image, EventRecord{PanelId(), code, 0, 0});
    if (button == nullptr) {
        return nullptr;
    }
    if (onPress) {
        button->SetNotifyOnPress();
        PlaceAt(button, GetZ() + kButtonDepth);
    }
    button->Show();
    GetMainElement()->AddChild(button, kPartLink);
    return button;
}

// The order matters: the canvas becomes the main element first, since the other parts are linked
// to it, and Arrange comes last because it works from the finished parts. Without a canvas nothing
// else is made. The result is 0 in either case.
int InputBar::OnCreate()
{
    SetName(kName);
    ImageView bar;
    ImageView frame;
    GetImage(&bar, kSystemInputBar, 0);
    GetImage(&frame, kInputBoxBkg, 0);
    CanvasObject* canvas = CreateCanvas(bar.width, bar.height, CanvasObject::kColourKey);
    if (canvas == nullptr) {
        return 0;
    }
    canvas->DrawImage(&bar, 0, 0, 0, 0, 0, 0, 1.0);
    canvas->Show();
    canvas->Invalidate();
    SetMainElement(canvas, LinkFlags::kDecoration);
    if (CanvasObject* box = CreateCanvas(frame.width, frame.height, CanvasObject::kColourKey)) {
        frameId_ = box->GetId();
        box->DrawImage(&frame, 0, 0, 0, 0, 0, 0, 1.0);
        box->Show();
        PlaceAt(box, GetZ() + kFrameDepth);
        box->Invalidate();
        canvas->AddChild(box, kPartLink);
    }
    auto owned = std::make_unique<EditBoxObject>();
    EditBoxObject* input = owned.get();
    AddObject(std::move(owned));
    if (input->IsRegistered()) {
        inputId_ = input->GetId();
        // Four pixels lower than the frame: Arrange puts both on the same row centre, which leaves
        // two above and two below. The width is provisional, as Arrange computes the real one.
        input->Create(kInputWidth, frame.height - 4, kInputFlags);
        input->SetBackgroundColour(CanvasObject::kColourKey);
        input->SetTextColour(kInputColour);
        PlaceAt(input, GetZ() + kInputDepth);
        input->Show();
        input->Invalidate();
        input->SetSubmitNotify(PanelId(), kSubmit, false);
        canvas->AddChild(input, kPartLink);
    }
    quickId_ = PartId(MakeButton(kBtnQuickChat, kQuickChatPressed, true));
    sendId_ = PartId(MakeButton(kBtnSendChat, kSendPressed, false));
    Arrange();
    return 0;
}

// Recomputes the whole layout from the bar's current size and position, so it can be repeated
// after a resize. SetPos takes centres, hence the halves of widths and heights throughout.
void InputBar::Arrange()
{
    const int width = static_cast<int>(GetWidth());
    const int height = static_cast<int>(GetHeight());
    const double left = GetLeft();
    const double top = GetTop();
    // The offset is the centre of the next button, not its left edge. Buttons 40 wide get centres
    // at 20, 70 and 120, which leaves gaps of 10. Empty slots take no room.
    double offset = 20;
    for (int slot = 0; slot < kMaxButtons; ++slot) {
        if (ButtonObject* button = GetButton(slot)) {
            button->SetPos(static_cast<int>(left + offset), static_cast<int>(top + button->GetHeight() / 2 + 6));
            button->Invalidate();
            offset += button->GetWidth() + 10;
        }
    }
    ImageView bar;
    GetImage(&bar, kSystemInputBar, 0);
    auto* canvas = dynamic_cast<CanvasObject*>(GetMainElement());
    // The canvas is created anew at the bar's size, so the picture has to be drawn again,
    // stretched to fit. A bar without area keeps its old canvas.
    if (canvas != nullptr && width > 0 && height > 0) {
        canvas->Create(width, height, CanvasObject::kColourKey, canvas->GetRenderer());
        if (bar.record != nullptr) {
            DrawStretched(*canvas, bar, 0, 0, width, height);
        }
        canvas->Invalidate();
    }
    ImageView send;
    ImageView quick;
    ImageView frameImage;
    GetImage(&send, kBtnSendChat, 0);
    GetImage(&quick, kBtnQuickChat, 0);
    GetImage(&frameImage, kInputBoxBkg, 0);
    // The 28 pixels are the margins: 10 left of the frame, 8 between frame and send button, 10
    // right of the button. With a bar 300 wide and a send picture of 50 the frame is 222 wide,
    // from 10 to 232, and the button spans 240 to 290.
    const int frameWidth = width - send.width - 28;
    const int frameHeight = frameImage.height;
    CanvasObject* frame = GetFrame();
    // The input and the quick chat button are placed from the frame, so without one, or without
    // room for one, the rest of the layout is skipped.
    if (frame == nullptr || frameWidth < 1 || frameHeight < 1) {
        return;
    }
    frame->Create(frameWidth, frameHeight, CanvasObject::kColourKey, frame->GetRenderer());
    if (frameWidth > frameImage.width) {
        DrawStretched(*frame, frameImage, 0, 0, frameWidth, frameHeight);
    } else {
        // Narrower than its picture: the picture's two ends meet in the middle.
        const int first = (frameWidth + 1) / 2;
        ImageView head = frameImage;
        head.width = first;
        ImageView tail = frameImage;
        // Moves the source to the picture's right end. For a picture 170 wide and a frame of 101,
        // first is 51 and the tail 50, so the tail starts 120 pixels into the picture.
        tail.sourceX += frameImage.width - (frameWidth - first);
        tail.width = frameWidth - first;
        frame->DrawImage(&head, 0, 0, first, frameHeight, 0, 0, 1.0);
        // A frame one pixel wide gives first = 1 and leaves no tail to draw.
        if (tail.width > 0) {
            frame->DrawImage(&tail, first, 0, tail.width, frameHeight, 0, 0, 1.0);
        }
    }
    // The row's centre: the frame's top lies 32 below the bar's top, under the slot buttons, whose
    // tops are at 6.
    const double rowY = top + frameHeight / 2 + 32;
    frame->SetPos(left + frameWidth / 2 + 10, rowY);
    frame->Invalidate();
    EditBoxObject* input = GetInput();
    if (input != nullptr) {
        // Leaves room for the quick chat button inside the frame. With the frame from 10 to 232
        // and a quick picture of 30, the input is 184 wide and spans 17 to 201; the button then
        // spans 203 to 233, one pixel past the frame.
        const int inputWidth = frameWidth - quick.width - 8;
        input->SetSize(inputWidth, input->GetHeight());
        input->Resize(inputWidth, static_cast<int>(input->GetHeight()));
        input->SetPos(frame->GetX() - quick.width / 2 + 3, rowY);
        input->Invalidate();
    }
    if (ButtonObject* button = GetQuickChatButton()) {
        button->SetPos(frame->GetRight() - button->GetWidth() / 2 + 1, rowY);
        button->Invalidate();
    }
    if (ButtonObject* button = GetSendButton()) {
        button->SetPos(GetRight() - send.width / 2 - 10, rowY);
        button->Invalidate();
    }
    // Dialogs on show are centred again in case the screen size has changed. A hidden safe box or
    // deposit dialog can be left alone, because opening it centres it anyway.
    if (SafeBoxDlg* dialog = GetSafeBox(); dialog != nullptr && dialog->IsShown() != 0) {
        CentreOnScreen(*dialog);
        dialog->RecentreChildren();
    }
    if (SetDepositDlg* dialog = GetSetDepositDlg(); dialog != nullptr && dialog->IsShown() != 0) {
        CentreOnScreen(*dialog);
    }
    if (BaseObject* keypad = FindObject(kKeyPadName); keypad != nullptr && keypad->IsShown() != 0) {
        CentreOnScreen(*keypad);
    }
}

// Takes the first slot whose id no longer finds a button, so the slot of a button that is gone is
// used again. Returns 0 for null or when all slots are taken. The button gets its position at the
// next Arrange.
int InputBar::AddButton(ButtonObject* button)
{
    if (button == nullptr) {
        return 0;
    }
    for (int& slot : buttons_) {
        if (FindPart<ButtonObject>(*this, slot) == nullptr) {
            slot = button->GetId();
            return 1;
        }
    }
    return 0;
}

void InputBar::PutText(const char* text)
{
    if (EditBoxObject* input = GetInput(); input != nullptr && text != nullptr) {
        input->AppendText(text);
        input->TakeFocus();
    }
}

void InputBar::ClearInput()
{
    if (EditBoxObject* input = GetInput()) {
        input->Clear();
    }
}

// Goes through the edit box's own Enter handling, so sending by button and by key follow one path.
void InputBar::SubmitInput()
{
    if (EditBoxObject* input = GetInput()) {
        input->OnEnter();
    }
}

int InputBar::GetInputElementCount()
{
    EditBoxObject* input = GetInput();
    return input != nullptr ? input->GetElementCount() : 0;
}

// The first phrase also creates the menu. A null text is ignored, and if the menu cannot be
// registered the phrase is dropped.
void InputBar::AddQuickChatPhrase(const char* text)
{
    if (text == nullptr) {
        return;
    }
    // Looked up by id, not through GetQuickChatMenu, which would make the waiting rows at once.
    auto* menu = FindPart<PopupMenuObject>(*this, quickMenuId_);
    if (menu == nullptr) {
        auto owned = std::make_unique<PopupMenuObject>();
        menu = owned.get();
        AddObject(std::move(owned));
        if (!menu->IsRegistered()) {
            return;
        }
        quickMenuId_ = menu->GetId();
        duePhrases_.clear(); // those of a menu that is gone went with it
        menu->Create(200, 20, 12, kQuickMenuColour);
        menu->SetTopmost();
        menu->SetFocusable(true);
        PlaceAt(menu, kQuickMenuZ);
        menu->Hide();
    }
    // phrases_ must be a container whose elements stay in place as it grows: the records keep
    // c_str() pointers, and moving a short string would leave them dangling.
    phrases_.emplace_back(text);
    // The record points at the stored phrase, which lives as long as the bar.
    duePhrases_.push_back(
        EventRecord{PanelId(), kPhraseChosen, ToEventParam(phrases_.back().c_str()), ToEventParam(menu)});
    // A row draws its phrase, glyph by glyph: the rows of a menu nobody has opened are made when
    // it is first asked for. One added to a menu that is open is made now, and closes it.
    if (menu->IsShown() != 0) {
        AddDuePhrases(*menu);
    }
}

// Each record's param1 is the stored phrase itself, so the row shows exactly the text that
// choosing it hands over. The list is emptied afterwards; otherwise the next call would add the
// same rows again.
void InputBar::AddDuePhrases(PopupMenuObject& menu)
{
    for (const EventRecord& notify : duePhrases_) {
        menu.AddItem(EventParamAs<const char>(notify.param1), &notify, kPhraseColour);
        menu.Hide();
    }
    duePhrases_.clear();
}

void InputBar::ToggleQuickChat()
{
    // Fetched before anything is measured: this adds the waiting rows, and the position below
    // depends on the menu's final width and height.
    PopupMenuObject* menu = GetQuickChatMenu();
    ButtonObject* button = GetQuickChatButton();
    if (menu == nullptr) {
        return;
    }
    if (menu->IsShown() != 0) {
        menu->Hide();
        menu->Invalidate();
        return;
    }
    SetFocus(menu->GetId());
    if (button != nullptr) {
        // Lines up the right edges and sets the menu's bottom on the button's top. For a button
        // with right 233 and top 100 and a menu of 200 x 80, the centre is 133, 60 and the menu
        // spans 33 to 233 and 20 to 100.
        menu->SetPos(button->GetRight() - menu->GetWidth() / 2, button->GetTop() - menu->GetHeight() / 2);
    }
    menu->Show();
    menu->Invalidate();
}

// Reads the preset amounts from the user's data file, keys Fix0, Fix1 and so on. A missing or
// non-numeric value becomes 0 through atoi.
void InputBar::LoadFixDeposit()
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    const std::string file = app->GetUserDataFile();
    std::string last;
    for (int i = 0; i < kPresets; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "Fix%d", i);
        last = GetPrivateProfileString("FIXDEPOSIT", key, "", file).substr(0, 31);
        presets_[static_cast<std::size_t>(i)] = std::atoi(last.c_str());
    }
    // last holds the text of the final key only, so that key decides for the whole set: if it is
    // empty, every preset is replaced by its default, including those read before it.
    if (last.empty()) {
        std::copy(std::begin(kDefaultPresets), std::end(kDefaultPresets), presets_.begin());
    }
}

void InputBar::CreateDepositMenu(int width, int itemHeight)
{
    auto owned = std::make_unique<PopMenu>();
    PopMenu* menu = owned.get();
    AddObject(std::move(owned));
    if (!menu->IsRegistered()) {
        return;
    }
    depositMenuId_ = menu->GetId();
    menu->Create(width + 2, itemHeight, 12, 0xBEDCD2);
    menu->SetFocusable(true);
    PlaceAt(menu, GetZ() + kDepositMenuDepth);
    // Tells the bar when the menu loses the focus, so that OnEvent can release the safe box
    // button; otherwise the button could stay held with no menu in use.
    menu->SubscribeTo(VELORIN_EVENT_FOCUS_LOST, GetId(), kMenuFocusLost, 0, 0);
    menu->Hide();
    // Its rows are made, with the amounts in force now, when the menu is first asked for.
    depositRowPresets_ = presets_;
    depositRowsDue_ = true;
}

// The order of the rows is relied on elsewhere: GetItem is used as counting items without
// separators, so item i is preset i, item kPresets is the quick setting and item kPresets + 1 the
// safe box.
void InputBar::AddDepositRows(PopMenu& menu)
{
    char caption[32];
    for (int i = 0; i < kPresets; ++i) {
        std::snprintf(caption, sizeof caption, kAmountFormat,
                      static_cast<int>(depositRowPresets_[static_cast<std::size_t>(i)]));
        // The record carries the preset's index, not its amount. OnEvent reads presets_ at the
        // time of the click, so the captions have to be refreshed whenever the presets change.
        const EventRecord notify{GetId(), kPresetChosen, i, 0};
        menu.AddItem(caption, &notify, 0, 0, false);
        menu.AddSeparator();
    }
    const EventRecord quickSet{GetId(), kQuickSet, 0, 0};
    menu.AddItem(kQuickSetText, &quickSet, 0, 0, false);
    menu.AddSeparator();
    const EventRecord safeBox{GetId(), kOpenSafeBox, 0, 0};
    menu.AddItem(kSafeBoxText, &safeBox, 0, 0, false);
    menu.SetBorderColour(0x0A503C);
    menu.SetItemBackColours(0xBEDCD2, 0x55C8E1, 0x6000);
    menu.CentreCaptions();
    menu.SetItemSeparatorColours(0xAFC8BE, 0xC8E6DC);
    menu.SetItemSeparatorMargins(1);
    ImageView icon;
    if (PopMenuItem* item = menu.GetItem(kPresets)) {
        item->SetIcon(*GetImage(&icon, kIconQuickSetSilver, 0));
    }
    if (PopMenuItem* item = menu.GetItem(kPresets + 1)) {
        item->SetIcon(*GetImage(&icon, kIconSafeBox, 0));
    }
}

// Writes the current presets into the amount rows. Asking for the menu first makes the rows if
// they are still due, so there is something to rewrite.
void InputBar::FillDepositMenu()
{
    PopMenu* menu = GetDepositMenu();
    CGameApp* app = GetApp();
    if (menu == nullptr || app == nullptr) {
        return;
    }
    char caption[32];
    for (int i = 0; i < kPresets; ++i) {
        if (PopMenuItem* item = menu->GetItem(i)) {
            std::snprintf(caption, sizeof caption, kAmountFormat,
                          static_cast<int>(presets_[static_cast<std::size_t>(i)]));
            item->SetText(caption);
        }
    }
    menu->CentreCaptions();
    // When the flag is not allowed, only the amount rows are made bold and disabled; the quick
    // setting and safe box rows stay as they are.
    if (app->IsFlag13Bit24Allowed() != 0) {
        return;
    }
    for (int i = 0; i < kPresets; ++i) {
        if (PopMenuItem* item = menu->GetItem(i)) {
            item->SetBold(true);
            item->DrawState(0);
            item->EnableAndNotify(false);
        }
    }
}

SafeBoxDlg* InputBar::GetSafeBox()
{
    return FindPart<SafeBoxDlg>(*this, safeBoxId_);
}

SetDepositDlg* InputBar::GetSetDepositDlg()
{
    return FindPart<SetDepositDlg>(*this, setDepositId_);
}

void InputBar::CentreOnScreen(BaseObject& dialog)
{
    dialog.SetPos(GetScreenWidth() / 2, GetScreenHeight() / 2);
    dialog.Invalidate();
}

// Asks the connection on every opening, even if the dialog already exists, so the balance shown is
// a fresh one. The dialog is created the first time and reused afterwards.
void InputBar::OpenSafeBox()
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app != nullptr ? app->GetConnection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    app->ShowStatusText(kOpening, 1);
    std::string message;
    std::array<std::uint8_t, 32> record{};
    const int done = connection->RequestSafeBox(&message, &record);
    // Taken down before the result is tested, so that the waiting text goes away on failure too.
    app->ShowStatusText(kOpening, 0);
    if (done == 0) {
        ShowBoard(kOpenFailed);
        return;
    }
    // Both values are signed 32-bit little-endian numbers, at bytes 4 and 8 of the reply. Bytes 10
    // 27 00 00 (hex) at offset 4 give a balance of 10000.
    const std::int32_t balance = platform::LoadLe32Signed(record.data() + 4);
    const std::int32_t second = platform::LoadLe32Signed(record.data() + 8);
    SafeBoxDlg* dialog = GetSafeBox();
    if (dialog == nullptr) {
        auto owned = std::make_unique<SafeBoxDlg>();
        dialog = owned.get();
        AddObject(std::move(owned));
        if (!dialog->IsRegistered()) {
            return;
        }
        safeBoxId_ = dialog->GetId();
        dialog->Setup(balance, second);
        dialog->SetDraggable(true);
        PlaceAt(dialog, SafeBoxDlg::kDepth);
    }
    // A reused dialog redraws its content only if the balance has changed; one just set up already
    // has it.
    if (dialog->GetBalance() != balance) {
        dialog->SetBalance(balance);
        dialog->DrawContent();
    }
    dialog->SetSecondValue(second);
    CentreOnScreen(*dialog);
    dialog->Show();
    dialog->Invalidate();
    PlaySound(kSndMsgLower, 1, nullptr);
}

void InputBar::ShowSetDepositDlg()
{
    SetDepositDlg* dialog = GetSetDepositDlg();
    if (dialog == nullptr) {
        auto owned = std::make_unique<SetDepositDlg>();
        dialog = owned.get();
        AddObject(std::move(owned));
        if (!dialog->IsRegistered()) {
            return;
        }
        setDepositId_ = dialog->GetId();
        dialog->Setup();
        PlaceAt(dialog, SetDepositDlg::kDepth);
        dialog->SetDraggable(true);
    }
    // Set on each opening, so a reused dialog starts from the presets in force and not from values
    // left in it.
    dialog->SetValues(presets_);
    CentreOnScreen(*dialog);
    dialog->Show();
    dialog->Invalidate();
}

void InputBar::ShowKeyPad(int show, std::int32_t challenge, int mode)
{
    if (show != 0) {
        OpenNumKeyPad(*this, challenge, mode);
        return;
    }
    if (BaseObject* keypad = FindObject(kKeyPadName)) {
        keypad->Hide();
        keypad->Invalidate();
    }
}

std::int32_t InputBar::GetKeyPadAnswer()
{
    return GetNumKeyPadAnswer(*this);
}

// Flag 0 just hides the menu and leaves the button's held state alone. Any other flag toggles,
// with the held state of the safe box button telling whether the menu counts as open: a first call
// holds the button and shows the menu, a second releases it and hides the menu. Without the button
// the menu is simply shown.
void InputBar::ShowDepositMenu(int flag)
{
    PopMenu* menu = GetDepositMenu();
    if (menu == nullptr) {
        return;
    }
    auto* button = dynamic_cast<ButtonObject*>(FindObject(kSafeBoxButtonName));
    if (flag == 0) {
        menu->Hide();
        menu->Invalidate();
        return;
    }
    if (button != nullptr && button->IsHeld()) {
        button->SetHeld(false);
        SetFocus(0);
        menu->Hide();
        menu->Invalidate();
        return;
    }
    if (button != nullptr) {
        button->SetHeld(true);
    }
    SetFocus(menu->GetId());
    auto* panel = dynamic_cast<SubSystem*>(FindObject(kPanelName));
    if (panel != nullptr) {
        RECT rect{};
        panel->GetRect(&rect);
        // Puts the menu's right edge 50 left of the panel's and its bottom on the top of the input
        // bar. With the panel's right at 1000 and bottom at 700, a bar height of 60 and a menu of
        // 120 x 200, the centre is 890, 540.
        menu->SetPos(static_cast<int>(rect.right - menu->GetWidth() / 2 - 50),
                     static_cast<int>(rect.bottom - panel->GetInputBarHeight() - menu->GetHeight() / 2));
    }
    menu->Show();
    menu->Invalidate();
}

// Gives 0 for a player without a valid seat as well, which callers cannot tell from having no
// silver.
std::int32_t InputBar::OwnSilver()
{
    CGameApp* app = GetApp();
    if (app == nullptr || app->GetSeatNo() < 0 || app->GetSeatNo() >= CGameApp::kMaxSeats) {
        return 0;
    }
    return app->SeatRecord(app->GetSeatNo()).silver;
}

void InputBar::ShowBoard(const std::string& text)
{
    if (CGameApp* app = GetApp()) {
        app->ShowSystemBoard(text, nullptr, nullptr, kBoardSeconds, kBoardStyle, kIconPlayCards);
    }
}

// Brings the player's silver to the target by moving the difference. Despite their names,
// RequestTakeSilver serves the storing branch and RequestDepositSilver, in TakeSilver, the
// withdrawal. With 1500 in hand, a target of 1000 stores 500; a target of 2000 needs 500 from the
// safe box.
void InputBar::SetSilverTo(std::int32_t target)
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app != nullptr ? app->GetConnection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    const std::int32_t current = OwnSilver();
    if (target == current) {
        ShowBoard(kEqual);
        return;
    }
    std::string message;
    if (target < current) {
        app->ShowStatusText(kStoring, 1);
        std::int32_t amount = current - target;
        std::int32_t result = 0;
        const int done = connection->RequestTakeSilver(&message, &amount, &result);
        app->ShowStatusText(kStoring, 0);
        // On success our own text replaces the message; on failure the board shows whatever the
        // request left in it. The amount is computed again from current and target because the
        // request was given the address of amount.
        if (done != 0) {
            char text[256];
            std::snprintf(text, sizeof text, kStored, static_cast<int>(current - target), app->GetAppTitle().c_str(),
                          static_cast<int>(target));
            message = text;
        }
        ShowBoard(message);
        if (SafeBoxDlg* dialog = GetSafeBox(); dialog != nullptr && dialog->IsShown() != 0) {
            dialog->RefreshBalance();
        }
        return;
    }
    app->ShowStatusText(kAskingPassword, 1);
    std::array<std::uint8_t, 24> challenge{};
    std::int32_t result = 0;
    const int asked = connection->Request200043(&message, &challenge, &result);
    app->ShowStatusText(kAskingPassword, 0);
    // A nonzero result means the key pad has to be answered first, so nothing is withdrawn here;
    // the withdrawal follows when its OK event arrives.
    if (asked != 0) {
        // The keypad's OK comes back as 80000021 and takes the chosen preset's amount.
        ShowKeyPad(1, platform::LoadLe32Signed(challenge.data() + 4), 1);
    } else {
        // The target is above current, so with no negative silver it cannot be 0, which TakeSilver
        // would read as the chosen preset.
        TakeSilver(target, 0);
    }
    if (SafeBoxDlg* dialog = GetSafeBox(); dialog != nullptr && dialog->IsShown() != 0) {
        dialog->RefreshBalance();
    }
}

// Amount is the total wanted in hand, not the sum to withdraw; 0 stands for the chosen preset.
// With 300 in hand and an amount of 1000, 700 is requested and the text reports 700 and 1000.
void InputBar::TakeSilver(std::int32_t amount, std::int32_t answer)
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app != nullptr ? app->GetConnection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    if (amount == 0) {
        amount = presets_[static_cast<std::size_t>(selectedPreset_)];
    }
    // Read again because the silver may have changed while the key pad was open; if there is
    // already enough, nothing is requested.
    const std::int32_t current = OwnSilver();
    if (current >= amount) {
        return;
    }
    app->ShowStatusText(kTaking, 1);
    std::string message;
    const int done = connection->RequestDepositSilver(&message, amount - current, answer);
    app->ShowStatusText(kTaking, 0);
    if (done != 0) {
        char text[256];
        std::snprintf(text, sizeof text, kTaken, static_cast<int>(amount - current), app->GetAppTitle().c_str(),
                      static_cast<int>(amount));
        message = text;
    }
    ShowBoard(message);
}

int InputBar::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return CompositeObject::OnEvent(record);
    }
    switch (record->code) {
    case kPresetChosen:
        // The index comes from the event record, so it is checked before it is used on presets_.
        // The menu is closed even if it is out of range.
        if (record->param1 >= 0 && record->param1 < kPresets) {
            // Remembered before the request, because the key pad's OK carries no amount and
            // TakeSilver then looks up this preset.
            selectedPreset_ = static_cast<int>(record->param1);
            SetSilverTo(presets_[static_cast<std::size_t>(selectedPreset_)]);
        }
        ShowDepositMenu(0);
        return 1;
    case GameFrameEvents::kEventSetSilver:
        SetSilverTo(static_cast<std::int32_t>(record->param1));
        return 1;
    case kKeyPadOk:
        TakeSilver(0, GetKeyPadAnswer());
        return 1;
    case kOpenSafeBox:
        OpenSafeBox();
        ShowDepositMenu(0);
        return 1;
    case kQuickSet:
        ShowSetDepositDlg();
        ShowDepositMenu(0);
        return 1;
    case kMenuFocusLost: {
        auto* button = dynamic_cast<ButtonObject*>(FindObject(kSafeBoxButtonName));
        const auto* input = EventParamAs<const InputState>(record->param2);
        // Over the button its own click toggles the menu.
        if (button != nullptr && (input == nullptr || !button->HitTest(input->x, input->y))) {
            button->SetHeld(false);
        }
        return 1;
    }
    default:
        return CompositeObject::OnEvent(record);
    }
}
