// GameFrameLink: what the framework core asks of the shell: the root object "GameFrame", the scene
// below it and the frame window. They live in the shell above this layer and implement the link;
// the application reaches it through CGameApp::GetGameFrame. Every operation defaults to doing
// nothing, as the framework does when there is no root object. Bodies are the received bytes,
// valid for the call only. User-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/EventRecord.h"
#include "platform/WinTypes.h"

class BaseObject;
class EventSequencerObject;
struct GamePlayerRecord;

class GameFrameLink {
public:
    virtual ~GameFrameLink() = default;

    // The table view "MainGame" and the side panel "SubSystem", or null.
    virtual BaseObject* GetMainGame() { return nullptr; }
    virtual BaseObject* GetSubSystem() { return nullptr; }
    // An object found by name below "SubSystem" ("AdvertBar", "UserListBar", "InputBar"), or null.
    virtual BaseObject* FindSubSystemObject(const char* name)
    {
        (void)name;
        return nullptr;
    }

    // Boxes: an information box with its OK and cancel actions (either may be null), a notice, a
    // choice box with a link, and the side panel's system board.
    virtual void ShowInfoBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                             int style, const std::string& icon)
    {
        (void)text, (void)ok, (void)cancel, (void)seconds, (void)style, (void)icon;
    }
    virtual void ShowNotice(const std::string& text, int seconds, int style, const std::string& icon)
    {
        (void)text, (void)seconds, (void)style, (void)icon;
    }
    virtual void ShowChoiceBoard(const std::string& text, const std::string& linkUrl, int linkKind, int seconds,
                                 int style, const std::string& icon, const std::string& okImage,
                                 const std::string& cancelImage)
    {
        (void)text, (void)linkUrl, (void)linkKind, (void)seconds, (void)style, (void)icon, (void)okImage,
            (void)cancelImage;
    }
    virtual void ShowSystemBoard(const std::string& text, COLORREF colour, int fontSize)
    {
        (void)text, (void)colour, (void)fontSize;
    }
    // A message box on the main window with the text and an OK button.
    virtual void ShowMessageBox(const std::string& text) { (void)text; }
    // Plays a sound resource by name, loops times.
    virtual void PlaySound(const char* name, int loops) { (void)name, (void)loops; }
    // The resource name of a character's picture: size type 1 the 32 x 32 one, 2 the 48 x 48 one,
    // any other the 135 x 270 one; empty when there is none.
    virtual std::string GetCharacterImage(int characterId, int sizeType)
    {
        (void)characterId, (void)sizeType;
        return {};
    }

    // A waited request of the game server's went without its answer: the root object asks the
    // player whether to leave or to wait on (once: a question still open stays as it is). False
    // when there is no table to ask at.
    virtual bool AskAboutLateServer() { return false; }
    // The server is heard from again: an open question about it is taken back.
    virtual void OnServerAnswered() {}
    // Where the wait dialog's centre stands in the main window's client area: clear of what the
    // table shows in its middle. False: the dialog takes the screen's centre.
    virtual bool GetWaitDialogCentre(POINT* centre)
    {
        (void)centre;
        return false;
    }

    // The table view's auto-play state, shown by the root object.
    virtual void ShowAutoPlayIndicator(bool on) { (void)on; }
    // A registered box that pops up above the table (placed and raised by the root object).
    virtual void PopUpBox(BaseObject* box) { (void)box; }

    // The frame window no longer closes by itself after the server ended the table's game.
    virtual void ClearAutoClose() {}
    // The frame window starts its 60-second report of the round trips (the table was entered).
    virtual void StartNetStatsTimer() {}

    // Players and the table.
    // Refreshes the player detail box for whichever user it shows.
    virtual void RefreshDetailBox() {}
    virtual void OnSilverNotice(const std::uint8_t* body, std::size_t length) { (void)body, (void)length; }
    virtual void OnRecharge(const std::uint8_t* body, std::size_t length) { (void)body, (void)length; }
    // Hands the seat names notification on to the views (event 62).
    virtual void BroadcastEvent62(const std::uint8_t* body, std::size_t length) { (void)body, (void)length; }
    virtual void OnLookerOnLeft(const GamePlayerRecord& player) { (void)player; }
    virtual void OnUserEntered(const GamePlayerRecord& player) { (void)player; }
    virtual void OnUserLeft(const GamePlayerRecord& player) { (void)player; }
    virtual void OnRandomTableAssigned() {}
    virtual void OnTableChanged() {}
    // Another player's request to quit, with its reason.
    virtual void ShowQuitRequest(const std::uint8_t* body, std::size_t length) { (void)body, (void)length; }

    // The enter replies: 210200, 210210 and 210220.
    virtual void OnEnterReply1() {}
    virtual void OnEnterReply2() {}
    virtual void OnEnterReply3() {}

    // Matches. The match enter replies first, then the match notifications.
    virtual void OnMatchSignedUp() {}
    virtual void OnMatchNotSignedUp() {}
    virtual void OnMatchWashout() {}
    virtual void OnMatchEnded() {}
    virtual void OnMatchLate() {}
    virtual void OnMatchStarted() {}
    virtual void OnMatchSelfCancel() {}
    virtual void OnMatchWaitCheck() {}
    virtual void OnMatchRejected() {}
    virtual void ShowWashoutRound() {}
    virtual void OnMatchBegin(const std::uint8_t* body, std::size_t length) { (void)body, (void)length; }
    virtual void ShowTablesLeft(const std::uint8_t* body, std::size_t length) { (void)body, (void)length; }
    virtual void ShowDetailBoxFor(const std::uint8_t* body, std::size_t length) { (void)body, (void)length; }
    virtual void ScheduleMatchEnd(const std::uint8_t* body, std::size_t length) { (void)body, (void)length; }
    virtual void ScheduleMatchResult(const std::uint8_t* body, std::size_t length) { (void)body, (void)length; }
    virtual void OnMatchSystemCancel() {}
    virtual void OnSignUpOk() {}
    virtual void OnGiveUpOk() {}
    // The table view's part in a match: the sequencer it holds while a round's result is shown
    // (null outside a match), and the match screens it hides when it clears the table.
    virtual EventSequencerObject* GetEventSequencer() { return nullptr; }
    virtual void HideWaitAnimation() {}
    virtual void HideMatchResult() {}
};
