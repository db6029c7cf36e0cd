// The game's table view: the role choice, the roles as this client may know them, and what the
// table announces about them (chat lines, the asked card, the animations, the voices).
#include <algorithm>
#include <array>
#include <vector>

#include "cardgame/CardTableRect.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameApp.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtPlayerBoard.h"
#include "game/CMrVtTable.h"
#include "game/GameResourceNames.h"
#include "game/MrVtChatLines.h"

namespace {

// Runs the choice of how the round is played, from its countdown to the posted start of play, and
// shows what becomes known on the way. The start record in the game data is the shared state:
// results are written there first, and the role marks, chat lines and animations are then made
// from it. A card request closes the choice and opens it again for the new guard chair, while a
// choice result closes it and posts the start. What is shown for a while is taken down by events
// sent through PostLater.
constexpr unsigned kAskedCardMs = 2000;
constexpr unsigned kAnimationMs = 1500;
// As long as kAnimationMs, so after an open solo the play starts when the throne animation is due
// to go. The other modes wait only kPlayStartMs.
constexpr unsigned kOpenSoloStartMs = 1500;
constexpr unsigned kPlayStartMs = 500;

constexpr char kVoiceGuardAppears[] = "\xB1\xA3\xD7\xD3\xB3\xF6\xCF\xD6\xC1\xCB"; // 保子出现了
constexpr char kVoiceOpenPlay[] = "\xC3\xF7\xB4\xF2";                             // 明打
constexpr char kVoiceAskCard[] = "\xD2\xAA\xC5\xC6";                              // 要牌
constexpr char kVoiceBonus[] = "\xC5\xD7\xD0\xC7\xE0\xB6";                        // 抛星喽

// Chairs from the start record are asked this before they index a per-chair array; -1 stands for
// no chair.
bool IsChair(int chair)
{
    return chair >= 0 && chair < CMrVtMainView::kPlayers;
}

void PostLines(const ChatPosts& posts)
{
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return;
    }
    for (const std::string& post : posts) {
        app->PostChatText(post);
    }
}

} // namespace

// --- Roles ---

void CMrVtMainView::SetRoles(const RoleMarks& roles)
{
    // The roles are stored before the marks are shown, because ShowRoleMarks takes no argument and
    // reads them back from the start record.
    if (CMrVtGameData* data = GetGameData()) {
        std::copy(roles.begin(), roles.end(), data->GetStartRecord().nRoles);
    }
    ShowRoleMarks();
}

void CMrVtMainView::ShowRoleMarks()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    for (int chair = 0; chair < kPlayers; ++chair) {
        CMrVtPlayerBoard* board = GetGameBoard(ChairToSeat2(chair, 0));
        if (board == nullptr) {
            continue;
        }
        // Roles are kept by chair and boards by seat, so the board comes from the converted seat
        // while the role is read with the chair itself.
        const std::int32_t role = data->GetStartRecord().nRoles[chair];
        board->SetRoleWord(role >= 1 ? 1 : 0, role);
        if (role == 1 || role == 2) {
            board->SetRoyalPlate(1);
            board->DrawNamePlate();
        }
    }
}

void CMrVtMainView::SetChoiceRoles()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    const StartRecord& start = data->GetStartRecord();
    const bool lookingOn = IsLookingOn() != 0;
    // An onlooker has no chair of his own, so -1 goes in its place and the flag tells KnownRoles
    // why. The two hidden views below do the same.
    SetRoles(
        KnownRoles(RoleView::Choice, start.nEmperorChair, start.nGuardChair, lookingOn ? -1 : OwnChair(), lookingOn));
}

void CMrVtMainView::SetHiddenGuardRoles()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    const StartRecord& start = data->GetStartRecord();
    const bool lookingOn = IsLookingOn() != 0;
    SetRoles(KnownRoles(RoleView::HiddenGuard, start.nEmperorChair, start.nGuardChair, lookingOn ? -1 : OwnChair(),
                        lookingOn));
}

void CMrVtMainView::SetHiddenSoloRoles()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    const StartRecord& start = data->GetStartRecord();
    const bool lookingOn = IsLookingOn() != 0;
    SetRoles(KnownRoles(RoleView::HiddenSolo, start.nEmperorChair, start.nGuardChair, lookingOn ? -1 : OwnChair(),
                        lookingOn));
}

// --- Announcements ---

std::string CMrVtMainView::SeatPlayerName(int chair)
{
    CGameApp* app = ::GetApp();
    // A chair out of range gives an empty name, so the chat lines can be built without a check of
    // their own.
    return app != nullptr && IsChair(chair) ? app->GetSeatName(chair) : std::string();
}

void CMrVtMainView::ShowAskedCard(int chair, std::int32_t cardId)
{
    CMrVtCard* asked = GetAskedCard();
    // An id outside the game's cards leaves the sprite as it was, whether hidden or still showing
    // an earlier card.
    if (asked == nullptr || cardId < 0 || cardId >= CMrVtCard::kGameCardIds) {
        return;
    }
    asked->SetChair(chair);
    asked->SetSeat(ChairToSeat2(chair, 0));
    asked->SetCardState(CCardSprite::kStateOnTable);
    // Position 0 in a group of 1 lays the card out like a throw of a single card at that chair.
    asked->SetPositionIndex(0);
    asked->SetGroupSize(1);
    asked->SetFaceUp(true);
    asked->SetCardId(cardId);
    asked->Refresh();
}

void CMrVtMainView::HideAskedCard()
{
    if (CMrVtCard* asked = GetAskedCard()) {
        asked->SetCardState(CCardSprite::kStateHidden);
        asked->Refresh();
    }
}

void CMrVtMainView::ShowAskedCardAWhile(int chair, std::int32_t cardId)
{
    ShowAskedCard(chair, cardId);
    // The hiding is a posted step, so a replay that jumps runs it at once through
    // FinishReplayedSteps instead of waiting out the two seconds.
    PostLater(kAskedCardMs, kEventHideAskedCard);
}

void CMrVtMainView::AnnounceEnthronement()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    StartRecord& start = data->GetStartRecord();
    const int emperor = start.nEmperorChair;
    ShowAskedCardAWhile(emperor, start.nEmperorCardID);
    PostLines(EnthronementLine(SeatPlayerName(emperor), start.nEmperorCardID));
    // Only the emperor's entry is written; the other chairs keep the marks they had. The check
    // keeps an emperor chair of -1 from writing outside the array.
    if (IsChair(emperor)) {
        start.nRoles[emperor] = CMrVtPlayerBoard::kRoleEmperor;
        ShowRoleMarks();
    }
    SortHand(sortMode_);
}

void CMrVtMainView::AnnounceCardRequest()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    // Both the asked card and the chat line come from nGuardCardID, so the caller must store the
    // new card id before calling this.
    const StartRecord& start = data->GetStartRecord();
    ShowAskedCardAWhile(start.nEmperorChair, start.nGuardCardID);
    PostLines(CardRequestLine(SeatPlayerName(start.nEmperorChair), start.nGuardCardID));
    SortHand(sortMode_);
}

void CMrVtMainView::AnnounceOpenGuard()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    StartRecord& start = data->GetStartRecord();
    start.nMode = kModeOpenGuard;
    // An open guard is known to everybody, so the roles are written without going through
    // KnownRoles. The returned array is a temporary that lives until the end of this statement,
    // long enough for the copy.
    std::copy_n(OpenGuardRoles(start.nEmperorChair, start.nGuardChair).begin(), kPlayers, start.nRoles);
    PostLines(OpenGuardLine(SeatPlayerName(start.nGuardChair)));
    ShowRoleMarks();
}

void CMrVtMainView::AnnounceOpenSolo()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    StartRecord& start = data->GetStartRecord();
    // The mode is written here as well, so the record agrees with what is announced whichever
    // caller comes in: a fresh result or a play taken up again.
    start.nMode = kModeOpenSolo;
    std::copy_n(OpenSoloRoles(start.nEmperorChair).begin(), kPlayers, start.nRoles);
    PostLines(OpenSoloLine(SeatPlayerName(start.nEmperorChair)));
    ShowRoleMarks();
}

// --- Animations and voices ---

SeatPoint CMrVtMainView::GetSeatAnchor(int chair)
{
    return SeatAnchor(ChairToSeat2(chair, 0), CardTableRect());
}

void CMrVtMainView::ShowAnimation(SpriteObject* animation, int show, int chair, std::int32_t hideEvent)
{
    if (animation == nullptr) {
        return;
    }
    // A chair out of range leaves the animation at its last position; it is still shown or hidden.
    if (IsChair(chair)) {
        const SeatPoint at = GetSeatAnchor(chair);
        animation->SetPos(at.x, at.y);
    }
    // Hiding returns before PostLater. Only a showing posts the hide event, so handling that event
    // with show 0 does not post another.
    if (show == 0) {
        animation->Hide();
        animation->Invalidate();
        return;
    }
    animation->Show();
    animation->Invalidate();
    PostLater(kAnimationMs, hideEvent);
}

void CMrVtMainView::ShowEnthroneAnimation(int show, int chair)
{
    ShowAnimation(GetEnthroneAnimation(), show, chair, kEventHideEnthrone);
}

void CMrVtMainView::ShowGuardAnimation(int show, int chair)
{
    ShowAnimation(GetGuardAnimation(), show, chair, kEventHideGuard);
}

void CMrVtMainView::PlayVoiceFile(int chair, const std::string& file)
{
    // The voice file's name is already built by now, but only a chair that passes IsVoiceChair is
    // heard.
    if (IsVoiceChair(chair)) {
        PlaySound(file.c_str(), 1, nullptr);
    }
}

void CMrVtMainView::PlayPhraseVoice(int chair, std::string_view phrase)
{
    PlayVoiceFile(chair, PhraseVoiceFile(IsFemale(chair), phrase));
}

void CMrVtMainView::PlayEventVoice(int chair, std::string_view text)
{
    PlayVoiceFile(chair, EventVoiceFile(IsFemale(chair), text));
}

void CMrVtMainView::PlayBonusVoice()
{
    // This one skips the IsVoiceChair test and takes the own chair's voice.
    PlaySound(PhraseVoiceFile(IsFemale(OwnChair()), kVoiceBonus).c_str(), 1, nullptr);
}

// --- The role choice ---

void CMrVtMainView::StartChoicePhase()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    const StartRecord& start = data->GetStartRecord();
    // Equal chairs mean one player is both emperor and guard; OnCardRequestResult puts the flag
    // back to 0 afterwards.
    holdsBoth_ = start.nEmperorChair == start.nGuardChair ? 1 : 0;
    data->SetCurrentChair(start.nGuardChair);
    OpenChoiceCountdown(start.nMingAnWait);
}

void CMrVtMainView::ResumeChoicePhase()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    const StartRecord& start = data->GetStartRecord();
    // Two different chairs with nSolo set take the hidden guard's view of the roles; all else
    // takes the ordinary view of the choice.
    if (start.nGuardChair != start.nEmperorChair && start.nSolo != 0) {
        SetHiddenGuardRoles();
    } else {
        SetChoiceRoles();
    }
    holdsBoth_ = start.nEmperorChair == start.nGuardChair ? 1 : 0;
    data->SetCurrentChair(start.nGuardChair);
    // With a wait of 20 and 8 seconds gone, 12 are left. The result may be negative, which
    // OpenChoiceCountdown allows for.
    OpenChoiceCountdown(start.nMingAnWait - start.nClockSeconds);
}

void CMrVtMainView::OpenChoiceCountdown(int seconds)
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    const StartRecord& start = data->GetStartRecord();
    choiceSeconds_ = seconds;
    choiceOpen_ = 1;
    const EventRecord tick{GetId(), kEventChoiceTick, 0, 0};
    // This single tick comes almost at once, as the repeating task's first is a second away. With
    // 12 seconds left 13 repeated ticks follow; with -5 left, still one.
    AddDelayTask(GetMinTaskInterval(), &tick);
    // A countdown already run out still ticks once more, which sends the default choice.
    choiceTask_ = AddRepeatTask(1000, std::max(seconds + 1, 1), &tick);
    ShowChoicePrompt();
    PlaceChoiceButtons();
    if (ImageNumberObject* countdown = GetCountdown()) {
        countdown->Show();
        countdown->Invalidate();
    }
    // The countdown is there for everyone, the buttons only for the guard chair's own player and
    // not for an onlooker.
    if (start.nGuardChair == OwnChair() && IsLookingOn() == 0) {
        ShowChoiceButtons();
    }
    // Unknown cards also carry the id -1, so without this check an unknown guard card would put
    // the mark on every face-down card.
    if (start.nGuardCardID != -1) {
        for (int i = 0; i < kCards; ++i) {
            CMrVtCard* card = GetCard(i);
            if (card != nullptr && card->GetCardId() == start.nGuardCardID) {
                card->SetGuardMark(true);
                card->Refresh();
            }
        }
    }
}

void CMrVtMainView::OnChoiceResult(std::int32_t mode)
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    // The status moves on even for a mode of 0, which then leaves the choice, the roles and the
    // start of play untouched.
    data->SetStatus(TS_PLAYING | TS_WAITING_THROW);
    if (mode == 0) {
        return;
    }
    EndChoicePhase();
    StartRecord& start = data->GetStartRecord();
    start.nMode = mode;
    switch (mode) {
    case kModeOpenGuard:
        AnnounceOpenGuard();
        ShowGuardAnimation(1, start.nGuardChair);
        PlayEventVoice(start.nGuardChair, kVoiceGuardAppears);
        PlayPhraseVoice(start.nGuardChair, kVoiceOpenPlay);
        break;
    case kModeHiddenGuard:
        SetHiddenGuardRoles();
        break;
    case kModeOpenSolo:
        AnnounceOpenSolo();
        ShowEnthroneAnimation(1, start.nEmperorChair);
        PlayPhraseVoice(start.nEmperorChair, kVoiceOpenPlay);
        break;
    case kModeHiddenSolo:
        SetHiddenSoloRoles();
        break;
    default:
        break;
    }
    // Whoever made the choice, the turn goes to the emperor before the start of play is posted.
    data->SetCurrentChair(start.nEmperorChair);
    PostLater(mode == kModeOpenSolo ? kOpenSoloStartMs : kPlayStartMs, kEventPlayStart);
}

void CMrVtMainView::OnCardRequestResult(std::int32_t guardChair, std::int32_t cardId)
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    // The marks of the former guard card go first; the reopened countdown marks the new card only.
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (card != nullptr && card->HasGuardMark()) {
            card->SetGuardMark(false);
            card->Refresh();
        }
    }
    holdsBoth_ = 0;
    // The new guard chair and card must be in the record before the announcement and
    // StartChoicePhase, as both read them from there.
    StartRecord& start = data->GetStartRecord();
    start.nGuardChair = guardChair;
    start.nGuardCardID = cardId;
    data->SetCurrentChair(guardChair);
    AnnounceCardRequest();
    EndChoicePhase();
    // Cards picked during the choice just closed are put back, so the new one begins with nothing
    // selected.
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (IsOwnHand(card) && card->IsSelected()) {
            card->SetSelected(false);
            card->Refresh();
        }
    }
    StartChoicePhase();
    // StartChoicePhase has just worked this out from the two chairs; after a request it stays 0
    // even if they are the same.
    holdsBoth_ = 0;
    SetChoiceRoles();
    PlayPhraseVoice(start.nEmperorChair, kVoiceAskCard);
}
