// CMrVtCard: one card of the five-seat table. It keeps the card layer's fields, states and input
// forwarding, and lays the cards out for five seats: seat 0 at the bottom (the own seat), seat 1 on
// the left (turned 270 degrees), seats 2 and 3 at the top left and top right, seat 4 on the right
// (turned 90 degrees). It adds a fourth, larger size class, a hand laid open in rows of eleven, the
// guard mark (a small image in a corner of the card the rules single out), a group label that the
// view's sort sets, and a switch for its pointer input.
//
// Positions are card centres in the table view's rectangle (L, T, W, H); divisions truncate toward
// zero.
//
// User-interface thread.
#pragma once

#include "cardgame/CCardSprite.h"

class ImageNumberObject;

class CMrVtCard : public CCardSprite {
public:
    // Cards of the game: ids 0-131 (two decks and the spares the server may name).
    static constexpr int kGameCardIds = 132;
    // Cards of a revealed hand per row.
    static constexpr int kRevealedRow = 11;

    CMrVtCard();
    ~CMrVtCard() override;

    // The card layer's sizes, main sprite and input forwarding, and the hidden group label and guard
    // mark on the main sprite.
    int OnCreate() override;
    // The size class from the view's width and aspect (1 to 4) and its sizes; the image changes with
    // the next Refresh.
    void ChooseSize() override;
    void Refresh() override;
    // Dealt state (0): no chair, seat, index or card, every flag 0, input off.
    void Reset() override;
    POINT GetDealPos() override;
    POINT GetHandPos() override;
    POINT GetThrowPos() override;
    int GetSpacingX() override;
    int GetSpacingY() override;
    // Subscribes (on) or drops (off) the main sprite's six pointer codes to "MainGame".
    virtual void SetInputEnabled(int on);

    // As Reset, leaving the card played earlier (state 3).
    void ResetHidden();
    // Group count 0 and input off.
    void DisableInput();
    // Where the card lies in a hand laid open: rows of eleven.
    POINT GetRevealedPos();
    // The step between the backs of a revealed side hand: 5 in class 4, else 3.
    int GetBackStep();

    bool IsRevealed() const { return revealed_; }
    void SetRevealed(bool revealed) { revealed_ = revealed; }
    int GetGroupCount() const { return groupCount_; }
    void SetGroupCount(int count) { groupCount_ = count; }
    bool HasGuardMark() const { return guard_; }
    void SetGuardMark(bool guard) { guard_ = guard; }
    bool IsInputEnabled() const { return inputEnabled_; }
    ImageNumberObject* GetGroupLabel();

protected:
    // A game card face up.
    bool ShowsFace() override;
    // The game's sizes: the big image of the class in the own hand and on the table, the small
    // one in the other seats and the deal.
    void ShowCardImage(bool face) override;
    // 270 degrees on the left seat, 90 on the right.
    void TurnCard(SpriteObject& main) override;
    // The revealed layout for a hand laid open.
    POINT GetSideHandPos() override;
    // The guard mark where the card is seen.
    void PlaceMark(POINT at) override;

private:
    static bool IsGameCard(int id) { return id >= 0 && id < kGameCardIds; }
    // The guard mark at the card's lower left corner, just above it.
    void PlaceMarkAtCorner();
    void PlaceMarkOnSideCard(POINT at);

    int reserved_[2] = {};
    bool revealed_ = false;
    int groupCount_ = 0;
    int groupLabelId_ = 0;
    bool guard_ = false;
    bool inputEnabled_ = false;
};
