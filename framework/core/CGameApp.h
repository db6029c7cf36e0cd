// CGameApp: the framework's application base, the one process-wide object every layer above the
// engine reaches through GetApp. It keeps the client's picture of its table: the eight seat
// records and the 64 looker-on records, the room, table and match records, the last round result,
// the per-seat score history, the room's title list and the room list, and answers every player
// lookup. Server replies and notifications update the records through the operations below; each
// takes the received body with its length and checks the body (fixed part, counts within the
// tables' capacity, seat numbers) before it changes anything, dropping a bad body with a log line.
//
// It is abstract (the seat count is the game's) and is specialised by the card layer and the game.
// The root object "GameFrame" is reached through GameFrameLink; without one, everything that would
// go to it does nothing.
//
// User-interface thread.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/EventRecord.h"
#include "framework/core/GameMatchEnterBlock.h"
#include "framework/core/GameMatchInfo.h"
#include "framework/core/GameMatchPlayer.h"
#include "framework/core/GameMatchRecord.h"
#include "framework/core/GamePlayerRecord.h"
#include "framework/core/GameRankList.h"
#include "framework/core/GameResultRecord.h"
#include "framework/core/GameRoomRecord.h"
#include "framework/core/GameTableRecord.h"
#include "framework/core/GameWiveRavudu.h"
#include "framework/core/LobbyCipher.h"
#include "framework/core/LobbyCommandLine.h"
#include "framework/core/LobbySignRequests.h"
#include "net/ZekKeyTable.h"
#include "platform/WinMessages.h"

// Posted to the main window when a page opener thread has done its work; wParam is a heap
// WebPageRequest that the window frees (and then hides the status text).
constexpr UINT kWebPageDone = WM_APP + 1560;
struct WebPageRequest {
    HWND mainWindow = 0;
    std::string url;        // or the folder's path
    bool signedUrl = false; // the url carries the lobby's signature
    bool folder = false;    // a folder of this machine, shown in the file manager
    bool opened = false;    // set by the opener thread: something showed it
};

class BaseObject;
class CGameCommThread;
class CommWaitView;
class CGameConnection;
class CGameData;
class CGameNotify;
class GameFrameLink;

class CGameApp {
public:
    static constexpr int kMaxSeats = 8;
    static constexpr int kMaxLookOn = 64;
    static constexpr int kHistoryRounds = 30;
    static constexpr std::size_t kRoomEntryBytes = 64;
    // Where the table's player records begin in a playing enter reply that carries them (210210).
    static constexpr std::size_t kSeatPlayersFixed = 60;

    using SeatValues = std::array<std::int32_t, kMaxSeats>;
    using RoomEntry = std::array<std::uint8_t, kRoomEntryBytes>;

    // The construction values: the application name (names the game's ini), the default server port,
    // and the program's version. The new object becomes the current application (GetApp).
    CGameApp(std::string appName, int defaultPort, int versionMajor, int versionMinor);
    virtual ~CGameApp();
    CGameApp(const CGameApp&) = delete;
    CGameApp& operator=(const CGameApp&) = delete;

    // --- Start and end ---
    // The framework's start: the screen's size, the log, the lobby's command line, the communication
    // thread and the connect. 1 when the client goes on (connected with its version accepted, or running without a
    // lobby); 0 when it must end. The game's start-up runs first and then creates the main window.
    virtual int InitInstance();
    // The framework's end: the log, the communication thread, the page openers.
    virtual int ExitInstance();
    // The connect sequence: the status text, the key file, the lobby's proxy settings, the codec,
    // the connect and the version check. On any failure its text is shown for a pause, the lobby is
    // told the client leaves (reason 0), and 0 is returned: there is no retry.
    int ConnectServer();
    // What the user must be told when no installed font draws the program's Chinese texts (which
    // then all stay blank), once: the root object shows it when it starts. Waits for the start's
    // font check; empty when the fonts draw, or once it was taken.
    std::string TakeMissingFontsNotice();

    // --- Virtual operations, in the framework's slot order ---
    virtual int IsGamePlaying();
    virtual int IsMatch();
    virtual void SetGamePlaying();
    virtual void ClearGamePlaying();
    // EnterMatch in match mode, else EnterGame.
    virtual int EnterTable();
    // The enter requests (run when the root object starts): 1 when entered (or without a lobby). On
    // a failure its text is shown for a pause and the main window is asked to close.
    virtual int EnterMatch();
    virtual int EnterGame();
    // Opens the main window (OpenMainWindow), keeps it, gives it the program's icon and tells the
    // communication thread and the lobby that it is there. 0 when there is none.
    virtual int CreateMainWindow();
    // Seats per table (the game's; at most kMaxSeats).
    virtual int GetSeatCount() = 0;
    // The game embeds these; the base has none.
    virtual CGameNotify* GetNotify() { return nullptr; }
    virtual CGameConnection* GetConnection() { return nullptr; }
    virtual CGameData* GetGameData() { return nullptr; }
    // The value placed into the enter request.
    virtual int GetEnterExtra() { return 0; }
    // A sound resource of the program's, played with the sound flags: the framework plays none and
    // answers 0 (the card layer plays them).
    virtual int PlaySound(int resourceId, unsigned flags);
    // The sound-effect value the table view follows: 0 in the framework.
    virtual int IsSoundMuted() { return 0; }
    // Where the connection copies enter-reply bodies: the game's buffers (empty in the base).
    virtual std::span<std::uint8_t> GetEnterReplyBuffer() { return {}; }
    virtual std::span<std::uint8_t> GetTableRecord() { return {}; }
    // The root object, or null before it exists.
    virtual GameFrameLink* GetGameFrame() { return gameFrame_; }
    virtual BaseObject* GetMainGame();
    virtual BaseObject* GetSubSystem();
    // Orders the rank list by key (the own user first, then the favoured leaders) and tells the
    // side panel and the table view; the table view's answer, or 0 for an empty list.
    virtual int SortRankList();
    // Replies to the enter request: the own seat becomes 0 while it is still -1, then the root
    // object is told; the two playing replies also mark a game as going on.
    virtual void OnEnterGameReply(const std::uint8_t* body, std::size_t length);
    virtual void OnEnterPlayingReply(const std::uint8_t* body, std::size_t length);
    virtual void OnEnterReply210220(const std::uint8_t* body, std::size_t length);
    // Replies to the match enter request (210500, 210521, 210531, 210534, 210540, 210533, 210536,
    // 210537, 210538, 210539).
    virtual void OnMatchEnterReply(const std::uint8_t* body, std::size_t length);
    virtual void OnMatchNotSignedUp(const std::uint8_t* body, std::size_t length);
    virtual void OnMatchWashedOut(const std::uint8_t* body, std::size_t length);
    virtual void OnMatchEnded(const std::uint8_t* body, std::size_t length);
    virtual void OnMatchLate(const std::uint8_t* body, std::size_t length);
    virtual void OnMatchStarted(const std::uint8_t* body, std::size_t length);
    virtual void OnMatchSystemCancel(const std::uint8_t* body, std::size_t length);
    virtual void OnMatchSelfCancel(const std::uint8_t* body, std::size_t length);
    virtual void OnMatchWaitSignUpCheck(const std::uint8_t* body, std::size_t length);
    virtual void OnMatchSystemRejected(const std::uint8_t* body, std::size_t length);
    // Reply 210530 to the match enter request: shows the server's text, then closes the client.
    virtual void ShowTextAndClose(const std::string& text);
    // Replies 210541 and 210542 (silver below the room's minimum, above its maximum): a notice, or
    // the offer to move silver through the safe box where the room allows it.
    virtual void OnSilverTooLow(const std::uint8_t* body, std::size_t length);
    virtual void OnSilverTooHigh(const std::uint8_t* body, std::size_t length);
    virtual void SetReplayMode(int on);
    // Whether every dispatched notification also goes to the table view's recorder.
    virtual int ForwardsNotifyToView();
    // 0 in replay mode, else the match info's replay upload switch.
    virtual int GetLiveValue();
    virtual int IsReplayMode() { return replayMode_ ? 1 : 0; }
    virtual int IsCardMaster();
    // Field by field; WireToPlayer also looks the level title up in the option map and turns the
    // experience seconds into minutes.
    virtual void PlayerToWire(GameWiveRavudu* wire, const GamePlayerRecord& player);
    virtual void WireToPlayer(GamePlayerRecord* player, const GameWiveRavudu& wire);
    // 211028: {+4 table, +8 count n, +12 n user ids in seat order, +64 n wire records}.
    virtual int LoadMatchTable(const std::uint8_t* body, std::size_t length);
    // Reply 210210 in random-seating rooms: {+8 count n, +60 n wire records}; the other seats only.
    virtual int UpdateSeatPlayers(const std::uint8_t* body, std::size_t length);
    // 211700: {+8 table, +12 own seat, +16 count n, +68 n wire records}, each to its own seat.
    virtual int LoadTablePlayers(const std::uint8_t* body, std::size_t length);
    // Clears the score history, the totals and the round count.
    virtual void ClearExtra();
    // Adds one round: values[i] for each seat below the seat count. Returns the round count.
    virtual int AddScoreHistory(const SeatValues& values);
    // The whole history as a server's table record holds it (a reconnect): each seat's ring of
    // rounds, its total, and the rounds played (below 0 counts as none).
    void SetScoreHistory(const std::int32_t (&rings)[kMaxSeats][kHistoryRounds], const SeatValues& totals, int rounds);
    // Events 80000054 to "AdvertBar", 80000055 and 80000056 to "UserListBar".
    virtual void NotifyAdvertBar();
    virtual void RefreshUserList();
    virtual void RefreshUserListAll();
    // Safe-box transfers: not looking on, a silver room, and the room allows them.
    virtual int IsFlag13Bit24Allowed();
    // 211150: the match info and its players; they become the seat records. 1, or 0 for a bad body.
    virtual int LoadMatchInfo(const std::uint8_t* body, std::size_t length);
    virtual void LoadRoundResult(const GameResultRecord& result);
    // {+0 room, +4 table, +8 seated count, +16 flag word 12, +64 flag word 13}.
    virtual int LoadRoomUpdate(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211510(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211600(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211601(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211930(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211931(const std::uint8_t* body, std::size_t length);
    // 211910: the seat names, 52 bytes apart.
    virtual int SetSeatNames(const std::uint8_t* body, std::size_t length);
    // 211430 (a character changed) and 211440 (membership changed): 1 when the views must be told.
    virtual int OnNotify211430(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211440(const std::uint8_t* body, std::size_t length);
    // Called at the end of 211931 with its body; the base does nothing.
    virtual void OnRechargeHook(const std::uint8_t* body, std::size_t length);
    // Starts the platform's program ("SYSTEM" "ExePath" of the shared ini) with no arguments; 0 when
    // there is none or it cannot start.
    virtual int StartLobby();
    // A line typed into the chat input: 1 when it was a command of the game and is not sent.
    virtual int OnChatCommand(const char* text)
    {
        (void)text;
        return 0;
    }
    // "<platform folder>Share/Image/Character/<id>/".
    virtual std::string GetCharacterDir(int characterId);
    // A yes/no question before any window exists; 1 for yes: a message box on a display, else the
    // text on standard error and the box's default answer, yes.
    virtual int AskYesNo(const std::string& text);
    // A message for the user that stays until it was seen: a box over the main window, or of its
    // own before there is one, or a line on standard error without a display. GBK.
    virtual void TellUser(const std::string& text);
    // The main window, made by the shell (its frame window with the root object); the core has no
    // window of its own, so the base makes none and answers 0.
    virtual HWND OpenMainWindow() { return 0; }
    // The URL, with "uid=<own user>&sign=<the lobby's signature>" appended when sign is non-zero.
    virtual std::string MakeSignUrl(const std::string& url, int sign);
    // The results of the table view's subsidy requests: a failure's text (or the fixed one) as a
    // system chat line; a claimed amount as a system board.
    virtual void OnSubsidyConfigResult(int result, const std::string& text, std::int32_t value,
                                       const std::array<std::uint8_t, 124>& configuration);
    virtual void OnSubsidyClaimResult(int result, const std::string& text, std::int32_t value, int kind,
                                      std::int32_t amount);
    // A forced quit is allowed unless the room forbids it (word 13 bit 0x2) or this player has sent
    // more than one forced-quit request at this table.
    virtual int CanForceQuit();
    // The table view's replay panel (the recorder of the room's kind), made by the shell; the core
    // has none.
    virtual std::unique_ptr<BaseObject> MakeReplayPanel(bool match, unsigned maxStepDelayMs);

    // --- The lobby's command line ---
    // The process's command line (the arguments after the program's name, joined by spaces).
    void SetProcessCommandLine(std::string text) { commandLine_ = std::move(text); }
    // The characters of a file named on the command line that the program's text cannot hold
    // ("U+1F600"), empty when there are none: such a file is refused and named, never opened under
    // the name its conversion gives.
    void SetCommandLineUnusableCharacters(std::string characters) { unusableCharacters_ = std::move(characters); }
    bool CommandLineHasUnusableCharacters() const { return !unusableCharacters_.empty(); }
    // The process's arguments as it got them (without the program), for a start again.
    void SetProcessArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }

    // --- Starting again ---
    // Sets the relaunch flag: the application's end (ExitInstance) starts the program again with
    // the arguments it was started with.
    virtual void Relaunch() { relaunch_ = true; }
    bool IsRelaunchSet() const { return relaunch_; }
    // Starts the program again with the arguments, never through a shell; false when it could not.
    virtual bool RunSelf(const std::vector<std::string>& arguments);
    // 1 when the command line is the lobby's (or the client runs without a lobby); 0 when the client
    // must end: too few fields (after asking whether to start the lobby) or a field it cannot use.
    int ParseCommandLine();

    // --- Settings ---
    std::string GetModuleDir() const;
    // The temporary folder "temp/" below the user's cache folder ($XDG_CACHE_HOME/mrvt/), made each
    // time it is asked for.
    std::string GetTempDir() const;
    // The game ini of the program folder, which gives the settings' defaults for every user of it.
    std::string GetIniPath() const;
    // The user's own game ini ($XDG_CONFIG_HOME/mrvt/<name>.ini), where the settings the client
    // changes are written; what it holds stands over the program folder's.
    std::string GetUserIniPath() const;
    // A setting of the game ini: the user's value, else the program folder's, else the default. A
    // text is at most 259 characters.
    std::string GameIniText(const char* section, const char* key) const;
    int GameIniInt(const char* section, const char* key, int fallback) const;
    // Writes a setting into the user's game ini (made with its folder when missing); false when it
    // cannot be written.
    [[nodiscard]] bool WriteGameIni(const char* section, const char* key, const std::string& value) const;
    std::string GetLobbyIniPath() const;
    std::string GetUserDataFile() const;
    // The game ini's "SKIN" "Path" when that file exists, else "<program folder>skins/skin.ini" when
    // it exists, else empty.
    std::string GetSkinIniPath() const;
    std::string GetAdvertUrl() const;
    std::string GetPayUrl() const;
    // The codec key file ("Files" "KeyFile" of the game ini; default "<XDG config>/mrvt/keys") and
    // the log folder ("Files" "LogFolder"; empty: the log's own choice).
    std::string GetKeyFilePath() const;
    std::string GetLogFolder() const;
    COLORREF GetAdvHeaderColor() const { return advHeader_; }
    COLORREF GetAdvTextColor() const { return advText_; }
    COLORREF GetAdvBkColor() const { return advBk_; }
    COLORREF GetAdvGridColor() const { return advGrid_; }
    COLORREF GetPlayerViewHeaderColor() const { return playerViewHeader_; }
    COLORREF GetPlayerViewTextColor() const { return playerViewText_; }
    COLORREF GetTitleTextColor() const { return titleText_; }

    // --- The communication thread and the connection ---
    // Starts the relay thread; 0 (after saying so) when it cannot start.
    int StartCommThread();
    // Asks it to end and waits for it (cooperatively; it is never killed).
    void StopCommThread();
    CGameCommThread* GetCommThread() { return commThread_.get(); }
    // The wait dialog on the screen, drawn by this thread while the communication thread runs.
    CommWaitView* GetWaitView() { return waitView_.get(); }
    // The wait dialog's status text: shown (until hidden, or for seconds), or hidden with show 0.
    void ShowStatusText(const std::string& text, int show);
    void ShowStatusTextFor(const std::string& text, int seconds);
    // A request went without its reply in its time: the player is asked at the table whether to
    // leave or to wait on (without a table the status text says that the server does not answer),
    // until the server is heard from again (OnServerAnswered: a reply or a pushed message), which
    // takes the question and the text back. The connection stays: a server that was only slow goes
    // on. User-interface thread.
    void OnServerLate();
    void OnServerAnswered();
    // The player chose to wait on: the status text says so while the server stays silent.
    void KeepWaitingForServer();
    // A request the player waits on has had no answer for a while (FrameworkTimes::answerNoticeMs):
    // with waiting, the wait dialog says that the client waits for the server, unless a text of
    // the caller's own stands there; without, the answer came and that text goes (a text shown
    // since stays).
    void ShowAnswerWait(bool waiting);
    bool IsServerLate() const { return serverLate_; }
    // The connection's Disconnect, when there is a connection.
    void Disconnect();

    // --- Keys ---
    // Loads the key file (GetKeyFilePath): the connection's codec keys and the lobby key (entry
    // kLobbyKeyEntry). 0, with the reason in the log (never a key), when the file cannot be used or
    // has no lobby key; the server's keys that were read are kept.
    int LoadKeys();
    const ZekKeyTable& GetKeyTable() const { return keys_; }
    bool HasLobbyKey() const;

    // --- The lobby link ---
    // The lobby's start-up record (copy-data type 1, deciphered) in a game room: the room, the table,
    // the seated players at their seats and the lookers-on, the title list and the room list. 1 when
    // the record holds and names the own player as the command line does; 0 for a record that does
    // not hold (nothing of it is taken) or that leaves the own player out.
    int InitGameFromLobby(const std::uint8_t* record, std::size_t length);
    // The same in a match room: the room, the table, the own player in seat 0 and the match. 0 for a
    // record that is cut short.
    int InitMatchFromLobby(const std::uint8_t* record, std::size_t length);
    // The main window exists: the communication thread is told its handle, and the lobby (when there
    // is one) that the client is ready.
    void PostWindowReady(HWND window);
    // Tells the lobby the client leaves (type 2, or 5 after a break during a game), with reason.
    void SendLeaveToLobby(int reason);
    // Asks the lobby to open an http or https page (type 11); 0 when there is no lobby window, the
    // URL is not such a page or the lobby answers 0 (nothing could show the page), and the chat then
    // says so. A lobby that does not answer in time may still open it: nothing is said.
    int OpenUrlInLobby(const std::string& url, std::int32_t value);
    // Asks the lobby to sign the own user's links and waits for its answer (FrameworkTimes
    // signWaitMs); the signature, or empty when there is no lobby or no answer came.
    std::string RequestLobbySign();
    void FreeSignRequests();
    std::size_t PendingSignRequests() const { return signRequests_.Count(); }
    // Posts to the lobby's main frame, found by its class; the post's result, or 0 without one.
    int PostToLobbyFrame(UINT message, WPARAM wParam, LPARAM lParam);
    // A copy-data record from the lobby, deciphered and checked (see ReadLobbyCopyData); false, with
    // the reason logged, for one the client does not take.
    bool ReadLobbyRecord(const COPYDATASTRUCT& data, std::vector<std::uint8_t>* record);
    // The lobby's answer to a signature request (type 14). Communication thread.
    void OnLobbySignReply(const COPYDATASTRUCT& data);
    // A game was going on when the connection broke: the leave record says so and goes as type 5.
    void SetPlayingAtBreak(bool on) { playingAtBreak_ = on; }
    bool IsPlayingAtBreak() const { return playingAtBreak_; }

    // --- Boxes and chat, forwarded to the root object ---
    void ShowSystemBoard(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                         int style, const std::string& icon);
    void ShowNotice(const std::string& text, int seconds, int style, const std::string& icon);
    void ShowChoiceBoard(const std::string& text, const std::string& linkUrl, int linkKind, int seconds, int style,
                         const std::string& icon, const std::string& okImage, const std::string& cancelImage);
    // Event 80000057 with the text (chat markup) to "SubSystem".
    void PostChatText(const std::string& text);
    // PostChatText of a system line: the system's label, then the text in red.
    void PostSystemChatLine(const std::string& text);
    // Event 80000083 to "SubSystem": the chat box is emptied.
    void ClearChat();
    // Opens an http or https page (signed: with the lobby's signature) in the user's browser on a
    // thread of its own, which then posts kWebPageDone to the main window with a heap WebPageRequest
    // that the window frees. The status text names the page meanwhile. Other URLs are refused.
    void OpenWebPage(const std::string& url, int sign);
    // Shows a folder of this machine (the screenshots') in the desktop's file manager, on a page
    // opener's thread as OpenWebPage does.
    void OpenFolder(const std::string& folder);
    // A page opener's work is done (kWebPageDone): the status text goes, and when nothing could
    // show the page or the folder the chat says so.
    void OnPageOpenerDone(const WebPageRequest& request);
    // The chat says that the page could not be opened, naming it without its query (which may carry
    // a signature); an empty url: the page has no address set.
    void TellPageNotOpened(const std::string& url);
    // Joins the page openers whose work is done (the window calls it when one says so); the others
    // go on. The number still running. User-interface thread.
    std::size_t ReapPageOpeners();

    // --- Player lookups (seats searched before lookers-on; user id 0 finds nothing) ---
    GamePlayerRecord* FindPlayer(std::int32_t userId);
    GameMatchPlayer* FindMatchPlayer(std::int32_t userId);
    int IsUserLookingOn(std::int32_t userId);
    int IsSeatedPlayer(std::int32_t userId);
    int IsSeatOccupied(int seat);
    std::int32_t GetSeatUserId(int seat);
    int GetPlayerSeat(std::int32_t userId);
    std::string GetSeatName(int seat);
    std::string GetSeatDisplayName(int seat);
    std::string GetPlayerName(std::int32_t userId);
    std::string GetPlayerDisplayName(std::int32_t userId);
    int IsPlayerBit0(std::int32_t userId);
    int IsPlayerBit12(std::int32_t userId);
    std::int32_t GetPlayerValue164(std::int32_t userId);
    // In match mode, the seat's rank level when its match record shows one; else -1.
    int GetMatchSeatValue(int seat);
    // The match player as a seat record: the own user takes the seat and table given.
    void MatchPlayerToPlayer(GamePlayerRecord* player, const GameMatchPlayer& matchPlayer, int seat, int table);
    // The room, table and seated count from the match info.
    void ApplyMatchInfo();

    // --- Plain accessors ---
    std::int32_t GetUserId() const { return line_.userId; }
    int GetSeatNo() const { return ownSeat_; }
    std::int32_t GetRoomId() const { return room_.roomId; }
    int GetTableId() const { return ownTable_; }
    int IsLookOn() const { return line_.lookOn; }
    int GetCmdLineField9() const { return line_.field9; }
    std::int32_t GetGameId() const { return line_.gameId; }
    HWND GetLobbyWnd() const { return line_.lobbyWindow; }
    const std::string& GetServerHost() const { return line_.serverHost; }
    int GetServerPort() const { return line_.port; }
    const std::string& GetAppTitle() const { return line_.title; }
    int IsStandalone() const { return standalone_ ? 1 : 0; }
    void SetStandalone(int on) { standalone_ = on != 0; }
    // 1 when the desktop is at most 800 pixels wide, as measured when the program started
    // (InitInstance: the program chooses its display after the application is built).
    int IsSmallScreen() const { return smallScreen_ ? 1 : 0; }
    int GetVersionMajor() const { return versionMajor_; }
    int GetVersionMinor() const { return versionMinor_; }
    std::int32_t GetMatchInfo1() const { return matchValue_; }
    std::int32_t GetPlayerCount() const { return table_.seatedCount; }
    std::int32_t GetRoomRecordField12() const { return room_.noticeNumber; }
    std::int32_t GetRoomValue296() const { return room_.matchRoomValue; }
    std::int32_t GetRoomValue304() const { return room_.enterRoomValue; }
    std::int32_t GetFlags12() const { return line_.flags12; }
    std::int32_t GetFlags13() const { return line_.flags13; }
    std::int32_t GetFlags14() const { return line_.flags14; }
    void SetFlags12(std::int32_t flags) { line_.flags12 = flags; }
    void SetFlags13(std::int32_t flags) { line_.flags13 = flags; }
    void SetFlags14(std::int32_t flags) { line_.flags14 = flags; }
    std::string GetNoticeHost() const;
    std::string GetZoneName() const;
    std::string GetRoomName() const;
    std::string GetMatchName() const;
    std::string GetAwardUrl() const;
    const std::string& GetAppName() const { return appName_; }
    int GetDefaultPort() const { return defaultPort_; }
    // The version the server asked for after a refused version check (0 when none).
    int GetRequiredMajor() const { return requiredMajor_; }
    int GetRequiredMinor() const { return requiredMinor_; }
    void SetRequiredVersion(int major, int minor);

    // Flag tests.
    int IsFlag12Bit2() const { return (line_.flags12 & 0x4) != 0; }
    int IsFlag12Bit14() const { return (line_.flags12 & 0x4000) != 0; }
    int IsFlag13Bit1() const { return (line_.flags13 & 0x2) != 0; }
    int IsFlag13Bit3() const { return (line_.flags13 & 0x8) != 0; }
    int IsFlag13Bit6() const { return (line_.flags13 & 0x40) != 0; }
    int IsFlag13Bit7() const { return (line_.flags13 & 0x80) != 0; }
    int IsMatchKindBelow500() const { return matchEnter_.kind < 500; }
    int IsMatchKindAtLeast500() const { return matchEnter_.kind >= 500; }
    int IsMatchKindAtLeast600() const { return matchEnter_.kind >= 600; }
    void SetMatchKind(std::int32_t kind) { matchEnter_.kind = kind; }
    // The result value and the final rank of the last match result record.
    void KeepMatchResult(std::int32_t value, std::int32_t rank)
    {
        matchResultValue_ = value;
        matchFinalRank_ = rank;
    }
    std::int32_t GetMatchResultValue() const { return matchResultValue_; }
    std::int32_t GetMatchFinalRank() const { return matchFinalRank_; }

    // --- The records ---
    GamePlayerRecord& SeatRecord(int seat) { return seats_[static_cast<std::size_t>(seat)]; }
    std::array<GamePlayerRecord, kMaxSeats>& SeatRecords() { return seats_; }
    std::array<GamePlayerRecord, kMaxLookOn>& LookOnRecords() { return lookers_; }
    GameRoomRecord& RoomRecord() { return room_; }
    GameTableRecord& TableRecord() { return table_; }
    GameMatchRecord& MatchRecord() { return match_; }
    GameMatchInfo& MatchInfo() { return matchInfo_; }
    std::array<GameMatchPlayer, kMaxSeats>& MatchPlayers() { return matchPlayers_; }
    GameMatchEnterBlock& MatchEnterBlock() { return matchEnter_; }
    GameRankList& RankList() { return rankList_; }
    const GameResultRecord& RoundResult() const { return roundResult_; }
    // The option map (the room's title list): index to text.
    std::map<int, std::string>& OptionMap() { return options_; }
    std::vector<RoomEntry>& RoomList() { return roomList_; }
    int GetRoomListMode() const { return roomListMode_; }
    void SetRoomListMode(int mode) { roomListMode_ = mode; }
    // The score history: ring slot (round count mod 30) per seat, running totals, rounds added.
    std::int32_t GetHistoryValue(int seat, int slot) const;
    std::int64_t GetHistoryTotal(int seat) const;
    int GetHistoryRounds() const { return historyRounds_; }
    const std::string& GetNoticeText() const { return noticeText_; }
    void SetNoticeText(const std::string& text);

    // --- Links and identity set by the start-up and by tests ---
    void SetGameFrame(GameFrameLink* frame) { gameFrame_ = frame; }
    void SetMainWindow(HWND window) { mainWindow_ = window; }
    HWND GetMainWindow() const { return mainWindow_; }
    void SetMatchMode(bool on) { matchMode_ = on; }
    // The identity the lobby's command line gives (tests set it directly).
    void SetIdentity(std::int32_t userId, int table, int seat, int lookOn);
    // Waits for the threads that hand pages to the lobby or the desktop to end; each posts its
    // answer to the main window, so the window and the clock must outlast them. The end calls it.
    void JoinPageOpeners();

protected:
    // Delivers {target 0, code, p1, 0} to the object's OnEvent at once; the handler's answer, or 0
    // when there is no object.
    static int SendEventTo(BaseObject* object, std::int32_t code, EventParam p1);
    // Sends the event to "MainGame", then to "SubSystem".
    void SendToMainGameThenSubSystem(std::int32_t code, EventParam p1);
    // The seat's record when the seat is 0-7 and occupied, else null.
    GamePlayerRecord* OccupiedSeat(int seat);
    // Seat count clamped to the records the application holds.
    int SeatLimit();
    // Calls the root object's hook when there is a root object.
    void TellFrame(void (GameFrameLink::*hook)());

    std::string appName_;
    int defaultPort_ = 0;
    int versionMajor_ = 0;
    int versionMinor_ = 0;

    // The command line's fields; the flag words are replaced later by the room's.
    LobbyCommandLine line_;
    int ownTable_ = -1;
    int ownSeat_ = -1;
    std::string commandLine_;
    std::string unusableCharacters_;
    std::vector<std::string> arguments_;
    bool relaunch_ = false;

private:
    COLORREF SkinColour(const std::string& skinIni, const char* key, COLORREF fallback) const;
    // A command line of one file name (no lobby fields) that is no replay: the user is told the
    // file does not exist, is no replay file or has a name the program cannot use, and true comes
    // back. The box shows at most kShownPathBytes of the name, its start and its end, on one line.
    bool TellNamedFileProblem();
    static constexpr std::size_t kShownPathBytes = 160;
    // Without fonts that draw Chinese every text is blank: the log and standard error say which
    // faces lack one and the packages that bring them, and the notice for the user is kept. Runs on
    // the font check's thread.
    void ReportMissingFonts();
    void JoinStartThreads();

    bool IsBadSeat(int seat) const { return seat < 0 || seat >= kMaxSeats; }
    void ApplySilverOrScore(int seat, int which, std::int32_t value);
    // 211930 and 211931: the seat (at seatOffset) must hold the body's user; false when not.
    bool ApplyRecharge(const std::uint8_t* body, std::size_t length, std::size_t seatOffset);
    void EnterReplied(bool playing, void (GameFrameLink::*hook)());
    void ShowSilverOffer(const std::string& text, std::int32_t amount);
    // The status text for the pause, then the main window is asked to close.
    void FailAndClose(const std::string& text, int pauseMs);
    // A copy of the lobby key; false when there is none.
    bool CopyLobbyKey(std::array<std::uint8_t, kLobbyKeyBytes>* key) const;
    // The lobby's window when the client has a lobby and its window is there, else 0.
    HWND LiveLobbyWindow() const;
    // Sends a copy-data record to the lobby's window; false when it did not take it in time. The
    // lobby's answer goes to *answer when given.
    bool SendToLobby(std::uintptr_t type, const std::uint8_t* record, std::size_t length, WPARAM wParam,
                     LRESULT* answer = nullptr);
    // Starts the opener thread of a page or a folder (OpenWebPage, OpenFolder).
    void StartPageOpener(std::unique_ptr<WebPageRequest> request);

    bool replayMode_ = false;
    bool standalone_ = false;
    bool smallScreen_ = false;
    bool matchMode_ = false;
    bool gamePlaying_ = false;
    int requiredMajor_ = 0;
    int requiredMinor_ = 0;

    std::array<GamePlayerRecord, kMaxSeats> seats_{};
    std::array<GamePlayerRecord, kMaxLookOn> lookers_{};
    GameRoomRecord room_;
    GameTableRecord table_;
    GameMatchRecord match_;
    GameMatchInfo matchInfo_;
    std::array<GameMatchPlayer, kMaxSeats> matchPlayers_{};
    std::int32_t matchValue_ = 0;
    GameMatchEnterBlock matchEnter_;
    std::int32_t matchResultValue_ = 0;
    std::int32_t matchFinalRank_ = 0;
    GameRankList rankList_;
    GameResultRecord roundResult_;
    std::int32_t history_[kMaxSeats][kHistoryRounds] = {};
    std::int64_t historyTotals_[kMaxSeats] = {};
    int historyRounds_ = 0;
    std::map<int, std::string> options_;
    std::vector<RoomEntry> roomList_;
    int roomListMode_ = 0;
    std::string noticeText_;

    ZekKeyTable keys_;
    mutable std::mutex lobbyKeyLock_; // the communication thread reads the key too
    std::array<std::uint8_t, kLobbyKeyBytes> lobbyKey_{};
    bool hasLobbyKey_ = false;
    LobbySignRequests signRequests_;
    bool playingAtBreak_ = false;
    bool serverLate_ = false;
    bool statusTextUp_ = false;    // a status text shown until it is hidden
    bool answerWaitShown_ = false; // the status text is ShowAnswerWait's

    std::unique_ptr<CGameCommThread> commThread_;
    std::unique_ptr<CommWaitView> waitView_;
    // A page opener's thread and whether its work is done (set by the thread itself).
    struct PageOpener {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<PageOpener> pageOpeners_;
    // The font check runs while the window system starts: fontconfig's first read of its
    // configuration is a tenth of the way to the first frame, and the glyph source it warms up is
    // the one the first frame's texts use (it takes its own lock).
    std::thread fontCheck_;
    std::string missingFontsNotice_; // written by the font check, read once it is joined
    // The cipher library's start, taken off the version check's request the same way.
    std::thread cipherStart_;
    GameFrameLink* gameFrame_ = nullptr;
    HWND mainWindow_ = 0;

    COLORREF advHeader_ = 0;
    COLORREF advText_ = 0;
    COLORREF advBk_ = 0;
    COLORREF advGrid_ = 0;
    COLORREF playerViewHeader_ = 0;
    COLORREF playerViewText_ = 0;
    COLORREF titleText_ = 0;
};

// The current application object, or null when none exists.
CGameApp* GetApp();
