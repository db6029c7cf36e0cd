/*
 * Lets the player edit six preset amounts and stores them in an ini section. Setup makes the
 * frame, content, inputs and buttons in that order, since the inputs are attached to the content.
 * values_ and inputIds_ share one index from 0 to 5, which also numbers the keys in the file.
 * SetValues carries the presets into the inputs, and OnOk carries the inputs back into values_ and
 * the file.
 */
#include "framework/panel/SetDepositDlg.h"

#include <cstdio>
#include <memory>
#include <string>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameApp.h"
#include "framework/panel/DialogParts.h"
#include "framework/panel/InputBox.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/Ini.h"

namespace {

constexpr char kName[] = "SetDepositDlg";
constexpr char kTitle[] = "\xBF\xEC\xCB\xD9\xC9\xE8\xD2\xF8"; // 快速设银
// 你可以直接把游戏当前银子设置为下面六个设定值中的一个。
constexpr char kExplanation[] = "\xC4\xE3\xBF\xC9\xD2\xD4\xD6\xB1\xBD\xD3\xB0\xD1\xD3\xCE\xCF\xB7\xB5\xB1\xC7\xB0\xD2"
                                "\xF8\xD7\xD3\xC9\xE8\xD6\xC3\xCE\xAA\xCF\xC2\xC3\xE6\xC1\xF9\xB8\xF6\xC9\xE8\xB6\xA8"
                                "\xD6\xB5\xD6\xD0\xB5\xC4\xD2\xBB\xB8\xF6\xA1\xA3";
constexpr char kUnit[] = "\xC1\xBD"; // 两
constexpr char kSection[] = "FIXDEPOSIT";

constexpr int kWidth = 260;
constexpr int kHeight = 270;
constexpr int kFirstRowY = 40;
constexpr int kRowStep = 25;
constexpr int kNumberX = 40;
constexpr int kUnitX = 165;
constexpr int kInputCentreX = 110;
constexpr int kInputCentreDy = 7;
constexpr int kInputWidth = 90;
// Eight digits reach at most 99999999, which fits the 32-bit values.
constexpr int kInputMaxBytes = 8;
constexpr double kPartDepth = 0.02;

} // namespace

int SetDepositDlg::OnEvent(EventRecord* record)
{
    if (record != nullptr) {
        if (record->code == kOkPressed) {
            OnOk();
        } else if (record->code == kCancelPressed) {
            // Leaves values_ and the file alone; the edited text stays in the inputs until
            // SetValues replaces it.
            Hide();
        }
    }
    return DepositDialog::OnEvent(record);
}

void SetDepositDlg::Setup()
{
    SetUpDialogFrame(*this, kName, kWidth, kHeight, kTitle);
    CreateContent();
    DrawContent();
    CreateInputs();
    CreateButtons();
}

void SetDepositDlg::DrawContent()
{
    int w = 0;
    int h = 0;
    CanvasObject* content = StartDrawing(&w, &h);
    if (content == nullptr) {
        return;
    }
    content->DrawText(0, 0, kExplanation);
    DrawDialogRule(*content, h * 5 / 6 + 5, w);
    content->Invalidate();
}

// Draws the row numbers and units as well as making the inputs. DrawContent does not draw these
// labels, so running it alone does not bring them back.
void SetDepositDlg::CreateInputs()
{
    CanvasObject* content = GetContent();
    if (content == nullptr) {
        return;
    }
    for (int i = 0; i < kPresetCount; ++i) {
        // For i = 2 the row is at 90, its label reads "3." and the input is centred 7 lower, at
        // 97.
        const int y = kFirstRowY + kRowStep * i;
        char number[16];
        std::snprintf(number, sizeof number, "%d.", i + 1);
        content->DrawText(kNumberX, y, number);
        content->DrawText(kUnitX, y, kUnit);

        auto owned = std::make_unique<InputBox>();
        InputBox* input = owned.get();
        AddObject(std::move(owned));
        if (!input->IsRegistered()) {
            continue;
        }
        inputIds_[static_cast<std::size_t>(i)] = input->GetId();
        PlaceAt(input, GetZ() + kPartDepth);
        input->SetMaxLength(kInputMaxBytes);
        input->SetWidth(kInputWidth);
        // Centred at 110 and 90 wide, the input spans 65 to 155, between the number at 40 and the
        // unit at 165.
        input->SetPos(content->GetLeft() + kInputCentreX, content->GetTop() + y + kInputCentreDy);
        input->Show();
        content->AddChild(input, LinkFlags::kDecoration);
    }
    content->Invalidate();
}

void SetDepositDlg::CreateButtons()
{
    RECT client{};
    GetClientRect(&client);
    // Nine tenths down the client area plus 2: for a height of 240 that is 218 below its top.
    CreateButtonRow(GetTop() + client.top + (client.bottom - client.top) * 9 / 10 + 2, kOkPressed, kCancelPressed);
}

void SetDepositDlg::SetValues(const Values& values)
{
    values_ = values;
    for (int i = 0; i < kPresetCount; ++i) {
        if (InputBox* input = GetInput(i)) {
            // AppendText adds to what is there, so without the Clear a preset of 500 over an old
            // 300 would read "300500".
            input->Clear();
            input->AppendText(std::to_string(values_[static_cast<std::size_t>(i)]).c_str());
        }
    }
}

// Without an application there is no file name, so the values are kept in memory only. The dialog
// hides in either case.
void SetDepositDlg::OnOk()
{
    CGameApp* app = GetApp();
    const std::string file = app != nullptr ? app->GetUserDataFile() : std::string();
    for (int i = 0; i < kPresetCount; ++i) {
        InputBox* input = GetInput(i);
        // A missing input leaves its preset and its key in the file as they were.
        if (input == nullptr) {
            continue;
        }
        const std::int32_t value = ReadAmount(input->GetText().c_str());
        values_[static_cast<std::size_t>(i)] = value;
        if (!file.empty()) {
            // Keys count from 0 while the labels count from 1: the row "3." is stored as "Fix2".
            const std::string key = "Fix" + std::to_string(i);
            // A preset that cannot be written is read back as the input bar's default next time.
            (void)WritePrivateProfileString(kSection, key.c_str(), std::to_string(value).c_str(), file);
        }
    }
    Hide();
}

InputBox* SetDepositDlg::GetInput(int index)
{
    // The check comes first because the index is used directly on a six-element array.
    if (index < 0 || index >= kPresetCount) {
        return nullptr;
    }
    return FindPart<InputBox>(*this, inputIds_[static_cast<std::size_t>(index)]);
}
