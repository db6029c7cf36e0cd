// CMrVtSettlementBox: the box that settles a round of the game's table view: one row per chair
// (the emperor first, then the guard, then the others in chair order) with the name, the role
// word, the place, the bonus, the score or silver change and the sign mark; the emperor's side's
// result pictures and the mode's; the next game's base score; a close, an OK and a share button.
// Its background is that of the mode class of the first round it showed (two against three, or
// one against four) and keeps that size; later rounds draw their own class's background into it.
//
// The box is the card view's result box: the view shows, hides, moves and toggles it; its buttons
// and a right click go to the view ({view, CCardMainView::kCmdSettlementClosed} closes it,
// {view, kEventShare} shares), its drag to {view, CCardMainView::kEventResultBoxDrag}. Its parts are registered through
// the view and reached by id. User-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CanvasObject;
class RectObject;
struct ResultRecord;

class CMrVtSettlementBox {
public:
    static constexpr std::int32_t kEventShare = 80000177;
    static constexpr double kBoxZ = 60000;

    // What one drawing shows besides the result record.
    struct Round {
        int mode = 0; // 1 明保, 2 暗保, 3 明独, 4 暗独
        int emperor = -1;
        int guard = -1;
        int own = -1; // the chair whose row is highlighted and whose result picks the sound
        bool silverRoom = false;
        std::array<std::string, 5> names;
    };

    explicit CMrVtSettlementBox(RectObject& view);

    // (Re)draws the box, making it on first use; does not show it. Plays the own chair's sound.
    void Draw(const Round& round, const ResultRecord& result);
    // The box's centre on the centre of the view's rectangle.
    void Centre();
    void Show();
    void Hide();

    CanvasObject* GetBox();
    int GetBoxId() const { return boxId_; }

    // The chairs of the rows, top down.
    static std::vector<int> RowOrder(int emperor, int guard);
    // The background of a mode.
    static const char* Background(int mode);

private:
    void Make(int mode);

    RectObject& view_;
    int boxId_ = 0;
};
