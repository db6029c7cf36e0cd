/*
 * Turns a card's state, seat and place in its group into an image, an angle and a position on the
 * table. ChooseSize fixes the size class and the card measures that the images, steps and
 * positions then depend on, so it has to run before a layout can be right. Refresh lets the card
 * layer draw first and then clears what the game has added; the protected methods below are the
 * game's answers to that layer. The position methods only compute a point from the current fields,
 * so seat, index, group size, selection and the revealed flag must be set beforehand.
 */
#include "game/CMrVtCard.h"

#include <memory>
#include <utility>

#include "cardgame/CardResourceNames.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/core/EventCodes.h"
#include "engine/render/ImageView.h"
#include "engine/render/blit/KeyColourWord.h"
#include "engine/scene/ObjectTypes.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameApp.h"
#include "game/GameResourceNames.h"
#include "platform/Rect.h"

namespace {

// The main sprite's pointer codes that reach the table view.
constexpr int kPointerCodes[] = {
    VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_LBUTTON_UP,  VELORIN_EVENT_RBUTTON_DOWN,
    VELORIN_EVENT_DRAG,         VELORIN_EVENT_MOUSE_ENTER, VELORIN_EVENT_MOUSE_LEAVE,
};

// The deal lies in two piles of 51.
constexpr int kPileSize = 51;
// A selected card leaves its hand by this much toward the middle of the table.
constexpr int kSelectedLift = 10;
// Above this many cards the own row closes up by a pixel a card.
constexpr int kCrowdedHand = 43;

const char* BigBack(int sizeClass)
{
    switch (sizeClass) {
    case 4:
        return kCardBack118x160;
    case 3:
        return kCardBack98x132;
    default:
        return kCardBack71x96;
    }
}

const char* BigFace(int sizeClass)
{
    switch (sizeClass) {
    case 4:
        return kCardFace118x160;
    case 3:
        return kCardFace98x132;
    default:
        return kCardFace71x96;
    }
}

// A wide, low view gets smaller cards because height is what runs short. At 1024 by 768 the ratio
// is 1.33 and the class 3; at 1920 by 900 it is 2.13 and again 3; at 1920 by 1000 it is 1.92 and
// the class 4. A height of zero counts as ratio 0, which avoids the division and gives the largest
// class of that width band.
int SizeClassFor(int width, int height)
{
    const double ratio = height > 0 ? static_cast<double>(width) / height : 0;
    if (width <= 800) {
        return 1;
    }
    if (width <= 1200) {
        return ratio > 1.75 ? 2 : 3;
    }
    if (ratio > 2.38) {
        return 2;
    }
    return ratio > 1.99 ? 3 : 4;
}

bool IsLookingOn()
{
    CGameApp* app = GetApp();
    return app != nullptr && app->IsLookOn() != 0;
}

} // namespace

CMrVtCard::CMrVtCard() = default;

CMrVtCard::~CMrVtCard() = default;

int CMrVtCard::OnCreate()
{
    CCardSprite::OnCreate();
    SpriteObject* main = GetMainSprite();
    if (main == nullptr) {
        return 0;
    }
    inputEnabled_ = true;
    auto label = std::make_unique<ImageNumberObject>();
    // The pointer is taken before the move, which leaves label empty. Afterwards only the id is
    // kept, and GetGroupLabel finds the part by it.
    ImageNumberObject* rawLabel = label.get();
    AddObject(std::move(label));
    if (rawLabel->IsRegistered()) {
        rawLabel->CreateFromImage(kDigitRed, 16);
        main->AddChild(rawLabel, LinkFlags::kDecoration);
        rawLabel->Hide();
        groupLabelId_ = rawLabel->GetId();
    }
    ImageView markImage;
    GetImage(&markImage, kGuardMark, 0);
    if (SpriteObject* mark = CreateSprite(&markImage)) {
        main->AddChild(mark, LinkFlags::kDecoration);
        mark->Hide();
        SetMarkSprite(mark);
    }
    return 0;
}

ImageNumberObject* CMrVtCard::GetGroupLabel()
{
    return FindPart<ImageNumberObject>(*this, groupLabelId_);
}

// Without a main sprite the stored flag stays as it was. The codes dropped here have to cover what
// SubscribeInput adds, or a code left out would still arrive after switching off.
void CMrVtCard::SetInputEnabled(int on)
{
    SpriteObject* main = GetMainSprite();
    if (main == nullptr) {
        return;
    }
    // Dropped first, so that switching on twice leaves one subscription of each code.
    for (const int code : kPointerCodes) {
        main->Unsubscribe(code);
    }
    inputEnabled_ = on != 0;
    if (on != 0) {
        SubscribeInput();
    }
}

void CMrVtCard::ChooseSize()
{
    const RECT rect = TableRect();
    const int sizeClass = SizeClassFor(RectWidth(rect), RectHeight(rect));
    ImageView big;
    // The measures come from the loaded back images, not from constants. The backs stand for the
    // faces too, so both images of a class need the same size.
    GetImage(&big, BigBack(sizeClass), 0);
    ImageView small;
    GetImage(&small, kCardBack50x68, 0);
    SetSizes(sizeClass, big.width, big.height, small.width, small.height);
}

void CMrVtCard::Reset()
{
    CCardSprite::Reset();
    SetCardState(kStateDealing);
    revealed_ = false;
    groupCount_ = 0;
    guard_ = false;
    SetInputEnabled(0);
}

void CMrVtCard::ResetHidden()
{
    Reset();
    // Must follow Reset, which itself sets the dealing state.
    SetCardState(kStateHidden);
}

void CMrVtCard::DisableInput()
{
    groupCount_ = 0;
    SetInputEnabled(0);
}

int CMrVtCard::GetSpacingX()
{
    switch (GetSizeClass()) {
    case 4:
        return 33;
    case 3:
        return 27;
    default:
        return 22;
    }
}

int CMrVtCard::GetSpacingY()
{
    switch (GetSizeClass()) {
    case 4:
        return 20;
    case 3:
        return 16;
    default:
        return 13;
    }
}

int CMrVtCard::GetBackStep()
{
    return GetSizeClass() == 4 ? 5 : 3;
}

void CMrVtCard::PlaceMarkAtCorner()
{
    SpriteObject* main = GetMainSprite();
    SpriteObject* mark = GetMarkSprite();
    if (main == nullptr || mark == nullptr) {
        return;
    }
    // Positions are centres, so half the mark's size is added to reach the corner, leaving 6
    // pixels at the left and 5 at the bottom. The small step in z keeps the mark in front of its
    // own card.
    mark->SetPos(static_cast<int>(main->GetLeft() + mark->GetWidth() / 2 + 6),
                 static_cast<int>(main->GetBottom() - mark->GetHeight() / 2 - 5));
    mark->SetZ(main->GetZ() + 0.01);
    mark->Show();
}

// On a turned card the height runs across the screen and the width down it, so half the height is
// used for x and half the width for y. For seat 1, a 50 by 68 card at (100, 300) with a 10 by 10
// mark puts the mark at (76, 286), the upper left on screen; seat 4 mirrors this to the lower
// right. The centre is passed in by the caller, and seats that are not turned sideways use the
// plain corner.
void CMrVtCard::PlaceMarkOnSideCard(POINT at)
{
    SpriteObject* main = GetMainSprite();
    SpriteObject* mark = GetMarkSprite();
    if (main == nullptr || mark == nullptr) {
        return;
    }
    const double mw = main->GetWidth();
    const double mh = main->GetHeight();
    const double markW = mark->GetWidth();
    const double markH = mark->GetHeight();
    // The card lies turned: its corner is found along the other axis.
    if (GetSeat() == 1) {
        mark->SetPos(static_cast<int>(at.x - mh / 2 + markH / 2 + 5), static_cast<int>(at.y - mw / 2 + markW / 2 + 6));
    } else if (GetSeat() == 4) {
        mark->SetPos(static_cast<int>(at.x + mh / 2 - markH / 2 - 5), static_cast<int>(at.y + mw / 2 - markW / 2 - 6));
    } else {
        PlaceMarkAtCorner();
        return;
    }
    mark->SetZ(main->GetZ() + 0.01);
    mark->Show();
}

void CMrVtCard::Refresh()
{
    CCardSprite::Refresh();
    const int state = GetCardState();
    const bool drawn = state == kStateDealing || state == kStateInHand || state == kStateOnTable;
    if (!drawn || GetMainSprite() == nullptr) {
        return;
    }
    // Every refresh of a drawn card wipes the label, so a value meant to stay visible has to be
    // set again afterwards. In other states the method has already returned and label and mark are
    // left alone.
    if (ImageNumberObject* label = GetGroupLabel()) {
        label->SetValue(0);
        label->Hide();
    }
    if (!guard_) {
        if (SpriteObject* mark = GetMarkSprite()) {
            mark->Hide();
        }
    } else if (SpriteObject* mark = GetMarkSprite();
               mark != nullptr && GetSeat() != 0 && state == kStateInHand && !revealed_) {
        // A hidden side hand does not give its guard card away.
        mark->Hide();
    }
}

bool CMrVtCard::ShowsFace()
{
    return IsFaceUp() && IsGameCard(GetCardId());
}

// Only the own hand and the table use the big images; a back is always frame 0. In a state without
// a case, such as hidden, the image is not changed.
void CMrVtCard::ShowCardImage(bool face)
{
    const int frame = face ? GetFaceIndex(GetCardId()) : 0;
    switch (GetCardState()) {
    case kStateDealing:
        ShowImage(face ? kCardFace50x68 : kCardBack50x68, frame, true);
        break;
    case kStateInHand:
        if (GetSeat() == 0) {
            ShowImage(face ? BigFace(GetSizeClass()) : BigBack(GetSizeClass()), frame, true);
        } else {
            ShowImage(face ? kCardFace50x68 : kCardBack50x68, frame, true);
        }
        break;
    case kStateOnTable:
        // A played card shows its face whatever the argument says. A negative id is replaced by
        // card 0 so that a valid card is looked up.
        ShowImage(BigFace(GetSizeClass()), GetFaceIndex(GetCardId() < 0 ? 0 : GetCardId()), true);
        break;
    default:
        break;
    }
}

// Only side hands get an angle here; in other states the sprite's angle is left as it is.
void CMrVtCard::TurnCard(SpriteObject& main)
{
    if (GetCardState() == kStateInHand && GetSeat() != 0) {
        main.SetAngle(GetSeat() == 1 ? 270 : GetSeat() == 4 ? 90 : 0);
    }
}

POINT CMrVtCard::GetSideHandPos()
{
    return revealed_ ? GetRevealedPos() : GetHandPos();
}

// The mark is only ever shown here, never hidden: hiding it is left to Refresh. In a closed side
// hand nothing is placed.
void CMrVtCard::PlaceMark(POINT at)
{
    if (!guard_) {
        return;
    }
    if (GetCardState() == kStateInHand && GetSeat() != 0) {
        if (revealed_) {
            PlaceMarkOnSideCard(at);
        }
        return;
    }
    PlaceMarkAtCorner();
}

POINT CMrVtCard::GetDealPos()
{
    const RECT rect = TableRect();
    const int sw = GetSmallWidth();
    const int sh = GetSmallHeight();
    const int k = GetPositionIndex();
    const int centre = rect.left + RectWidth(rect) / 2;
    const int x = k >= 0 && k < kPileSize ? centre - sw / 2 - 4 : centre + sw / 2 + 4;
    // Each four cards lower the pile by 2 pixels, which gives it visible depth. Card 50 lies 24
    // pixels below card 0, and card 51 starts the right pile at the top again.
    const int y = rect.top + RectHeight(rect) / 3 + sh / 2 + ((k % kPileSize) / 4) * 2;
    return {x, y};
}

POINT CMrVtCard::GetHandPos()
{
    const RECT rect = TableRect();
    const int left = rect.left;
    const int top = rect.top;
    const int width = RectWidth(rect);
    const int height = RectHeight(rect);
    SpriteObject* main = GetMainSprite();
    const double mh = main != nullptr ? main->GetHeight() : 0;
    const int lift = IsSelected() ? kSelectedLift : 0;
    switch (GetSeat()) {
    case 0: {
        const int y = top + static_cast<int>(height - mh * 0.5 - 44);
        // For an onlooker the closed hand is a single stack in the middle, without spreading or
        // lift.
        if (IsLookingOn() && !revealed_) {
            return {left + width / 2, y};
        }
        const int n = GetGroupSize();
        const int sx = n > kCrowdedHand ? GetSpacingX() - 1 : GetSpacingX();
        const int bw = GetBigWidth();
        // The row's full width is the steps plus one whole card, and half of it is taken off to
        // centre the row. With 3 cards, a step of 22 and a width of 71, the span is 115 and the
        // centres fall at -22, 0 and 22 from the middle.
        const int span = sx * (n - 1) + bw;
        return {left + width / 2 + sx * GetPositionIndex() + bw / 2 - span / 2, y - lift};
    }
    case 1:
        return {left + static_cast<int>(mh * 0.5 + 34) + lift, top + height / 2};
    case 2:
        return {left + width / 2 - width / 6, top + static_cast<int>(mh * 0.5 + 34) + lift};
    case 3:
        return {left + width / 2 + width / 6, top + static_cast<int>(mh * 0.5 + 34) + lift};
    case 4:
        return {left + static_cast<int>(width - (mh * 0.5 + 34)) - lift, top + height / 2};
    default:
        return {left, top};
    }
}

POINT CMrVtCard::GetRevealedPos()
{
    const RECT rect = TableRect();
    const int left = rect.left;
    const int top = rect.top;
    const int width = RectWidth(rect);
    const int height = RectHeight(rect);
    SpriteObject* main = GetMainSprite();
    const double mh = main != nullptr ? main->GetHeight() : 0;
    const int n = GetGroupSize();
    const int k = GetPositionIndex();
    const int a = IsFaceUp() ? GetSpacingY() : GetBackStep();
    const bool secondRow = n > kRevealedRow && k >= kRevealedRow;
    // Here m is the number of cards in this card's row and j its index there, so each row is
    // centred on its own. With 15 cards, index 12 is in the second row with m = 4 and j = 1. There
    // is no third row: the second takes all cards past the eleventh. Seat 0 ignores both values
    // and stays in one row.
    const int m = n <= kRevealedRow ? n : secondRow ? n - kRevealedRow : kRevealedRow;
    const int j = secondRow ? k - kRevealedRow : k;
    switch (GetSeat()) {
    case 0: {
        const int sx = GetSpacingX();
        const int bw = GetBigWidth();
        const int span = sx * (n - 1) + bw;
        const int y = top + static_cast<int>(height - mh * 0.5 - 44);
        return {left + width / 2 + sx * k + bw / 2 - span / 2, IsSelected() ? y - kSelectedLift : y};
    }
    case 1: {
        const int x = left + static_cast<int>(mh * 0.5 + (secondRow ? 69 : 44));
        return {x, top + height / 2 + (a * m) / 2 - a * j + 4};
    }
    case 2:
    case 3: {
        const int centre = GetSeat() == 2 ? left + width / 2 - width / 6 : left + width / 2 + width / 6;
        // A long hand's first row stands further in, so that the second row is nearer the edge.
        const bool inner = n > kRevealedRow && !secondRow;
        const int y = top + static_cast<int>(mh * 0.5 + (inner ? 69 : 44));
        return {centre + (a * m) / 2 - a * j, y};
    }
    case 4: {
        const int x = left + static_cast<int>(width - (mh * 0.5 + 44)) - (secondRow ? 25 : 0);
        return {x, top + height / 2 - (a * m) / 2 + a * j};
    }
    default:
        return {left, top};
    }
}

// Seats 0, 2 and 3 centre the played row on their own axis. Seat 1 fixes the first card and grows
// to the right; seat 4 fixes the last card and grows to the left, so both stay clear of the hand
// at their edge.
POINT CMrVtCard::GetThrowPos()
{
    const RECT rect = TableRect();
    const int left = rect.left;
    const int top = rect.top;
    const int width = RectWidth(rect);
    const int height = RectHeight(rect);
    const int sx = GetSpacingX();
    const int n = GetGroupSize();
    const int k = GetPositionIndex();
    const int bw = GetBigWidth();
    const int bh = GetBigHeight();
    const int sh = GetSmallHeight();
    const int g = width <= 1400 ? 15 : 30;
    // A revealed side hand reaches further into the table, so the played cards of seats 1 and 4
    // keep a big card's height away instead of a small one's.
    const int e = revealed_ ? bh : sh;
    const int rowOffset = sx * k + bw / 2 - (sx * (n - 1) + bw) / 2;
    switch (GetSeat()) {
    case 1:
        return {left + g + e + sx * k + bw / 2 + 40, top + height / 2 + 5};
    case 2:
        return {left + width / 2 - width / 6 + rowOffset, top + sh + bh / 2 + g + 40};
    case 3:
        return {left + width / 2 + width / 6 + rowOffset, top + sh + bh / 2 + g + 40};
    case 4:
        return {left + width - bw / 2 - (n - k - 1) * sx - e - g - 40, top + height / 2 + 5};
    default:
        // With a gap of 15, the played row ends 55 pixels plus a card height above the bottom and
        // the hand begins at 44 plus a card height. The 11 pixels between them just hold the
        // selected card's lift of 10.
        return {left + width / 2 + rowOffset, top + height - bh / 2 - bh - g - 40};
    }
}
