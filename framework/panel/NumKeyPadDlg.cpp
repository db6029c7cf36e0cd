/*
 * Runs a keypad dialog on which a numeric password is entered by pressing keys whose digits are
 * shuffled at each showing. OpenNumKeyPad finds or makes the dialog, sets its challenge and mode,
 * clears old input and shows it. Key presses come back through OnEvent and edit password_, a
 * zero-filled buffer whose length is found by counting up to the first zero, while the display
 * gets only asterisks. OK turns the digits and the challenge into a number, wipes the digits, and
 * notifies another dialog by name; the number is then read with GetNumKeyPadAnswer.
 */
#include "framework/panel/NumKeyPadDlg.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/panel/DialogParts.h"
#include "framework/panel/InputBox.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/shell/ShellResourceNames.h"

namespace {

constexpr char kName[] = "NumKeyPadDlg";
constexpr char kTakeDialog[] = "TakeDepositDlg";
constexpr char kInputBar[] = "InputBar";
constexpr char kTitle[] = "\xC7\xEB\xCA\xE4\xC8\xEB\xB1\xA3\xBB\xA4\xC3\xDC\xC2\xEB"; // 请输入保护密码
// 保护密码至少要有%d位,不能超过%d位。
constexpr char kWrongLength[] = "\xB1\xA3\xBB\xA4\xC3\xDC\xC2\xEB\xD6\xC1\xC9\xD9\xD2\xAA\xD3\xD0%d\xCE\xBB,"
                                "\xB2\xBB\xC4\xDC\xB3\xAC\xB9\xFD%d\xCE\xBB\xA1\xA3";
constexpr char kBackspaceCaption[] = "\xA1\xFB"; // ←

constexpr int kWidth = 190;
constexpr int kHeight = 180;
constexpr int kDisplayWidth = 166;
constexpr int kDisplayHeight = 32;
constexpr int kDisplayInset = 12;
constexpr int kKeyWidth = 34;
constexpr int kKeyHeight = 30;
constexpr int kKeysPerRow = 4;
constexpr int kFirstKeyX = 29;
constexpr int kFirstKeyY = 71;
constexpr int kKeyStepX = 44;
constexpr int kKeyStepY = 41;
constexpr int kCaptionSize = 18;
constexpr int kOkCaptionSize = 14;
constexpr COLORREF kCaptionColour = 0x2D22;
constexpr double kPartDepth = 0.02;
// The display follows the keypad and goes with it, keeping its own size.
constexpr int kDisplayLink = 0x1980A2 | LinkFlags::kOwned;
constexpr int kGroupDigits = 4;
constexpr int kGroups = 4;

// Writes zeros where the compiler may not leave the write out, though nothing reads them after.
void Wipe(char* bytes, std::size_t length)
{
    volatile char* p = bytes;
    for (std::size_t i = 0; i < length; ++i) {
        p[i] = 0;
    }
}

// Every character must be '0' to '9'. A count of 0 gives 0; MakeAnswer passes at most 4 digits, so
// the value stays within 9999.
int DecimalValue(const char* digits, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        value = value * 10 + (digits[i] - '0');
    }
    return value;
}

} // namespace

// The generator is seeded from random_device, so the order of the keys differs from one dialog to
// the next.
NumKeyPadDlg::NumKeyPadDlg() : random_(std::random_device{}()) {}

NumKeyPadDlg::~NumKeyPadDlg()
{
    WipePassword();
}

// The frame's handler gets the record in every case, also after a key was handled here, and its
// result is what is returned.
int NumKeyPadDlg::OnEvent(EventRecord* record)
{
    if (record != nullptr) {
        switch (record->code) {
        case kOkPressed:
            OnOk();
            break;
        case kClosePressed:
            Hide();
            break;
        case kDigitPressed:
            // param1 is the key's position, not the digit on it; OnDigit looks the digit up.
            OnDigit(static_cast<int>(record->param1));
            break;
        case kBackspacePressed:
            OnBackspace();
            break;
        default:
            break;
        }
    }
    return NineGridFrame::OnEvent(record);
}

void NumKeyPadDlg::SetPos(double x, double y)
{
    BaseObject* main = GetMainElement();
    // When the dialog is its own main element, calling SetPos on it would come back here without
    // end, so the frame's version is called instead.
    if (main != this) {
        main->SetPos(x, y);
    } else {
        NineGridFrame::SetPos(x, y);
    }
}

void NumKeyPadDlg::Show()
{
    // Shuffled before the frame appears, so the new captions are already on the keys when it is
    // seen.
    ShuffleKeys();
    NineGridFrame::Show();
}

void NumKeyPadDlg::DrawTitle()
{
    DrawDialogTitle(*this);
}

void NumKeyPadDlg::Setup(std::int32_t challenge)
{
    challenge_ = challenge;
    // The frame has to come first: the display and the keys are placed by the client area it
    // creates.
    SetUpDialogFrame(*this, kName, kWidth, kHeight, kTitle);
    CreateDisplay();
    CreateKeys();
}

void NumKeyPadDlg::CreateDisplay()
{
    BaseObject* client = GetClientCanvas();
    auto owned = std::make_unique<InputBox>();
    InputBox* display = owned.get();
    AddObject(std::move(owned));
    // Without a client area or a registered display, displayId_ is not set, and OnDigit then
    // ignores presses because it finds no display.
    if (client == nullptr || !display->IsRegistered()) {
        return;
    }
    displayId_ = display->GetId();
    // Typing, bold text and the unused third flag off: the display shows only what the keys put in.
    display->SetEditFlags(0);
    PlaceAt(display, GetZ() + kPartDepth);
    display->SetMaxLength(kMaxDigits);
    display->SetSize(kDisplayWidth, kDisplayHeight);
    display->Focus();
    // SetPos takes the centre, so half the size is added: the display starts 12 in from the client
    // area's left and top edges.
    display->SetPos(client->GetLeft() + kDisplayInset + kDisplayWidth / 2.0,
                    client->GetTop() + kDisplayInset + kDisplayHeight / 2.0);
    display->Show();
    AddChild(display, kDisplayLink);
}

void NumKeyPadDlg::CreateKeys()
{
    ButtonObject* close = MakeCloseButton(*this, EventRecord{GetId(), kClosePressed, 0, 0});
    closeId_ = PartId(close);
    RECT client{};
    GetClientRect(&client);
    const double left = GetLeft() + client.left;
    const double top = GetTop() + client.top;
    // Digit keys send their index; backspace and OK get codes of their own. Keys fill rows of
    // four: key 5 is in column 1, row 1, at 29 + 44 = 73 across and 71 + 41 = 112 down. These are
    // centres, so key 0, 34 wide, starts at 12, in line with the display.
    for (int i = 0; i < kKeyCount; ++i) {
        EventRecord notify{GetId(), kDigitPressed, i, 0};
        if (i == kBackspaceKey) {
            notify = EventRecord{GetId(), kBackspacePressed, 0, 0};
        } else if (i == kOkKey) {
            notify = EventRecord{GetId(), kOkPressed, 0, 0};
        }
        ButtonObject* key = MakeSkinButton(*this, kNoticeBoxButton, notify);
        // A key that could not be made is skipped, but ShuffleKeys then does nothing, as it needs
        // them all.
        if (key == nullptr) {
            continue;
        }
        keyIds_[static_cast<std::size_t>(i)] = key->GetId();
        key->SetSize(kKeyWidth, kKeyHeight);
        key->SetPos(left + kFirstKeyX + kKeyStepX * (i % kKeysPerRow),
                    top + kFirstKeyY + kKeyStepY * (i / kKeysPerRow));
        PlaceAt(key, GetZ() + kPartDepth);
        if (IsShown() != 0) {
            key->Show();
        }
        AddChild(key, LinkFlags::kDecoration);
        if (i == kBackspaceKey) {
            DrawKeyCaption(key, kBackspaceCaption, kCaptionSize);
        } else if (i == kOkKey) {
            DrawKeyCaption(key, kOkCaption, kOkCaptionSize);
        }
        key->Invalidate();
    }
}

void NumKeyPadDlg::DrawKeyCaption(ButtonObject* key, const char* text, int size)
{
    CanvasObject* caption = key->GetCaptionCanvas();
    if (caption == nullptr) {
        return;
    }
    caption->Clear();
    key->SetCaption(text, kCaptionColour, size);
}

void NumKeyPadDlg::ShuffleKeys()
{
    // All keys are checked before the order changes, so digitOrder_ and the captions cannot come
    // apart. With digitOrder_[0] at 7, key 0 shows 7 and OnDigit(0) enters '7'.
    for (int i = 0; i < kKeyCount; ++i) {
        if (GetKey(i) == nullptr) {
            return;
        }
    }
    std::shuffle(digitOrder_.begin(), digitOrder_.end(), random_);
    for (int i = 0; i < 10; ++i) {
        const char digit[2] = {static_cast<char>('0' + digitOrder_[static_cast<std::size_t>(i)]), '\0'};
        DrawKeyCaption(GetKey(i), digit, kCaptionSize);
    }
}

// At the full length a further press adds nothing. The digit goes in at the first zero byte, so
// the buffer stays without gaps and GetDigitCount stays right.
void NumKeyPadDlg::OnDigit(int key)
{
    if (key < 0 || key >= 10 || GetDisplay() == nullptr) {
        return;
    }
    const int count = GetDigitCount();
    if (count < kMaxDigits) {
        password_[static_cast<std::size_t>(count)] =
            static_cast<char>('0' + digitOrder_[static_cast<std::size_t>(key)]);
    }
    UpdateDisplay();
}

void NumKeyPadDlg::OnBackspace()
{
    const int count = GetDigitCount();
    if (GetDisplay() == nullptr || count < 1) {
        return;
    }
    // Zeroing the last digit both removes it from memory and shortens the password by one.
    password_[static_cast<std::size_t>(count - 1)] = '\0';
    UpdateDisplay();
}

void NumKeyPadDlg::ClearPassword()
{
    WipePassword();
    if (InputBox* display = GetDisplay()) {
        display->Clear();
    }
}

void NumKeyPadDlg::UpdateDisplay()
{
    InputBox* display = GetDisplay();
    if (display == nullptr) {
        return;
    }
    // The line is rebuilt from the count alone, so the digits themselves do not reach the display.
    display->Clear();
    const int count = GetDigitCount();
    if (count > 0) {
        display->AppendText(std::string(static_cast<std::size_t>(count), '*').c_str());
    }
}

void NumKeyPadDlg::OnOk()
{
    const int count = GetDigitCount();
    // With a wrong length the message is shown and the dialog stays open with its digits, so the
    // user can go on typing.
    if (count < kMinDigits || count > kMaxDigits) {
        ShowPanelMessage(FormatText(kWrongLength, kMinDigits, kMaxDigits), nullptr, kInformationStyle);
        return;
    }
    // Worked out before the digits are wiped, and stored before any message is sent, so that
    // GetNumKeyPadAnswer already returns the new value when the receiver asks.
    answer_ = MakeAnswer(password_.data(), challenge_);
    // Only the answer is needed from here on.
    ClearPassword();
    // Mode 0 notifies TakeDepositDlg and mode 1 InputBar. Any other mode sends nothing and leaves
    // the answer to be fetched.
    if (mode_ == 0) {
        SendToNamed(*this, kTakeDialog, kTakeNow);
    } else if (mode_ == 1) {
        SendToNamed(*this, kInputBar, kInputBarAnswer);
    }
    Hide();
}

void NumKeyPadDlg::Hide()
{
    NineGridFrame::Hide();
    Invalidate();
}

// Adds the digits in groups of four from the left, then the challenge's two parts. For 123456 and
// challenge 50012345: 1234 + 56 = 1290, plus 5001, plus 2345, gives 8636. A group is cut off only
// while more than four digits are left, so the last one has up to four and ends the loop. A
// negative challenge gives parts that are negative or 0, as division cuts toward zero. Four groups
// and any challenge stay far below the 32-bit limit.
std::int32_t NumKeyPadDlg::MakeAnswer(const char* digits, std::int32_t challenge)
{
    const int count = static_cast<int>(::strnlen(digits, kMaxDigits));
    std::int32_t sum = 0;
    int at = 0;
    for (int group = 0; group < kGroups; ++group) {
        const int left = count - at;
        if (left > kGroupDigits) {
            sum += DecimalValue(digits + at, kGroupDigits);
            at += kGroupDigits;
            continue;
        }
        sum += DecimalValue(digits + at, left);
        break;
    }
    return sum + challenge / 10000 + challenge % 10000;
}

int NumKeyPadDlg::GetDigitCount() const
{
    return static_cast<int>(::strnlen(password_.data(), password_.size()));
}

void NumKeyPadDlg::WipePassword()
{
    Wipe(password_.data(), password_.size());
}

InputBox* NumKeyPadDlg::GetDisplay()
{
    return FindPart<InputBox>(*this, displayId_);
}

ButtonObject* NumKeyPadDlg::GetKey(int index)
{
    if (index < 0 || index >= kKeyCount) {
        return nullptr;
    }
    return FindPart<ButtonObject>(*this, keyIds_[static_cast<std::size_t>(index)]);
}

ButtonObject* NumKeyPadDlg::GetCloseButton()
{
    return FindPart<ButtonObject>(*this, closeId_);
}

// There is one keypad per name: an existing one is used again, and null comes back only when a new
// one cannot be registered.
NumKeyPadDlg* OpenNumKeyPad(SceneObject& owner, std::int32_t challenge, int mode)
{
    auto* keypad = dynamic_cast<NumKeyPadDlg*>(owner.FindObject(kName));
    if (keypad == nullptr) {
        auto owned = std::make_unique<NumKeyPadDlg>();
        keypad = owned.get();
        owner.AddObject(std::move(owned));
        if (!keypad->IsRegistered()) {
            return nullptr;
        }
        keypad->Setup(challenge);
        keypad->SetDraggable(true);
        PlaceAt(keypad, NumKeyPadDlg::kDepth);
    }
    // A keypad already on screen is returned untouched: its challenge, mode and typed digits stay,
    // and the arguments of this call are not used.
    if (keypad->IsShown() != 0) {
        return keypad;
    }
    keypad->SetChallenge(challenge);
    // Closing without OK leaves the typed digits in the buffer, so they are removed before the
    // next use.
    keypad->ClearPassword();
    keypad->SetMode(mode);
    CentreOnScreen(*keypad);
    keypad->Show();
    keypad->Invalidate();
    return keypad;
}

// Gives 0 when there is no keypad. Otherwise it is the answer of the last accepted OK, which
// hiding or opening the keypad again does not reset here.
std::int32_t GetNumKeyPadAnswer(SceneObject& from)
{
    const auto* keypad = dynamic_cast<const NumKeyPadDlg*>(from.FindObject(kName));
    return keypad != nullptr ? keypad->GetAnswer() : 0;
}
