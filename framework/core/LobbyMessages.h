// The window messages between the client and the lobby: the messages posted to the lobby's windows,
// the types of the WM_COPYDATA records both ways, and the reading of a record the lobby sent.
//
// Records from the lobby (all enciphered): 1 the start-up record, 4 a looker-on's player record,
// 6 a player left, 7 a player's detail, 13 (read and dropped), 14 the answer to a signature request.
// Records to it: 2 and 5 the leave record (plain), 11 a page to open (enciphered; a lobby answers it
// with 0 when nothing could show the page).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinMessages.h"

// Posted to the lobby's window (the command line's field 3).
constexpr UINT kLobbyWindowReady = WM_APP + 4357;      // wParam main window, lParam own table
constexpr UINT kLobbyPlayerLeaving = WM_APP + 4359;    // wParam main window, lParam the 211025 value
constexpr UINT kLobbyDetailRequest = WM_APP + 4360;    // wParam main window, lParam the user id
constexpr UINT kLobbySignRequest = WM_APP + 4364;      // wParam the wait dialog's window, lParam the token
constexpr UINT kLobbyMatchWindowReady = WM_APP + 4376; // wParam main window, lParam own user id
// The class of the lobby's main frame, for the messages posted to it by name.
constexpr const char* kLobbyFrameClass = "DireZaduFrame";

// Copy-data types.
constexpr std::uintptr_t kLobbyStartup = 1;
constexpr std::uintptr_t kLobbyLeave = 2;
constexpr std::uintptr_t kLobbyLookOnEntered = 4;
constexpr std::uintptr_t kLobbyLeaveAfterBreak = 5;
constexpr std::uintptr_t kLobbyPlayerLeft = 6;
constexpr std::uintptr_t kLobbyPlayerDetail = 7;
constexpr std::uintptr_t kLobbyOpenUrl = 11;
constexpr std::uintptr_t kLobbyDropped = 13;
constexpr std::uintptr_t kLobbySignReply = 14;

// The lobby key is this entry of the key file (its first 16 bytes); entries 0-2 are the server's.
constexpr std::size_t kLobbyKeyEntry = 3;

// The deciphered record of a copy-data message from the lobby, of the length it was sent with. Types
// 4 and 7 are 320 bytes, 6 is 16 and 14 is 272, exactly; types 1 and 13 are not empty. False, with
// *error set, for another type or length, an empty or missing record, or no key.
bool ReadLobbyCopyData(const std::uint8_t* key, const COPYDATASTRUCT& data, std::vector<std::uint8_t>* record,
                       std::string* error);
