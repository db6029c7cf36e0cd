// InputBar: the bottom bar of the side panel, named "InputBar": the chat input box in its frame
// with the quick-chat and send buttons, the row of system buttons the side panel hands over, the
// quick-chat phrase menu and the silver menu of the safe-box button (six preset amounts the
// player's silver in the game is set to in one step, the quick-set dialog and the safe box). It
// runs the requests that move silver between the game and the safe box and shows their outcome in
// one board each.
//
// Its own events: 80000021 the keypad's OK, 80000079 "保 险 箱", 80000080 "快速设银", 80000081
// an amount (param1 the preset's index), GameFrameEvents::kEventSetSilver (from the application) an amount to set
// (param1), 80010000 the silver menu lost the focus (param2 the input state). User-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "engine/scene/CompositeObject.h"

class ButtonObject;
class CanvasObject;
class EditBoxObject;
class PopMenu;
class PopupMenuObject;
class SafeBoxDlg;
class SetDepositDlg;

class InputBar : public CompositeObject {
public:
    static constexpr int kMaxButtons = 20;
    static constexpr int kPresets = 6;
    static constexpr int kKeyPadOk = 80000021;
    static constexpr int kOpenSafeBox = 80000079;
    static constexpr int kQuickSet = 80000080;
    static constexpr int kPresetChosen = 80000081;
    static constexpr int kMenuFocusLost = 80010000;
    static constexpr int kSubmit = 80000076;
    static constexpr int kQuickChatPressed = 80000077;
    static constexpr int kSendPressed = 80000075;
    static constexpr int kPhraseChosen = 80000078;
    static constexpr char kSafeBoxButtonName[] =
        "\xCF\xB5\xCD\xB3\xC0\xB8\xBB\xAE\xD2\xF8\xB0\xB4\xC5\xA5"; // 系统栏划银按钮

    InputBar() = default;
    ~InputBar() override = default;

    int OnCreate() override;
    int OnEvent(EventRecord* record) override;

    virtual void Arrange();
    // 1, or 0 when all the slots are taken.
    virtual int AddButton(ButtonObject* button);
    // Appends the markup to the input box and gives it the focus.
    virtual void PutText(const char* text);
    virtual void ClearInput();
    // Enter in the input box: its text goes to the panel as 80000076.
    virtual void SubmitInput();
    virtual void AddQuickChatPhrase(const char* text);
    virtual void ToggleQuickChat();
    virtual void CreateDepositMenu(int width, int itemHeight);
    virtual void ShowDepositMenu(int flag);
    // Request 200040, then the safe-box dialog with the balance.
    virtual void OpenSafeBox();
    virtual void ShowSetDepositDlg();
    // The protection-password keypad (mode 1: its OK comes back here) shown or hidden.
    virtual void ShowKeyPad(int show, std::int32_t challenge, int mode);
    virtual void TakeSilver(std::int32_t amount, std::int32_t answer);
    // The six presets from the user's file ("FIXDEPOSIT" "Fix0".."Fix5"); without "Fix5" the
    // defaults 100, 200, 500, 1000, 10000 and 30000.
    virtual void LoadFixDeposit();
    virtual void FillDepositMenu();
    virtual void SetSilverTo(std::int32_t target);
    // The keypad's last answer, 0 without a keypad.
    std::int32_t GetKeyPadAnswer();

    int GetInputElementCount();
    const std::array<std::int32_t, kPresets>& GetPresets() const { return presets_; }
    int GetSelectedPreset() const { return selectedPreset_; }
    EditBoxObject* GetInput();
    ButtonObject* GetQuickChatButton();
    ButtonObject* GetSendButton();
    ButtonObject* GetButton(int slot);
    // The menus, their rows made on the first call after they were due.
    PopupMenuObject* GetQuickChatMenu();
    PopMenu* GetDepositMenu();
    CanvasObject* GetFrame();
    SafeBoxDlg* GetSafeBox();
    SetDepositDlg* GetSetDepositDlg();
    const std::list<std::string>& GetPhrases() const { return phrases_; }

private:
    int PanelId();
    std::int32_t OwnSilver();
    void ShowBoard(const std::string& text);
    ButtonObject* MakeButton(const char* image, int code, bool onPress);
    void CentreOnScreen(BaseObject& dialog);
    void AddDuePhrases(PopupMenuObject& menu);
    void AddDepositRows(PopMenu& menu);

    std::list<std::string> phrases_;      // the menu's records point at these texts
    std::vector<EventRecord> duePhrases_; // records of the phrases whose rows are not made yet
    std::array<int, kMaxButtons> buttons_{};
    std::array<std::int32_t, kPresets> presets_{};
    int selectedPreset_ = 0;
    int inputId_ = 0;
    int quickId_ = 0;
    int sendId_ = 0;
    int quickMenuId_ = 0;
    int frameId_ = 0;
    int depositMenuId_ = 0;
    bool depositRowsDue_ = false;
    std::array<std::int32_t, kPresets> depositRowPresets_{}; // the amounts its rows are made with
    int safeBoxId_ = 0;
    int setDepositId_ = 0;
};
