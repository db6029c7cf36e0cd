/*
 * Records a match instead of an ordinary table: the header takes the match name and value, the
 * table block is projected from the match info, and the player blocks come from the match players.
 * Saving can end in an upload, which runs on a worker thread after the file is written. Playback
 * restores the match first and only then has the frame show the round.
 */
#include "framework/shell/ReplayRecorder2.h"

#include <algorithm>

#include "framework/core/CGameApp.h"
#include "framework/core/GameFrameLink.h"
#include "framework/shell/ReplayUpload.h"

void ReplayRecorder2::StartRecording()
{
    if (CGameApp* app = App()) {
        ReplayHeader2 header;
        header.SetMatchName(app->GetMatchName());
        header.matchValue = app->GetMatchInfo1();
        BeginRecording(*app, header);
    }
}

int ReplayRecorder2::RecordTable()
{
    CGameApp* app = RecordingApp();
    if (app == nullptr) {
        return 0;
    }
    // The block is a copy, so clamping its count leaves the application's match info as it was.
    ReplayTableBlock2 table = ReplayTableBlock2::FromMatchInfo(app->MatchInfo());
    // The server's count: no more player blocks than the match players the application holds.
    table.playerCount = std::clamp(table.playerCount, 0, ReplayFile::kMaxPlayers);
    return AppendTableAndPlayers(table);
}

void ReplayRecorder2::RecordPlayer(int index)
{
    if (CGameApp* app = RecordingApp(index)) {
        replay_.AppendPlayer(ReplayPlayerBlock2::FromMatchPlayer(app->MatchPlayers()[static_cast<std::size_t>(index)]));
    }
}

std::string ReplayRecorder2::SaveRecording(int write)
{
    // Saving comes first because its result is the path to upload; that path is returned whatever
    // becomes of the upload.
    const std::string path = ReplayPanel::SaveRecording(write);
    CGameApp* app = App();
    if (app != nullptr && app->GetLiveValue() != 0) {
        // A virtual call, so a derived recorder can replace the upload and keep the condition.
        UploadReplay(path);
    }
    return path;
}

void ReplayRecorder2::UploadReplay(const std::string& path)
{
    UploadSavedReplay(path);
}

void ReplayRecorder2::BeginPlayback()
{
    ReplayPanel::BeginPlayback();
    CGameApp* app = App();
    if (app == nullptr || replay_.RestoreTable(*app) == 0) {
        return;
    }
    if (GameFrameLink* frame = app->GetGameFrame()) {
        frame->ShowWashoutRound();
    }
}
