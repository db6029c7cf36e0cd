// MatchListBar: the side panel's bar in a match, named "MatchListBar", in place of the advert bar
// and the user list. From the top: the match's name, a time line (the round and how long the match
// has run, or before the start the number signed up), the own picture with the own rank and the
// players still in as image-digit counters, and the ranking list (MatchList). Its clock ticks once
// a second through a repeat task (80000001). Without the bar's picture it stays empty (and tells
// the engine's error sink).
// User-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/CompositeObject.h"

class CanvasObject;
struct GameMatchPlayer;
class ImageNumberObject;
class MatchList;
class SpriteObject;

class MatchListBar : public CompositeObject {
public:
    static constexpr int kClockTick = 80000001;
    static constexpr int kPictureSide = 48;
    static constexpr int kTimeWidth = 230;
    static constexpr int kTimeHeight = 20;
    static constexpr int kNameHeight = 40;

    MatchListBar() = default;
    ~MatchListBar() override = default;

    int OnCreate() override;
    int OnEvent(EventRecord* record) override;

    virtual void Arrange();
    // The rows again from the application's sorted rank list; the counters move to the new values.
    virtual void RefreshList();
    virtual void PlaceCounters();
    virtual void DrawMatchName();
    virtual void DrawAvatar();
    virtual void StartClock();
    virtual void StopClock();
    // Starts the clock at the time the match has already run (nothing before its start).
    virtual void StartClockFromMatch();
    virtual void TickClock();
    virtual void ShowEnrolledCount(int count);

    unsigned GetElapsed() const { return elapsed_; }
    MatchList* GetList();
    ImageNumberObject* GetRankCounter();
    ImageNumberObject* GetRestCounter();
    SpriteObject* GetDivision();
    CanvasObject* GetPicture();
    CanvasObject* GetNameCanvas();
    CanvasObject* GetTimeCanvas();
    // The time line after seconds of the match, with the round of the own match player when given.
    static std::string ClockText(const GameMatchPlayer* player, unsigned seconds);
    // The font size DrawMatchName takes for a name of that many bytes on a canvas of that width.
    static int NameFontSize(int canvasWidth, int nameBytes);

private:
    void DrawTimeLine(const char* text);
    void StartRepeat();

    int listId_ = 0;
    int rankId_ = 0;
    int restId_ = 0;
    int divisionId_ = 0;
    int pictureId_ = 0;
    int nameId_ = 0;
    int timeId_ = 0;
    std::uint64_t clockTask_ = 0;
    unsigned elapsed_ = 0;
};
