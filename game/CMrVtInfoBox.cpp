/*
 * Draws the table's information box into a canvas that is made on first use and found again by its
 * id. Both show methods follow the same path: get or make the box, clear it, draw the pictures and
 * texts, put it in the corner, show it and bring up its alpha. The game's variant also keeps a
 * hidden number object, which serves only as a pen for the score.
 */
#include "game/CMrVtInfoBox.h"

#include <memory>

#include "cardgame/CCardTable.h"
#include "cardgame/CardResourceNames.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/RectObject.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/panel/PanelHelpers.h"
#include "game/GameResourceNames.h"

namespace {

constexpr COLORREF kTransparent = 0xFF00FF;
constexpr int kGameBoxWidth = 200;
constexpr int kGameBoxHeight = 66;
constexpr int kDigitSpacing = 18;
constexpr COLORREF kNameColour = 0x22D6F4;
constexpr COLORREF kMatchColour = 0x81C593;
// Goes into the text's colour tag as a decimal number: 0x9FEC5 is written as 655045.
constexpr int kDescriptionColour = 0x9FEC5;
// Compared byte for byte with MatchInfo's ruleName, so both have to be in the same encoding.
constexpr char kKnockoutByBouts[] = "\xB6\xA8\xBE\xD6\xCC\xD4\xCC\xAD"; // 定局淘汰

void DrawPicture(SceneObject& from, CanvasObject& canvas, const char* name, int frame, int x, int y)
{
    ImageView image;
    from.GetImage(&image, name, frame);
    canvas.DrawImage(&image, x, y, -1, -1, 0, 0, 1.0);
}

} // namespace

CMrVtInfoBox::CMrVtInfoBox(RectObject& view) : view_(view) {}

CanvasObject* CMrVtInfoBox::GetBox()
{
    return FindPart<CanvasObject>(view_, boxId_);
}

CanvasObject* CMrVtInfoBox::Make(int width, int height)
{
    // The id is stored only once a canvas exists, so after a failure the next showing tries again.
    // The box comes back hidden; the caller draws into it before showing it.
    CanvasObject* box = view_.CreateCanvas(width, height, kTransparent);
    if (box == nullptr) {
        return nullptr;
    }
    box->SetTopmost();
    box->Hide();
    box->Invalidate();
    boxId_ = box->GetId();
    return box;
}

void CMrVtInfoBox::PlaceTopLeft(CanvasObject& box)
{
    RECT area{};
    view_.GetRect(&area);
    // SetPos takes the centre, so half the size is added to the corner: a box of 200 by 66 has its
    // centre at left + 100, top + 33.
    box.SetPos(area.left + box.GetWidth() / 2, area.top + box.GetHeight() / 2);
    box.Invalidate();
}

void CMrVtInfoBox::ShowGameInfoBox(const GameInfo& info)
{
    CanvasObject* box = GetBox();
    if (box == nullptr && (box = Make(kGameBoxWidth, kGameBoxHeight)) != nullptr) {
        // Set before the digits are made below, because they take over the box's depth.
        box->SetZ(kGameBoxZ);
    }
    if (box == nullptr) {
        return;
    }
    auto* digits = FindPart<ImageNumberObject>(view_, digitsId_);
    if (digits == nullptr) {
        auto owned = std::make_unique<ImageNumberObject>();
        digits = owned.get();
        view_.AddObject(std::move(owned));
        if (digits->IsRegistered()) {
            digits->CreateFromImage(kDigitBaseScore, 0);
            digits->SetSpacing(kDigitSpacing);
            // DrawGlyphs is given the number followed by the unit character, so that character
            // needs a glyph beside the digits.
            digits->AddGlyphs("\xB7\xD6", kStrFen); // 分
            PlaceAt(digits, box->GetZ());
            digits->Hide();
            digits->Invalidate();
            digitsId_ = digits->GetId();
        } else {
            // Without a registered pen the box is still shown, only without the score's digits;
            // digitsId_ is unchanged, so the next showing tries again.
            digits = nullptr;
        }
    }
    box->Clear();
    DrawPicture(view_, *box, kStrBaseScore, 0, 10, 10);
    if (digits != nullptr) {
        digits->DrawGlyphs(box, 80, 11, FormatText("%d\xB7\xD6", info.baseScore).c_str(), 0x1); // %d分
    }
    if ((info.status & TS_WAITING_THROW) != 0) {
        box->SetTextColour(kNameColour, 1.0);
        box->SetFont(13, 400, kSongTi);
        // Modes 3 and 5 name the emperor at once and show no guard card. The other modes show the
        // card, and mode 4 adds the emperor's name in a third row once guardRevealed is set.
        if (info.mode == 3 || info.mode == 5) {
            DrawPicture(view_, *box, kBitSoloPlay, 0, 10, 30);
            box->DrawText(80, 32, info.emperorName.c_str());
        } else {
            DrawPicture(view_, *box, kGuardCardLabel, 0, 10, 30);
            const std::int32_t id = info.guardCardId;
            // Card ids that lie 54 apart share a picture: id 60 shows frame 6. A negative id falls
            // back to frame 0.
            DrawPicture(view_, *box, kCardCorner, id >= 0 ? id % 54 : 0, 80, 30);
            if (info.mode == 4 && info.guardRevealed) {
                DrawPicture(view_, *box, kStrSoloPlay, 0, 10, 50);
                box->DrawText(80, 52, info.emperorName.c_str());
            }
        }
    }
    PlaceTopLeft(*box);
    box->Show();
    // The fade starts from an invisible box, so a box that is already showing is faded in again as
    // well.
    box->SetAlpha(0);
    box->SetZ(kGameBoxZ);
    box->Invalidate();
    view_.AddFadeTask(box, 0.1, 1.0, 0, nullptr);
}

void CMrVtInfoBox::ShowMatchInfoBox(const MatchInfo& info)
{
    ImageView background;
    view_.GetImage(&background, kMatchInfoBox, 0);
    CanvasObject* box = GetBox();
    if (box == nullptr) {
        // The background's size counts only when the box is new; an existing box keeps the size it
        // was made with.
        box = Make(background.width, background.height);
    }
    if (box == nullptr) {
        return;
    }
    box->Clear();
    box->DrawImage(&background, 0, 0, -1, -1, 0, 0, 1.0);
    box->SetTextColour(kMatchColour, 1.0);
    int y = 30;
    if (info.ruleName == kKnockoutByBouts) {
        box->SetFont(20, 400, kSongTi);
        box->DrawTextCentred(static_cast<int>(box->GetWidth() / 2), 25,
                             FormatText("\xB1\xBE\xC2\xD6\xB5\xDA%d\xBE\xD6", info.bout).c_str()); // 本轮第%d局
        // The bout's line pushes the three rows down: they stand at 40, 60 and 80 instead of 30,
        // 50 and 70.
        y = 40;
    }
    box->SetFont(12, 400, kSongTi);
    box->DrawText(20, y,
                  FormatText("\xBB\xF9\xB4\xA1\xB7\xD6  : %d\xB7\xD6", info.baseScore).c_str()); // 基础分  : %d分
    box->DrawText(20, y + 20, FormatText("\xC8\xFC\xD6\xC6    : %s", info.ruleName.c_str()).c_str()); // 赛制    : %s
    box->DrawText(
        20, y + 40,
        FormatText("\xC8\xFC\xD6\xC6\xCB\xB5\xC3\xF7: <color=%d>%s", kDescriptionColour, info.ruleDescription.c_str())
            .c_str()); // 赛制说明: <color=%d>%s
    PlaceTopLeft(*box);
    box->Show();
    // A replay needs full alpha set here, since it returns before the fade that would otherwise
    // raise it.
    if (info.replay) {
        box->SetAlpha(1.0);
        box->Invalidate();
        return;
    }
    box->SetAlpha(0);
    box->Invalidate();
    view_.AddFadeTask(box, 0.1, 1.0, 0, nullptr);
}

void CMrVtInfoBox::Hide()
{
    // The canvas and its id are kept, so a later showing uses the same box; before the first
    // showing there is nothing to hide.
    if (CanvasObject* box = GetBox()) {
        box->Hide();
        box->Invalidate();
    }
}
