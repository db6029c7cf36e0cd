// CCardMainView: card viewing between a looker-on and the watched player, the game information and
// result boxes and the avatar canvas.
#include <cstring>
#include <memory>
#include <utility>

#include "cardgame/CCardApp.h"
#include "cardgame/CCardConnection.h"
#include "cardgame/CCardMainView.h"
#include "cardgame/CCardPlayerBoard.h"
#include "cardgame/CCardSprite.h"
#include "cardgame/CardResourceNames.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ControlResourceNames.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/core/EventCodes.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameData.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameFrameLink.h"
#include "framework/panel/LookOnRequestBox.h"

// --- Card viewing ---

void CCardMainView::OnAskCardView()
{
    CGameApp* app = ::GetApp();
    CGameData* data = GameData();
    // Only a looker-on at a running game may ask. In the other cases the press is dropped without
    // sound or chat line.
    if (app == nullptr || IsLookingOn() == 0 || app->IsFlag13Bit3() != 0 || data == nullptr ||
        data->IsGameRunning() == 0) {
        return;
    }
    // The result of sending is ignored, and the button is disabled and the chat line posted even
    // without a connection.
    if (CCardConnection* connection = Connection()) {
        (void)connection->AskCardView();
    }
    PlaySoundNamed(kSndHitButton);
    if (ButtonObject* ask = GetAskCardViewButton()) {
        ask->EnableAndNotify(false);
        // Tasks pending for the button are ended before the new one is queued, so an earlier
        // enable event cannot cut the new wait short. In the reverse order the new task could be
        // ended as well.
        EndObjectTasks(ask->GetId());
        // The button may be pressed again after 15 seconds.
        const EventRecord enable{ask->GetId(), VELORIN_EVENT_ENABLED, 0, 0};
        AddDelayTask(15000, &enable);
    }
    // " <c=%d>请求%s给我看牌\r\n"
    app->PostChatText(FormatText(" <c=%d>\xc7\xeb\xc7\xf3%s\xb8\xf8\xce\xd2\xbf\xb4\xc5\xc6\r\n", 2906200,
                                 app->GetSeatDisplayName(app->GetSeatNo()).c_str()));
}

// Puts the request before the watched player in a box. Nothing is answered here: the choice comes
// back later as an event to this view. A request from a user who cannot be found is ignored.
void CCardMainView::OnCardViewAsked(const CardViewAsk& ask)
{
    CGameApp* app = ::GetApp();
    GamePlayerRecord* asker = app != nullptr ? app->FindPlayer(ask.nUserID) : nullptr;
    if (asker == nullptr) {
        return;
    }
    auto owned = std::make_unique<LookOnRequestBox>();
    // The plain pointer is taken before the move, because the unique_ptr is empty once AddObject
    // has received the box.
    LookOnRequestBox* box = owned.get();
    AddObject(std::move(owned));
    if (!box->IsRegistered()) {
        return;
    }
    // Both events carry the asker's user id, then 1 for yes or 0 for no, the same pair that
    // AnswerCardView takes.
    const EventRecord allow{GetId(), kEventAnswerCardView, asker->userId, 1};
    const EventRecord deny{GetId(), kEventAnswerCardView, asker->userId, 0};
    std::string picture;
    if (GameFrameLink* frame = app->GetGameFrame()) {
        picture = frame->GetCharacterImage(asker->character, 1);
    }
    // The name may fill its whole array with no terminating zero, so strnlen limits the read to
    // the array size.
    const std::string name(asker->name, strnlen(asker->name, sizeof asker->name));
    box->Setup(name.c_str(), picture.c_str(), &allow, &deny);
    box->SetDraggable(true);
    box->SetZ(90000);
    PlaySoundNamed("SndHi");
    if (GameFrameLink* frame = app->GetGameFrame()) {
        frame->PopUpBox(box);
    }
}

// Sends the answer, then builds the matching reply and passes it to OnCardViewReply, so the
// answering player sees the same chat line as for a received reply.
void CCardMainView::AnswerCardView(std::int32_t asker, int allow)
{
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return;
    }
    if (app->GetConnection() != nullptr) {
        (void)app->GetConnection()->Send229560(asker, allow);
    }
    CardViewReply reply;
    reply.nUserID = app->GetUserId();
    reply.nRoomID = app->GetRoomId();
    reply.nTableNO = app->GetTableId();
    reply.nChairNO = app->GetSeatNo();
    reply.nAskerID = asker;
    reply.nAllow = allow;
    OnCardViewReply(reply);
}

// Posts the chat line for any reply, then turns the watched hand face down again if this user's
// own request was refused.
void CCardMainView::OnCardViewReply(const CardViewReply& reply)
{
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return;
    }
    // " <c=%d>%s%s%s看牌 \r\n"
    app->PostChatText(FormatText(
        " <c=%d>%s%s%s\xbf\xb4\xc5\xc6 \r\n", 2906200, app->GetPlayerName(reply.nUserID).c_str(),
        // 允许 禁止
        reply.nAllow != 0 ? "\xd4\xca\xd0\xed" : "\xbd\xfb\xd6\xb9", app->GetPlayerName(reply.nAskerID).c_str()));
    // All three must hold: this user is looking on, watches the chair that answered, and is the
    // one who asked. Replies to other lookers-on stop at the chat line.
    const bool asked = IsLookingOn() != 0 && app->GetSeatNo() == reply.nChairNO && app->GetUserId() == reply.nAskerID;
    if (!asked || reply.nAllow != 0 || IsWatchedHandShown() == 0) {
        return;
    }
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        // Only known, face-up cards still in that player's hand are turned; cards in another state
        // stay as they are.
        if (sprite != nullptr && sprite->GetChair() == reply.nChairNO &&
            sprite->GetCardState() == CCardSprite::kStateInHand && sprite->IsFaceUp() && sprite->GetCardId() >= 0) {
            sprite->SetFaceUp(false);
            // A negative id marks an unknown card. Face and id are both changed before Refresh,
            // and afterwards IsWatchedHandShown no longer counts this sprite.
            sprite->SetCardId(-1);
            sprite->Refresh();
        }
    }
}

int CCardMainView::IsWatchedHandShown()
{
    CGameApp* app = ::GetApp();
    if (app == nullptr || IsLookingOn() == 0) {
        return 0;
    }
    // For a looker-on the seat number is the chair being watched.
    const int watched = app->GetSeatNo();
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        // One matching card is enough. The id must lie below the sprite count: with 10 card
        // sprites, ids 0 to 9 pass while -1 and 10 do not.
        if (sprite != nullptr && sprite->GetChair() == watched && sprite->GetCardState() == CCardSprite::kStateInHand &&
            sprite->IsFaceUp() && sprite->GetCardId() >= 0 && sprite->GetCardId() < GetCardSpriteCount()) {
            return 1;
        }
    }
    return 0;
}

// --- Boxes ---

void CCardMainView::ShowGameInfoBox()
{
    CGameApp* app = ::GetApp();
    CGameData* data = GameData();
    CanvasObject* box = GetInfoBox();
    // The background is fetched first because its size sets both the size of the canvas and its
    // position.
    ImageView background;
    GetImage(&background, kGameInfoBox, 0);
    // The canvas and its number object are made once and kept by id; later calls only redraw them.
    if (box == nullptr) {
        box = CreateCanvas(background.width, background.height, 0xFF00FF);
        if (box == nullptr) {
            return;
        }
        box->SetTopmost();
        infoBoxId_ = box->GetId();
        auto owned = std::make_unique<ImageNumberObject>();
        ImageNumberObject* score = owned.get();
        AddObject(std::move(owned));
        if (score->IsRegistered()) {
            score->CreateFromImage(kDigitPen, 0x1);
            // Adding the unit as a glyph lets DrawGlyphs write number and unit from one string.
            score->AddGlyphs("\xb7\xd6", kStrFen); // 分
            // The number object stays hidden, since it serves only as a pen for drawing into the
            // box. If it was not registered, its id is not stored and the score text is left out.
            score->Hide();
            infoScoreId_ = score->GetId();
        }
    }
    box->Clear();
    box->DrawImage(&background, 0, 0, 0, 0, 0, 0, 1.0);
    ImageView piece;
    box->DrawImage(GetImage(&piece, kStrBaseScore, 0), 10, 10, -1, -1, 0, 0, 1.0);
    if (auto* score = FindPart<ImageNumberObject>(*this, infoScoreId_)) {
        const int base = data != nullptr ? data->GetBaseScore() : 0;
        // %d分
        score->DrawGlyphs(box, 80, 10, FormatText("%d\xb7\xd6", base).c_str(), 0x1);
    }
    box->DrawImage(GetImage(&piece, kStrFanPai, 0), 10, 40, -1, -1, 0, 0, 1.0);
    box->DrawImage(GetImage(&piece, kCardCorner, 0), 85, 40, -1, -1, 0, 0, 1.0);
    RECT rect{};
    GetRect(&rect);
    // The position is the centre of the box, so half its size is added to leave a margin of 10 at
    // the left and top. For a 200 by 100 background in a view at 0, 0 the centre is 110, 60.
    box->SetPos(rect.left + 10 + background.width / 2.0, rect.top + 10 + background.height / 2.0);
    if (app != nullptr && app->IsReplayMode() != 0) {
        box->SetAlpha(1.0);
        box->Show();
    } else {
        // Made transparent before Show, so the box does not flash up at full strength before the
        // fade starts.
        box->SetAlpha(0.0);
        box->Show();
        AddFadeTask(box, 0.1, 1.0, 0, nullptr);
    }
    box->Invalidate();
}

// Ids are stored instead of pointers, so ToggleResultBox looks the objects up again and can find
// them gone.
void CCardMainView::SetResultBox(BaseObject* box, BaseObject* enabled)
{
    resultBoxId_ = PartId(box);
    resultEnableId_ = PartId(enabled);
}

void CCardMainView::ToggleResultBox()
{
    BaseObject* box = GetResultBox();
    if (box == nullptr) {
        return;
    }
    if (box->IsShown() != 0) {
        ShowOrHide(box, false);
        return;
    }
    CGameApp* app = ::GetApp();
    // The second object is enabled only when the box opens and no game is playing. Closing the box
    // does not disable it.
    if (BaseObject* enabled = resultEnableId_ != 0 ? GetObject(resultEnableId_) : nullptr;
        enabled != nullptr && app != nullptr && app->IsGamePlaying() == 0) {
        enabled->SetEnabled(true);
    }
    ShowOrHide(box, true);
}

void CCardMainView::ShowCharacter(int characterId)
{
    BaseObject* box = GetResultBox();
    CanvasObject* canvas = GetCharacterCanvas();
    if (canvas == nullptr) {
        canvas = CreateCanvas(CCardPlayerBoard::kAvatarWidth, CCardPlayerBoard::kAvatarHeight, 0xFF00FF);
        if (canvas == nullptr) {
            return;
        }
        characterId_ = canvas->GetId();
        // Placing and linking happen only when the canvas is created, so the result box must be
        // set before the first call for the picture to sit beside it and belong to it.
        if (box != nullptr) {
            canvas->SetPos(box->GetLeft() - 67, box->GetY());
            canvas->SetZ(box->GetZ());
            box->AddChild(canvas, LinkFlags::kDecoration);
        }
    }
    // Cleared even if no picture follows, so a character without an image gives a blank canvas
    // instead of the previous face.
    canvas->Clear();
    CGameApp* app = ::GetApp();
    if (GameFrameLink* frame = app != nullptr ? app->GetGameFrame() : nullptr) {
        const std::string picture = frame->GetCharacterImage(characterId, 3);
        ImageView view;
        // An image of zero width counts as missing.
        if (!picture.empty() && GetImage(&view, picture.c_str(), 0)->width > 0) {
            canvas->DrawImage(&view, 0, 0, 0, 0, 0, 0, 1.0);
        }
    }
    canvas->Show();
    canvas->Invalidate();
}

// The canvas is hidden but kept, and ShowCharacter uses it again.
void CCardMainView::HideCharacter()
{
    ShowOrHide(GetCharacterCanvas(), false);
}
