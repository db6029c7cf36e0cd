// SafeBoxDlg: the dialog "保险箱" that shows the balance of the player's safe box on the platform
// account and leads to the two transfers: "划拨到游戏" opens TakeDepositDlg, "存入保险箱" opens
// SaveDepositDlg (both made on first use and owned by this dialog), "关闭" and the corner close
// hide it. The two transfer buttons are disabled where the room does not allow transfers. A click
// on the advert picture opens the platform's pay page through the lobby. After a transfer the
// dialogs ask it to refresh its balance from the server (request 200040).
//
// Its own events: 80000002 take, 80000003 store, 80000004 close, 80000005 refresh, and the engine's
// click on the advert picture. Made once by the input bar and reused: hidden, never deleted.
// User-interface thread.
#pragma once

#include <cstdint>

#include "engine/controls/NineGridFrame.h"

class ButtonObject;
class CanvasObject;
class SaveDepositDlg;
class TakeDepositDlg;

class SafeBoxDlg : public NineGridFrame {
public:
    static constexpr char kName[] = "SafeBoxDlg";
    static constexpr std::int32_t kTakePressed = 80000002;
    static constexpr std::int32_t kStorePressed = 80000003;
    static constexpr std::int32_t kClosePressed = 80000004;
    static constexpr std::int32_t kRefresh = 80000005;
    static constexpr double kDepth = 89900;

    SafeBoxDlg() = default;
    ~SafeBoxDlg() override = default;

    // Its buttons, the refresh and the advert's click; every event then goes on to the base.
    int OnEvent(EventRecord* record) override;
    // The side panel's title.
    void DrawTitle() override;

    // Names it "SafeBoxDlg", keeps the balance (when not negative) and the second value, makes the
    // frame with its title, the content and the buttons. Call once, after registering.
    virtual void Setup(std::int32_t balance, std::int32_t secondValue);
    virtual void CreateContent();
    // The advert, the frame lines, the balance and the explanation, drawn anew.
    virtual void DrawContent();
    virtual void CreateButtons();
    virtual void OpenSaveDialog();
    virtual void OpenTakeDialog();

    // Negative balances are ignored.
    void SetBalance(std::int32_t balance);
    std::int32_t GetBalance() const { return balance_; }
    // The frame's size for Setup; both sides must be above 0. (The engine's SetSize, which scales
    // the object, stays as it is.)
    using NineGridFrame::SetSize;
    void SetSize(int w, int h);
    void SetSecondValue(std::int32_t value) { secondValue_ = value; }
    std::int32_t GetSecondValue() const { return secondValue_; }
    // Request 200040; a new balance is shown, a failure told.
    void RefreshBalance();
    // Centres whichever of the two transfer dialogs is shown.
    void RecentreChildren();

    SaveDepositDlg* GetSaveDialog();
    TakeDepositDlg* GetTakeDialog();
    CanvasObject* GetContent();
    CanvasObject* GetAdvert();
    ButtonObject* GetTakeButton();
    ButtonObject* GetStoreButton();
    ButtonObject* GetCloseButton();
    ButtonObject* GetCornerButton();

private:
    // Makes the dialog on first use (its id kept in id), then shows it in the middle of the screen
    // with the focus in its input.
    template <class Dialog> void OpenDialog(int* id);
    void OpenPayPage();

    std::int32_t balance_ = 0;
    std::int32_t secondValue_ = 0;
    int width_ = 366;
    int height_ = 235;
    int contentId_ = 0;
    int advertId_ = 0;
    int noteId_ = 0;
    int takeButtonId_ = 0;
    int storeButtonId_ = 0;
    int closeButtonId_ = 0;
    int cornerButtonId_ = 0;
    int saveId_ = 0;
    int takeId_ = 0;
};
