// CMrVtApp: the game's application object, the one that GetApp reaches. It embeds the game's
// connection, dispatcher and game data and the application's table record, keeps the player's
// game settings (section "GAMESET" of the game ini: read at the start, written at the end), starts
// the client (a replay runs without the lobby under a fixed identity), and answers the framework's
// and the card layer's questions with the game's values. A few lines typed into the chat input are
// the game's commands for trying out the table view on this client only.
//
// User-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "cardgame/CCardApp.h"
#include "game/CMrVtConnection.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtNotify.h"
#include "game/GameRecords.h"

class CMainFrame;
class GameFrame;
class MrVtViewHandlers;

class CMrVtApp : public CCardApp {
public:
    static constexpr int kSeats = 5;
    static constexpr int kDefaultPort = 21651;
    // The title of a replay, which has no lobby to give one: the game's, and that it is a replay.
    static constexpr const char* kReplayTitle = "\xC5\xD7\xD0\xC7 \xBB\xD8\xB7\xC5"; // 抛星 回放

    // The game's settings, as the game ini keeps them.
    struct GameSettings {
        int soundEffect = 0;
        int music = 0;
        int rejectKanPaiAsk = 0;
        int rejectPassSound = 0;
        int sortType = 1;
        int cardSelect = 0;
    };

    CMrVtApp();
    ~CMrVtApp() override;

    // The replay file type, the settings, a replay file from the command line (then the fixed
    // identity), the framework's start and the main window; a replay's frame starts at once.
    int InitInstance() override;
    // The settings are written, then the framework ends.
    int ExitInstance() override;

    // --- The framework's and the card layer's questions ---
    int GetSeatCount() override { return kSeats; }
    CGameNotify* GetNotify() override { return &notify_; }
    // None in replay mode: a replay has no server, and nothing the viewer does is sent to one.
    CGameConnection* GetConnection() override { return IsReplayMode() != 0 ? nullptr : &connection_; }
    CGameData* GetGameData() override { return &data_; }
    std::span<std::uint8_t> GetEnterReplyBuffer() override { return data_.GetEnterReplyBuffer(); }
    std::span<std::uint8_t> GetTableRecord() override { return tableRecord_; }
    int IsSoundMuted() override { return settings_.soundEffect; }
    int GetRejectCardView() override { return settings_.rejectKanPaiAsk; }
    int GetThrowWait() override { return data_.GetThrowWait(); }
    int GetLevel() override { return data_.GetLevel(); }
    int GetMaxHandCards() override { return 64; }
    // The reply that enters a running game: its table record (by now the application's) becomes
    // the game data's on a reset table, from which the view rebuilds the table.
    void OnEnterPlayingReply(const std::uint8_t* body, std::size_t length) override;
    // 1 when the line was one of the game's commands and is not sent as chat.
    int OnChatCommand(const char* text) override;
    // The game's main frame over the work area with the engine started under the game's root
    // object; 0 when the window cannot be made or its engine cannot start.
    HWND OpenMainWindow() override;
    // A new root object of the game.
    virtual std::unique_ptr<GameFrame> CreateGameFrame();
    CMainFrame* GetMainFrame() { return mainFrame_.get(); }

    // --- The game's ---
    // The table view's ArrangeTable.
    virtual void ArrangeMainView();
    virtual int GetRejectPassSound() { return settings_.rejectPassSound; }
    int GetCardSelect() const { return settings_.cardSelect; }
    // The game's table view, when "MainGame" is one.
    MrVtViewHandlers* GetGameView();
    CMrVtConnection& Connection() { return connection_; }
    CMrVtGameData& GameData() { return data_; }
    CMrVtNotify& Notify() { return notify_; }
    GameSettings& Settings() { return settings_; }
    void LoadSettings();
    void SaveSettings();
    // The room record's value that the sign-in box compares with its campaign.
    std::int32_t GetRoomSignInValue() { return RoomRecord().signInValue; }
    // The chat commands' random numbers come from here.
    void SeedRandom(std::uint32_t seed) { random_.seed(seed); }

protected:
    // The identity of a client without a lobby: game 30, user, room, table and seat 0, watching
    // nothing, on the loopback address.
    void SetReplayIdentity();

private:
    // A number in [0, n).
    int Random(int n);
    void PostSampleResult();
    void ShowSampleWin();

    GameSettings settings_;
    CMrVtGameData data_;
    CMrVtConnection connection_{*this};
    CMrVtNotify notify_{*this, data_};
    std::array<std::uint8_t, TableRecord::kBytes> tableRecord_{};
    std::minstd_rand random_;
    std::unique_ptr<CMainFrame> mainFrame_;
};

// The game's text to the debugger's output (standard error here), formatted as printf does.
void DebugOut(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
