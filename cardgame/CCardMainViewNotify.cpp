// CCardMainView: the card notifications: players starting, game data, offline players, shown
// cards, throws, passes and the clock's moves, and the recording of a game into a replay.
#include <algorithm>
#include <optional>
#include <string>

#include "cardgame/CCardApp.h"
#include "cardgame/CCardConnection.h"
#include "cardgame/CCardMainView.h"
#include "cardgame/CCardNotify.h"
#include "cardgame/CCardPlayerBoard.h"
#include "cardgame/CCardSprite.h"
#include "cardgame/CCardTable.h"
#include "cardgame/CardFunctions.h"
#include "cardgame/CardRelayCode.h"
#include "cardgame/CardResourceNames.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ImageNumberObject.h"
#include "framework/core/CGameData.h"
#include "framework/core/ChatText.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/shell/ReplayPanel.h"

namespace {

// OnThrow tests this mask with a bitwise and, so a throw whose type has one of these bits is laid
// out in descending card order instead of the order it was sent in.
constexpr int kRunTypesOrdered = 0x40 | 0x100 | 0x200 | 0x400;

} // namespace

// --- Card notifications ---

void CCardMainView::OnPlayerStarted(int chair)
{
    CGameApp* app = ::GetApp();
    // In a match this notification has no effect at all: no chat line, no clearing of cards and no
    // ready mark.
    if (app == nullptr || app->IsMatch() != 0) {
        return;
    }
    if (chair != OwnChair()) {
        // "<c=%d> %s 已经开始\r\n"
        app->PostChatText(FormatText("<c=%d> %s \xD2\xD1\xBE\xAD\xBF\xAA\xCA\xBC\r\n", 8421504,
                                     app->GetSeatDisplayName(chair).c_str()));
    }
    // Boards are looked up by seat, while notifications name chairs, so the chair goes through
    // ChairToSeat first. Without a board the chair's thrown cards stay where they are.
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
        // The chair is ready for the next round: its cards of the last one leave the table, where
        // its mark stands over them.
        ClearThrownSprites(chair);
        board->ShowReady();
    }
}

// Switches on the header's code. Each body is read by a checking reader first, and one that fails
// the check is dropped before the view changes; an unknown code is ignored.
void CCardMainView::OnGameData(const GameDataHeader& header, std::span<const std::uint8_t> payload)
{
    CGameApp* app = ::GetApp();
    const int seats = app != nullptr ? app->GetSeatCount() : 0;
    std::int32_t chair = -1;
    switch (header.nCode) {
    case CR_CHAIR_BACK: {
        if (!ReadRelayChair(payload.data(), payload.size(), seats, chair)) {
            return;
        }
        CCardPlayerBoard* board = GetBoard(ChairToSeat(chair));
        // Only a board that is marked offline reacts, so a notice for a chair that never dropped
        // out gives no chat line and leaves the clock alone.
        if (board == nullptr || board->IsOffline() == 0) {
            return;
        }
        // " <z=lq系统通知> <c=%d>%s重新回到了游戏!\r\n"
        app->PostChatText(FormatText(" <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> <c=%d>%s\xD6\xD8\xD0\xC2\xBB\xD8\xB5"
                                     "\xBD\xC1\xCB\xD3\xCE\xCF\xB7!\r\n",
                                     GetIntSetting(kSettingBackColour), app->GetSeatName(chair).c_str()));
        board->ShowOffline(0);
        if (ImageNumberObject* clock = GetClock()) {
            clock->Show();
            CGameData* data = GameData();
            const std::int32_t* seatClock = GetSeatClock(chair);
            // The clock counts for the chair whose turn it is. Its value is replaced only if the
            // returning player is that chair; otherwise the count of another player's turn would
            // be overwritten.
            if (data != nullptr && data->GetCurrentChair() == chair && seatClock != nullptr) {
                clock->SetValue(seatClock[0]);
            }
        }
        return;
    }
    case CR_AUTO_ON:
    case CR_AUTO_OFF:
        if (ReadRelayChair(payload.data(), payload.size(), seats, chair)) {
            header.nCode == CR_AUTO_ON ? OnAutoPlayOn(chair) : OnAutoPlayOff(chair);
        }
        return;
    case CR_CARDS_SHOWN: {
        CardsShown cards;
        CardBodyLimits limits;
        // The body is checked against this table's seat count and number of card sprites, and
        // OnCardsShown runs only if the whole body passes.
        limits.seatCount = seats;
        limits.idLimit = GetCardSpriteCount();
        if (CardsShown::FromBody(payload.data(), payload.size(), limits, cards)) {
            OnCardsShown(cards);
        }
        return;
    }
    default:
        return;
    }
}

void CCardMainView::OnPlayerOffline(std::int32_t userId)
{
    CGameApp* app = ::GetApp();
    if (app == nullptr || app->IsSeatedPlayer(userId) == 0) {
        return;
    }
    const int chair = app->GetPlayerSeat(userId);
    // A notice about the own chair is answered and ends here, with no chat line and no offline
    // mark. While looking on, the branch is skipped and that chair is announced and marked like
    // the others.
    if (chair == OwnChair() && IsLookingOn() == 0) {
        // The server is told that this client is here after all.
        if (CCardConnection* connection = Connection()) {
            (void)connection->SendGameData(CR_PRESENT, {}, 0);
        }
        return;
    }
    // " <z=lq系统通知> <c=%d>%s掉线了!\r\n"
    app->PostChatText(FormatText(" <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> <c=%d>%s\xB5\xF4\xCF\xDF\xC1\xCB!\r\n",
                                 4953725, app->GetSeatName(chair).c_str()));
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
        board->ShowOffline(1);
    }
}

void CCardMainView::OnCardsShown(const CardsShown& cards)
{
    // The ids go onto the chair's sprites before the cards are arranged, so that the arranging
    // works with the new cards.
    SetChairCards(cards.nChairNO, cards.nCardIDs, cards.nCount);
    ArrangeChairCards(cards.nChairNO);
    CGameApp* app = ::GetApp();
    // For an onlooker at this very chair the cards are now visible, so the button that asks to see
    // them has done its work.
    if (app != nullptr && IsLookingOn() != 0 && app->GetSeatNo() == cards.nChairNO) {
        ShowOrHide(GetAskCardViewButton(), false);
    }
}

// Turns a throw into table state and movement: the ids are put in order and kept as the last
// throw, each card takes a sprite out of the chair's hand and gets a queued slide, then the rest
// of the hand is arranged and the turn passes on.
void CCardMainView::OnThrow(const ThrowRecord& record)
{
    CCardApp* app = GetApp();
    const int level = app != nullptr ? app->GetLevel() : 0;
    // The record is const and the ids may be sorted below, so the work is done on a copy. The same
    // sorted copy is stored as the last throw.
    UniteRecord unite = record.unite;
    const int count = CCardTable::BoundIds(unite.nCardCount);
    if ((unite.nType & kRunTypesOrdered) != 0 && sortMode_ != 4 && sortMode_ != 6) {
        SortByKeyDescending(unite.nCardIDs, count, [this, level](std::int32_t id) {
            // The card order decides and the suit breaks ties: order 12 with suit 3 gives 123 and
            // stands before order 12 with suit 1, which gives 121. Negative ids get -1.
            return id >= 0 ? CardOrderOf(id, level) * 10 + GetCardSuit(id) : -1;
        });
    }
    // The chair and the combination are stored together. OnPass later resets only the chair, so
    // the chair has to be tested before the stored combination is used.
    if (CardPlayState* state = GetLastThrow()) {
        state->nLastThrowChair = record.nChairNO;
        state->lastThrow = unite;
    }
    HidePlayButtons();
    PlayThrowSound(unite.nType, count);
    // At least 1, because the next line divides by the interval.
    const unsigned interval = std::max(GetMinTaskInterval(), 1u);
    const double speed = 130.0 / interval > 0 ? static_cast<double>(130 / interval) : 1.0;
    const int seat = ChairToSeat(record.nChairNO);
    for (int k = 0; k < count; ++k) {
        const std::int32_t id = unite.nCardIDs[k];
        if (id < 0) {
            continue;
        }
        // If no hand sprite of this chair carries the id, the lookup returns another one from the
        // same hand. That is how a player's hidden cards get thrown, and why the id is set on the
        // sprite afterwards.
        CCardSprite* sprite = FindSpriteByChairId(record.nChairNO, id);
        if (sprite == nullptr) {
            continue;
        }
        sprite->SetCardId(id);
        sprite->SetChair(record.nChairNO);
        sprite->SetSeat(seat);
        sprite->SetGroupSize(count);
        sprite->SetPositionIndex(k);
        // Leaving the hand state inside the loop matters: FindSpriteByChairId takes only sprites
        // in the hand, so the next card cannot pick this sprite again.
        sprite->SetCardState(CCardSprite::kStateOnTable);
        sprite->SetFaceUp(true);
        sprite->SetSelected(false);
        sprite->SetMarked(false);
        sprite->SetHovered(false);
        sprite->SetMoving(true);
        sprite->Refresh();
        // The target is asked for after the seat, group size, position index and state are set, so
        // it belongs to the card's new spot on the table and not to its old one in the hand.
        const POINT target = sprite->GetPlace();
        const double distance = std::hypot(target.x - sprite->GetX(), target.y - sprite->GetY());
        const EventRecord landed{sprite->GetId(), CCardSprite::kEventSlideEnded, 0, 0};
        BeginTaskGroup();
        // Each card waits one interval longer than the one before, so they leave in turn: with an
        // interval of 10 the third card, k = 2, starts after 20. The slide is the stage after this
        // delay.
        AddDelayTask(static_cast<unsigned>(k) * interval, nullptr);
        NextTaskStage();
        AddMoveTask(sprite, target.x, target.y, std::max(distance / speed, 1.0), 0, 0, &landed);
        EndTaskGroup();
    }
    // The thrown sprites have left the hand state by now, so this arranges only what remains. The
    // own hand is then sorted again in the player's chosen mode.
    ArrangeChairCards(record.nChairNO);
    if (record.nChairNO == OwnChair()) {
        SortHand(sortMode_);
    }
    MoveClock(record.nNextChair, record.nSeconds);
    ShowPlayButtons();
}

void CCardMainView::OnPass(const PassRecord& pass)
{
    PlaySoundNamed(kSndPass);
    HidePlayButtons();
    ShowPassLabel(pass.nChairNO, 0x20000000, 0);
    if (pass.nTrickOver != 0) {
        if (CardPlayState* state = GetLastThrow()) {
            // A chair of -1 means there is no throw to beat, so the next player leads freely. The
            // table is then cleared for all chairs, which is what -1 stands for in the call below.
            state->nLastThrowChair = -1;
        }
        ClearThrownSprites(-1);
    }
    MoveClock(pass.nNextChair, pass.nSeconds);
    ShowPlayButtons();
}

void CCardMainView::OnClockMove(int chair)
{
    CCardApp* app = GetApp();
    // The clock goes to the chair before the given one, with the table's throw time, or 20 when
    // there is no app to ask.
    MoveClock(PrevChair(chair), app != nullptr ? app->GetThrowWait() : 20);
}

void CCardMainView::OnTurnStart()
{
    CCardApp* app = GetApp();
    CGameData* data = GameData();
    // Without game data the current chair is unknown and the clock stays where it is, but the
    // buttons are still brought up to date.
    if (data != nullptr) {
        MoveClock(data->GetCurrentChair(), app != nullptr ? app->GetThrowWait() : 20);
    }
    ShowPlayButtons();
}

// --- Recording ---

void CCardMainView::OnServerNotify(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    CGameApp* app = ::GetApp();
    if (app == nullptr || Recorder() == nullptr) {
        return;
    }
    // Matches and ordinary games start a recording on different notifications and keep different
    // steps, so each has its own method.
    if (app->IsMatch() != 0) {
        RecordNotifyMatch(id, body, length);
    } else {
        RecordNotify(id, body, length);
    }
}

void CCardMainView::RecordNotify(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    ReplayPanel* recorder = Recorder();
    if (recorder == nullptr) {
        return;
    }
    switch (id) {
    case CCardNotify::kGameStart:
    case CCardNotify::kTableList:
        recorder->StartRecording();
        // The table goes in after recording starts and before the first step.
        recorder->RecordTable();
        // The start is the replay's first step: a replay without it would play no deal.
        recorder->RecordStep(id, body, length);
        return;
    case CCardNotify::kThrow:
    case CCardNotify::kPass:
    case CCardNotify::kGameData:
        recorder->RecordStep(id, body, length); // nothing outside a recording
        return;
    case CCardNotify::kGameResult:
        if (const std::optional<std::string> path = EndRecording(*recorder, id, body, length)) {
            if (CGameApp* app = ::GetApp()) {
                // Only the folder is named, with its final slash: "a/b/c" becomes "a/b/". A path
                // without a slash gives an empty folder, because npos + 1 wraps to 0.
                app->PostChatText(ReplaySavedLine(path->substr(0, path->find_last_of('/') + 1)));
            }
        }
        return;
    default:
        return;
    }
}

void CCardMainView::RecordNotifyMatch(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    ReplayPanel* recorder = Recorder();
    if (recorder == nullptr) {
        return;
    }
    switch (id) {
    // Unlike in an ordinary game, the recording opens before the deal: the match info itself is
    // not kept as a step, and the game start that follows is.
    case CCardNotify::kMatchInfo:
        recorder->StartRecording();
        recorder->RecordTable();
        return;
    case CCardNotify::kGameStart:
    case CCardNotify::kRestore:
    case CCardNotify::kGameData:
        recorder->RecordStep(id, body, length); // nothing outside a recording
        return;
    case CCardNotify::kGameResult:
        (void)EndRecording(*recorder, id, body, length); // a match's save is told nowhere
        return;
    default:
        return;
    }
}

std::optional<std::string> CCardMainView::EndRecording(ReplayPanel& recorder, std::int32_t id, const std::uint8_t* body,
                                                       std::size_t length)
{
    CGameApp* app = ::GetApp();
    // Without an open recording the result is not written and nothing is saved; the empty return
    // also keeps RecordNotify from posting its chat line.
    if (app == nullptr || recorder.IsRecording() == 0) {
        return std::nullopt;
    }
    // The result has to be recorded before the save, or the replay would lack its last step.
    recorder.RecordStep(id, body, length);
    OnRecordGameEnd();
    return recorder.SaveRecording(app->ForwardsNotifyToView());
}

ReplayPanel* CCardMainView::Recorder()
{
    // The panel is looked up on each call and not kept, so callers must test for null.
    return FindPart<ReplayPanel>(*this, GetTableChildId());
}

std::string CCardMainView::ReplaySavedLine(const std::string& folder)
{
    // The folder comes from settings and the room's title: one that would end or split the link's
    // tag, or read as markup in it, is named as plain text without the link.
    if (folder.find_first_of("<>,#=") != std::string::npos) {
        // " <z=lq系统通知><c=255> 游戏录像已保存到%s\r\n"
        return FormatText(" <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA><c=255> "
                          "\xD3\xCE\xCF\xB7\xC2\xBC\xCF\xF1\xD2\xD1\xB1\xA3\xB4\xE6\xB5\xBD%s\r\n",
                          ChatLiteral(folder).c_str());
    }
    // " <z=lq系统通知><c=255> 游戏录像已保存到<url_text=%s,录像目录><c=255>\r\n"
    return FormatText(" <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA><c=255> "
                      "\xD3\xCE\xCF\xB7\xC2\xBC\xCF\xF1\xD2\xD1\xB1\xA3\xB4\xE6\xB5\xBD"
                      "<url_text=%s,\xC2\xBC\xCF\xF1\xC4\xBF\xC2\xBC><c=255>\r\n",
                      folder.c_str());
}
