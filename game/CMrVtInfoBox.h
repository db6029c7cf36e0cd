// CMrVtInfoBox: the small box in the top-left corner of the game's table view: during a round the
// game's information (base score, then once play has begun the mode, the emperor and the guard
// card), in a match the match's (the bout, base score, rule and its description). One canvas
// serves both, made by whichever is shown first at that one's size; each showing redraws it and
// fades it in. The view hides it at a game's start and when it clears the table.
//
// The box is registered through the view and reached by id. User-interface thread.
#pragma once

#include <cstdint>
#include <string>

class RectObject;
class CanvasObject;

class CMrVtInfoBox {
public:
    struct GameInfo {
        std::int32_t baseScore = 0;
        std::int32_t status = 0; // the stored status word; TS_WAITING_THROW once play has begun
        int mode = 0;
        std::int32_t guardCardId = 0;
        bool guardRevealed = false;
        std::string emperorName;
    };
    struct MatchInfo {
        std::string ruleName;
        std::string ruleDescription;
        int bout = 0;
        std::int32_t baseScore = 0;
        bool replay = false; // shown at once rather than faded in
    };
    static constexpr double kGameBoxZ = 100;

    explicit CMrVtInfoBox(RectObject& view);

    void ShowGameInfoBox(const GameInfo& info);
    void ShowMatchInfoBox(const MatchInfo& info);
    void Hide();

    CanvasObject* GetBox();

private:
    CanvasObject* Make(int width, int height);
    void PlaceTopLeft(CanvasObject& box);

    RectObject& view_;
    int boxId_ = 0;
    int digitsId_ = 0;
};
