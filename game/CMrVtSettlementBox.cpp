/*
 * Draws the result of a round onto one canvas owned by the view and reached by id. The first Draw
 * makes the box, hidden, with its buttons; later calls clear the same canvas and paint it anew
 * from the round and the result record. Centre and Show are separate steps that do nothing until a
 * Draw has made the box. Chairs index the names, places, scores and win flags alike, while the
 * order of the rows on screen comes from RowOrder.
 */
#include "game/CMrVtSettlementBox.h"

#include "cardgame/CCardMainView.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ImageTextObject.h"
#include "engine/core/EventCodes.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectTypes.h"
#include "engine/scene/RectObject.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/panel/PanelHelpers.h"
#include "game/GameRecords.h"
#include "game/GameResourceNames.h"

namespace {

// A part lies just above its box: at the box's own depth the box would take the part's clicks.
constexpr double kPartsAbove = 0.01;
constexpr COLORREF kTransparent = 0xFF00FF;
constexpr int kChairs = 5;
constexpr int kFirstRowY = 76;
constexpr int kRowStep = 38;
constexpr COLORREF kOwnColour = 0x1CFFB;
constexpr COLORREF kOtherColour = 0xD9ECE0;
constexpr char kDigitPenName[] = "DigitPen";
constexpr char kDigitPen2Name[] = "DigitPen2";

bool IsChair(int chair)
{
    // Guards the five-element arrays: a role or own seat outside 0 to 4 means that there is none.
    return chair >= 0 && chair < kChairs;
}

void DrawPicture(SceneObject& from, CanvasObject& canvas, const char* name, int frame, int x, int y)
{
    ImageView image;
    from.GetImage(&image, name, frame);
    canvas.DrawImage(&image, x, y, -1, -1, 0, 0, 1.0);
}

void DrawDigits(SceneObject& from, CanvasObject& canvas, const char* pen, int x, int y, const std::string& text)
{
    // The pens are objects found by name through the view; if one is missing, its number is left
    // out and the rest is still drawn.
    if (auto* digits = dynamic_cast<ImageTextObject*>(from.FindObject(pen))) {
        digits->DrawGlyphs(&canvas, x, y, text.c_str(), 0x1);
    }
}

} // namespace

CMrVtSettlementBox::CMrVtSettlementBox(RectObject& view) : view_(view) {}

const char* CMrVtSettlementBox::Background(int mode)
{
    // Modes 3 and 4 are one against four; any other value gets the two-against-three picture.
    return mode == 3 || mode == 4 ? kSettlement1V4 : kSettlement2V3;
}

std::vector<int> CMrVtSettlementBox::RowOrder(int emperor, int guard)
{
    // Each chair appears exactly once, the emperor first, then the guard, then the others
    // ascending: emperor 3 and guard 1 give 3, 1, 0, 2, 4. If both are chair 2, the result is 2,
    // 0, 1, 3, 4.
    std::vector<int> rows;
    if (IsChair(emperor)) {
        rows.push_back(emperor);
    }
    if (IsChair(guard) && guard != emperor) {
        rows.push_back(guard);
    }
    for (int chair = 0; chair < kChairs; ++chair) {
        if (chair != emperor && chair != guard) {
            rows.push_back(chair);
        }
    }
    return rows;
}

CanvasObject* CMrVtSettlementBox::GetBox()
{
    return FindPart<CanvasObject>(view_, boxId_);
}

void CMrVtSettlementBox::Make(int mode)
{
    ImageView background;
    view_.GetImage(&background, Background(mode), 0);
    CanvasObject* box = view_.CreateCanvas(background.width, background.height, kTransparent);
    if (box == nullptr) {
        return;
    }
    box->SetTopmost();
    box->SetZ(kBoxZ);
    box->Hide();
    box->Invalidate();
    box->SubscribeTo(VELORIN_EVENT_DRAG, view_.GetId(), CCardMainView::kEventResultBoxDrag, 0, 0);
    // A right click, the close button and OK send the same command, so the view has a single way
    // of closing to handle.
    box->SubscribeTo(VELORIN_EVENT_RBUTTON_DOWN, view_.GetId(), CCardMainView::kCmdSettlementClosed, 0, 0);
    boxId_ = box->GetId();
    const struct {
        const char* image;
        std::int32_t code;
        double x, y;
    } buttons[] = {
        {kBtnResultClose, CCardMainView::kCmdSettlementClosed, box->GetRight() - 25, box->GetTop() + 18},
        {kBtnResultOk, CCardMainView::kCmdSettlementClosed, box->GetX(), box->GetTop() + 298},
        {kBtnShare, kEventShare, box->GetX() + 215, box->GetBottom() - 25},
    };
    for (const auto& spec : buttons) {
        if (ButtonObject* button = MakeSkinButton(view_, spec.image, EventRecord{view_.GetId(), spec.code, 0, 0})) {
            button->SetPos(spec.x, spec.y);
            PlaceAt(button, box->GetZ() + kPartsAbove);
            // As children of the box the buttons belong to it, although their events go to the
            // view.
            box->AddChild(button, LinkFlags::kDecoration);
            button->Hide();
        }
    }
}

void CMrVtSettlementBox::Draw(const Round& round, const ResultRecord& result)
{
    if (GetBox() == nullptr) {
        Make(round.mode);
    }
    CanvasObject* box = GetBox();
    if (box == nullptr) {
        return;
    }
    // The canvas is reused from round to round, so the former names and numbers have to go first.
    box->Clear();
    DrawPicture(view_, *box, Background(round.mode), 0, 0, 0);

    int y = kFirstRowY;
    // The five rows start at y 76 and go down by 38: 76, 114, 152, 190, 228.
    for (const int chair : RowOrder(round.emperor, round.guard)) {
        box->SetTextColour(chair == round.own ? kOwnColour : kOtherColour, 1.0);
        box->SetFont(14, 400, kSongTi);
        box->DrawText(60, y, round.names[chair].c_str());
        // A chair that holds both roles has one row and gets the emperor's word alone.
        if (chair == round.emperor) {
            DrawPicture(view_, *box, kRoleWordEmperor, 0, 185, y - 6);
        } else if (chair == round.guard) {
            DrawPicture(view_, *box, kRoleWordGuard, 0, 185, y - 6);
        }
        const int place = result.nPlaces[chair];
        // Places count from 1 and picture frames from 0; a place of 0 or less draws no mark.
        if (place > 0) {
            DrawPicture(view_, *box, kWordPlace, place - 1, 20, y - 3);
        }
        DrawDigits(view_, *box, kDigitPenName, 254, y, FormatText("%d", result.nBonus[chair]));
        const std::int32_t score =
            round.silverRoom ? result.result.silverChange[chair] : result.result.scoreChange[chair];
        // A gain gets an explicit plus, zero stays bare and a loss brings its own minus: +120, 0,
        // -40.
        const std::string text = FormatText(score >= 1 ? "+%d" : "%d", score);
        // Each character moves the start 5 to the left, which keeps the text about centred: "+120"
        // starts at 325, "0" at 340. The cast keeps the subtraction signed.
        DrawDigits(view_, *box, kDigitPen2Name, 345 - 5 * static_cast<int>(text.size()), y, text);
        // The sign marks follow the dealt hands in the record.
        if (result.reserved3088[chair] != 0) {
            DrawPicture(view_, *box, kSignMark, 0, 360, y - 11);
        }
        y += kRowStep;
    }

    const bool oneAgainstFour = round.mode == 3 || round.mode == 4;
    // In the one-against-four layout both marks sit 20 higher, and the first also 10 further left.
    const int firstX = oneAgainstFour ? 402 : 412;
    const int firstY = oneAgainstFour ? 68 : 88;
    const int secondY = oneAgainstFour ? 164 : 184;
    // The emperor's flag decides both marks. Without a valid emperor it reads as 0 and the round
    // is shown as a draw.
    const int w = IsChair(round.emperor) ? result.nWinFlags[round.emperor] : 0;
    if (w == 0) {
        DrawPicture(view_, *box, kPicDraw, 0, firstX, firstY);
        DrawPicture(view_, *box, kPicDraw, 0, 437, secondY);
    } else {
        // The two marks get opposite frames: flag 1 puts frame 0 above and frame 1 below, any
        // other nonzero flag swaps them.
        DrawPicture(view_, *box, kIconWinLoss, w == 1 ? 0 : 1, firstX, firstY);
        DrawPicture(view_, *box, kIconWinLoss, w == 1 ? 1 : 0, 437, secondY);
    }
    // Modes 1 and 3 are marked open, 2 and 4 hidden; 3 and 4 add the solo mark, and other modes
    // get neither.
    if (round.mode == 1 || round.mode == 2) {
        DrawPicture(view_, *box, round.mode == 1 ? kPicOpen : kPicHidden, 0, 462, 88);
    } else if (oneAgainstFour) {
        DrawPicture(view_, *box, round.mode == 3 ? kPicOpen : kPicHidden, 0, 437, 68);
        DrawPicture(view_, *box, kPicSolo, 0, 472, 68);
    }

    DrawPicture(view_, *box, kNextBaseScore, 0, 18, 260);
    DrawDigits(view_, *box, kDigitPen2Name, 110, 261, FormatText("%d", result.nBaseScore));
    box->Invalidate();

    if (IsChair(round.own)) {
        const int own = result.nWinFlags[round.own];
        // The sound follows the own seat's flag, not the emperor's: 0 plays kSndGameWin, 1 the
        // clap, the rest kSndLose. It belongs to Draw, so drawing the same result again also plays
        // it again.
        view_.PlaySound(own == 0 ? kSndGameWin : own == 1 ? kSndClap : kSndLose, 1, nullptr);
    }
}

void CMrVtSettlementBox::Centre()
{
    CanvasObject* box = GetBox();
    if (box == nullptr) {
        return;
    }
    RECT area{};
    view_.GetRect(&area);
    // SetPos takes the centre, so the midpoint of the view's rectangle is enough. A call also
    // brings back a box that was moved away.
    box->SetPos((area.left + area.right) / 2.0, (area.top + area.bottom) / 2.0);
    box->Invalidate();
}

void CMrVtSettlementBox::Show()
{
    if (CanvasObject* box = GetBox()) {
        box->Invalidate();
        box->Show();
        box->Invalidate();
    }
}

void CMrVtSettlementBox::Hide()
{
    if (CanvasObject* box = GetBox()) {
        box->Hide();
        box->Invalidate();
    }
}
