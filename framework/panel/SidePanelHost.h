// SidePanelHost: what the splitter bar asks of the root object "GameFrame", which implements it:
// the side panel's normal width, and the width the panel is shown at (0 while the splitter hides
// it). The root object is a RectObject; the splitter lays it out again after a change.
// User-interface thread.
#pragma once

class SidePanelHost {
public:
    virtual ~SidePanelHost() = default;

    // The width the side panel has when it is shown.
    virtual int GetSidePanelWidth() = 0;
    virtual void SetSidePanelShownWidth(int width) = 0;
};
