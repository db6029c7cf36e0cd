// CCardPlayerBoard: one seat's panel on the card table. Its main element is the name plate (the
// player's small character picture and name, in a match also the match score); beside it a status
// mark (the rank badge, or a blinking mark while the player is on auto-play or offline), a sign above
// the seat (the ready mark or a word such as "不出"), a cards-left counter and the large 135 x 270
// character picture (the avatar) beside the seat.
//
// The table view makes one board per chair, stores it by screen seat (0 = the own seat at the
// bottom) and drives it: it binds a chair when a player sits, asks where the seat's clock goes and
// switches the marks as the game runs. The player data is read from the application each time.
// Positions are computed in the table view's rectangle (L, T, W, H); bh is the height of the image
// "PlayerBoardSmall".
//
// User-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/CompositeObject.h"
#include "platform/WinTypes.h"

class CanvasObject;
class CGameApp;
class ImageNumberObject;
class SpriteObject;

class CCardPlayerBoard : public CompositeObject {
public:
    // The plate's pointer enter and leave, sent to the board itself.
    static constexpr std::int32_t kEventPlateEnter = 80000001;
    static constexpr std::int32_t kEventPlateLeave = 80000002;
    // The avatar's size.
    static constexpr int kAvatarWidth = 135;
    static constexpr int kAvatarHeight = 270;

    // No chair and no seat; the parts are made by CreateBoard.
    CCardPlayerBoard();
    ~CCardPlayerBoard() override;

    int OnCreate() override { return 0; }
    // kEventPlateEnter and kEventPlateLeave set and clear the hover mark and redraw the plate; every
    // event then goes to the base.
    int OnEvent(EventRecord* record) override;

    // --- Virtual operations, in slot order ---
    virtual CGameApp* GetApp();
    // Makes the parts of the board of that screen seat: the plate (its main element), the avatar, the
    // status mark, the cards-left counter; names it "玩家姓名板<seat>".
    virtual void CreateBoard(int seat);
    // Binds the chair (nothing for -1): the plate, the rank badge, the plate's pointer input; then
    // the board shows and the avatar is loaded.
    virtual void SetChair(int chair);
    // Unbinds the chair: signs, counter, marks and avatar go, the board hides.
    virtual void ClearChair();
    // Between games: no highlight, no counter.
    virtual void ResetState();
    virtual void DrawNamePlate();
    // Places the board by its seat and the seat count, then the avatar and the sign.
    virtual void PlaceBoard();
    virtual void PlaceSign();
    // The seat's turn highlight.
    virtual void SetHighlight(int on);
    virtual void ShowReady();
    virtual void HideReady();
    // Shows the image (frame 0) as the seat's sign.
    virtual void ShowSign(const char* imageName);
    virtual void HideSign();
    // Where the view puts the seat's clock; mode 1 while the player leads, 0 while following.
    virtual void GetThrowAnchor(POINT* out, int mode);
    virtual void Reserved(int value) { (void)value; }
    // A name longer than 9 bytes becomes its first 8 bytes and "..".
    virtual std::string ShortenName(const std::string& source);
    // Redraws the plate; the two values are not used.
    virtual void UpdateScore(int score, int value);
    // The blinking auto-play or offline mark; off shows the rank badge again (or nothing without one).
    virtual void ShowAutoPlay(int on);
    virtual void ShowOffline(int on);
    virtual int IsOffline() { return offline_; }
    virtual void HideStateIcon();
    // Above 0 the counter shows the count and "张"; else it hides.
    virtual void SetCardsLeft(int count);
    virtual void MoveCardsLeft(double x, double y);
    virtual void SetSeatIndex(int seat) { seat_ = seat; }
    virtual void UpdateAvatar();
    virtual void HideAvatar();
    virtual int IsAvatarShown();
    // Redraws the plate and loads the avatar, each when asked.
    virtual void Refresh(int plate, int avatar);
    // The chair's large character picture, mirrored for the seats on the right; none for the
    // characters 0 and 1.
    virtual void LoadAvatar();
    virtual void PlaceAvatar();

    // --- Non-virtual ---
    // The counter's size; 0 without a counter.
    int GetCounterWidth();
    int GetCounterHeight();
    int GetChair() const { return chair_; }
    int GetSeat() const { return seat_; }
    int GetHighlight() const { return highlight_; }
    int IsHovered() const { return hovered_; }
    // The plate's centre x + 56, as the last plate drawn left it.
    int GetNameAnchor() const { return nameAnchor_; }
    CanvasObject* GetNamePlate();
    SpriteObject* GetStatusMark();
    SpriteObject* GetSign();
    ImageNumberObject* GetCardsLeftCounter();
    CanvasObject* GetAvatar();

protected:
    // The seat count (0 without an application) and the chair's rank value (-1 for none).
    int SeatCount();
    int RankValue();
    // The status mark shows the frame of the image and blinks, or stops blinking.
    void ShowBlinkingMark(const char* imageName, int on);
    void ShowImageOn(SpriteObject* sprite, const char* imageName, int frame);
    // The seats on the right of the table, whose avatar faces left.
    bool IsRightSeat();
    bool IsLeftSeat();
    bool IsTopSeat();
    // A game's board that makes parts of its own hands the plate, the status mark and the counter
    // over, and keeps the name anchor and the offline flag as its own plate and marks set them.
    void AdoptParts(CanvasObject* plate, SpriteObject* mark, ImageNumberObject* counter);
    void SetNameAnchor(int anchor) { nameAnchor_ = anchor; }
    void SetOfflineFlag(int on) { offline_ = on; }

private:
    int highlight_ = 0;
    int chair_ = -1;
    int seat_ = -1;
    int nameAnchor_ = 0;
    int plateId_ = 0;
    int markId_ = 0;
    int signId_ = 0;
    int counterId_ = 0;
    int offline_ = 0;
    int hovered_ = 0;
    int avatarId_ = 0;
};
