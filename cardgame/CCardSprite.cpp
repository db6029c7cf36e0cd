/*
 * Turns the stored fields of a playing card into what is seen on the table: image, size, angle,
 * position, depth and tint. OnCreate makes the sprite and forwards its input to the table view,
 * and ChooseSize picks the size class on which the images and the spacing depend. After that a
 * change of fields shows only once Refresh runs: it chooses the image first, then asks the
 * position function of the card's state for a place. Those functions work from the group size, the
 * index and the application's seat count, so these must be right before the call.
 */
#include "cardgame/CCardSprite.h"

#include "cardgame/CardResourceNames.h"
#include "cardgame/CardTableRect.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventCodes.h"
#include "engine/render/ImageView.h"
#include "engine/render/blit/KeyColourWord.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameApp.h"
#include "platform/Rect.h"

namespace {

constexpr const char* kTableViewName = "MainGame";
constexpr double kOffTable = -10000;

struct InputForward {
    std::int32_t input;
    std::int32_t viewEvent;
};
constexpr InputForward kInputForwards[] = {
    {VELORIN_EVENT_LBUTTON_DOWN, CCardSprite::kEventLeftDown},  {VELORIN_EVENT_LBUTTON_UP, CCardSprite::kEventLeftUp},
    {VELORIN_EVENT_RBUTTON_DOWN, CCardSprite::kEventRightDown}, {VELORIN_EVENT_DRAG, CCardSprite::kEventDrag},
    {VELORIN_EVENT_MOUSE_ENTER, CCardSprite::kEventEnter},      {VELORIN_EVENT_MOUSE_LEAVE, CCardSprite::kEventLeave},
};

// The big back and face of each size class; the table's cards and the own hand use them.
const char* BigBack(int sizeClass)
{
    switch (sizeClass) {
    case 2:
        return kCardBack82x110;
    case 3:
        return kCardBack98x132;
    default:
        // Class 0, the value before the first ChooseSize, also lands here.
        return kCardBack71x96;
    }
}

const char* BigFace(int sizeClass)
{
    switch (sizeClass) {
    case 2:
        return kCardFace82x110;
    case 3:
        return kCardFace98x132;
    default:
        return kCardFace71x96;
    }
}

} // namespace

CCardSprite::CCardSprite()
{
    // No main sprite exists yet, so the object's own position is set; OnCreate later copies it to
    // the sprite.
    BaseObject::SetPos(kOffTable, kOffTable);
    place_ = {static_cast<LONG>(kOffTable), static_cast<LONG>(kOffTable)};
}

CCardSprite::~CCardSprite() = default;

int CCardSprite::OnCreate()
{
    ImageView small;
    GetImage(&small, kCardBack50x68, 0);
    ImageView big;
    GetImage(&big, kCardBack71x96, 0);
    smallWidth_ = small.width;
    smallHeight_ = small.height;
    bigWidth_ = big.width;
    bigHeight_ = big.height;
    SpriteObject* main = CreateSprite(&big);
    if (main == nullptr) {
        return 0;
    }
    // The card's depth is the main sprite's: both start where the card stands.
    main->SetPos(BaseObject::GetX(), BaseObject::GetY());
    main->SetZ(BaseObject::GetZ());
    SetMainElement(main, LinkFlags::kDecoration);
    // The id must be stored before SubscribeInput, which finds the sprite through it.
    mainSpriteId_ = main->GetId();
    SubscribeInput();
    return 0;
}

int CCardSprite::OnEvent(EventRecord* record)
{
    if (record != nullptr && record->code == kEventSlideEnded) {
        // Cleared before Refresh, which leaves the position of a moving card alone; the other way
        // round the card would not be put in its place.
        moving_ = false;
        Refresh();
        return 1;
    }
    return CompositeObject::OnEvent(record);
}

void CCardSprite::SubscribeInput()
{
    SpriteObject* main = GetMainSprite();
    // The view must already exist when the card is created; without it no input is forwarded.
    BaseObject* view = FindObject(kTableViewName);
    if (main == nullptr || view == nullptr) {
        return;
    }
    for (const InputForward& forward : kInputForwards) {
        main->SubscribeTo(forward.input, view->GetId(), forward.viewEvent, GetId(), 0);
    }
}

SpriteObject* CCardSprite::GetMainSprite()
{
    // The part is kept by id and looked up at each call, so callers check the result for null.
    return FindPart<SpriteObject>(*this, mainSpriteId_);
}

SpriteObject* CCardSprite::GetMarkSprite()
{
    return FindPart<SpriteObject>(*this, markSpriteId_);
}

void CCardSprite::SetMarkSprite(SpriteObject* mark)
{
    markSpriteId_ = PartId(mark);
}

void CCardSprite::SetSizes(int sizeClass, int bigWidth, int bigHeight, int smallWidth, int smallHeight)
{
    sizeClass_ = sizeClass;
    bigWidth_ = bigWidth;
    bigHeight_ = bigHeight;
    smallWidth_ = smallWidth;
    smallHeight_ = smallHeight;
}

void CCardSprite::ShowImage(const char* name, int frame, bool resize)
{
    SpriteObject* main = GetMainSprite();
    if (main == nullptr) {
        return;
    }
    ImageView view;
    GetImage(&view, name, frame);
    main->SetImage(&view, resize);
}

RECT CCardSprite::TableRect()
{
    return CardTableRect();
}

int CCardSprite::SeatCount()
{
    CGameApp* app = GetApp();
    return app != nullptr ? app->GetSeatCount() : 0;
}

int CCardSprite::GetFaceIndex(int cardId)
{
    return cardId % 54;
}

void CCardSprite::ChooseSize()
{
    const int width = RectWidth(TableRect());
    // Width 1000 gives class 1, 1001 and 1400 give 2, 1401 gives 3.
    const int sizeClass = width <= 1000 ? 1 : width <= 1400 ? 2 : 3;
    ImageView big;
    GetImage(&big, BigBack(sizeClass), 0);
    ImageView small;
    // Must agree with the side-hand images in ShowCardImage, because Refresh stretches those to
    // the small size read here.
    GetImage(&small, sizeClass == 3 ? kCardBack71x96 : kCardBack50x68, 0);
    SetSizes(sizeClass, big.width, big.height, small.width, small.height);
    // This replaces a face with the back, so a Refresh has to follow for a card already in play.
    ShowImage(BigBack(sizeClass), 0, true);
}

void CCardSprite::Refresh()
{
    SpriteObject* main = GetMainSprite();
    if (main == nullptr) {
        return;
    }
    // The sprite is reused from state to state, so alpha, angle and key colour left by the last
    // one are undone first.
    SetAlpha(1.0);
    main->SetAngle(0);
    main->SetKeyColour(static_cast<int>(kNoMatte));
    const bool face = ShowsFace();
    TurnCard(*main);
    ShowCardImage(face);
    switch (cardState_) {
    case kStateDealing:
        place_ = GetDealPos();
        SetPos(place_.x, place_.y);
        SetZ(-positionIndex_);
        Show();
        break;
    case kStateInHand:
        if (seat_ == 0) {
            if (face && (marked_ || hovered_)) {
                // A mark wins over hovering when both are set.
                SetAlpha(marked_ ? 0.7 : 0.9);
                main->SetKeyColour(kHighlightTint);
            }
            // The size is set before the place is asked for, since GetHandPos reads the sprite's
            // current height.
            main->SetSize(bigWidth_, bigHeight_);
            place_ = GetHandPos();
            SetPos(place_.x, place_.y);
            SetZ((100 + positionIndex_) * 10);
        } else {
            main->SetSize(smallWidth_, smallHeight_);
            place_ = GetSideHandPos();
            SetPos(place_.x, place_.y);
            SetZ((100 - positionIndex_) * 10);
        }
        PlaceMark(place_);
        Show();
        break;
    case kStateOnTable:
        main->SetAlpha(1.0);
        // Each seat has a band of 324 depths, wider than the 216 card ids, so throws of different
        // seats do not mix: seat 0 starts at 5240, seat 3 at 4268.
        SetZ(positionIndex_ - seat_ * 324 + 5240);
        place_ = GetThrowPos();
        // A sliding card is carried by its task and placed when the task ends.
        if (!moving_) {
            SetPos(place_.x, place_.y);
        }
        PlaceMark(place_);
        Show();
        break;
    default:
        Hide();
        break;
    }
    Invalidate();
}

bool CCardSprite::ShowsFace()
{
    return faceUp_ && IsCardId(cardId_);
}

void CCardSprite::ShowCardImage(bool face)
{
    switch (cardState_) {
    case kStateDealing:
        ShowImage(kCardBack50x68, 0, true);
        break;
    case kStateInHand:
        if (seat_ == 0) {
            ShowImage(face ? BigFace(sizeClass_) : BigBack(sizeClass_), face ? GetFaceIndex(cardId_) : 0, true);
        } else {
            const bool large = sizeClass_ == 3;
            ShowImage(face ? (large ? kCardFace71x96 : kCardFace50x68) : (large ? kCardBack71x96 : kCardBack50x68),
                      face ? GetFaceIndex(cardId_) : 0, true);
        }
        break;
    case kStateOnTable:
        // A card on the table shows its face whatever the face argument says.
        ShowImage(BigFace(sizeClass_), GetFaceIndex(cardId_), true);
        break;
    default:
        break;
    }
}

void CCardSprite::TurnCard(SpriteObject& main)
{
    if (cardState_ != kStateInHand || seat_ == 0) {
        return;
    }
    const int seats = SeatCount();
    if (seats == 3) {
        // Seat 2 is on the right with three seats but at the top with four, where seat 3 is on the
        // right.
        main.SetAngle(seat_ == 1 ? 270 : seat_ == 2 ? 90 : 0);
    } else if (seats == 4) {
        main.SetAngle(seat_ == 1 ? 270 : seat_ == 3 ? 90 : 0);
    }
}

POINT CCardSprite::GetSideHandPos()
{
    return GetHandPos();
}

void CCardSprite::PlaceMark(POINT) {}

void CCardSprite::Reset()
{
    // The size class, the sizes, the last place and the part ids stay, so the card can be used
    // again without a new ChooseSize.
    cardState_ = kStateHidden;
    chair_ = -1;
    seat_ = -1;
    positionIndex_ = -1;
    secondIndex_ = -1;
    cardId_ = -1;
    spareId_ = -1;
    groupSize_ = 0;
    spareFlag_ = false;
    moving_ = false;
    selected_ = false;
    marked_ = false;
    faceUp_ = false;
    hovered_ = false;
    spareFlags_[0] = false;
    spareFlags_[1] = false;
    selectionTime_ = 0;
}

POINT CCardSprite::GetDealPos()
{
    const RECT rect = TableRect();
    const int centreX = rect.left + RectWidth(rect) / 2;
    const int k = positionIndex_;
    // Indexes 0 to 53 form a pile right of the centre, all others one to the left.
    const int x = k >= 0 && k <= 53 ? centreX + (smallWidth_ / 2 + 2) : centreX - smallWidth_ / 2 - 2;
    // Two neighbouring cards share a height and each pair lies 2 lower: index 0 is 216 above the
    // middle, index 5 is 212 above.
    const int y = rect.top + RectHeight(rect) / 2 + ((k % 54) / 2) * 2 - 216;
    return {x, y};
}

POINT CCardSprite::GetHandPos()
{
    const RECT rect = TableRect();
    const int left = rect.left;
    const int top = rect.top;
    const int width = RectWidth(rect);
    const int height = RectHeight(rect);
    const int n = groupSize_;
    const int k = positionIndex_;
    SpriteObject* main = GetMainSprite();
    const double h = main != nullptr ? main->GetHeight() : 0;
    const int step = faceUp_ ? GetSpacingY() : 8;
    if (seat_ == 0) {
        const int sx = GetSpacingX();
        const int span = sx * (n - 1) + bigWidth_;
        // Centres the whole row, card width included: with width 1000, 17 cards, step 16 and card
        // width 71, span is 327 and the centres run from 372 to 628.
        const int x = left + width / 2 + sx * k + bigWidth_ / 2 - span / 2;
        const int y = top + static_cast<int>(height - h * 0.5 - 40 - 8);
        return {x, selected_ ? y - 10 : y};
    }
    const int seats = SeatCount();
    const bool leftSeat = (seats == 3 || seats == 4) && seat_ == 1;
    const bool rightSeat = (seats == 3 && seat_ == 2) || (seats == 4 && seat_ == 3);
    if (leftSeat) {
        // The card is turned, so its height lies across the table and half of it keeps the edge 48
        // away. The row runs upward from index 0; the right seat's runs downward.
        return {left + static_cast<int>(h * 0.5 + 48), top + height / 2 + (n * step) / 2 - k * step};
    }
    if (rightSeat) {
        return {left + static_cast<int>(width - (h * 0.5 + 48)), top + height / 2 - (n * step) / 2 + k * step};
    }
    if (seats == 4 && seat_ == 2) {
        return {left + width / 2 + (n * step) / 2 - k * step, top + static_cast<int>(h * 0.5 + 48)};
    }
    // Reached by another seat when the seat count is neither 3 nor 4, such as 0 without an
    // application.
    return {left, top};
}

POINT CCardSprite::GetThrowPos()
{
    const RECT rect = TableRect();
    const int left = rect.left;
    const int top = rect.top;
    const int width = RectWidth(rect);
    const int height = RectHeight(rect);
    const int sx = GetSpacingX();
    const int n = groupSize_;
    const int k = positionIndex_;
    const int bw = bigWidth_;
    const int bh = bigHeight_;
    const int seats = SeatCount();
    if ((seats == 3 || seats == 4) && seat_ == 1) {
        // The first card stays put and the row grows to the right.
        return {left + sx * k + bw / 2 + bh + 85, top + height / 2};
    }
    if ((seats == 3 && seat_ == 2) || (seats == 4 && seat_ == 3)) {
        // The last card stays put and the row grows to the left: with width 1000, step 16 and a 71
        // x 96 card it is at 768 for 2 cards as for 5.
        return {left + width + sx * k - sx * n - bw / 2 - bh - 85, top + height / 2};
    }
    if (seats == 4 && seat_ == 2) {
        return {left + width / 2 + sx * k - sx * (n / 2), top + bh / 2 + bh + 40};
    }
    if (seat_ == 0 || seats == 4) {
        // n / 2 truncates, so an even row leans half a step left: 4 cards at step 16 lie at -32,
        // -16, 0 and 16. The row ends 52 above the own hand, 42 above a raised card.
        return {left + width / 2 + sx * k - sx * (n / 2), top + height - bh / 2 - bh - 100};
    }
    return {left, top};
}

int CCardSprite::GetSpacingX()
{
    return sizeClass_ == 1 ? 16 : sizeClass_ == 2 ? 20 : 22;
}

int CCardSprite::GetSpacingY()
{
    return sizeClass_ == 3 ? 16 : 13;
}

int CCardSprite::GetFaceHeight()
{
    return bigHeight_;
}

POINT CCardSprite::GetCenterPos()
{
    const RECT rect = TableRect();
    const int n = groupSize_;
    const int k = positionIndex_;
    const int step = bigWidth_ + 20;
    // The middle term shifts an even row by half a step. With step 91, 3 cards lie at -91, 0 and
    // 91 from the centre, 4 cards at -137, -46, 45 and 136.
    const int x = rect.left + RectWidth(rect) / 2 + (1 - n % 2) * (step / 2) - (n / 2 - k) * step;
    return {x, rect.top + RectHeight(rect) / 4};
}

void CCardSprite::Select()
{
    // Only the own hand's position reads this flag; in other places the card does not rise.
    selected_ = true;
    marked_ = false;
    Refresh();
}

void CCardSprite::SelectStamped()
{
    selected_ = true;
    marked_ = false;
    selectionTime_ = GetTime();
    Refresh();
}

void CCardSprite::Deselect()
{
    // The selection time is kept here; Reset is what zeroes it.
    selected_ = false;
    marked_ = false;
    Refresh();
}
