/*
 * Builds and drives one seat's board at the card table: the name plate with its marks, and the
 * avatar, place sprite and chat bubble that stand apart from it. CreateBoard makes most parts and
 * stores ids, which the getters resolve on each use; the place sprite and the emoticons are made
 * when first needed. PlaceBoard turns the seat (0 bottom, 1 left, 2 and 3 top, 4 right) into
 * positions, then moves the sign, redraws the plate and moves the place sprite. A shown bubble
 * starts a delayed event that comes back through OnEvent and hides it. Coordinates given to SetPos
 * are centres, not corners.
 */
#include "game/CMrVtPlayerBoard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "cardgame/CardResourceNames.h"
#include "cardgame/CardTableRect.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/render/ImageView.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectTypes.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameFrameLink.h"
#include "framework/shell/ShellResourceNames.h"
#include "game/GameResourceNames.h"
#include "platform/Rect.h"

namespace {

constexpr COLORREF kTransparent = 0xFF00FF;
// COLORREF keeps red in the lowest byte, so this is red 0xF4, green 0xD6 and blue 0x22, a yellow.
constexpr COLORREF kNameColour = 0x22D6F4;
constexpr COLORREF kBubbleTextColour = 0x01CFFB;
constexpr char kBoardName[] = "\xCD\xE6\xBC\xD2\xD0\xD5\xC3\xFB\xB0\xE5%d"; // 玩家姓名板%d
constexpr char kZhang[] = "\xD5\xC5";                                       // 张
constexpr char kDigitPenName[] = "DigitPen";
constexpr int kSettingFaceHeight = 50019;
constexpr int kSettingPlateHeight = 50016;
constexpr int kBombWidth = 80;
constexpr int kBombHeight = 30;
constexpr int kBubbleWidth = 187;
constexpr int kBubbleHeight = 140;
// Between the own bubble and the own turn's clock above which it stands.
constexpr int kBubbleClockGap = 4;
constexpr int kBubbleTextWidth = 155;
constexpr int kBubbleTextHeight = 75;
constexpr double kBubbleZ = 52000;
constexpr int kBubbleFontSize = 15;
// The bubble's line breaks at this x; emoticons are 48 pixels square.
constexpr int kBubbleLineEnd = 160;
constexpr int kEmoticonCell = 48;
// How much of a chat line a bubble lays out.
constexpr std::size_t kBubbleLineBytes = 275;
// The leading '#' is counted: SplitChatLine cuts this many bytes from the line, and
// LayOutEmoticonLine drops the '#' to form the image name.
constexpr std::size_t kEmoticonNameBytes = 5;

// The plate's marks keep their place on the plate while the board moves and turns, lie just above
// it and keep their own shown state while the board hides and shows.
constexpr int kPlatePartLink =
    LinkFlags::kMovement | LinkFlags::kRotation | LinkFlags::kZ | LinkFlags::kInvalidate | LinkFlags::kRestoreShown;

// Taken from the plate's image and not from the canvas, so it holds before the canvas exists and
// does not depend on how the board is turned.
int PlateHeight(SceneObject& scene)
{
    ImageView view;
    return scene.GetImage(&view, kPlayerBoardSmall, 0)->height;
}

std::string RecordName(const GamePlayerRecord& player)
{
    // The length is bounded by the array, so a name that fills it without a terminating zero is
    // still read within its limits.
    return std::string(player.name, strnlen(player.name, sizeof player.name));
}

bool IsEmoticonName(std::string_view text)
{
    if (text.size() < kEmoticonNameBytes) {
        return false;
    }
    for (const char* name : kEmoticonNames) {
        // Compares the first five bytes of the text with the whole table entry, so text after the
        // name does not disturb the match.
        if (text.compare(0, kEmoticonNameBytes, name) == 0) {
            return true;
        }
    }
    return false;
}

bool IsLeadByte(char c)
{
    // In GBK the first byte of a double-byte character has the top bit set: 0xD5 does, 'A' (0x41)
    // does not. Ask this at a character's start only, since a second byte may have the bit set as
    // well.
    return (static_cast<unsigned char>(c) & 0x80) != 0;
}

} // namespace

CMrVtPlayerBoard::CMrVtPlayerBoard() = default;

CMrVtPlayerBoard::~CMrVtPlayerBoard() = default;

CanvasObject* CMrVtPlayerBoard::GetAvatarCanvas()
{
    return FindPart<CanvasObject>(*this, avatarId_);
}

SpriteObject* CMrVtPlayerBoard::GetPlaceSprite()
{
    return FindPart<SpriteObject>(*this, placeId_);
}

SpriteObject* CMrVtPlayerBoard::GetRoleWordSprite()
{
    return FindPart<SpriteObject>(*this, roleWordId_);
}

CanvasObject* CMrVtPlayerBoard::GetBubble()
{
    return FindPart<CanvasObject>(*this, bubbleId_);
}

CanvasObject* CMrVtPlayerBoard::GetBubbleText()
{
    return FindPart<CanvasObject>(*this, bubbleTextId_);
}

CanvasObject* CMrVtPlayerBoard::GetBombCanvas()
{
    return FindPart<CanvasObject>(*this, bombId_);
}

std::vector<SpriteObject*> CMrVtPlayerBoard::GetBubbleEmoticons()
{
    std::vector<SpriteObject*> sprites;
    for (const int id : emoticonIds_) {
        // Ids whose sprite no longer exists are skipped, so the result can be shorter than
        // emoticonIds_.
        if (auto* sprite = FindPart<SpriteObject>(*this, id)) {
            sprites.push_back(sprite);
        }
    }
    return sprites;
}

int CMrVtPlayerBoard::OnEvent(EventRecord* record)
{
    if (record != nullptr && record->code == kEventHideBubble) {
        // The task has just fired, so its id is forgotten first; otherwise HideChatBubble would
        // try to end a task that has already run.
        bubbleTask_ = 0;
        HideChatBubble();
        return 1;
    }
    return CCardPlayerBoard::OnEvent(record);
}

void CMrVtPlayerBoard::HideChatBubble()
{
    // Hiding ahead of time must also stop the pending task, or its event would later hide
    // whichever bubble is showing by then.
    if (bubbleTask_ != 0) {
        EndTask(bubbleTask_);
        bubbleTask_ = 0;
    }
    if (CanvasObject* bubble = GetBubble()) {
        bubble->Hide();
        bubble->Invalidate();
    }
    ClearEmoticons();
}

void CMrVtPlayerBoard::CreateBoard(int seat)
{
    SetSeatIndex(seat);
    ImageView plateImage;
    GetImage(&plateImage, kPlayerBoardSmall, 0);
    CanvasObject* plate = CreateCanvas(plateImage.width, plateImage.height, kTransparent);
    // Without a plate there is nothing to hang the other parts on, so none of them is created.
    if (plate == nullptr) {
        return;
    }
    // Read before the plate is raised to 1000 below. The parts are set 0.1 above this first
    // height, and those linked with kPlatePartLink follow the plate when it rises.
    const double plateZ = plate->GetZ();

    if (CanvasObject* bomb = CreateCanvas(kBombWidth, kBombHeight, kTransparent)) {
        bomb->SetZ(plateZ + 0.1);
        plate->AddChild(bomb, kPlatePartLink);
        bomb->Hide();
        bombId_ = bomb->GetId();
    }
    // Not linked to the plate here: PlaceBoard sets the avatar's position itself, and the avatar
    // stays upright when the plate is turned at the side seats.
    if (CanvasObject* avatar = CreateCanvas(kAvatarWidth, kAvatarHeight, kTransparent)) {
        avatar->SetZ(plateZ + 0.1);
        avatar->SetAngle(0);
        avatar->Hide();
        avatarId_ = avatar->GetId();
    }
    if (CanvasObject* bubble = CreateCanvas(kBubbleWidth, kBubbleHeight, kTransparent)) {
        bubble->SetTopmost();
        bubble->SetZ(kBubbleZ);
        bubble->SetAngle(0);
        bubbleId_ = bubble->GetId();
        if (CanvasObject* text = CreateCanvas(kBubbleTextWidth, kBubbleTextHeight, kTransparent)) {
            // Sharing the bubble's centre leaves the text an even margin: (187 - 155) / 2 is 16
            // pixels on the left and on the right. The link then keeps it there when
            // PlaceChatBubble moves the bubble.
            text->SetPos(bubble->GetX(), bubble->GetY());
            text->SetZ(bubble->GetZ() + 0.1);
            bubble->AddChild(text, LinkFlags::kDecoration);
            bubbleTextId_ = text->GetId();
        }
        bubble->Hide();
    }

    // AddObject takes ownership of the counter; the raw pointer kept here is a borrowed one for
    // setting it up.
    auto counter = std::make_unique<ImageNumberObject>();
    ImageNumberObject* rawCounter = counter.get();
    AddObject(std::move(counter));
    if (rawCounter->IsRegistered()) {
        rawCounter->CreateFromImage(kDigitRestCard, 4);
        // The suffix is a character and not a digit, so it needs a glyph image of its own: a count
        // of 12 is drawn as its two digits followed by this glyph.
        rawCounter->AddGlyphs(kZhang, kWordZhang);
        rawCounter->SetSuffix(kZhang);
        rawCounter->SetZ(plateZ + 0.1);
        rawCounter->Hide();
    }

    ImageView view;
    GetImage(&view, kRoleWordUnknown, 0);
    if (SpriteObject* word = CreateSprite(&view)) {
        word->SetPos(plate->GetLeft() + 10, plate->GetY());
        word->SetZ(plateZ + 0.1);
        plate->AddChild(word, kPlatePartLink);
        word->Hide();
        roleWordId_ = word->GetId();
    }

    GetImage(&view, kAnimationAutoPlay, 0);
    SpriteObject* mark = CreateSprite(&view);
    if (mark != nullptr) {
        // The offsets are meant for a plate lying flat, as it does at this point; the movement and
        // rotation links carry the mark along when PlaceBoard moves and turns the board.
        if (seat == 0) {
            mark->SetPos(plate->GetLeft() - 50, plate->GetY());
        } else if (seat == 1 || seat == 4) {
            mark->SetPos(plate->GetLeft() + 10, plate->GetY() - 40);
        } else {
            mark->SetPos(plate->GetLeft() + 10, plate->GetY() + 40);
        }
        mark->SetZ(plateZ + 0.1);
        plate->AddChild(mark, kPlatePartLink);
        mark->Hide();
    }

    plate->SetTopmost();
    plate->SetZ(1000);
    plate->SetTextColour(0xFFFFFF, 1.0);
    SetMainElement(plate, LinkFlags::kDecoration);
    AdoptParts(plate, mark, rawCounter->IsRegistered() ? rawCounter : nullptr);
    SetName(FormatText(kBoardName, seat).c_str());
}

void CMrVtPlayerBoard::SetChair(int chair)
{
    // A chair of -1 changes nothing here; emptying the board is ClearChair's work.
    if (chair == -1) {
        return;
    }
    // The flag selects the plate's background in DrawNamePlate. It is cleared ahead of the base
    // call, so a redraw made there would not show the previous player's background.
    royal_ = 0;
    CCardPlayerBoard::SetChair(chair);
}

void CMrVtPlayerBoard::ClearChair()
{
    HidePlace();
    royal_ = 0;
    CCardPlayerBoard::ClearChair();
    Invalidate();
    HideBomb();
}

void CMrVtPlayerBoard::ResetState()
{
    // DrawNamePlate passes this flag on to SetRoleWord, so the next redraw hides the role word.
    // Clearing it first covers a redraw made during the base's reset as well.
    roleShown_ = 0;
    CCardPlayerBoard::ResetState();
    HideReady();
    HidePlace();
    HideBomb();
}

void CMrVtPlayerBoard::HideBomb()
{
    if (CanvasObject* bomb = GetBombCanvas()) {
        bomb->Hide();
        bomb->Invalidate();
    }
}

void CMrVtPlayerBoard::DrawNamePlate()
{
    CanvasObject* plate = GetNamePlate();
    CGameApp* app = GetApp();
    const int chair = GetChair();
    // The chair indexes the seat records, so it must lie in 0 to kMaxSeats - 1. On any failed test
    // the plate keeps its last drawing.
    if (chair < 0 || chair >= CGameApp::kMaxSeats || plate == nullptr || app == nullptr) {
        return;
    }
    const GamePlayerRecord& player = app->SeatRecord(chair);
    const int bh = PlateHeight(*this);
    plate->Clear();
    ImageView background;
    // Two flags make one frame number: 0 plain, 1 hovered, 2 royal, 3 royal and hovered.
    GetImage(&background, kPlayerBoardSmall, (IsHovered() != 0 ? 1 : 0) + (royal_ != 0 ? 2 : 0));
    plate->DrawImage(&background, 0, 0, 0, 0, 0, 0, 1.0);
    if (GameFrameLink* frame = app->GetGameFrame()) {
        const std::string picture = frame->GetCharacterImage(player.character, 1);
        ImageView face;
        // A width of 0 is taken as no usable image; the face is then left out while the name is
        // still drawn.
        if (!picture.empty() && GetImage(&face, picture.c_str(), 0)->width > 0) {
            plate->DrawImage(&face, 35, bh - 33, -1, -1, 0, 0, 1.0);
        }
    }
    plate->SetTextColour(kNameColour, 1.0);
    const int cx = plate->GetCanvasWidth() / 2;
    // The anchor is measured from the plate's left edge: a plate 200 wide gives 100 + 56 = 156.
    // ShowBombCount reads it back to put the bomb count beside the name.
    SetNameAnchor(cx + 56);
    plate->SetFont(14, 400, kSongTi);
    plate->DrawTextCentred(cx, plate->GetCanvasHeight() / 2, RecordName(player).c_str());
    plate->Invalidate();
    // Passes the stored values back in, so the role word's image and visibility are brought into
    // line at each redraw.
    SetRoleWord(roleShown_, role_);
}

void CMrVtPlayerBoard::SetRoleWord(int shown, int role)
{
    roleShown_ = shown;
    role_ = role;
    SpriteObject* word = GetRoleWordSprite();
    if (word == nullptr) {
        return;
    }
    if (shown != 0) {
        const char* image = role == kRoleEmperor ? kRoleWordEmperor
                            : role == kRoleGuard ? kRoleWordGuard
                            : role == kRoleRebel ? kRoleWordRebel
                                                 : kRoleWordUnknown;
        ImageView view;
        GetImage(&view, image, 0);
        word->SetImage(&view, true);
        // A role below 1 stays hidden even when shown is set. A role of 1 or more that matches
        // none of the three names above appears with the unknown word.
        if (role >= 1) {
            word->Show();
        } else {
            word->Hide();
        }
    } else {
        word->Hide();
    }
    word->Invalidate();
}

void CMrVtPlayerBoard::PlaceBoard()
{
    const RECT rect = CardTableRect();
    const int l = rect.left;
    const int t = rect.top;
    const int w = RectWidth(rect);
    const int h = RectHeight(rect);
    // Half the plate's height, the distance from the table's edge to the plate's centre. On a
    // table 1000 by 700 with a plate 40 high, seat 0 stands at (500, 680) and its lower edge
    // touches 700; an avatar 100 high goes to 700 - 40 - 50 = 610.
    const int b = PlateHeight(*this) / 2;
    CanvasObject* avatar = GetAvatarCanvas();
    const double aw = avatar != nullptr ? avatar->GetWidth() : kAvatarWidth;
    const double ah = avatar != nullptr ? avatar->GetHeight() : kAvatarHeight;
    // Laid flat first, because seats 0, 2 and 3 set no angle of their own and would otherwise keep
    // the one from an earlier seat.
    SetAngle(0);
    double ax = 0;
    double ay = 0;
    switch (GetSeat()) {
    case 0:
        SetPos(l + w / 2, t + h - b);
        ax = l + w / 2;
        ay = t + h - 2 * b - ah / 2;
        break;
    case 1:
        SetPos(l + b - 1, t + h / 2 + 5);
        // A quarter turn makes the plate's height its extent across the table, which is why the
        // side seats use b for x.
        SetAngle(270);
        ax = l + 2 * b - 1 + aw / 2;
        ay = t + h / 2 + 5;
        break;
    case 2:
    case 3: {
        // The two upper seats stand a sixth of the width to either side of the middle: a width of
        // 960 puts them at 320 and 640.
        const int x = GetSeat() == 2 ? l + w / 2 - w / 6 : l + w / 2 + w / 6;
        SetPos(x, t + b + 1);
        ax = x;
        ay = t + 2 * b + 1 + ah / 2;
        break;
    }
    case 4:
        SetPos(l + w - b, t + h / 2 + 5);
        SetAngle(90);
        ax = l + w - 2 * b - aw / 2;
        ay = t + h / 2 + 5;
        break;
    default:
        SetPos(l, t);
        break;
    }
    if (avatar != nullptr) {
        avatar->SetPos(ax, ay);
        avatar->Invalidate();
    }
    Invalidate();
    // The followers come last, once seat, angle and avatar are settled. DrawNamePlate may return
    // early for an empty chair, but the place sprite is still moved after it.
    PlaceSign();
    DrawNamePlate();
    PlacePlace();
}

void CMrVtPlayerBoard::PlaceSign()
{
    SpriteObject* sign = GetSign();
    if (sign == nullptr) {
        return;
    }
    const RECT rect = CardTableRect();
    const int l = rect.left;
    const int t = rect.top;
    const int w = RectWidth(rect);
    const int h = RectHeight(rect);
    const int bh = PlateHeight(*this);
    // Distance from the table's edge for a sign without an avatar: a face height setting of 132 or
    // more gives 222, a smaller one 200.
    const int d = GetIntSetting(kSettingFaceHeight) >= 132 ? 222 : 200;
    const int s = GetIntSetting(kSettingFaceHeight) + GetIntSetting(kSettingPlateHeight);
    const int topY = w <= 800 ? t + d - 40 : t + d - 10;
    // A shown avatar occupies the sign's usual place, so the sign moves 127 pixels sideways from
    // the seat's column. Showing or hiding the avatar does not move the sign by itself; PlaceSign
    // has to run again.
    const bool avatar = IsAvatarShown() != 0;
    POINT at{l, t};
    switch (GetSeat()) {
    case 0:
        at = avatar ? POINT{l + w / 2 + 127, t + h - bh - 135} : POINT{l + w / 2, t + h - d};
        break;
    case 1:
        at = avatar ? POINT{l + w / 2 - w / 6 - 127, t + h / 2} : POINT{l + d, t + h / 2};
        break;
    case 2:
        // Without an avatar the upper seats' sign uses the same point as GetThrowAnchor: with s =
        // 150 it lies 180 below the table's top.
        at = avatar ? POINT{l + w / 2 - w / 6 - 127, topY} : POINT{l + w / 2 - w / 6, t + s + 30};
        break;
    case 3:
        at = avatar ? POINT{l + w / 2 + w / 6 + 127, topY} : POINT{l + w / 2 + w / 6, t + s + 30};
        break;
    case 4:
        at = avatar ? POINT{l + w / 2 + w / 6 + 127, t + h / 2} : POINT{l + w - d, t + h / 2};
        break;
    default:
        break;
    }
    sign->SetPos(at.x, at.y);
    sign->Invalidate();
}

void CMrVtPlayerBoard::GetThrowAnchor(POINT* out, int mode)
{
    if (out == nullptr) {
        return;
    }
    const RECT rect = CardTableRect();
    const int l = rect.left;
    const int t = rect.top;
    const int w = RectWidth(rect);
    const int h = RectHeight(rect);
    const int s = GetIntSetting(kSettingFaceHeight) + GetIntSetting(kSettingPlateHeight);
    CGameApp* app = GetApp();
    switch (GetSeat()) {
    case 0:
        // An onlooker gets seat 0's throws in the middle; a player gets them further left, by 80
        // in mode 1 and by 200 otherwise. A table 1000 wide gives 500, 420 and 300.
        if (app != nullptr && app->IsLookOn() != 0) {
            *out = {l + w / 2, t + h - s - 48};
        } else {
            *out = {mode == 1 ? l + w / 2 - 80 : l + w / 2 - 200, t + h - s - 48};
        }
        break;
    case 1:
        *out = {l + s + 30, t + h / 2 + 5};
        break;
    case 2:
        *out = {l + w / 2 - w / 6, t + s + 30};
        break;
    case 3:
        *out = {l + w / 2 + w / 6, t + s + 30};
        break;
    case 4:
        *out = {l + w - s - 30, t + h / 2 + 5};
        break;
    default:
        *out = {l, t};
        break;
    }
}

int CMrVtPlayerBoard::RankValueOfChair()
{
    CGameApp* app = GetApp();
    // -1 stands for no application or no chair; ShowAutoPlay hides the mark for any negative
    // value.
    return app != nullptr && GetChair() >= 0 ? app->GetMatchSeatValue(GetChair()) : -1;
}

void CMrVtPlayerBoard::ShowAutoPlay(int on)
{
    SpriteObject* mark = GetStatusMark();
    if (mark == nullptr) {
        return;
    }
    // One sprite serves as auto-play, offline and rank mark. Its running blink must end before the
    // image changes, or the blink would go on under the new image.
    EndObjectTasks(mark->GetId());
    ImageView view;
    if (on != 0) {
        GetImage(&view, kAnimationAutoPlay, 0);
        mark->SetImage(&view, true);
        mark->Show();
        mark->Invalidate();
        AddBlinkTask(mark, 0.1, 3, 140, 1.0, 0.3, nullptr);
        return;
    }
    // An ended blink may leave the sprite partly transparent, so full opacity is restored before
    // the rank is shown.
    mark->SetAlpha(1.0);
    const int rank = RankValueOfChair();
    if (rank < 0) {
        mark->Hide();
        return;
    }
    GetImage(&view, kBitDuan, rank);
    mark->SetImage(&view, true);
    mark->Show();
}

void CMrVtPlayerBoard::ShowOffline(int on)
{
    // Recorded before the mark is looked up, so the state is kept even on a board without a mark.
    SetOfflineFlag(on);
    SpriteObject* mark = GetStatusMark();
    if (mark == nullptr) {
        return;
    }
    if (on == 0) {
        // Leaving the offline state reuses the auto-play switch-off: it ends the blink and shows
        // the rank again, or hides the mark when there is none.
        ShowAutoPlay(0);
        return;
    }
    EndObjectTasks(mark->GetId());
    ImageView view;
    GetImage(&view, kAnimationOffline, 0);
    mark->SetImage(&view, true);
    mark->Show();
    mark->Invalidate();
    AddBlinkTask(mark, 0.1, 3, 140, 1.0, 0.3, nullptr);
}

void CMrVtPlayerBoard::UpdateAvatar()
{
    CGameApp* app = GetApp();
    CanvasObject* avatar = GetAvatarCanvas();
    const int chair = GetChair();
    if (app == nullptr || avatar == nullptr || chair < 0 || chair >= CGameApp::kMaxSeats) {
        return;
    }
    const int character = app->SeatRecord(chair).character;
    GameFrameLink* frame = app->GetGameFrame();
    // Characters 0 and 1 have no avatar drawn here. The return comes before Clear, so the canvas
    // keeps its picture and its shown state.
    if (character == 0 || character == 1 || frame == nullptr) {
        return;
    }
    avatar->Clear();
    const std::string picture = frame->GetCharacterImage(character, 3);
    ImageView view;
    if (!picture.empty() && GetImage(&view, picture.c_str(), 0)->width > 0) {
        avatar->DrawImage(&view, 0, 0, kAvatarWidth, kAvatarHeight, 0, 0, 1.0);
    }
    // Runs even when no picture was found: the cleared canvas then counts as shown, and PlaceSign
    // makes room for it.
    avatar->Show();
    avatar->Invalidate();
}

void CMrVtPlayerBoard::HideAvatar()
{
    if (CanvasObject* avatar = GetAvatarCanvas()) {
        avatar->Hide();
        avatar->Invalidate();
    }
}

int CMrVtPlayerBoard::IsAvatarShown()
{
    CanvasObject* avatar = GetAvatarCanvas();
    return avatar != nullptr && avatar->IsShown() != 0 ? 1 : 0;
}

void CMrVtPlayerBoard::ShowPlace(int place)
{
    if (place < 1 || place > 5) {
        return;
    }
    SpriteObject* sprite = GetPlaceSprite();
    ImageView view;
    // Places count from 1 and images from 0, so place 1 takes image 0 and place 5 image 4.
    GetImage(&view, kPlace, place - 1);
    // The sprite is created at the first call and reused later, with just its image exchanged.
    if (sprite == nullptr) {
        sprite = CreateSprite(&view);
        if (sprite == nullptr) {
            return;
        }
        sprite->SetTopmost();
        sprite->SetZ(10000);
        placeId_ = sprite->GetId();
    } else {
        sprite->SetImage(&view, true);
    }
    // PlacePlace finds the sprite through placeId_, so a new sprite's id must be stored before
    // this call.
    PlacePlace();
    sprite->Show();
    sprite->Invalidate();
}

void CMrVtPlayerBoard::PlacePlace()
{
    SpriteObject* sprite = GetPlaceSprite();
    // PlaceBoard calls this on every layout, also before ShowPlace has made a sprite; there is
    // nothing to move then.
    if (sprite == nullptr) {
        return;
    }
    const RECT rect = CardTableRect();
    const int l = rect.left;
    const int t = rect.top;
    const int w = RectWidth(rect);
    const int h = RectHeight(rect);
    switch (GetSeat()) {
    case 0:
        sprite->SetPos(l + w / 2, t + h - 100);
        break;
    case 1:
        sprite->SetPos(l + 135, t + h / 2 - 4);
        break;
    case 2:
        sprite->SetPos(l + w / 2 - w / 6, t + 100);
        break;
    case 3:
        sprite->SetPos(l + w / 2 + w / 6, t + 100);
        break;
    case 4:
        sprite->SetPos(l + w - 135, t + h / 2 - 4);
        break;
    default:
        break;
    }
    sprite->Invalidate();
}

void CMrVtPlayerBoard::HidePlace()
{
    if (SpriteObject* sprite = GetPlaceSprite()) {
        sprite->Hide();
        sprite->Invalidate();
    }
}

void CMrVtPlayerBoard::ShowBombCount(int count)
{
    CanvasObject* bomb = GetBombCanvas();
    if (bomb == nullptr) {
        return;
    }
    // A count of zero or less hides the canvas and leaves its old drawing, which the next positive
    // count clears first.
    if (count <= 0) {
        HideBomb();
        return;
    }
    bomb->Clear();
    ImageView icon;
    GetImage(&icon, kBombIcon, 0);
    bomb->DrawImage(&icon, 0, 0, 36, 25, 0, 0, 1.0);
    // The digits come from a shared pen object found by name; without it the icon appears alone.
    // They start at x 38, just past the icon's 36 pixels.
    if (auto* pen = dynamic_cast<ImageTextObject*>(FindObject(kDigitPenName))) {
        pen->DrawGlyphs(bomb, 38, 6, FormatText("%d", count).c_str(), 0x1);
    }
    // The count is a part of the plate: placed beside the name on the plate laid flat, it turns
    // with the plate when the plate turns back, so that at the side seats it stays on the plate's
    // line instead of standing off the table or on the seat's cards.
    const RECT rect = CardTableRect();
    const double angle = GetAngle();
    SetAngle(0);
    // GetLeft is meaningful as the plate's edge only while the board lies flat. With left 400,
    // anchor 156 and a table 1000 wide, the centre is 400 + 156 + 10 + 40 + 10 = 616, so the 80
    // pixel canvas starts at 576.
    double x = GetLeft() + GetNameAnchor() + 10 + bomb->GetWidth() / 2;
    x += RectWidth(rect) < 800 ? -5 : 10;
    bomb->SetPos(x, GetY());
    SetAngle(angle);
    bomb->Show();
    bomb->Invalidate();
}

bool CMrVtPlayerBoard::HasEmoticon(std::string_view text)
{
    // SplitChatLine recognises a name at a '#' alone, so a line without one skips the search
    // through the table.
    if (text.find('#') == std::string_view::npos) {
        return false;
    }
    for (const char* name : kEmoticonNames) {
        if (text.find(name) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

std::vector<CMrVtPlayerBoard::ChatToken> CMrVtPlayerBoard::SplitChatLine(std::string_view text)
{
    std::vector<ChatToken> tokens;
    while (!text.empty()) {
        if (text.front() == '#' && IsEmoticonName(text)) {
            tokens.push_back({true, std::string(text.substr(0, kEmoticonNameBytes))});
            text.remove_prefix(kEmoticonNameBytes);
            continue;
        }
        // Up to the next '#' after the first byte; a '#' that starts no name stays text.
        const std::size_t next = text.find('#', 1);
        // Searching from index 1 takes at least one byte each round, so the loop ends. The byte
        // 0x23 lies below GBK's second bytes, which start at 0x40, so the cut cannot fall inside a
        // double-byte character.
        const std::size_t length = next == std::string_view::npos ? text.size() : next;
        // Joins a stray '#' to the text before it: "a#b#c" without a known name ends as one token
        // and not three.
        if (!tokens.empty() && !tokens.back().emoticon) {
            tokens.back().text.append(text.substr(0, length));
        } else {
            tokens.push_back({false, std::string(text.substr(0, length))});
        }
        text.remove_prefix(length);
    }
    return tokens;
}

void CMrVtPlayerBoard::ClearEmoticons()
{
    for (const int id : emoticonIds_) {
        // A sprite may already be gone, so each id is looked up before deletion; the list is
        // emptied either way.
        if (BaseObject* sprite = GetObject(id)) {
            DeleteObject(sprite, TRUE);
        }
    }
    emoticonIds_.clear();
}

void CMrVtPlayerBoard::ShowChatBubble(const std::string& text)
{
    CanvasObject* bubble = GetBubble();
    CanvasObject* canvas = GetBubbleText();
    if (bubble == nullptr || canvas == nullptr) {
        return;
    }
    // The previous line is removed completely first: its emoticons are separate sprites that Clear
    // would not erase, and its pending task would hide the new bubble too early.
    bubble->Hide();
    ClearEmoticons();
    if (bubbleTask_ != 0) {
        EndTask(bubbleTask_);
        bubbleTask_ = 0;
    }
    bubble->Clear();
    const int seat = GetSeat();
    // Seat 1 takes frame 3, seat 2 frame 4 and seat 3 frame 1; seats 0 and 4 share frame 0.
    const int frame = seat == 1 ? 3 : seat == 2 ? 4 : seat == 3 ? 1 : 0;
    ImageView image;
    GetImage(&image, kChatBubble, frame);
    // Centres frames of different sizes in the fixed canvas: an image 167 wide starts at (187 -
    // 167) / 2 = 10.
    bubble->DrawImage(&image, (kBubbleWidth - image.width) / 2, (kBubbleHeight - image.height) / 2, -1, -1, 0, 0, 1.0);

    // Place first, so that the emoticons are laid out where the text canvas stands.
    PlaceChatBubble();
    canvas->Clear();
    canvas->SetTextColour(kBubbleTextColour, 1.0);
    canvas->SetFont(kBubbleFontSize, 400, kSongTi);
    const std::string line = text.substr(0, kBubbleLineBytes);
    if (HasEmoticon(line)) {
        LayOutEmoticonLine(line);
    } else {
        // Plain text is drawn in one call, 25 pixels lower at the two upper seats.
        canvas->DrawText(0, seat == 2 || seat == 3 ? 25 : 0, line.c_str());
    }
    bubble->Show();
    bubble->Invalidate();
    canvas->Invalidate();
    // The event is addressed to this board, so after kBubbleMs it arrives in OnEvent. The task's
    // id is kept so that a newer line or an early hide can end it.
    const EventRecord hide{GetId(), kEventHideBubble, 0, 0};
    bubbleTask_ = AddDelayTask(kBubbleMs, &hide);
}

void CMrVtPlayerBoard::LayOutEmoticonLine(const std::string& text)
{
    CanvasObject* canvas = GetBubbleText();
    if (canvas == nullptr) {
        return;
    }
    // The canvas's font has a fixed advance: a double-byte character is the size wide, a
    // single-byte one half of it.
    const int wide = kBubbleFontSize;
    // Whole-pixel division: 15 / 2 is 7, so two single-byte characters advance 14 and one
    // double-byte character 15.
    const int narrow = kBubbleFontSize / 2;
    int x = 0;
    int y = 0;
    for (const ChatToken& token : SplitChatLine(text)) {
        if (token.emoticon) {
            const std::string image = kEmoticonPrefix + token.text.substr(1);
            ImageView view;
            // An emoticon without an image is skipped before x moves, so it leaves no gap.
            if (GetImage(&view, image.c_str(), 0)->width <= 0) {
                continue;
            }
            // Three emoticons in a row reach 144; a fourth would end at 192, past 160, and starts
            // the next row. Text wraps by the same 48 pixels, so mixed rows stay aligned.
            if (x + kEmoticonCell > kBubbleLineEnd) {
                x = 0;
                y += kEmoticonCell;
            }
            // Drops emoticons that would fall below the canvas. With a height of 75, rows at y 0
            // and 48 pass (14 and 62) and the row at 96 does not. x still advances, so what
            // follows keeps its layout.
            if (canvas->GetTop() + y + 14 < canvas->GetBottom()) {
                if (SpriteObject* sprite = CreateSprite(&view)) {
                    sprite->SetPos(canvas->GetLeft() + x + 24, canvas->GetTop() + y - 10);
                    sprite->SetZ(canvas->GetZ());
                    canvas->AddChild(sprite, 0x1900A2);
                    AddFrameTask(sprite, 0, -1, 0, 0, nullptr);
                    // Remembered so that ClearEmoticons can delete the sprite when the bubble is
                    // hidden or replaced.
                    emoticonIds_.push_back(sprite->GetId());
                }
            }
            x += kEmoticonCell;
            continue;
        }
        const std::string& run = token.text;
        for (std::size_t i = 0; i < run.size();) {
            // A lead byte at the very end of a run has no partner and is taken as a single byte,
            // so i does not pass the run's end.
            const bool doubleByte = IsLeadByte(run[i]) && i + 1 < run.size();
            const std::size_t length = doubleByte ? 2 : 1;
            const int width = doubleByte ? wide : narrow;
            // Ten double-byte characters reach 150; the eleventh would end at 165 and wraps.
            // Testing whole characters keeps their two bytes on one row.
            if (x + width > kBubbleLineEnd) {
                x = 0;
                y += kEmoticonCell;
            }
            canvas->DrawText(x, y, run.substr(i, length).c_str());
            x += width;
            i += length;
        }
    }
}

void CMrVtPlayerBoard::PlaceChatBubble()
{
    CanvasObject* bubble = GetBubble();
    if (bubble == nullptr) {
        return;
    }
    const RECT rect = CardTableRect();
    const int l = rect.left;
    const int t = rect.top;
    const int w = RectWidth(rect);
    const int h = RectHeight(rect);
    const int bh = PlateHeight(*this);
    const int bw = kBubbleWidth;
    const int bb = kBubbleHeight;
    const bool tall = h >= 800;
    switch (GetSeat()) {
    case 0: {
        const int x = l + w / 2 - 250;
        int y = t + h - bh - bb / 2 - 150;
        // While the player follows a throw his clock stands at his throw place, which a tall table's
        // bubble would cover: the bubble then keeps above the clock's top.
        POINT clock{};
        GetThrowAnchor(&clock, 0);
        ImageView digits;
        GetImage(&digits, kDigitClock, 0);
        // The bubble gives way only when it is close to the clock horizontally. For a player the
        // two centres are 50 apart, so it does; for an onlooker the clock stands 250 away.
        if (std::abs(clock.x - x) < bw / 2 + digits.width) {
            // With the clock's centre at 500 and digits 30 high, the limit is 500 - 15 - 4 - 70 =
            // 411. The bubble's lower edge is then at 481, four pixels above the clock's top at
            // 485.
            y = std::min(y, clock.y - digits.height / 2 - kBubbleClockGap - (bb + 1) / 2);
        }
        bubble->SetPos(x, y);
        break;
    }
    case 1:
        // A table 800 or more high pushes the bubble further from the plate. With a plate 40 high,
        // a low table gives 40 + 93 + 90 = 223 from the left edge and a tall one 263.
        bubble->SetPos(l + bh + bw / 2 + (tall ? 130 : 90), t + h / 2 - 95);
        break;
    case 2:
        bubble->SetPos(l + w / 2 - w / 6 - (tall ? 200 : 160), t + bh + bb / 2 + 28);
        break;
    case 3:
        bubble->SetPos(l + w / 2 + w / 6 + (tall ? 200 : 160), t + bh + bb / 2 + 28);
        break;
    case 4:
        bubble->SetPos(l + w - bh - bw / 2 - (tall ? 130 : 90), t + h / 2 - 90);
        break;
    default:
        break;
    }
    bubble->Invalidate();
}
