// NumKeyPadDlg: the on-screen keypad "请输入保护密码" for the protection password, 8 to 16 digits,
// that taking silver out of the safe box needs. Digits are entered only by clicking its keys, whose
// digits are shuffled each time the keypad is shown; its display shows one '*' per digit. OK turns
// the password and the server's challenge into the answer that the take request carries, tells the
// dialog that asked for it (mode 0: "TakeDepositDlg", event 80000012; mode 1: "InputBar", event
// 80000021) and hides.
//
// The password never leaves the keypad: it is not drawn, logged or handed on, only its answer is,
// and its buffer is wiped as soon as an answer has been made from it, whenever the keypad is
// cleared and when the keypad goes. The shuffle draws from a generator seeded by the system's
// random source (tests give a seed), so the keys' places say nothing about the digits.
//
// Keys: 0-9 the digits (80000017, first parameter the key), 10 backspace (80000018), 11 OK
// (80000015); the corner close button (80000016) hides. Created once by its owner and reused:
// hidden, never deleted, when it closes.
// User-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "engine/controls/NineGridFrame.h"

class ButtonObject;
class InputBox;
class SceneObject;

class NumKeyPadDlg : public NineGridFrame {
public:
    static constexpr int kMinDigits = 8;
    static constexpr int kMaxDigits = 16;
    static constexpr int kKeyCount = 12;
    static constexpr int kBackspaceKey = 10;
    static constexpr int kOkKey = 11;
    // Its own events.
    static constexpr std::int32_t kOkPressed = 80000015;
    static constexpr std::int32_t kClosePressed = 80000016;
    static constexpr std::int32_t kDigitPressed = 80000017;
    static constexpr std::int32_t kBackspacePressed = 80000018;
    // What OK tells the dialog of each mode.
    static constexpr std::int32_t kTakeNow = 80000012;
    static constexpr std::int32_t kInputBarAnswer = 80000021;
    static constexpr double kDepth = 89980;

    NumKeyPadDlg();
    ~NumKeyPadDlg() override;
    NumKeyPadDlg(const NumKeyPadDlg&) = delete;
    NumKeyPadDlg& operator=(const NumKeyPadDlg&) = delete;

    // Its keys; every event then goes on to the base.
    int OnEvent(EventRecord* record) override;
    // Moves the frame, with everything on it.
    void SetPos(double x, double y) override;
    // The keys are shuffled first.
    void Show() override;
    // The side panel's title.
    void DrawTitle() override;

    // Names it "NumKeyPadDlg", keeps the challenge, makes the 190 x 180 frame with its title, the
    // display and the keys. Call once, after registering.
    virtual void Setup(std::int32_t challenge);
    virtual void CreateDisplay();
    virtual void CreateKeys();
    // A password of 8 to 16 digits gives the answer and goes to the mode's dialog; another length
    // is refused with a message and the keypad stays open.
    virtual void OnOk();
    // Hides and invalidates.
    void Hide() override;
    // Adds the digit shown on the key (0-9), up to 16 digits.
    virtual void OnDigit(int key);
    virtual void OnBackspace();
    // Wipes the password and clears the display.
    virtual void ClearPassword();
    // Puts a new order of the digits on keys 0-9; nothing until all twelve keys exist.
    virtual void ShuffleKeys();

    void SetChallenge(std::int32_t challenge) { challenge_ = challenge; }
    // 0: the answer is for "TakeDepositDlg"; 1: for "InputBar".
    void SetMode(int mode) { mode_ = mode; }
    int GetMode() const { return mode_; }
    std::int32_t GetChallenge() const { return challenge_; }
    // The last answer made, 0 until OK has made one; it stays until the next.
    std::int32_t GetAnswer() const { return answer_; }
    // The display shows one '*' per digit typed.
    void UpdateDisplay();

    // The digit each key 0-9 shows now.
    const std::array<int, 10>& GetDigitOrder() const { return digitOrder_; }
    // The number of digits typed (the digits themselves stay inside).
    int GetDigitCount() const;
    // Replaces the shuffle's seed, so that a test knows the orders to come.
    void SeedShuffle(std::uint32_t seed) { random_.seed(seed); }
    InputBox* GetDisplay();
    // Key 0-11, or null.
    ButtonObject* GetKey(int index);
    ButtonObject* GetCloseButton();

    // The answer to a password of digits (8 to 16 '0'-'9' characters) and a challenge: the password
    // taken from the left in up to four groups, each of four digits while more than four remain,
    // the rest in the last, plus the challenge's two halves (challenge / 10000 and challenge %
    // 10000, truncated toward zero).
    static std::int32_t MakeAnswer(const char* digits, std::int32_t challenge);

private:
    void WipePassword();
    // The key's caption: its text centred in 18-pixel "宋体".
    void DrawKeyCaption(ButtonObject* key, const char* text, int size);

    int mode_ = 0;
    std::int32_t challenge_ = 0;
    std::int32_t answer_ = 0;
    std::array<int, 10> digitOrder_{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::array<char, 20> password_{};
    std::array<int, kKeyCount> keyIds_{};
    int displayId_ = 0;
    int closeId_ = 0;
    std::mt19937 random_;
};

// The input bar's way of opening the keypad: made through owner, set up, draggable and at depth
// 89980 on first use (found again by its name later); a keypad already shown is left as it is
// (keeping its challenge); otherwise it takes the challenge and the mode, forgets the digits typed,
// and is shown, reshuffled, in the middle of the screen. Null when it could not be made.
NumKeyPadDlg* OpenNumKeyPad(SceneObject& owner, std::int32_t challenge, int mode);

// The keypad's last answer, 0 when there is no keypad.
std::int32_t GetNumKeyPadAnswer(SceneObject& from);
