// AdvertBar: the side panel's top bar outside a match, named "AdvertBar". Two tabs: the advert tab
// shows a web page (an AdvertPage window laid over the bar), the second ("btnDepositTab" in a
// silver room, else "btnScoreTab") the table's score history: a table drawn on a canvas, one row
// per occupied seat and one column per round (the newest first, at most 30, after the totals),
// scrolled sideways by a list scroll bar. After some seconds on the score tab the advert comes
// back by itself, a limited number of times ("GAMESET" "AdvertACSencond" and "AdvertACMaxCount"),
// unless the pointer rests on the bar; a click into the table ends the returns. A tab the player
// clicks is his choice and stays until he switches: only a tab the bar opened with or the pointer
// passed over gives way to the advert.
//
// A seated player of a random-seating room gets the advert tab only. Metrics come from the
// engine's integer settings 50007-50011 (tab strip, header, row, round column, space below).
// Events: VELORIN_EVENT_SCROLL and the steps right and left from the scroll bar, 19840402 /
// 19840403 the tabs (clicked, or entered with param1 1), 19840404 the tab timer, 19840405 a press on the table,
// GameFrameEvents::kEventAdvertNewRound the application's new round, 19840406-19840408 a click and the wheel on the
// page; every event then goes on to the base. The page is drawn into a canvas of the bar's over its place.
// User-interface thread.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/CompositeObject.h"
#include "framework/panel/AdvertPage.h"

class ButtonObject;
class CanvasObject;
struct InputState;
class ListScrollBar;

class AdvertBar : public CompositeObject {
public:
    static constexpr int kAdvertTab = 19840402;
    static constexpr int kScoreTab = 19840403;
    static constexpr int kTabTimer = 19840404;
    static constexpr int kTablePressed = 19840405;
    // The page's canvas: clicked, the wheel turned up or down over it.
    static constexpr int kPageClicked = 19840406;
    static constexpr int kPageWheelUp = 19840407;
    static constexpr int kPageWheelDown = 19840408;
    // param1 of a tab's event when the pointer entered it rather than clicked it.
    static constexpr int kByPointer = 1;
    static constexpr int kNameColumn = 110;
    static constexpr int kMostRounds = 30;

    AdvertBar() = default;
    ~AdvertBar() override;

    int OnCreate() override;
    int OnEvent(EventRecord* record) override;
    // The tab timer's delay ends here; it is handled as its event.
    int OnTaskEnded(EventRecord* record) override;

    // The advert page, or without a lobby the shop site.
    virtual void NavigateAdvert();
    virtual void Arrange();
    virtual void ClickPageElement(const char* id);
    virtual void RefreshPage();
    virtual void NavigateTo(const char* address);
    virtual void DrawHistory();
    // DrawHistory, scrolled back to the start.
    virtual void RedrawHistory();
    virtual void ScrollHistoryTo(const double* payload);
    virtual void StepHistoryBack();
    virtual void StepHistoryForward();
    // The record tab names what the room plays for (the silver of a silver room, else the score),
    // and the record list is drawn again with its total so named.
    virtual void ShowRoomKind();
    virtual void ShowAdvertTab();
    virtual void ShowScoreTab();
    virtual void OnTabTimer();
    // 1 when the advert tab is shown and active.
    virtual int IsAdvertShowing();
    virtual void HidePage();
    virtual void ShowPageIfActive();

    int GetActiveTab() const { return activeTab_; }
    int GetSeconds() const { return seconds_; }
    int GetReturnsLeft() const { return returnsLeft_; }
    AdvertPage* GetPage() { return page_.get(); }
    ButtonObject* GetAdvertTab();
    ButtonObject* GetSecondTab();
    CanvasObject* GetHistory();
    // The canvas the advert page is drawn into, over the page's place.
    CanvasObject* GetPageCanvas();
    ListScrollBar* GetScrollBar();

private:
    int Setting(int key);
    int SeatRows();
    // The canvas's offset: how far its left edge lies left of the bar's.
    int ScrollOffset();
    void SetScroll(double position);
    void ArmReturn();
    // A tab clicked (the player's choice) or entered by the pointer.
    void OnTabEvent(int code, bool byPointer);
    ButtonObject* MakeTab(const char* image, int code);
    void MakePageCanvas();
    void ShowPage(bool shown);
    void PaintPage();
    void OnPageInput(int code, const InputState* input);

    int advertTabId_ = 0;
    int secondTabId_ = 0;
    int historyId_ = 0;
    int pageCanvasId_ = 0;
    int scrollId_ = 0;
    int seconds_ = 10;
    int returnsLeft_ = 3;
    int activeTab_ = 0;
    bool chosen_ = false; // the shown tab is the one the player clicked
    std::unique_ptr<AdvertPage> page_;
};
