// SplitterBar: the thin bar between the table and the side panel, named "SplitterBar". Its arrow
// collapses the side panel (the root object shows it at width 0) or expands it again to the width
// the root object gives then, and the root object lays itself out anew. The arrow points right
// while the panel is shown and left while it is collapsed; it lights up (frame 1) under the pointer.
//
// Parts: a transparent canvas is the main element and shows the splitter's background; the arrow
// canvas is centred on it and takes the pointer's input. Its own events: 80000002 the pointer
// enters the arrow, 80000003 it leaves, 80000004 a press on the arrow.
// User-interface thread.
#pragma once

#include "engine/scene/CompositeObject.h"

class CanvasObject;

class SplitterBar : public CompositeObject {
public:
    static constexpr int kArrowEntered = 80000002;
    static constexpr int kArrowLeft = 80000003;
    static constexpr int kArrowPressed = 80000004;
    // The arrow's size when the skin has no arrow.
    static constexpr int kDefaultWidth = 6;
    static constexpr int kDefaultHeight = 85;

    SplitterBar() = default;
    ~SplitterBar() override = default;

    // The name, the canvases and the arrow's subscriptions.
    int OnCreate() override;
    // The arrow's events; every event then goes on to the base.
    int OnEvent(EventRecord* record) override;

    // The main canvas takes the bar's size; the arrow is centred on it; both are drawn.
    virtual void Layout();
    virtual void Redraw();
    virtual void SetCollapsed(bool collapsed);
    virtual bool IsCollapsed() { return collapsed_; }
    virtual bool IsExpanded() { return !collapsed_; }

    CanvasObject* GetArrow();

private:
    void DrawArrow(int frame);
    // Collapses or expands the side panel through the root object, which then lays itself out.
    void Toggle();

    bool collapsed_ = false;
    int arrowId_ = 0;
};
