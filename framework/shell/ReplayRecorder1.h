// ReplayRecorder1: the replay panel of ordinary table games (replay layout 1). It records the
// table (room, table, flag words and the game data's bout, banker and bases) and one player block
// per seat, and on playback gives the recorded table back to the application and has the table
// view reset. User-interface thread.
#pragma once

#include "framework/shell/ReplayPanel.h"

class ReplayRecorder1 : public ReplayPanel {
public:
    ReplayRecorder1() : ReplayPanel(ReplayLayout::Table) {}
    ~ReplayRecorder1() override = default;

    void StartRecording() override;
    int RecordTable() override;
    void RecordPlayer(int index) override;
    void BeginPlayback() override;
};
