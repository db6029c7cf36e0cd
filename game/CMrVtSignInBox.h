// CMrVtSignInBox: the daily sign-in box of the game's table view. The server runs a five-day
// campaign; the box shows its dates, the total, the five daily amounts, the days claimed and
// whether today's claim is open, with a claim button per day and a close button whose clicks go to
// the view ({view, 80000178} and {view, 80000180}); the view sends the claim request itself. The
// view's sign-in button and the shine sprite beside it are the view's; the box shows the one and
// makes the other shine while today's claim is open.
//
// The box's parts are registered through the view and reached by id; the view owns this object.
// User-interface thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

class RectObject;
class CanvasObject;
class ButtonObject;
class ImageNumberObject;

// The body of game codes 19840347 and 19840348: thirteen little-endian ints.
struct SignInRecord {
    static constexpr std::size_t kBytes = 52;
    static constexpr int kDays = 5;

    std::int32_t nCampaignOn = 0;
    std::int32_t nStartDate = 0; // yyyymmdd
    std::int32_t nEndDate = 0;
    std::int32_t nDayMarkA = 0;
    std::int32_t nDayMarkB = 0; // today's claim is open only while the marks differ
    std::int32_t nClaimed = 0;  // days already claimed, 0-5
    std::int32_t nTotal = 0;
    std::int32_t nAmounts[kDays] = {};
    std::int32_t reserved48 = 0;

    // The record from its kBytes bytes.
    static SignInRecord Read(const std::uint8_t* p);
};

class CMrVtSignInBox {
public:
    // A day's state, as drawn.
    enum DayState { kDayNone = 0, kDayClaimable = 1, kDayClaimed = 2 };
    // The events the box's buttons send to the view.
    static constexpr std::int32_t kEventClaim = 80000178;
    static constexpr std::int32_t kEventClose = 80000180;
    static constexpr double kBoxZ = 60100;

    // Whether the share record's campaign room value equals the room record's: the view answers.
    using CampaignCheck = std::function<bool()>;

    CMrVtSignInBox(RectObject& view, CampaignCheck campaignMatches);

    // The view's sign-in button and shine sprite, by id (0: none).
    void SetSignInButton(int id) { signInButtonId_ = id; }
    void SetShineSprite(int id) { shineId_ = id; }

    // Game code 19840348: the record is kept and, with the campaign on, the sign-in button shown,
    // the box drawn (keeping its visibility) and the shine set; with it off the box is hidden and
    // the button shown. Nothing for a null record.
    void SetSignInRecord(const std::uint8_t* record);
    // Game code 19840347, after a claim: as SetSignInRecord, then the reward's sound.
    void OnSignInReward(const std::uint8_t* record);
    // The view's sign-in button (80000179): shows the box drawn anew, or hides it.
    void ToggleBox();
    // The close button (80000180).
    void HideBox();
    // Draws the box from the kept record, making it on first use.
    void DrawSignInBox();
    // The shine's animation stops and it hides; with on it loops its frames and shows.
    void ShowSignInShine(bool on);
    // The box's centre on the centre of the view's rectangle (the view's layout calls it too).
    void CentreSignInBox();

    // The five days' states for a record: the claimed days, then the next one claimable while the
    // marks differ and the campaign is this room's.
    static std::array<int, SignInRecord::kDays> DayStates(const SignInRecord& record, bool campaignMatches);

    const SignInRecord& GetRecord() const { return record_; }
    bool IsBoxShown();
    CanvasObject* GetBox();
    ButtonObject* GetClaimButton(int day);
    ButtonObject* GetCloseButton();

private:
    void MakeBox();
    // The claim buttons follow the box: hidden with it, else shown unless their day is claimed.
    void ShowClaimButtons(bool boxShown);
    bool TodayOpen() const;

    RectObject& view_;
    CampaignCheck campaignMatches_;
    SignInRecord record_;
    std::array<int, SignInRecord::kDays> states_{};
    int boxId_ = 0;
    std::array<int, SignInRecord::kDays> claimIds_{};
    int closeId_ = 0;
    int smallDigitsId_ = 0; // "Sign_数字_2"
    int bigDigitsId_ = 0;   // "Sign_数字_3"
    int signInButtonId_ = 0;
    int shineId_ = 0;
};
