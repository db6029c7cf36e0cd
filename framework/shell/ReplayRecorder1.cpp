/*
 * Copies the running application's table and seats into layout-1 replay blocks, and at playback
 * takes the opposite way, from the replay back into the application and on to its views. Each
 * recording method asks for the application afresh and does nothing when it gets none. The table
 * block goes in before the player blocks, because it holds their count.
 */
#include "framework/shell/ReplayRecorder1.h"

#include <algorithm>

#include "engine/core/EventRecord.h"
#include "engine/scene/BaseObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameData.h"
#include "framework/core/GameFrameEvents.h"
#include "framework/core/GameFrameLink.h"

void ReplayRecorder1::StartRecording()
{
    if (CGameApp* app = App()) {
        ReplayHeader1 header;
        header.gameId = app->GetGameId();
        BeginRecording(*app, header);
    }
}

int ReplayRecorder1::RecordTable()
{
    CGameApp* app = RecordingApp();
    if (app == nullptr) {
        return 0;
    }
    ReplayTableBlock1 table;
    table.roomId = app->GetRoomId();
    table.tableId = app->GetTableId();
    // A count outside 0 to kMaxPlayers is pulled to the nearer end, so the block cannot announce a
    // negative number of players or more than the file allows.
    table.playerCount = std::clamp(app->GetSeatCount(), 0, ReplayFile::kMaxPlayers);
    table.flags12 = app->GetFlags12();
    // A flag word of 0x6 gives 1 and 0x3 gives 0; the whole word is kept as well, in flags12.
    table.silverRoom = (app->GetFlags12() & 0x4) != 0 ? 1 : 0;
    table.flags13 = app->GetFlags13();
    // Without game data these four fields stay 0 and the table is still recorded.
    if (CGameData* data = app->GetGameData()) {
        table.bout = data->GetBout();
        table.banker = data->GetBanker();
        table.baseScore = data->GetBaseScore();
        table.baseSilver = data->GetBaseSilver();
    }
    return AppendTableAndPlayers(table);
}

void ReplayRecorder1::RecordPlayer(int index)
{
    if (CGameApp* app = RecordingApp(index)) {
        replay_.AppendPlayer(ReplayPlayerBlock1::FromPlayer(app->SeatRecord(index)));
    }
}

void ReplayRecorder1::BeginPlayback()
{
    ReplayPanel::BeginPlayback();
    CGameApp* app = App();
    // The views are reset only after the table is back in the application, since they would
    // otherwise redraw from the old state; a result of 0 leaves them alone.
    if (app == nullptr || replay_.RestoreTable(*app) == 0) {
        return;
    }
    // The table view, then the side panel, which shows the kind of room and its players.
    GameFrameLink* frame = app->GetGameFrame();
    for (BaseObject* part : {app->GetMainGame(), frame != nullptr ? frame->GetSubSystem() : nullptr}) {
        if (part != nullptr) {
            // The event lives on the stack, so it is good only for the length of the OnEvent call.
            EventRecord reset{part->GetId(), GameFrameEvents::kEventResetMainGame, 0, 0};
            part->OnEvent(&reset);
        }
    }
}
