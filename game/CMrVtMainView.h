// CMrVtMainView: the game's table view "MainGame" for five players and 100 dealt cards. Beside
// the card layer's parts it makes the game's buttons (the role choice, the voice menu's and the
// sign-in button), its decorations (the choice countdown, the settings board, the slogan, the
// enthronement and guard animations, the choice prompt, the sign-in shine and the card-request
// hint), five game boards, 100 game cards for the hands and the table, one for an asked card and
// 100 for the bonus display; it lays them out for the view's size and returns the table to its
// empty state between rounds. The play state it reads is the game data's table record.
//
// Its definitions are spread over CMrVtMainView*.cpp by the sections below; each section names
// its file.
//
// User-interface thread, inside the engine's tick or the frame window's dispatch.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cardgame/CCardMainView.h"
#include "game/CMrVtInfoBox.h"
#include "game/CMrVtReadyCountdown.h"
#include "game/CMrVtSettlementBox.h"
#include "game/MrVtAnnouncements.h"
#include "game/MrVtViewHandlers.h"

class ButtonObject;
class CMrVtCard;
class CMrVtGameData;
class CMrVtPlayerBoard;
class CMrVtSetBoard;
class CMrVtShare;
class CMrVtSignInBox;
class CMrVtVoicePicker;
class ImageNumberObject;
class SpriteObject;

class CMrVtMainView : public CCardMainView, public MrVtViewHandlers {
public:
    static constexpr int kPlayers = 5;
    static constexpr int kCards = 100;
    // The role-choice buttons: the request for a card, and the choice with its mode.
    static constexpr std::int32_t kCmdAskForCard = 80000160;
    static constexpr std::int32_t kCmdChoice = 80000161;
    static constexpr std::int32_t kCmdSignIn = 80000179;
    static constexpr int kModeOpenGuard = 1;
    static constexpr int kModeHiddenGuard = 2;
    static constexpr int kModeOpenSolo = 3;
    static constexpr int kModeHiddenSolo = 4;

    // --- Construction, layout and the view's events (CMrVtMainView.cpp) ---
    // Five players, the sort mode 1 and no round.
    CMrVtMainView();
    // The sort mode in use becomes the application's sort setting.
    ~CMrVtMainView() override;

    // Clock, decorations, click layer, five boards, the 201 cards and the buttons; the table reset
    // when no round runs.
    int OnCreate() override;
    void Layout() override;
    int OnEvent(EventRecord* record) override;
    // The game codes relayed through the card layer's game-data request.
    void Relay(std::int32_t code, std::span<const std::int32_t> payload);

    // --- Replay (CMrVtMainViewReplay.cpp) ---
    // Between the top seats' thrown cards and the side seats', where it covers none of them; while
    // no replay plays, below the undealt cards' piles.
    void PlaceReplayPanel() override;
    // A replay jumped: the deal's rest is dealt, the view's delayed steps still to come run now in
    // the order they were due (the start of play after the choice, the announcements, the ends of
    // the animations) and the boards' chat bubbles go, as they would have by the next step.
    void FinishReplayedSteps() override;

    // --- Accessors of the game (CMrVtMainView.cpp) ---
    int GetCardSpriteCount() override { return kCards; }
    // The game data's play state (its head is the card layer's), or none.
    CardPlayState* GetLastThrow() override;
    std::int32_t* GetSeatClock(int chair) override;
    // The application's game data; null without one of the game.
    virtual CMrVtGameData* GetGameData();
    // ChairToSeat; the flag is not used.
    virtual int ChairToSeat2(int chair, int flag);
    // The own role and the chair's are both the emperor's side (1 or 2) or both rebels (3).
    int IsPartner(int chair) override;
    // The round of a knockout match, 0 outside one (the match screens keep it).
    virtual int MatchRound();

    // --- Creation (CMrVtMainView.cpp) ---
    void CreateCardSprites() override;
    void CreateButtons() override;
    void CreateDecorations() override;

    // --- Layout and the table's state (CMrVtMainView.cpp) ---
    void SetLayoutValues(int width, int height) override;
    void ShowStartButton() override;
    void PlaceStartButton() override;
    // Looking on: the card-view button; else the sort, auto-play and voice buttons by show.
    void ShowExtraControls(int show) override;
    // The card layer's, and nothing the view set going before (the deal, the role choice, its
    // delayed steps, the bubbles) goes on: a replay that starts again finds the table empty.
    void ArrangeTable() override;
    void ShowCardsLeft(int chair, int count) override;
    // The chair's card in its hand at that place; null when none.
    CMrVtCard* FindHandCard(int chair, int index);
    void ClearThrownSprites(int chair) override;
    void ResetTable() override;
    void ClearTable() override;
    void RefreshPlayerBoards() override;
    void OnPlayerUnseated(EventParam record) override;
    // The role-choice buttons and the countdown in the play row.
    void PlaceChoiceButtons();

    // --- Round start, deal and role choice (CMrVtMainViewDeal.cpp) ---
    // The round's start (211040, the game data holds the start record): the table reset, the deal.
    void OnGameStart() override;
    void OnPlayerStarted(int chair) override;
    // The deal animation: one card every 30 ms from the banker round the table.
    void OnDealStart() override;
    virtual void AnimateDeal();
    // 19840342: the cards not yet dealt at once, then the bonus display.
    void OnDealFinished() override;
    // 19840350: the role choice opens.
    void OnChoicePhase() override;
    void FinishDeal();
    void IndexDealtCards(int chair);
    void ShowBonusSets();
    void ArrangeBonusSets();
    void SetBoardBonusCounts(const std::int32_t* counts);
    void ShowChoicePrompt();
    void ShowChoiceButtons();
    void HideChoiceButtons();
    void EndChoicePhase();
    void RequestDealDone();
    // The marked own cards go up together, or down when all of them are up; no completion.
    void OnCardClicked() override;
    // While the role choice is open: the card request is enabled for exactly one raised card that
    // may be asked for; otherwise the card layer's check.
    void UpdateThrowButton() override;
    // The card layer's order, then each value's count on the own card of that value with the lowest
    // position index (the others 0).
    void SortHand(int mode) override;
    // 80000160: the first raised own card is asked for and the choice ends.
    virtual void OnCardRequestButton();
    int GetChoiceSeconds() const { return choiceSeconds_; }
    int IsChoiceOpen() const { return choiceOpen_; }
    int GetDealCounter() const { return dealCounter_; }

    // --- The game's notifications and the chat commands (CMrVtMainViewHandlers.cpp) ---
    // The phrase's bubble on the speaker's board; nothing for a chair or phrase out of range.
    void OnVoicePhrase(std::int32_t chair, std::int32_t phrase) override;
    void StoreShareRecord(const std::uint8_t* record) override;
    void OnSignInReward(const std::uint8_t* record) override;
    void SetSignInRecord(const std::uint8_t* record) override;
    // A player's chat line in the bubble of his board; none for a looker-on's or another kind.
    void ShowChatBubble(const std::uint8_t* record, std::size_t length) override;
    void OnCardViewAsked(const CardViewAsk& ask) override { CCardMainView::OnCardViewAsked(ask); }
    void ShowPassHint() override { CCardMainView::ShowPassHint(); }
    void ToggleAutoPlayFlag() override { autoPlay_ = autoPlay_ != 0 ? 0 : 1; }
    // The 100 card sprites redrawn.
    void RefreshCardSprites() override;
    CMrVtVoicePicker* GetVoicePicker() { return voicePicker_.get(); }
    CMrVtSignInBox* GetSignInBox() { return signInBox_.get(); }
    CMrVtShare* GetShare() { return share_.get(); }
    // With a room notice, the advert page's "刷新排名" element is clicked (its ranking reloads).
    void RefreshRankingIfNotice();

    // --- The rules of the game in the view (CMrVtMainViewRules.cpp) ---
    // A pick that leaves 出牌 grey on a following turn when no cards of the hand beat the standing
    // throw: the pass prompt says so.
    void ExplainRefusedPick();
    // The own hand's first set that beats the standing throw, into ids; its card count, 0 for none.
    int BeatingFromStart(IdList& ids);
    // The game's order of a card (the "2" above the "A", the "3"s and "4"s above it, the jokers).
    int CardOrderOf(int id, int level) override;
    // The raised own cards as one group of the game that leads or beats the standing throw.
    int ThrowCards(const std::int32_t* ids, int count) override;
    // The weakest group of the hand that beats last, after the order of hint when hint is set; the
    // group's ids into out, its record into found. The count, 0 when nothing beats it.
    int SearchBeating(const std::int32_t* hand, int n, std::int32_t* out, int capacity, const UniteRecord& last,
                      const UniteRecord& hint, UniteRecord& found);
    void OnHintButton() override;
    void AutoSelectBeating() override;
    // A free lead of the automatic move: the lowest order of the hand (the guard card its own order,
    // a set of four apart), else the highest set of four.
    void AutoSelect() override;
    // The own hand's cards per order (the guard card 23), the cards of a set of four left out.
    void CountOrders(std::array<int, 30>& counts);
    void SelectOrder(int order);
    // A hand of "3"s only is raised whole; 1 when it was.
    int SelectAllIfOnlyThrees();

    // --- Play controls (CMrVtMainViewControls.cpp) ---
    int OnCommand(EventRecord* record) override;
    int OnCardEvent(EventRecord* record) override;
    // The pressed card's value (the "3"s and "4"s as one) marked around it, as many as the
    // standing throw wants.
    void SmartSelect(int id, int index);
    void ShowPlayButtons() override;
    void MoveClock(int chair, int seconds) override;
    void OnClockTick() override;
    void StopClockTimer() override;
    // Also the role choice and the clock's watchdog, which would start the clock again.
    void StopPlay() override;
    void StartClockWatchdog();
    void StopClockWatchdog();
    void OnClockWatchdog();
    void AutoPlayTick() override;
    void AutoPlayStep() override;
    // Auto-play here is the client's own: switched at once, nothing relayed.
    void OnAutoPlayButton() override;
    // The clock's switch: auto-play on unless it is on already; it never ends what the player chose.
    void SwitchAutoPlayOnByItself();
    void OnAutoPlayOn(int chair) override;
    void OnAutoPlayOff(int chair) override;
    void SetAutoPlayButton(int on) override;
    void ToggleSortByCount() override;
    void ToggleSortMode3() override;
    void ToggleSortBigSmall() override;
    void OnStartButton() override;
    void ApplySoundSetting() override;
    void OnChangeTable() override;
    void RequestHandList();
    // The own hand takes the pointer; every other card does not.
    void EnableOwnInput();

    // --- Play (CMrVtMainViewPlay.cpp) ---
    void OnPlayStart() override;
    void OnPlayStartTimer();
    void OnThrow(const ThrowRecord& record) override;
    void OnPass(const PassRecord& pass) override;
    void PlayThrowSound(int type, int count) override;
    void ShowPassLabel(int chair, int kind, int unused) override;
    void SetChairCards(int chair, const std::int32_t* ids, int count) override;
    void OnCardViewReply(const CardViewReply& reply) override;
    void OnCardsShown(const CardsShown& cards) override;

    // --- The hand re-sync (CMrVtMainViewResync.cpp) ---
    // The own hand mended by the server's list of every card's holder, the others evened out.
    void OnHandList(const HandCheckBody& list) override;

    // --- Parts and state (CMrVtMainView.cpp) ---
    CMrVtCard* GetCard(int index);
    CMrVtCard* GetAskedCard();
    CMrVtCard* GetBonusCard(int index);
    CMrVtPlayerBoard* GetGameBoard(int seat);
    ButtonObject* GetChoiceButton(int mode);
    ButtonObject* GetAskForCardButton();
    ButtonObject* GetVoiceButton();
    ButtonObject* GetSignInButton();
    ImageNumberObject* GetCountdown();
    // Made on the first call.
    CMrVtSetBoard* GetSetBoard();
    SpriteObject* GetSlogan();
    SpriteObject* GetEnthroneAnimation();
    SpriteObject* GetGuardAnimation();
    SpriteObject* GetChoicePrompt();
    SpriteObject* GetSignInShine();
    SpriteObject* GetCardRequestHint();
    int GetPlayers() const { return players_; }
    int IsNewLead() const { return newLead_; }
    int IsDealing() const { return dealing_; }
    int HoldsBoth() const { return holdsBoth_; }
    // The chair's cards cleared from the table this trick, -1 after the last.
    const std::array<std::int32_t, kIdList>& GetTableCards(int chair) const;

    // --- The role choice, the roles and the announcements (CMrVtMainViewRound.cpp) ---
    void StartChoicePhase();
    // 19840352 and 19840354: the chosen mode, the new guard.
    void OnChoiceResult(std::int32_t mode) override;
    void OnCardRequestResult(std::int32_t guardChair, std::int32_t cardId) override;
    // The role marks while the choice is open.
    void SetChoiceRoles();
    // The enthronement (80000157) and a granted card request (19840354).
    virtual void AnnounceEnthronement();
    virtual void AnnounceCardRequest();
    // Each board shows its chair's role of the table record (below 1 none; 1 and 2 royal plates).
    void ShowRoleMarks();
    // The roles this client may know while the guard hides (暗保) or the emperor plays alone
    // unseen (暗独). Each shows the marks.
    void SetHiddenGuardRoles();
    void SetHiddenSoloRoles();
    // The 抛星 event in the own player's voice.
    void PlayBonusVoice();
    // 明保 and 明独: the mode, the roles, the chat line, the animation and the voices.
    virtual void AnnounceOpenGuard();
    virtual void AnnounceOpenSolo();
    // The card at the chair's seat on the table, face up; ids outside the game's cards show none.
    void ShowAskedCard(int chair, std::int32_t cardId);
    void HideAskedCard();
    // The animation at the chair's seat point for 1.5 s (show 1), or hidden (show 0).
    void ShowEnthroneAnimation(int show, int chair);
    void ShowGuardAnimation(int show, int chair);
    SeatPoint GetSeatAnchor(int chair);
    // A phrase voice or an event voice in the chair's player's voice; chairs outside 0-5 are quiet.
    void PlayPhraseVoice(int chair, std::string_view phrase);
    void PlayEventVoice(int chair, std::string_view text);
    // A reconnect while the role choice is open: the roles, then the countdown less the time gone.
    void ResumeChoicePhase();

    // --- Round end and boxes (CMrVtMainViewEnd.cpp) ---
    // The round's end for the game data's result record: hands face up, the chat lines, then the
    // settlement box or the wait for the next round.
    void ShowRoundResult() override;
    // (Re)draws the settlement box for the stored result; does not show it.
    virtual void ShowSettlementBox();
    // kCmdSettlementClosed: the settlement box hidden; between games the start button and the slogan.
    void OnSettlementClosed() override;
    void ShowGameInfoBox() override;
    void ShowMatchInfoBox() override;
    CMrVtSettlementBox& GetSettlementBox() { return settlement_; }
    CMrVtReadyCountdown& GetReadyCountdown() { return readyCountdown_; }
    CMrVtInfoBox& GetGameInfoBox() { return infoBox_; }

    // --- Reconnect (CMrVtMainViewRestore.cpp) ---
    // 211160 (and the enter reply of a running game): every card, board, role, the clock less the
    // time gone, the places and the offline marks from the game data's table record; the role
    // choice resumed when it was open.
    void RestoreTable() override;
    // The play's part of a reconnect: the clock, the boxes, the buttons, the places and the roles.
    void ResumePlay();

protected:
    // --- The card layer's factories and the roles' lookup (CMrVtMainView.cpp) ---
    std::unique_ptr<CCardSprite> NewCardSprite() override;
    std::unique_ptr<CCardPlayerBoard> NewPlayerBoard() override;
    int RoleOf(int chair);

    int players_ = kPlayers;
    int newLead_ = 1;
    int dealing_ = 0;
    int dealCounter_ = 0;
    int dealStarted_ = 0;
    std::uint64_t dealTask_ = static_cast<std::uint64_t>(-1);
    int holdsBoth_ = 0;
    int guardRevealed_ = 0;
    int lastAutoPlayEnd_ = 0;
    std::array<std::array<std::int32_t, kIdList>, kPlayers> tableCards_{};
    std::array<int, kPlayers> passCounts_{};
    int clockSteps_ = 0;
    int zeroTicks_ = 0;
    // When the client last switched auto-play on by itself (engine time); 0: not yet.
    unsigned autoSwitchTime_ = 0;
    int watchdogCount_ = 0;
    std::uint64_t watchdogTask_ = 0;
    std::mutex watchdogLock_;

    int choiceOpen_ = 0;
    int choiceSeconds_ = 0;
    int receivingChair_ = 0;
    std::uint64_t choiceTask_ = 0;

    // A delayed step: the task that posts the code, when it is due (engine time) and the ticket
    // (the event's second parameter) that tells it from another of its code.
    struct PostedStep {
        std::uint64_t task = 0;
        std::int32_t code = 0;
        unsigned due = 0;
        EventParam ticket = 0;
    };
    std::vector<PostedStep> posted_;
    EventParam lastTicket_ = 0;

private:
    // The view's own events: the tasks it sets itself.
    static constexpr std::int32_t kEventPlayStartTimer = 80000154; // play begun: the clock, the buttons
    static constexpr std::int32_t kEventPlayStart = 80000155;      // the role choice over: play begins
    static constexpr std::int32_t kEventChoiceTick = 80000156;     // the role choice's countdown
    static constexpr std::int32_t kEventEnthronement = 80000157;   // the emperor card dealt
    static constexpr std::int32_t kEventHideAskedCard = 80000158;
    static constexpr std::int32_t kEventBonusShown = 80000159; // the bonus display's time is over
    static constexpr std::int32_t kEventWatchdog = 80000168;   // the clock's watchdog
    static constexpr std::int32_t kEventHideEnthrone = 80000171;
    static constexpr std::int32_t kEventHideGuard = 80000172;   // the guard animation's time is over
    static constexpr std::int32_t kEventDealDone = 80000176;    // the deal's end told to the server
    static constexpr std::int32_t kEventAutoPassBig = 80000181; // the pass before an unbeatable throw

    // --- Helpers of the creation (CMrVtMainView.cpp) ---
    // The settings board, where the last layout put the view's centre.
    void MakeSetBoard();

    // --- Helpers of the deal (CMrVtMainViewDeal.cpp) ---
    // The per-card step of the deal, for card k to the receiving chair.
    void DealCard(int k);

    // --- Helpers of the rules (CMrVtMainViewRules.cpp) ---
    // The throw button outside the role choice: the raised cards as a group of the game.
    void UpdatePlayThrowButton();
    // The own ids as a throw now: their group, if the rules' check of a throw (CMrVtTable::
    // CheckCombination, the table server's too) takes it on the standing throw; false otherwise.
    bool MayThrow(const std::int32_t* ids, int n, UniteRecord& combination);
    std::int32_t GuardCardId();

    // --- Helpers of the play (CMrVtMainViewPlay.cpp) ---
    // The guard card thrown by the chair: every role known; with animation the guard's at his seat.
    void OnGuardThrown(int thrower, bool animation);
    // The chair's hand is out: a hidden role shows as a rebel's.
    void OnPlayerFinished(int chair);
    bool IsFemale(int chair);

    // --- Helpers of the hand re-sync (CMrVtMainViewResync.cpp) ---
    void RefreshAfterResync();

    // --- Helpers of the notifications (CMrVtMainViewHandlers.cpp) ---
    // The voice picker, the sign-in box and the share, over the parts OnCreate made.
    void MakeHelpers();
    // The share button: its game code relayed, then the settlement box's picture (the window's
    // without a box) saved under the user's name, uploaded and shared.
    void OnShareButton();

    // --- Helpers of the replay (CMrVtMainViewReplay.cpp) ---
    // In replay mode the replay panel, as the card layer's view makes it (Start opens the file);
    // outside replay mode nothing.
    void CreateReplayPanel();
    // The view's own event to itself after ms, kept in the list of delayed steps until it runs.
    void PostLater(unsigned ms, std::int32_t code);
    // A delayed step that came leaves the list (false when it was none).
    bool TakePosted(const EventRecord& record);
    // Runs the delayed steps of that code still to come, at once.
    void RunPosted(std::int32_t code);
    // Ends every delayed step without running it.
    void DropPosted();
    // A throw or a pass while the start of play is still to come (a replay stepped or sought past
    // it, a server quicker than the view's pause): play starts first, as it did before them.
    void StartPendingPlay();
    void HideChatBubbles();
    // The lowest edge of the cards on the table (the undealt piles while nothing is dealt).
    double PilesBottom();

    // --- Helpers of the roles (CMrVtMainViewRound.cpp) ---
    // The five roles into the table record, then the marks.
    void SetRoles(const RoleMarks& roles);
    std::string SeatPlayerName(int chair);
    void PlayVoiceFile(int chair, const std::string& file);
    // The asked card shown for two seconds.
    void ShowAskedCardAWhile(int chair, std::int32_t cardId);
    void ShowAnimation(SpriteObject* animation, int show, int chair, std::int32_t hideEvent);
    // Opens the choice's countdown from the choice-open flag on.
    void OpenChoiceCountdown(int seconds);

    // --- Helpers of the round's end (CMrVtMainViewEnd.cpp) ---
    class RoundEndHost;
    // The round-end events (the ready countdown, the settlement box's buttons); 1 when handled.
    int OnRoundEndEvent(EventRecord* record);
    void SendResultShown();

    CMrVtSettlementBox settlement_{*this};
    CMrVtReadyCountdown readyCountdown_{*this, [this] { SendResultShown(); }};
    CMrVtInfoBox infoBox_{*this};

    int askedCardId_ = 0;
    std::vector<int> bonusIds_;
    std::array<int, 5> choiceIds_{}; // by mode 1-4; [0] the card request
    int voiceId_ = 0;
    int signInId_ = 0;
    int countdownId_ = 0;
    int setBoardId_ = 0;
    bool setBoardDue_ = false;            // to be made when first asked for
    std::optional<POINT> setBoardCentre_; // where the last layout put it
    int sloganId_ = 0;
    int enthroneId_ = 0;
    int guardAnimId_ = 0;
    int promptId_ = 0;
    int shineId_ = 0;
    int cardHintId_ = 0;
    std::unique_ptr<CMrVtVoicePicker> voicePicker_;
    std::unique_ptr<CMrVtSignInBox> signInBox_;
    std::unique_ptr<CMrVtShare> share_;
};
