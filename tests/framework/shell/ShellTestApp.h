// An application for the shell's tests: five seats, and a root object that writes down the boxes
// it is asked to show ("InfoBox|text|seconds") and the washout-round caption. Test thread.
#pragma once

#include <string>
#include <vector>

#include "framework/core/CGameApp.h"
#include "framework/core/GameFrameLink.h"

class JournalFrame : public GameFrameLink {
public:
    void ShowInfoBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds, int style,
                     const std::string& icon) override;
    void ShowWashoutRound() override { journal.push_back("ShowWashoutRound"); }

    std::vector<std::string> journal;
};

class ShellTestApp : public CGameApp {
public:
    ShellTestApp();
    ~ShellTestApp() override;

    int GetSeatCount() override { return 5; }

    JournalFrame frame;
};
