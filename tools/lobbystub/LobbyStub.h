// LobbyStub: a stand-in for the platform's lobby, for tests and the run command. It publishes a
// window of the lobby's class ("DireZaduFrame"), builds the lobby command line that starts the
// client, and speaks the lobby's side of the link:
//
//   WM_APP+4357 / +4376 (the client's window is ready)  -> the start-up record (copy-data type 1)
//   WM_APP+4364 (a signature request)                    -> the answer (type 14) to the wait dialog
//   WM_APP+4360 (a player's detail)                      -> the player's record (type 7), for the
//                                                           room's players it knows: its own, the
//                                                           table server's robots, with the figures
//                                                           the table server last wrote of them
//   WM_COPYDATA type 11 (a page)                         -> opened with the desktop's opener
//                                                           (xdg-open); the answer is 1 when it
//                                                           showed the page, 0 when nothing could
//   WM_COPYDATA types 2 and 5 (leave)                    -> recorded
//   WM_APP+4359 (a player leaving)                       -> recorded
//
// Any other message from another process is refused on its way in.
//
// Every event is one line of its journal, written at once. What it sends can be made wrong on
// purpose (the own player left out, a record cut short, another user's or an unknown token's
// answer, no answer), so that tests see how the client takes it.
//
// User-interface thread (the program's one thread).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/core/GamePlayerRecord.h"
#include "framework/core/LobbyCipher.h"
#include "platform/Window.h"

struct LobbyStubPlayer {
    std::int32_t userId = 0;
    int seat = 0;
};

struct LobbyStubOptions {
    std::string serverHost = "127.0.0.1";
    int serverPort = 0;
    std::int32_t gameId = 7;
    std::int32_t roomId = 1;
    std::int32_t userId = 1001;
    int table = 0;
    int seat = 0;
    int lookOn = 0;
    int startButton = 0;
    std::string title = "\xC5\xD7\xD0\xC7"; // GBK, the game's name: 抛星
    std::int32_t flags12 = 0;
    std::int32_t flags13 = 0;
    std::int32_t flags14 = 0;
    bool match = false;
    std::vector<LobbyStubPlayer> others;  // seated beside the own player
    std::vector<LobbyStubPlayer> lookers; // lookers-on (the seat they watch)
    // The table server's robots sit in the table's other chairs, and the start-up record says so
    // as a lobby lists the players at the table (a client that comes back into a running round
    // learns its table from it).
    bool robots = false;
    bool hasTitles = false;
    std::string titles; // GBK, '|' between items
    // The table server's figures of its players (StandInFigures.h); none: the start's figures.
    std::string figuresFile;
    // The start-up record: the own player left out, or the record cut to this many bytes (-1: whole).
    bool omitOwn = false;
    long truncateTo = -1;
    // The signature answer: its text, its user (0: the own user), an offset added to the token, or none.
    std::string signText = "stub-signature";
    std::int32_t signUser = 0;
    std::int32_t signTokenOffset = 0;
    bool signSilent = false;
    // The room's web hosts ("host:port"): the advert page's and the room notice's.
    std::string advertHost;
    std::string noticeHost;
    // How long the opener of a page is watched before the lobby answers. The client's window waits
    // for the answer, and an opener that found a browser runs on, so the watch is short; xdg-open
    // that finds nothing to show the page with ends with a failure within a tenth of a second.
    int openerWaitMs = 500;
};

class LobbyStub : public platform::Window {
public:
    static constexpr const char* kClassName = "DireZaduFrame";

    // journal: where the lines go (not owned; kept open by the caller).
    LobbyStub(LobbyStubOptions options, const std::uint8_t* lobbyKey, std::FILE* journal);
    ~LobbyStub() override;

    // Publishes the window; false with *error set when it cannot be published.
    bool Open(std::string* error);
    // The lobby command line that starts the client for this window.
    std::string CommandLine() const;
    // Writes one journal line.
    void Note(const std::string& line);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SendStartup(HWND clientWindow);
    std::vector<std::uint8_t> StartupRecord() const;
    std::vector<std::uint8_t> MatchStartupRecord() const;
    void AnswerSignRequest(HWND dialog, std::int32_t token);
    void AnswerDetailRequest(HWND clientWindow, std::int32_t userId);
    // The record of a player of the room; false for a user the lobby does not know.
    bool FindPlayer(std::int32_t userId, GamePlayerRecord* out) const;
    // 1 when the page was shown, 0 when nothing could show it.
    LRESULT OpenPage(const std::string& url);
    LRESULT OnCopyData(WPARAM wParam, const COPYDATASTRUCT& data);
    bool Encipher(std::vector<std::uint8_t>* record) const;
    bool Decipher(const COPYDATASTRUCT& data, std::vector<std::uint8_t>* record) const;

    LobbyStubOptions options_;
    std::array<std::uint8_t, kLobbyKeyBytes> key_{};
    std::FILE* journal_;
};
