/*
 * Shows one player's board at the card table: a name plate, an avatar, a status mark, a sign and a
 * counter of cards left. CreateBoard makes the parts for a seat, SetChair ties the board to a
 * player and ClearChair lets that player go; the sign is made on its first use. Two indexes must
 * not be mixed up: seat_ picks the place on the screen, chair_ picks the player's record. Painting
 * and placing are separate paths, with DrawNamePlate and LoadAvatar filling the canvases while
 * PlaceBoard positions the board, then the avatar, then the sign. Parts are remembered by id and
 * looked up at each use, so a missing part is an ordinary case.
 */
#include "cardgame/CCardPlayerBoard.h"

#include <cstring>
#include <memory>
#include <utility>

#include "cardgame/CardResourceNames.h"
#include "cardgame/CardTableRect.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/core/EventCodes.h"
#include "engine/render/ImageView.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectTypes.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameFrameEvents.h"
#include "framework/core/GameFrameLink.h"
#include "platform/Rect.h"

namespace {

constexpr COLORREF kTransparent = 0xFF00FF;
constexpr COLORREF kNameColour = 0x00FAE5;
constexpr COLORREF kScoreColour = 0xC7E0D0;
constexpr char kBoardName[] = "\xCD\xE6\xBC\xD2\xD0\xD5\xC3\xFB\xB0\xE5%d"; // 玩家姓名板%d
constexpr char kScoreText[] = "\xBB\xFD\xB7\xD6:%d";                        // 积分:%d
constexpr char kZhang[] = "\xD5\xC5";                                       // 张
constexpr const char* kRootName = "GameFrame";
// View settings: the face height of the own cards and the plate's height.
constexpr int kSettingFaceHeight = 50019;
constexpr int kSettingPlateHeight = 50016;

// The status mark is a decoration of the plate: it keeps its place beside the plate when the plate
// moves or turns, lies just above it, and keeps its own shown state while the board hides and
// shows (a player without a rank badge shows none).
constexpr int kPlateMarkLink =
    LinkFlags::kMovement | LinkFlags::kRotation | LinkFlags::kZ | LinkFlags::kInvalidate | LinkFlags::kRestoreShown;

// One row of the plate's input table: the input to listen for, the event it turns into, and who
// receives that event.
struct PlateInput {
    std::int32_t input;
    std::int32_t event;
    bool toRoot; // else to the board itself
};
// SetChair walks this table twice, once to unsubscribe and once to subscribe, so a row added here
// is covered by both.
constexpr PlateInput kPlateInputs[] = {
    {VELORIN_EVENT_MOUSE_ENTER, CCardPlayerBoard::kEventPlateEnter, false},
    {VELORIN_EVENT_MOUSE_LEAVE, CCardPlayerBoard::kEventPlateLeave, false},
    // A press on the plate, sent to the root object with the player's user id: the left button shows
    // the player's detail box, the right one lets it fade.
    {VELORIN_EVENT_LBUTTON_DOWN, GameFrameEvents::kEventPlayerHover, true},
    {VELORIN_EVENT_RBUTTON_DOWN, GameFrameEvents::kEventPlayerUnhover, true},
};

// The name of the record, which need not end inside its field.
std::string RecordName(const GamePlayerRecord& player)
{
    // strnlen stops at the end of the field, so a name that fills it without a terminating zero is
    // still read within bounds.
    return std::string(player.name, strnlen(player.name, sizeof player.name));
}

} // namespace

CCardPlayerBoard::CCardPlayerBoard() = default;

// The parts are engine objects of their own, which the engine deletes; nothing is left to unbind
// once the board itself goes.
CCardPlayerBoard::~CCardPlayerBoard() = default;

// Tracks the pointer over the plate and repaints it for the new state. The record goes on to the
// base class in either case, so the board's normal event handling still runs.
int CCardPlayerBoard::OnEvent(EventRecord* record)
{
    if (record != nullptr && (record->code == kEventPlateEnter || record->code == kEventPlateLeave)) {
        hovered_ = record->code == kEventPlateEnter ? 1 : 0;
        DrawNamePlate();
    }
    return CompositeObject::OnEvent(record);
}

CGameApp* CCardPlayerBoard::GetApp()
{
    return ::GetApp();
}

int CCardPlayerBoard::SeatCount()
{
    CGameApp* app = GetApp();
    return app != nullptr ? app->GetSeatCount() : 0;
}

int CCardPlayerBoard::RankValue()
{
    CGameApp* app = GetApp();
    // The result -1 stands for no rank, and also covers a missing application or a board without a
    // chair. Callers hide the badge for any negative value.
    return app != nullptr && chair_ >= 0 ? app->GetMatchSeatValue(chair_) : -1;
}

CanvasObject* CCardPlayerBoard::GetNamePlate()
{
    // The lookup goes by id because the engine owns the part and may delete it before the board.
    // The other getters below work the same way, and callers test for null.
    return FindPart<CanvasObject>(*this, plateId_);
}

SpriteObject* CCardPlayerBoard::GetStatusMark()
{
    return FindPart<SpriteObject>(*this, markId_);
}

SpriteObject* CCardPlayerBoard::GetSign()
{
    return FindPart<SpriteObject>(*this, signId_);
}

ImageNumberObject* CCardPlayerBoard::GetCardsLeftCounter()
{
    return FindPart<ImageNumberObject>(*this, counterId_);
}

CanvasObject* CCardPlayerBoard::GetAvatar()
{
    return FindPart<CanvasObject>(*this, avatarId_);
}

void CCardPlayerBoard::CreateBoard(int seat)
{
    seat_ = seat;
    ImageView plateImage;
    GetImage(&plateImage, kPlayerBoardSmall, 0);
    // The plate takes its size from frame 0 of the board image. Without a plate no other part is
    // made, because their depth and the mark's position derive from it.
    CanvasObject* plate = CreateCanvas(plateImage.width, plateImage.height, kTransparent);
    if (plate == nullptr) {
        return;
    }
    plateId_ = plate->GetId();
    // This is the plate's depth before it is raised to 1000 further down. The avatar and the
    // counter are layered relative to this earlier value.
    const double plateZ = plate->GetZ();

    if (CanvasObject* avatar = CreateCanvas(kAvatarWidth, kAvatarHeight, kTransparent)) {
        // Lower seats lie higher when avatars overlap: seat 0 gets 0.8 above the plate's first
        // depth, seat 3 gets 0.5.
        avatar->SetZ(plateZ + (8 - seat) * 0.1);
        avatar->SetAngle(0);
        // The avatar stays hidden until LoadAvatar has a character to show.
        avatar->Hide();
        avatarId_ = avatar->GetId();
    }

    ImageView markImage;
    GetImage(&markImage, kAnimationAutoPlay, 0);
    if (SpriteObject* mark = CreateSprite(&markImage)) {
        mark->SetPos(plate->GetLeft() + 40, plate->GetY() + 3);
        mark->SetZ(plateZ + 0.1);
        // The mark is positioned first and linked afterwards, so the link starts from the intended
        // offset. It is also in place before the plate's depth changes below.
        plate->AddChild(mark, kPlateMarkLink);
        markId_ = mark->GetId();
    }

    auto counter = std::make_unique<ImageNumberObject>();
    // Ownership moves to AddObject on the next line and leaves counter empty, so the raw pointer
    // is what the setup works with.
    ImageNumberObject* rawCounter = counter.get();
    AddObject(std::move(counter));
    if (rawCounter->IsRegistered()) {
        rawCounter->CreateFromImage(kDigitRestCard, 2);
        // Registers the picture for the character that the next line sets as the suffix after the
        // number.
        rawCounter->AddGlyphs(kZhang, kWordZhang);
        rawCounter->SetSuffix(kZhang);
        rawCounter->SetZ(plateZ + 0.1);
        rawCounter->Hide();
        counterId_ = rawCounter->GetId();
    }

    plate->SetTopmost();
    plate->SetZ(1000);
    plate->SetTextColour(0xFFFFFF, 1.0);
    SetMainElement(plate, LinkFlags::kDecoration);
    SetName(FormatText(kBoardName, seat).c_str());
}

// Takes over parts made elsewhere by storing their ids. The avatar and the sign are not among them
// and keep whatever ids they had.
void CCardPlayerBoard::AdoptParts(CanvasObject* plate, SpriteObject* mark, ImageNumberObject* counter)
{
    plateId_ = PartId(plate);
    markId_ = PartId(mark);
    counterId_ = PartId(counter);
}

void CCardPlayerBoard::SetChair(int chair)
{
    CGameApp* app = GetApp();
    // A chair of -1 is ignored, not treated as leaving: the board keeps its present player.
    // ClearChair is the way to empty it.
    if (chair == -1 || app == nullptr) {
        return;
    }
    chair_ = chair;
    DrawNamePlate();
    if (CanvasObject* plate = GetNamePlate()) {
        BaseObject* root = FindObject(kRootName);
        const std::int32_t userId = app->GetSeatUserId(chair);
        // Old subscriptions go first, so that seating another player neither doubles the events
        // nor leaves the former user id in them.
        for (const PlateInput& input : kPlateInputs) {
            plate->Unsubscribe(input.input);
        }
        for (const PlateInput& input : kPlateInputs) {
            if (!input.toRoot) {
                plate->SubscribeTo(input.input, GetId(), input.event, 0, 0);
            } else if (root != nullptr) {
                plate->SubscribeTo(input.input, root->GetId(), input.event, userId, 0);
            }
        }
    }
    Show();
    // The badge after the board: a player without a rank shows no mark.
    if (SpriteObject* mark = GetStatusMark()) {
        const int rank = RankValue();
        if (rank < 0) {
            mark->Hide();
        } else {
            ShowImageOn(mark, kBitDuan, rank);
            mark->Show();
        }
    }
    if (app->IsMatch()) {
        const int score =
            chair < CGameApp::kMaxSeats ? app->MatchPlayers()[static_cast<std::size_t>(chair)].matchScore : 0;
        // UpdateScore ignores the score passed here and repaints the plate, which reads the match
        // score from the application itself.
        UpdateScore(score, 0);
    }
    Invalidate();
    UpdateAvatar();
}

void CCardPlayerBoard::ClearChair()
{
    if (CanvasObject* plate = GetNamePlate()) {
        plate->Unsubscribe(VELORIN_EVENT_MOUSE_ENTER);
    }
    HideReady();
    HideSign();
    if (ImageNumberObject* counter = GetCardsLeftCounter()) {
        counter->Hide();
    }
    // The chair must be cleared before ShowAutoPlay(0) below. RankValue then returns -1, so the
    // mark is hidden; with the old chair still set, the player's rank badge would come back.
    chair_ = -1;
    highlight_ = 0;
    ShowAutoPlay(0);
    Hide();
    HideAvatar();
}

// Clears the highlight and the counter for a new round but keeps the chair, so the same player
// stays on the plate.
void CCardPlayerBoard::ResetState()
{
    highlight_ = 0;
    if (ImageNumberObject* counter = GetCardsLeftCounter()) {
        counter->Hide();
    }
    DrawNamePlate();
}

void CCardPlayerBoard::DrawNamePlate()
{
    CanvasObject* plate = GetNamePlate();
    CGameApp* app = GetApp();
    // Besides missing parts, this stops a board without a chair. The upper bound also protects the
    // seat record and match player lookups below.
    if (chair_ < 0 || chair_ >= CGameApp::kMaxSeats || plate == nullptr || app == nullptr) {
        return;
    }
    const GamePlayerRecord& player = app->SeatRecord(chair_);
    const int plateWidth = plate->GetCanvasWidth();
    const int plateHeight = plate->GetCanvasHeight();
    ImageView bh;
    // Loaded for its height alone: frame 0 is the reference for placing the face, whichever frame
    // is painted as the background.
    GetImage(&bh, kPlayerBoardSmall, 0);
    plate->Clear();
    ImageView background;
    // The highlight wins over hovering: frame 1 when highlighted, frame 2 when just hovered, frame
    // 0 otherwise.
    GetImage(&background, kPlayerBoardSmall, highlight_ != 0 ? 1 : hovered_ != 0 ? 2 : 0);
    plate->DrawImage(&background, 0, 0, 0, 0, 0, 0, 1.0);
    if (GameFrameLink* frame = app->GetGameFrame()) {
        const std::string picture = frame->GetCharacterImage(player.character, 1);
        ImageView face;
        // The face is optional. An empty picture name or an image without width leaves the plate
        // with its background and text.
        if (!picture.empty() && GetImage(&face, picture.c_str(), 0)->width > 0) {
            plate->DrawImage(&face, 80, bh.height - 33, -1, -1, 0, 0, 1.0);
        }
    }
    plate->SetTextColour(kNameColour, 1.0);
    plate->SetFont(14, 400, kSongTi);
    const int cx = plateWidth / 2;
    // The anchor lies 56 pixels right of the plate's centre: a plate 200 wide gives 156.
    nameAnchor_ = cx + 56;
    const std::string name = RecordName(player);
    // In a match the name moves up to make room for the score strip. Otherwise it is centred
    // vertically.
    if (app->IsMatch()) {
        plate->DrawTextCentred(cx, 11, name.c_str());
        ImageView score;
        GetImage(&score, kPlayerMatchScore, highlight_ != 0 ? 1 : 0);
        // The strip sits 3 pixels above the lower edge. On a plate 60 high, a strip 20 high starts
        // at 37, and the text below is centred at 60 - 10 - 3 = 47, the strip's middle.
        plate->DrawImage(&score, cx - score.width / 2, plateHeight - score.height - 3, -1, -1, 0, 0, 1.0);
        const std::int32_t matchScore = app->MatchPlayers()[static_cast<std::size_t>(chair_)].matchScore;
        plate->SetTextColour(kScoreColour, 1.0);
        plate->SetFont(12, 400, kSongTi);
        plate->DrawTextCentred(cx, plateHeight - score.height / 2 - 3, FormatText(kScoreText, matchScore).c_str());
    } else {
        plate->DrawTextCentred(cx, plateHeight / 2, name.c_str());
    }
    plate->Invalidate();
}

void CCardPlayerBoard::PlaceBoard()
{
    const RECT rect = CardTableRect();
    const int left = rect.left;
    const int top = rect.top;
    const int width = RectWidth(rect);
    const int height = RectHeight(rect);
    ImageView plate;
    GetImage(&plate, kPlayerBoardSmall, 0);
    // Positions are centres, so half the plate's height keeps it against the table's edge. On the
    // left and right the plate is turned by a quarter, and its height then runs horizontally.
    const int bh = plate.height;
    const int seats = SeatCount();
    if (seat_ == 0) {
        SetPos(left + width / 2, top + height - bh / 2);
    } else if (seat_ == 1) {
        SetPos(left + bh / 2 - 1, top + height / 2);
        SetAngle(270);
    } else if (seat_ == 2 && seats == 3) {
        SetPos(left + width - bh / 2, top + height / 2);
        SetAngle(90);
    } else if (seat_ == 2 && seats == 4) {
        SetPos(left + width / 2, top + bh / 2);
    } else if (seat_ == 3 && seats == 4) {
        SetPos(left + width - bh / 2, top + height / 2);
        SetAngle(90);
    } else {
        // Any other pairing of seat and seat count, such as seat 1 excepted above, falls to the
        // table's top left corner.
        SetPos(left, top);
    }
    Invalidate();
    // The avatar goes before the sign because PlaceSign reads the avatar's position.
    PlaceAvatar();
    PlaceSign();
}

// Seat 1 counts as left at tables of three or four. At any other size the three side tests all
// fail, and placing code falls through to its default.
bool CCardPlayerBoard::IsLeftSeat()
{
    const int seats = SeatCount();
    return (seats == 3 || seats == 4) && seat_ == 1;
}

bool CCardPlayerBoard::IsRightSeat()
{
    const int seats = SeatCount();
    return (seats == 3 && seat_ == 2) || (seats == 4 && seat_ == 3);
}

bool CCardPlayerBoard::IsTopSeat()
{
    return SeatCount() == 4 && seat_ == 2;
}

void CCardPlayerBoard::PlaceSign()
{
    SpriteObject* sign = GetSign();
    const int seats = SeatCount();
    // At tables of other sizes an existing sign stays where it was.
    if (sign == nullptr || (seats != 3 && seats != 4)) {
        return;
    }
    const RECT rect = CardTableRect();
    const int left = rect.left;
    const int top = rect.top;
    const int width = RectWidth(rect);
    const int height = RectHeight(rect);
    CanvasObject* avatar = GetAvatar();
    // Half the sign's width turns a gap edge into a centre: an avatar ending at 200 and a sign 60
    // wide put the sign's centre at 230, so the two just touch.
    const double half = sign->GetWidth() / 2;
    // A shown avatar decides the sign's place, so that the sign stands beside it. Without one, the
    // sign uses fixed spots on the table.
    if (avatar != nullptr && avatar->IsShown() != 0) {
        const double y = avatar->GetY();
        if (seat_ == 0) {
            sign->SetPos(left + width / 2 + 125, y);
        } else if (IsLeftSeat() || IsTopSeat()) {
            sign->SetPos(avatar->GetRight() + half, y);
        } else if (IsRightSeat()) {
            sign->SetPos(avatar->GetLeft() - half, y);
        }
    } else if (seat_ == 0) {
        // Three quarters of the way down: a table 600 high with its top at 0 puts the sign at 450.
        sign->SetPos(left + width / 2, top + 3 * height / 4);
    } else if (IsLeftSeat()) {
        sign->SetPos(left + 135, top + height / 2);
    } else if (IsRightSeat()) {
        sign->SetPos(left + width - 135, top + height / 2);
    } else if (IsTopSeat()) {
        sign->SetPos(left + width / 2, top + 135);
    }
    sign->Invalidate();
}

void CCardPlayerBoard::SetHighlight(int on)
{
    highlight_ = on;
    DrawNamePlate();
}

void CCardPlayerBoard::ShowReady()
{
    ShowSign(kAnimationReady);
}

void CCardPlayerBoard::HideReady()
{
    // The ready mark is not an object of its own, so this hides whatever sign is showing at the
    // moment.
    HideSign();
}

void CCardPlayerBoard::ShowSign(const char* imageName)
{
    SpriteObject* sign = GetSign();
    // The sign is created on first use and then reused with a new image, so a board has one sign
    // at a time and a later call replaces the earlier picture.
    if (sign == nullptr) {
        ImageView view;
        GetImage(&view, imageName, 0);
        sign = CreateSprite(&view);
        if (sign == nullptr) {
            return;
        }
        sign->SetTopmost();
        sign->SetZ(10000);
        signId_ = sign->GetId();
    } else {
        ShowImageOn(sign, imageName, 0);
    }
    // Placed again on each call, since the new image may have another width and the avatar may
    // have been shown or hidden meanwhile.
    PlaceSign();
    sign->Show();
    sign->Invalidate();
}

void CCardPlayerBoard::HideSign()
{
    // Hiding alone leaves the drawn sign on the screen until something else is drawn over it.
    if (SpriteObject* sign = GetSign()) {
        sign->Hide();
        sign->Invalidate();
    }
}

// Gives the table point for the seat's thrown cards. The mode matters for seat 0 alone, and a seat
// that fits none of the sides leaves the caller's point untouched, so the caller should set it
// beforehand.
void CCardPlayerBoard::GetThrowAnchor(POINT* out, int mode)
{
    if (out == nullptr) {
        return;
    }
    const RECT rect = CardTableRect();
    const int left = rect.left;
    const int top = rect.top;
    const int width = RectWidth(rect);
    const int height = RectHeight(rect);
    if (seat_ == 0) {
        CGameApp* app = GetApp();
        int x = left + width / 2;
        // An onlooker's view keeps the centre. For a player the anchor moves left by mode: from a
        // centre of 500 to 420 for mode 1, 340 for mode 0 and 300 for any other.
        if (app == nullptr || app->IsLookOn() == 0) {
            x -= mode == 1 ? 80 : mode == 0 ? 160 : 200;
        }
        *out = {x, top + height - GetIntSetting(kSettingFaceHeight) - GetIntSetting(kSettingPlateHeight) - 48};
    } else if (IsLeftSeat()) {
        *out = {left + 180, top + height / 2};
    } else if (IsRightSeat()) {
        *out = {left + width - 180, top + height / 2};
    } else if (IsTopSeat()) {
        *out = {left + width / 2, top + 180};
    }
}

std::string CCardPlayerBoard::ShortenName(const std::string& source)
{
    // Lengths are in bytes. Nine bytes stay as they are; ten or more become the first eight plus
    // two dots, so the result has at most ten.
    if (source.size() > 9) {
        return source.substr(0, 8) + "..";
    }
    return source;
}

void CCardPlayerBoard::UpdateScore(int score, int value)
{
    (void)score, (void)value;
    // Both arguments are unused. The plate takes the score from the application's match players,
    // which must be up to date before this call.
    DrawNamePlate();
}

void CCardPlayerBoard::ShowImageOn(SpriteObject* sprite, const char* imageName, int frame)
{
    ImageView view;
    GetImage(&view, imageName, frame);
    sprite->SetImage(&view, true);
}

void CCardPlayerBoard::ShowBlinkingMark(const char* imageName, int on)
{
    SpriteObject* mark = GetStatusMark();
    if (mark == nullptr) {
        return;
    }
    // Ends a blink that is still running, so that repeated calls do not stack tasks and the steady
    // badge below does not go on blinking.
    EndObjectTasks(mark->GetId());
    if (on != 0) {
        ShowImageOn(mark, imageName, 0);
        mark->Show();
        mark->Invalidate();
        AddBlinkTask(mark, 0.1, -1, 200, 1.0, 0.3, nullptr);
        return;
    }
    // An interrupted blink can leave the mark half faded, so full opacity is restored before the
    // badge returns.
    mark->SetAlpha(1.0);
    const int rank = RankValue();
    if (rank < 0) {
        mark->Hide();
        return;
    }
    ShowImageOn(mark, kBitDuan, rank);
    mark->Show();
}

void CCardPlayerBoard::ShowAutoPlay(int on)
{
    // Auto-play and offline share one mark, so the later call wins. Switching either one off
    // brings back the rank badge, even if the other was showing.
    ShowBlinkingMark(kAnimationAutoPlay, on);
}

void CCardPlayerBoard::ShowOffline(int on)
{
    // The state is stored apart from the picture, because a later ShowAutoPlay can replace the
    // mark while the player is still offline.
    offline_ = on;
    ShowBlinkingMark(kAnimationOffline, on);
}

void CCardPlayerBoard::HideStateIcon()
{
    if (SpriteObject* mark = GetStatusMark()) {
        mark->Hide();
    }
}

void CCardPlayerBoard::SetCardsLeft(int count)
{
    ImageNumberObject* counter = GetCardsLeftCounter();
    if (counter == nullptr) {
        return;
    }
    // A positive count sets the number without a call to Show; MoveCardsLeft is what places and
    // shows the counter. Zero or less hides it.
    if (count > 0) {
        counter->SetValue(count);
    } else {
        counter->Hide();
    }
    counter->Invalidate();
}

void CCardPlayerBoard::MoveCardsLeft(double x, double y)
{
    if (ImageNumberObject* counter = GetCardsLeftCounter()) {
        counter->SetPos(x, y);
        counter->Show();
        counter->Invalidate();
    }
}

void CCardPlayerBoard::UpdateAvatar()
{
    LoadAvatar();
}

void CCardPlayerBoard::HideAvatar()
{
    if (CanvasObject* avatar = GetAvatar()) {
        avatar->Hide();
    }
}

int CCardPlayerBoard::IsAvatarShown()
{
    CanvasObject* avatar = GetAvatar();
    return avatar != nullptr && avatar->IsShown() != 0 ? 1 : 0;
}

// Repaints the chosen parts from the current player record without moving them; each flag counts
// as set when it is not 0.
void CCardPlayerBoard::Refresh(int plate, int avatar)
{
    if (plate != 0) {
        DrawNamePlate();
    }
    if (avatar != 0) {
        LoadAvatar();
    }
}

void CCardPlayerBoard::LoadAvatar()
{
    CGameApp* app = GetApp();
    CanvasObject* avatar = GetAvatar();
    if (app == nullptr || avatar == nullptr || chair_ < 0 || chair_ >= CGameApp::kMaxSeats) {
        return;
    }
    const int character = app->SeatRecord(chair_).character;
    // The old picture is wiped before the character is examined, so a former player's face cannot
    // remain on the canvas.
    avatar->Clear();
    // Characters 0 and 1 get no avatar here. PlaceSign then finds it hidden and uses its fixed
    // spots.
    if (character == 0 || character == 1) {
        avatar->Hide();
        return;
    }
    if (GameFrameLink* frame = app->GetGameFrame()) {
        const std::string picture = frame->GetCharacterImage(character, 3);
        ImageView view;
        // When no picture is found the canvas stays empty, yet it is still shown below, and
        // IsAvatarShown reports 1.
        if (!picture.empty() && GetImage(&view, picture.c_str(), 0)->width > 0) {
            avatar->DrawImage(&view, 0, 0, 0, 0, 0, 0, 1.0);
        }
    }
    const int seats = SeatCount();
    // Avatars on the right side, and the one at the top of a four-seat table, are mirrored. The
    // test must match the seat layout in PlaceBoard.
    const bool facesLeft = (seats == 3 && seat_ == 2) || (seats == 4 && (seat_ == 2 || seat_ == 3));
    DWORD* pixels = avatar->GetPixels();
    const int width = avatar->GetCanvasWidth();
    const int height = avatar->GetCanvasHeight();
    // The mirroring works on the canvas pixels in place. It relies on the Clear and redraw above,
    // since a second pass over the same picture would turn it back.
    if (facesLeft && pixels != nullptr) {
        // Colour and alpha together; the middle column stays.
        for (int y = 0; y < height; ++y) {
            DWORD* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            // Stopping at half the width matters: a full pass would swap each pair twice and undo
            // the mirroring. For a width of 5, columns 0 and 1 trade with 4 and 3.
            for (int x = 0; x < width / 2; ++x) {
                std::swap(row[x], row[width - 1 - x]);
            }
        }
    }
    avatar->Show();
    avatar->Invalidate();
}

void CCardPlayerBoard::PlaceAvatar()
{
    CanvasObject* avatar = GetAvatar();
    if (avatar == nullptr) {
        return;
    }
    ImageView plate;
    GetImage(&plate, kPlayerBoardSmall, 0);
    // The plate's height is the avatar's distance from the table edge, so the avatar starts where
    // the plate ends.
    const int bh = plate.height;
    const RECT rect = CardTableRect();
    const int left = rect.left;
    const int top = rect.top;
    const int width = RectWidth(rect);
    const int height = RectHeight(rect);
    const int w = static_cast<int>(avatar->GetWidth());
    const int h = static_cast<int>(avatar->GetHeight());
    if (seat_ == 0) {
        // With the table's top at 0, a height of 600, a plate of 60 and an avatar 100 high, the
        // centre is 600 - 50 - 60 = 490. The avatar then covers 440 to 540 and the plate the rest.
        avatar->SetPos(left + width / 2, top + height - h / 2 - bh);
    } else if (IsLeftSeat()) {
        // The plate stands on its side here, so its height is what the avatar must clear
        // horizontally.
        avatar->SetPos(left + bh + w / 2, top + height / 2);
    } else if (IsRightSeat()) {
        avatar->SetPos(left + width - w / 2 - bh, top + height / 2);
    } else if (IsTopSeat()) {
        avatar->SetPos(left + width / 2, top + bh + h / 2);
    } else {
        // A seat outside the known layouts goes to the origin, not to the table's corner as the
        // board does.
        avatar->SetPos(0, 0);
    }
    avatar->Invalidate();
}

int CCardPlayerBoard::GetCounterWidth()
{
    ImageNumberObject* counter = GetCardsLeftCounter();
    // Without a counter the size is 0, so layout code can use the result without a test. A
    // fractional width is cut off, not rounded.
    return counter != nullptr ? static_cast<int>(counter->GetWidth()) : 0;
}

int CCardPlayerBoard::GetCounterHeight()
{
    ImageNumberObject* counter = GetCardsLeftCounter();
    return counter != nullptr ? static_cast<int>(counter->GetHeight()) : 0;
}
