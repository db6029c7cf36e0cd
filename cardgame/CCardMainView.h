// CCardMainView: the table view of every card game, the root object's child "MainGame". It owns the
// card sprites, one player board per chair (stored by screen seat: seat 0 is the own chair at the
// bottom), the play and sort buttons, the turn clock and the table's decorations; it lays them out
// for the window's size, routes the engine's and the framework's events to its operations, lets the
// player pick, sort and throw cards (every legality check runs a scratch card table), and follows
// the card notifications that the card dispatcher hands it.
//
// Every operation is virtual so that a game's view can replace it. The game provides the play state
// (GetLastThrow) and the seat clocks; the card layer's own bodies return none, and the operations
// that read the last throw treat a missing play state as a free lead.
//
// User-interface thread, inside the engine's tick or the frame window's dispatch, both under the
// engine lock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cardgame/CardPlayState.h"
#include "cardgame/CardViewHandlers.h"
#include "cardgame/UniteRecord.h"
#include "framework/core/CGameView.h"
#include "platform/WinTypes.h"

class ButtonObject;
class TooltipObject;
class CanvasObject;
class CCardApp;
class CCardConnection;
class CCardPlayerBoard;
class CCardSprite;
class CCardTable;
class CGameData;
class ImageNumberObject;
class ReplayPanel;
class SpriteObject;

class CCardMainView : public CGameView, public CardViewHandlers {
public:
    // The card layer's sprite count: four decks.
    static constexpr int kCardSprites = 216;
    static constexpr int kMaxBoards = 8;
    // An id list: 64 entries, filled to the end with -1.
    static constexpr int kIdList = 64;
    using IdList = std::array<std::int32_t, kIdList>;
    // A value count: entries 1-15 count the cards of a value.
    using ValueCount = std::array<int, 16>;

    // Button commands.
    static constexpr std::int32_t kCmdStart = 80000004;
    static constexpr std::int32_t kCmdThrow = 80000126;
    static constexpr std::int32_t kCmdPass = 80000127;
    static constexpr std::int32_t kCmdHint = 80000128;
    static constexpr std::int32_t kCmdAskCardView = 80000129;
    static constexpr std::int32_t kCmdCheckResult = 80000131;
    static constexpr std::int32_t kCmdSingles = 80000134;
    static constexpr std::int32_t kCmdPairs = 80000135;
    static constexpr std::int32_t kCmdTriples = 80000136;
    static constexpr std::int32_t kCmdSortBig = 80000137;
    static constexpr std::int32_t kCmdBombs = 80000138;
    static constexpr std::int32_t kCmdSortType = 80000139;
    static constexpr std::int32_t kCmdAutoPlay = 80000141;
    // Commands of the buttons and boxes a game makes (the card layer makes none of them): the
    // second ask for the watched hand, the settlement box's close and the next round, the third
    // sort mode, the window's close, and the three choices and the other answer of a choice
    // (SendChoice (0, 1), (0, 2), (0, 3) and (1, 0)).
    static constexpr std::int32_t kCmdAskCardView2 = 80000130;
    static constexpr std::int32_t kCmdSettlementClosed = 80000132;
    static constexpr std::int32_t kCmdNextRound = 80000133;
    static constexpr std::int32_t kCmdSortMode3 = 80000140;
    static constexpr std::int32_t kCmdCloseWindow = 80000142;
    static constexpr std::int32_t kCmdChoose1 = 80000144;
    static constexpr std::int32_t kCmdChoose2 = 80000145;
    static constexpr std::int32_t kCmdChoose3 = 80000146;
    static constexpr std::int32_t kCmdChooseOther = 80000147;
    // The click layer's events: a right click on the table, any press (may end auto-play).
    static constexpr std::int32_t kEventTableClick = 80000120;
    static constexpr std::int32_t kEventAnyPress = 80000111;
    // The pass a turn gives itself when nothing can beat the last throw.
    static constexpr std::int32_t kEventAutoPass = 80000150;
    static constexpr std::int32_t kEventClockTick = 80000108;
    // The look-on request box's answer: param1 the asker's user id, param2 1 allow / 0 deny.
    static constexpr std::int32_t kEventAnswerCardView = 80000007;
    // Events that a game's parts send the view: the settings board's OK (the sound setting is read
    // again), the table change and the table check, the deal's next card (nothing in the card
    // layer), the result box dragged (param2 the input state), the time-out after a match round,
    // and the avatar canvas shown with a character (param1 its id) and hidden.
    static constexpr std::int32_t kEventSettingsChanged = 80000085;
    static constexpr std::int32_t kEventChangeTable = 80000101;
    static constexpr std::int32_t kEventTableCheck = 80000102;
    static constexpr std::int32_t kEventDealTick = 80000107;
    static constexpr std::int32_t kEventResultBoxDrag = 80000109;
    static constexpr std::int32_t kEventMatchRoundTimeout = 80000110;
    static constexpr std::int32_t kEventShowCharacter = 80000112;
    static constexpr std::int32_t kEventHideCharacter = 80000113;

    CCardMainView();
    ~CCardMainView() override;

    // --- Construction, layout and the view's events (CCardMainView.cpp) ---
    // Makes the parts: clock, decorations, click layer, boards, card sprites, buttons; resets the
    // table when no game runs.
    int OnCreate() override;
    // Board 0 is bound to the own chair.
    void Start() override;
    // Where the replay panel stands in replay mode: the middle of the table.
    void PlaceReplayPanel() override;
    // A replay jumped: the thrown cards still sliding to the table land at once.
    void FinishReplayedSteps() override;
    // Places everything for the view's rectangle: the cards choose their size class first.
    void Layout() override;
    int OnEvent(EventRecord* record) override;
    virtual CCardApp* GetApp();

    // The game's play state; none in the card layer.
    virtual CardPlayState* GetLastThrow() { return nullptr; }
    // The chair's seat clock (9 ints, the first the seconds shown); none in the card layer.
    virtual std::int32_t* GetSeatClock(int chair)
    {
        (void)chair;
        return nullptr;
    }
    virtual int GetCardSpriteCount() { return kCardSprites; }

    // Creation.
    virtual void CreatePlayerBoards(int count);
    virtual void CreateCardSprites();
    // The object whose presses reach the view wherever they land; its id.
    virtual int CreateClickLayer();
    virtual void CreateButtons();
    virtual void CreateClock();
    virtual void CreateDecorations();
    virtual ButtonObject* CreateButton(const char* image, const EventRecord& notify, const char* tooltip, int userValue,
                                       std::uint32_t flags, std::uint32_t bodyFlags);
    virtual void AttachTooltip(BaseObject* object, const char* text);
    // The tooltip attached to the object; null without one.
    TooltipObject* GetTooltip(BaseObject* object);
    // The tooltip attached to the object says the text from now on; nothing without one.
    void SetTooltipText(BaseObject* object, const char* text);
    virtual void PlaceStartButton();

    // Seats and chairs.
    virtual int IsPartner(int chair);
    virtual void SetLayoutValues(int width, int height);
    virtual int SeatToChair(int seat);
    virtual int ChairToSeat(int chair);
    virtual int PrevSeat(int seat);
    virtual int NextSeat(int seat);
    virtual int PrevChair(int chair);
    virtual int NextChair(int chair);
    // The seat is below the seat count and its board shows its avatar.
    virtual int HasBoard(int seat);

    // --- Boards and seats (CCardMainViewBoards.cpp) ---
    void ArrangeTable() override;
    void RearrangeTable() override { ArrangeTable(); }
    void OnSeatStateChanged(EventParam body) override;
    virtual void BindOwnBoard();
    virtual void RefreshPlayerBoards();
    virtual void RefreshBoards();
    virtual void OnPlayerSeated(EventParam record);
    virtual void OnPlayerUnseated(EventParam record);
    virtual void OnLookerOnEntered(EventParam record) { (void)record; }
    virtual void OnLookerOnLeft(EventParam record) { (void)record; }
    virtual void ArrangeBoards();
    virtual void ArrangeOccupiedBoards();
    virtual void RedrawOwnBoard();

    // --- The button commands and the moves: hints, throw, pass (CCardMainViewMoves.cpp) ---
    // The button commands 80000126-80000147; 1.
    virtual int OnCommand(EventRecord* record);
    virtual int OnPassEvent(EventRecord* record);
    virtual void OnThrowButton();
    virtual void OnPassButton();
    virtual void OnHintButton();
    virtual void AutoSelectBeating();
    virtual int NextHint();
    virtual void ShowPlayButtons();
    virtual void HidePlayButtons();
    // The clock stops and the play and auto-play buttons go with the idle kick.
    void StopPlay() override;
    virtual int ThrowCards(const std::int32_t* ids, int count);
    virtual void SendChoice(std::int32_t a, std::int32_t b);
    virtual void AutoPlayStep();
    virtual void AutoSelect();
    virtual void ShowPassHint();

    // --- Sorting and the select buttons (CCardMainViewSorting.cpp) ---
    virtual void SelectSingles(std::int32_t command);
    virtual void SelectPairs(std::int32_t command);
    virtual void SelectTriples(std::int32_t command);
    virtual void SelectBombs(std::int32_t command);
    virtual void ToggleSortByCount();
    virtual void ToggleSortMode3();
    virtual void ToggleSortBigSmall();
    virtual void SortHand(int mode);

    // --- Picking, the hand's analysis and the lookups over the sprites (CCardMainViewSelection.cpp) ---
    // Pointer events of the cards (80000116-80000122); 1 when handled.
    virtual int OnCardEvent(EventRecord* record);
    virtual void OnCardClicked();
    virtual void UnselectAll();
    virtual int SelectLowestOfCount(int n);
    virtual int SelectValue(int value);
    virtual void SelectIds(const std::int32_t* ids, int count);
    virtual int SelectByCount(int n);
    virtual int SelectCombination(const std::int32_t* ids, int count, int mask, int select);
    virtual int SelectCombinationInHand(int mask, int select);
    virtual int CompleteSelection();
    virtual void UpdateThrowButton();
    virtual int SearchHintA(const std::int32_t* ids, int count, std::int32_t* out, int outLen, UniteRecord previous,
                            UniteRecord& result, int mask, int wild);
    virtual int SearchHintB(const std::int32_t* ids, int count, std::int32_t* out, int outLen, UniteRecord previous,
                            UniteRecord& result, int mask, int wild);
    // The own hand: the sprites of the own chair in a hand.
    virtual CCardSprite* FindSpriteById(int id);
    // The chair's in-hand sprite with the id, else any in-hand sprite of the chair, else none.
    virtual CCardSprite* FindSpriteByChairId(int chair, int id);
    virtual CCardSprite* FindSpriteByChairIndex(int chair, int index);
    virtual int CountSprites(int chair, int state);
    // The own hand's ids, or its selected part, by position index from the highest down; the count.
    virtual int GetSelectedIds(IdList& out);
    virtual int GetIdsOfCount(IdList& out, int n);
    virtual int GetHandIds(IdList& out);
    // The own hand's value count; the number of cards counted.
    virtual int CountHandValues(ValueCount& counts);
    virtual int CountDistinctValues(const std::int32_t* ids, int count);
    // The card's order at the level by which the view sorts: the card layer's value order; a game
    // whose values rank otherwise gives its own.
    virtual int CardOrderOf(int id, int level);
    // Reorders by card order x 1000 + id, highest first; -1 entries are not counted. The count.
    virtual int SortIdsByOrder(std::int32_t* ids, int count);
    virtual int CountSelected();

    // --- The game's flow: the start, the chairs' cards, the end of a round (CCardMainViewFlow.cpp) ---
    void ClearTable() override;
    void RestoreTable() override;
    virtual void OnStartButton();
    virtual void ResetTable();
    virtual void ShowStartButton();
    virtual void PlayThrowSound(int type, int count);
    virtual void ShowPassLabel(int chair, int kind, int unused);
    virtual void ArrangeChairCards(int chair);
    virtual void ShowCardsLeft(int chair, int count);
    virtual void SortChairCards(int chair);
    virtual void SetChairCards(int chair, const std::int32_t* ids, int count);
    virtual void ClearThrownSprites(int chair);
    virtual void MoveClock(int chair, int seconds);
    virtual void OnGameStart();
    virtual void OnGameStartHook() {}
    // In a replay the chairs first take the hands the replay holds (GetReplayHands), the own sorted.
    virtual void OnPlayStart();
    // The hands the replay panel's replay holds, by chair: every card the chair throws or shows in
    // it, no more than a hand holds. Such a hand goes face up to its chair when it is the whole of
    // what the chair holds at the start of play. None outside a replay.
    virtual std::vector<std::vector<std::int32_t>> GetReplayHands();
    virtual void OnSettlementClosed();
    virtual void OnNextRound();

    // --- The clock, auto-play and the sound setting (CCardMainViewClock.cpp) ---
    virtual void StartClockTimer();
    virtual void StopClockTimer();
    virtual void OnClockTick();
    virtual void AutoPlayTick();
    virtual void OnAutoPlayButton();
    virtual void SetAutoPlayButton(int on);
    virtual void OnAutoPlayOn(int chair);
    virtual void OnAutoPlayOff(int chair);
    virtual void ApplySoundSetting();
    virtual void ShowExtraControls(int show);

    // --- Match rooms (CCardMainViewMatch.cpp) ---
    virtual void ShowMatchScores();
    virtual void ShowWaitSolo();
    virtual void HideWaitSolo();
    virtual void PlaceWaitSolo();
    void OnTableArranged() override;
    virtual void OnMatchRoundTimeout();
    virtual void OnChangeTable();
    virtual void ShowMatchInfoBox();

    // --- Card viewing, the boxes and the avatar canvas (CCardMainViewBoxes.cpp) ---
    // A looker-on asks the watched player, who answers.
    virtual void OnAskCardView();
    virtual void AnswerCardView(std::int32_t asker, int allow);
    virtual int IsWatchedHandShown();
    void OnCardViewAsked(const CardViewAsk& ask) override;
    void OnCardViewReply(const CardViewReply& reply) override;
    virtual void ShowGameInfoBox();
    virtual void ToggleResultBox();
    // The box the game's settlement code makes: the view places, shows and hides it; enabled is the
    // object the result button enables between games (may be the box itself).
    virtual void SetResultBox(BaseObject* box, BaseObject* enabled);
    virtual void ShowCharacter(int characterId);
    virtual void HideCharacter();

    // --- The card notifications (CCardMainViewNotify.cpp) ---
    void OnPlayerStarted(int chair) override;
    void OnGameData(const GameDataHeader& header, std::span<const std::uint8_t> payload) override;
    void OnPlayerOffline(std::int32_t userId) override;
    void OnCardsShown(const CardsShown& cards) override;
    void OnPass(const PassRecord& pass) override;
    void OnThrow(const ThrowRecord& record) override;
    void OnClockMove(int chair) override;
    void OnTurnStart() override;
    // A notification the application forwards to the view (it does not replay): with a recorder
    // (the table child), to RecordNotifyMatch in a match, else to RecordNotify.
    void OnServerNotify(std::int32_t id, const std::uint8_t* body, std::size_t length) override;
    // A table game's recording: its start (211040, or the start of a table list, 211028) begins a
    // replay of the table and its players with the start itself as the first step; while it records,
    // throws, passes and relayed messages are its steps and the result the last, then
    // OnRecordGameEnd, the save (written when the application forwards) and the folder in the chat.
    virtual void RecordNotify(std::int32_t id, const std::uint8_t* body, std::size_t length);
    // A match game's recording: the match info (211150) begins it; the start, the restore and
    // relayed messages are its steps and the result the last, then OnRecordGameEnd and the save,
    // with no line in the chat.
    virtual void RecordNotifyMatch(std::int32_t id, const std::uint8_t* body, std::size_t length);
    // The recorded game is over, before its save. Nothing in the card layer.
    virtual void OnRecordGameEnd() {}

    // --- Parts and state, for the game's view and the tests (CCardMainView.cpp) ---
    CCardSprite* GetSprite(int index);
    CCardPlayerBoard* GetBoard(int seat);
    int GetBoardCount() const { return boardCount_; }
    ButtonObject* GetStartButton();
    ButtonObject* GetThrowButton();
    ButtonObject* GetPassButton();
    ButtonObject* GetHintButton();
    ButtonObject* GetSortButton(std::int32_t command);
    ButtonObject* GetAutoPlayButton();
    ButtonObject* GetCheckResultButton();
    ButtonObject* GetAskCardViewButton();
    ImageNumberObject* GetClock();
    SpriteObject* GetTablePattern();
    SpriteObject* GetPassPrompt();
    SpriteObject* GetWaitSolo();
    CanvasObject* GetInfoBox();
    BaseObject* GetResultBox();
    CanvasObject* GetCharacterCanvas();
    int GetClickLayerId() const { return clickLayerId_; }
    int GetSortMode() const { return sortMode_; }
    int GetLastSelectCommand() const { return lastSelectCommand_; }
    int GetSelectedCount() const { return selectedCount_; }
    // The position index where a drag began; -1 for none.
    int GetDragStart() const { return dragStart_; }
    const UniteRecord& GetLastHint() const { return lastHint_; }
    const UniteRecord& GetLastWholeHint() const { return lastWholeHint_; }
    int IsAutoPlay() const { return autoPlay_; }

protected:
    // View settings written by the layout and read by the boards, the boxes and the game's view.
    static constexpr int kSettingColourA = 50013;
    static constexpr int kSettingBackColour = 50014;
    static constexpr int kSettingColourC = 50015;
    static constexpr int kSettingPlateHeight = 50016;
    static constexpr int kSettingBigWidth = 50018;
    static constexpr int kSettingFaceHeight = 50019;
    static constexpr int kSettingSmallWidth = 50020;
    static constexpr int kSettingSmallHeight = 50021;
    // The digit pens the view makes and other objects find by name.
    static constexpr char kDigitPenName[] = "DigitPen";
    static constexpr char kDigitPen2Name[] = "DigitPen2";

    // --- Helpers (CCardMainView.cpp) ---
    // An id list of -1 entries only.
    static IdList EmptyIds();
    // A scratch card table of the card layer for one analysis.
    static std::unique_ptr<CCardTable> ScratchTable();
    // The value count of the ids up to the first -1.
    static ValueCount CountValues(const std::int32_t* ids, int count);
    // An exchange sort of the ids by key, highest first.
    static void SortByKeyDescending(std::int32_t* ids, int count, const std::function<int(std::int32_t)>& key);
    // Shows or hides the part (nothing for none) and redraws its area: a hide alone leaves the part
    // drawn on the screen until something else covers it.
    static void ShowOrHide(BaseObject* object, bool show);
    // The sprites and boards that CreateCardSprites and CreatePlayerBoards make: the card layer's
    // own unless a game's view makes its own kinds.
    virtual std::unique_ptr<CCardSprite> NewCardSprite();
    virtual std::unique_ptr<CCardPlayerBoard> NewPlayerBoard();
    // A button that a game's CreateButtons made stands for the command's button of the card layer.
    void AdoptButton(std::int32_t command, ButtonObject* button);
    // The chair of the throw to beat: -1 while leading (also without a play state).
    int LastThrowChair();
    UniteRecord LastThrowUnite();
    CGameData* GameData();
    CCardConnection* Connection();
    int OwnChair();
    int IsLookingOn();
    // A button is there, shown and enabled.
    static bool IsLive(ButtonObject* button);
    void PlaySoundNamed(const char* name);

    // --- Helpers of the moves (CCardMainViewMoves.cpp) ---
    // The own turn of a game that is played here: not a replay, not looking on, and the game's
    // current chair is the own. The play buttons show only then.
    bool IsOwnTurnToPlay();
    // Cards are being played: the game's status waits for throws (from the play's start to the
    // round's result).
    bool IsCardPlayOn();

    // --- Helpers of the recording (CCardMainViewNotify.cpp) ---
    // The replay panel that records, the view's table child; none when none was made.
    ReplayPanel* Recorder();
    // The result ends the recording: its last step, OnRecordGameEnd, then the save; the saved
    // path, none when nothing was being recorded.
    std::optional<std::string> EndRecording(ReplayPanel& recorder, std::int32_t id, const std::uint8_t* body,
                                            std::size_t length);
    // The chat line that names the folder a saved replay went to.
    static std::string ReplaySavedLine(const std::string& folder);

    // --- Helpers of the sorting (CCardMainViewSorting.cpp) ---
    // The select buttons' common part.
    void RunSelectButton(std::int32_t command, int (CCardMainView::*select)());
    int SelectSinglesNow() { return SelectByCount(1); }
    int SelectPairsNow() { return SelectByCount(2); }
    int SelectTriplesNow() { return SelectByCount(3); }
    int SelectBombsNow();

    // --- Helpers of the picking (CCardMainViewSelection.cpp) ---
    // A sprite of the own chair in its hand.
    bool IsOwnHand(CCardSprite* sprite);
    // The own hand's ids (or its raised part) by position index from the highest down; the count.
    int CollectOwnIds(IdList& out, bool selectedOnly);
    CCardSprite* SpriteOfEvent(const EventRecord* record);
    // Marks the own-hand run of position indexes between a and b, unmarks the rest.
    void MarkRun(int a, int b);
    void OnCardDrag(CCardSprite* card, const EventRecord* record);
    void OnCardEnter(CCardSprite* card);
    void OnCardLeave(CCardSprite* card);

    // --- State ---
    int sortMode_ = 1;
    int previousSortMode_ = 1;
    int lastSelectCommand_ = 0;
    int dragStart_ = -1;
    int selectedCount_ = 0;
    UniteRecord lastHint_;
    UniteRecord lastWholeHint_;
    int autoPlay_ = 0;
    unsigned autoPlayOffTime_ = 0;
    std::uint64_t clockTask_ = 0;
    int clockTimeouts_ = 0;
    int autoPlayTicks_ = 0;
    int autoPlayThreshold_ = 2;

private:
    // The parts by id (CCardMainView.cpp).
    ButtonObject* ButtonById(int id);

    std::vector<int> spriteIds_;
    std::array<int, kMaxBoards> boardIds_{};
    int boardCount_ = 0;
    int startId_ = 0;
    int throwId_ = 0;
    int passId_ = 0;
    int hintId_ = 0;
    int autoPlayId_ = 0;
    int checkResultId_ = 0;
    int askCardViewId_ = 0;
    int sortSinglesId_ = 0;
    int sortPairsId_ = 0;
    int sortTriplesId_ = 0;
    int sortBombsId_ = 0;
    int sortBigId_ = 0;
    int sortTypeId_ = 0;
    int clockId_ = 0;
    int patternId_ = 0;
    int passPromptId_ = 0;
    int clickLayerId_ = 0;
    int waitSoloId_ = 0;
    int infoBoxId_ = 0;
    int infoScoreId_ = 0;
    int resultBoxId_ = 0;
    int resultEnableId_ = 0;
    int characterId_ = 0;
    // The attached tooltips' ids by the ids of their objects.
    std::map<int, int> tooltipIds_;
};
