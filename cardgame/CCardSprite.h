// CCardSprite: one playing card on the table. Its main element is a sprite showing the card's face
// or back; the card itself decides which image it shows, at which size, angle, position and depth,
// from its fields (state, chair, screen seat, group size, position index, card id and flags) and the
// size class that suits the table view. The table view moves cards between the hands and the table
// only by setting these fields and calling Refresh.
//
// Pointer input on a card is not handled here: the main sprite's button, drag and hover events go to
// the table view "MainGame" as view events whose first parameter is the card's id and whose second
// is the input state, and the view applies the selection rules.
//
// Positions are computed in the table view's rectangle (L, T, W, H below): integer divisions that
// truncate toward zero, card centres as everywhere in the engine.
//
// User-interface thread.
#pragma once

#include <cstdint>

#include "engine/scene/CompositeObject.h"
#include "platform/WinTypes.h"

class SpriteObject;

class CCardSprite : public CompositeObject {
public:
    // The view events of the main sprite's input (first parameter: this card's id; second: the input
    // state).
    static constexpr std::int32_t kEventLeftDown = 80000116;
    static constexpr std::int32_t kEventLeftUp = 80000117;
    static constexpr std::int32_t kEventRightDown = 80000118;
    static constexpr std::int32_t kEventDrag = 80000119;
    static constexpr std::int32_t kEventEnter = 80000121;
    static constexpr std::int32_t kEventLeave = 80000122;
    // Sent to the card by the view when the slide of a thrown card ends: the card is placed again.
    static constexpr std::int32_t kEventSlideEnded = 80000123;

    // States.
    static constexpr int kStateDealing = 0;
    static constexpr int kStateInHand = 1;
    static constexpr int kStateOnTable = 2;
    static constexpr int kStateHidden = 3;
    static constexpr int kStateCleared = 7; // set by the view when it clears the table; not drawn

    // Ids of cards of up to four decks.
    static constexpr int kCardIdCount = 216;
    // The tint of a marked or hovered face in the own hand.
    static constexpr int kHighlightTint = 0x50FF0000;

    // Off the table: position (-10000, -10000), no card, chair or seat, selected.
    CCardSprite();
    ~CCardSprite() override;

    // Reads the two card sizes, makes the main sprite (the big back of class 1) and forwards its
    // input to "MainGame".
    int OnCreate() override;
    // kEventSlideEnded: the moving flag clears and the card is placed again; 1. Others: the base's.
    int OnEvent(EventRecord* record) override;

    // --- Virtual operations, in slot order ---
    // The frame of the card in a face image: the id modulo 54 (the decks share the frames).
    virtual int GetFaceIndex(int cardId);
    // The size class for the table view's width (1 up to 1000, 2 up to 1400, else 3) and its sizes;
    // the main sprite takes the class's big back.
    virtual void ChooseSize();
    // Shows the card as its fields say and invalidates it.
    virtual void Refresh();
    // State hidden, no card, chair, seat or index, every flag and the selection time 0. Neither
    // redraws nor hides: the caller follows with Refresh.
    virtual void Reset();
    // Where the card lies while dealt, in its hand and on the table.
    virtual POINT GetDealPos();
    virtual POINT GetHandPos();
    virtual POINT GetThrowPos();
    // The step between neighbouring cards of a hand or a throw.
    virtual int GetSpacingX();
    // The step between the cards of a side seat's face-up hand.
    virtual int GetSpacingY();
    // The big height.
    virtual int GetFaceHeight();
    // A place in a row centred in the upper quarter of the table.
    virtual POINT GetCenterPos();
    // Raised out of the own hand and unmarked, then Refresh; SelectStamped also notes the time.
    virtual void Select();
    virtual void SelectStamped();
    virtual void Deselect();

    // --- The fields the view sets before Refresh ---
    int GetPositionIndex() const { return positionIndex_; }
    void SetPositionIndex(int index) { positionIndex_ = index; }
    int GetGroupSize() const { return groupSize_; }
    void SetGroupSize(int size) { groupSize_ = size; }
    int GetCardId() const { return cardId_; }
    void SetCardId(int id) { cardId_ = id; }
    int GetCardState() const { return cardState_; }
    void SetCardState(int state) { cardState_ = state; }
    int GetChair() const { return chair_; }
    void SetChair(int chair) { chair_ = chair; }
    int GetSeat() const { return seat_; }
    void SetSeat(int seat) { seat_ = seat; }
    bool IsMoving() const { return moving_; }
    void SetMoving(bool moving) { moving_ = moving; }
    bool IsSelected() const { return selected_; }
    void SetSelected(bool selected) { selected_ = selected; }
    bool IsMarked() const { return marked_; }
    void SetMarked(bool marked) { marked_ = marked; }
    bool IsFaceUp() const { return faceUp_; }
    void SetFaceUp(bool faceUp) { faceUp_ = faceUp; }
    bool IsHovered() const { return hovered_; }
    void SetHovered(bool hovered) { hovered_ = hovered; }
    // Engine time (ms) of the last SelectStamped.
    unsigned GetSelectionTime() const { return selectionTime_; }

    // --- What the card worked out ---
    // 0 before the first ChooseSize.
    int GetSizeClass() const { return sizeClass_; }
    int GetBigWidth() const { return bigWidth_; }
    int GetBigHeight() const { return bigHeight_; }
    int GetSmallWidth() const { return smallWidth_; }
    int GetSmallHeight() const { return smallHeight_; }
    // The position the last Refresh computed, also when the card was not moved there.
    POINT GetPlace() const { return place_; }
    // The sprite that shows the card; null before OnCreate.
    SpriteObject* GetMainSprite();
    // A mark drawn on the card; the card layer has none.
    SpriteObject* GetMarkSprite();

protected:
    // --- The steps of Refresh that a game's card takes differently ---
    // The face is shown: face up with a card id of the decks.
    virtual bool ShowsFace();
    // The main sprite shows the face (at its frame) or the back that suits the state, the seat and
    // the size class, at the image's size; nothing in a state that is not drawn.
    virtual void ShowCardImage(bool face);
    // A card in another seat's hand turns toward its side of the table; others keep their angle.
    virtual void TurnCard(SpriteObject& main);
    // Where Refresh lays a card of another seat's hand.
    virtual POINT GetSideHandPos();
    // Called once a card in a hand or on the table stands in its place, before it shows: the card
    // layer draws no mark.
    virtual void PlaceMark(POINT at);

    // A card id of the decks.
    static bool IsCardId(int id) { return id >= 0 && id < kCardIdCount; }
    // The main sprite's six input codes go to "MainGame" as the view events; nothing without it.
    void SubscribeInput();
    void SetSizes(int sizeClass, int bigWidth, int bigHeight, int smallWidth, int smallHeight);
    void SetPlace(POINT place) { place_ = place; }
    void SetMarkSprite(SpriteObject* mark);
    // The main sprite shows the image's frame; with resize it takes the image's size.
    void ShowImage(const char* name, int frame, bool resize);
    // The table view's rectangle and the application's seat count (0 without an application).
    static RECT TableRect();
    static int SeatCount();

private:
    int sizeClass_ = 0;
    int bigWidth_ = 0;
    int bigHeight_ = 0;
    int smallWidth_ = 0;
    int smallHeight_ = 0;
    int positionIndex_ = -1;
    int secondIndex_ = -1; // reserved
    int groupSize_ = 0;
    POINT place_{};
    int cardId_ = -1;
    int cardState_ = 0;
    int chair_ = -1;
    int seat_ = -1;
    int spareId_ = -1;       // reserved
    bool spareFlag_ = false; // reserved
    bool moving_ = false;
    bool selected_ = true;
    bool spareFlags_[2] = {}; // reserved
    bool marked_ = false;
    bool faceUp_ = false;
    bool hovered_ = false;
    unsigned selectionTime_ = 0;
    int mainSpriteId_ = 0;
    int markSpriteId_ = 0;
};
