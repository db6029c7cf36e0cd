// CCardApp: the application base of every card game. It makes the platform's replay player the
// opener of replay files (written again at every start), recognises a replay file named on the
// command line and then runs the client as a replay, without the lobby and the server, and answers
// the card layer's questions with the defaults a game overrides: whether requests to see the own
// cards are refused, the seconds a player has for a throw, the level and the most cards a hand
// holds. Card games do not hand every notification to the table view's recorder.
//
// User-interface thread.
#pragma once

#include <memory>
#include <string>

#include "framework/core/CGameApp.h"

class CCardApp : public CGameApp {
public:
    CCardApp(std::string appName, int defaultPort, int versionMajor, int versionMinor);
    ~CCardApp() override;

    // The replay file type is registered (at every start, also for a replay), a replay file on the
    // command line is taken, then the framework's start runs (without the lobby for a replay).
    int InitInstance() override;
    int ForwardsNotifyToView() override { return 0; }
    // The replay panel of the room's kind: the match recorder in a match, else the table one.
    std::unique_ptr<BaseObject> MakeReplayPanel(bool match, unsigned maxStepDelayMs) override;

    // --- Operations added after the framework's ---
    // Looks for a replay file in the process's command line (GBK): the text without its double
    // quotes and outer blanks, past the program's own path when it starts with it, names an existing
    // file. Then that text is the replay file path, and when it ends in "lqrep" (exact case) the
    // application switches into replay mode.
    virtual void TakeReplayFromCommandLine();
    // With a lobby: the table view stops its clock and its idle kick, the relaunch flag is set and
    // the player is told to log in to the lobby again (a notice of 10 seconds). Running without a
    // lobby, nothing.
    virtual void OnNetworkError();
    virtual int GetRejectCardView() { return 0; }
    virtual int GetThrowWait() { return 20; }
    virtual int GetLevel() { return 0; }
    virtual int GetMaxHandCards() { return 64; }
    // The sound-effect value the table view follows: non-zero lets effects play (the game answers
    // with its setting); the card layer plays them.
    int IsSoundMuted() override { return 1; }
    // The program's sound resource, played unless effects are off (IsSoundMuted in the sense the
    // table view reads it: 0 keeps every sound from playing, and 0 is answered).
    int PlaySound(int resourceId, unsigned flags) override;

    // --- Non-virtual ---
    // The replay player (the platform folder's "Veravudu.exe") becomes the opener of ".lqrep" files,
    // with the platform's replay icon; without a platform installation the client itself does, as
    // it plays a replay named on its command line, with the icon of its own program folder.
    void RegisterReplayFileType();
    // The file type with its description and icon, opened by the replay player or the client. A
    // failure is logged and the start goes on. A client installed with the type registers nothing.
    void RegisterFileType(const std::string& extension, const std::string& className, const std::string& description,
                          const std::string& iconPath);
    // The replay file path taken from the command line; empty when there is none.
    const std::string& GetReplayFilePath() const { return replayPath_; }

private:
    std::string replayPath_;
};
