// CCardApp: the application base of every card game. It answers the card layer's questions with
// the defaults a game overrides: whether requests to see the own cards are refused, the seconds a
// player has for a throw, the level and the most cards a hand holds. Card games do not hand every
// notification to the table view's recorder.
//
// User-interface thread.
#pragma once

#include <string>

#include "framework/core/CGameApp.h"

class CCardApp : public CGameApp {
public:
    CCardApp(std::string appName, int defaultPort, int versionMajor, int versionMinor);
    ~CCardApp() override;

    int ForwardsNotifyToView() override { return 0; }

    // --- Operations added after the framework's ---
    virtual int GetRejectCardView() { return 0; }
    virtual int GetThrowWait() { return 20; }
    virtual int GetLevel() { return 0; }
    virtual int GetMaxHandCards() { return 64; }
};
