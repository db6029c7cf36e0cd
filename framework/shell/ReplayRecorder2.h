// ReplayRecorder2: the replay panel of match games (replay layout 2). It records the match info
// and one player block per match player; on playback the match info and players come back and the
// elimination round caption is shown. A saved replay goes to the replay upload server when the
// match asks for it (the match info's upload switch). User-interface thread.
#pragma once

#include <string>

#include "framework/shell/ReplayPanel.h"

class ReplayRecorder2 : public ReplayPanel {
public:
    ReplayRecorder2() : ReplayPanel(ReplayLayout::Match) {}
    ~ReplayRecorder2() override = default;

    void StartRecording() override;
    int RecordTable() override;
    void RecordPlayer(int index) override;
    // Saves as every recorder does, then uploads the file (also when write was 0) when the
    // application's live value is set.
    std::string SaveRecording(int write) override;
    void BeginPlayback() override;

protected:
    // The upload of a saved replay; the result is not looked at.
    virtual void UploadReplay(const std::string& path);
    bool StepBackLockApplies() const override { return false; }
};
