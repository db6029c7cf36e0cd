// SidePanelHost: what the side panel and its widgets ask of the root object "GameFrame", which
// implements it: the side panel's normal width and the width the panel is shown at (0 while the
// splitter hides it), the player detail box, the character pictures and the room notice's download
// (the root object hands it to its frame window). The root object is a RectObject; the splitter
// lays it out again after a change. The panel finds the host as the object named "GameFrame";
// without one, what it would ask does nothing.
// User-interface thread.
#pragma once

#include <cstdint>
#include <string>

class SidePanelHost {
public:
    virtual ~SidePanelHost() = default;

    // The width the side panel has when it is shown.
    virtual int GetSidePanelWidth() = 0;
    virtual void SetSidePanelShownWidth(int width) = 0;
    // Shows the player detail box for the user (hidden first when hideFirst).
    virtual void RequestPlayerDetail(std::int32_t userId, bool hideFirst) { (void)userId, (void)hideFirst; }
    // The resource name of a character picture: size type 1 = 32 x 32, 2 = 48 x 48, else 135 x 270;
    // empty when there is none.
    virtual std::string GetCharacterImage(int characterId, int sizeType)
    {
        (void)characterId, (void)sizeType;
        return {};
    }
    // Starts the download of the room's notice; its text comes back to "SubSystem" as 80000072.
    virtual void StartNoticeDownload() {}
};
