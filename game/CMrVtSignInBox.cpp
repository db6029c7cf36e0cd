/*
 * Draws a five-day sign-in pop-up on one canvas and keeps its buttons in step with a record of
 * dates, amounts and claimed days. A new record is unpacked and kept, turned into one state per
 * day and painted; the same states then decide which claim buttons show and which are enabled. The
 * canvas, buttons and digit printers are made on the first draw and afterwards looked up in the
 * view by id, so a part that is not found is skipped. Drawing leaves the box shown or hidden as it
 * was; the toggle does the showing.
 */
#include "game/CMrVtSignInBox.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectTypes.h"
#include "engine/scene/RectObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/panel/PanelHelpers.h"
#include "game/GameResourceNames.h"
#include "platform/ByteOrder.h"

namespace {

// A part lies just above its box: at the box's own depth the box would take the part's clicks.
constexpr double kPartsAbove = 0.01;
constexpr COLORREF kTransparent = 0xFF00FF;
// The claim buttons follow the box's movement, depth and redraws; their showing is the box's.
constexpr int kClaimLink = 0x190A2;
constexpr std::uint32_t kDigitFlags = 18;
constexpr int kAlignMode = 2;
constexpr char kDates[] = "%d\xC4\xEA%d\xD4\xC2%d\xC8\xD5\xA1\xAA%d\xC4\xEA%d\xD4\xC2%d\xC8\xD5"; // %d年%d月%d日—...
constexpr char kCity[] = "\xC1\xD9\xCF\xAA";                                                      // 临溪

void DrawPicture(SceneObject& from, CanvasObject& canvas, const char* name, int frame, int x, int y)
{
    ImageView image;
    from.GetImage(&image, name, frame);
    canvas.DrawImage(&image, x, y, -1, -1, 0, 0, 1.0);
}

} // namespace

// The pointer list is the byte layout: the first field comes from bytes 0-3, the five amounts from
// bytes 28-47 and the last field from bytes 48-51. The caller must supply at least 52 readable
// bytes, since neither length nor null is checked here.
SignInRecord SignInRecord::Read(const std::uint8_t* p)
{
    SignInRecord r;
    std::int32_t* fields[] = {&r.nCampaignOn, &r.nStartDate,  &r.nEndDate,    &r.nDayMarkA,   &r.nDayMarkB,
                              &r.nClaimed,    &r.nTotal,      &r.nAmounts[0], &r.nAmounts[1], &r.nAmounts[2],
                              &r.nAmounts[3], &r.nAmounts[4], &r.reserved48};
    for (std::int32_t* field : fields) {
        *field = platform::LoadLe32Signed(p);
        p += 4;
    }
    return r;
}

CMrVtSignInBox::CMrVtSignInBox(RectObject& view, CampaignCheck campaignMatches)
    : view_(view), campaignMatches_(std::move(campaignMatches))
{
}

// With nClaimed 2, differing marks and a matching campaign the result is {2, 2, 1, 0, 0}; with
// equal marks the third day stays 0.
std::array<int, SignInRecord::kDays> CMrVtSignInBox::DayStates(const SignInRecord& record, bool campaignMatches)
{
    std::array<int, SignInRecord::kDays> states{};
    // The count comes from outside and is used as an index bound, so it is forced into 0-5: -1
    // acts as 0 and 9 as 5.
    const int claimed = std::clamp(record.nClaimed, 0, SignInRecord::kDays);
    for (int day = 0; day < claimed; ++day) {
        states[day] = kDayClaimed;
    }
    // After five claims the fifth day shows as claimable again while the marks differ: the
    // server decides whether a claim is still open, the box only shows it.
    if (record.nDayMarkA != record.nDayMarkB && campaignMatches) {
        states[std::min(claimed, SignInRecord::kDays - 1)] = kDayClaimable;
    }
    return states;
}

// These are the conditions that make a day claimable in DayStates, so the shine and the drawn box
// agree. An empty check function counts as no match.
bool CMrVtSignInBox::TodayOpen() const
{
    return record_.nDayMarkA != record_.nDayMarkB && campaignMatches_ && campaignMatches_();
}

void CMrVtSignInBox::SetSignInRecord(const std::uint8_t* record)
{
    if (record == nullptr) {
        return;
    }
    record_ = SignInRecord::Read(record);
    // The button is shown before the campaign test, so it also appears when the campaign is off.
    if (BaseObject* button = FindPart<BaseObject>(view_, signInButtonId_)) {
        button->Show();
        button->Invalidate();
    }
    if (record_.nCampaignOn == 0) {
        HideBox();
        return;
    }
    DrawSignInBox();
    ShowSignInShine(TodayOpen());
}

void CMrVtSignInBox::OnSignInReward(const std::uint8_t* record)
{
    if (record == nullptr) {
        return;
    }
    SetSignInRecord(record);
    view_.PlaySound(kSndScore, 1, nullptr);
}

void CMrVtSignInBox::ToggleBox()
{
    if (IsBoxShown()) {
        HideBox();
        return;
    }
    // The box is drawn while still hidden, so DrawSignInBox leaves its buttons hidden too; they
    // have to be shown separately once the box is.
    DrawSignInBox();
    if (CanvasObject* box = GetBox()) {
        box->Show();
        box->Invalidate();
        ShowClaimButtons(true);
    }
}

void CMrVtSignInBox::HideBox()
{
    if (CanvasObject* box = GetBox()) {
        box->Hide();
        box->Invalidate();
    }
    ShowClaimButtons(false);
}

bool CMrVtSignInBox::IsBoxShown()
{
    CanvasObject* box = GetBox();
    return box != nullptr && box->IsShown() != 0;
}

// When the canvas cannot be made, boxId_ stays 0 and the next draw tries again.
void CMrVtSignInBox::MakeBox()
{
    ImageView scroll;
    view_.GetImage(&scroll, kSignInScroll, 0);
    CanvasObject* box = view_.CreateCanvas(scroll.width, scroll.height, kTransparent);
    if (box == nullptr) {
        return;
    }
    box->SetTopmost();
    box->SetZ(kBoxZ);
    // Made hidden: the box shows when the player asks for it.
    box->Hide();
    boxId_ = box->GetId();
    for (int day = 0; day < SignInRecord::kDays; ++day) {
        ButtonObject* claim = MakeSkinButton(view_, kBtnSignInClaim, EventRecord{view_.GetId(), kEventClaim, 0, 0});
        if (claim == nullptr) {
            continue;
        }
        // The columns are 105 pixels apart: day 0 lies 96 from the box's left edge and day 4 lies
        // 516. The position is absolute, so it is set from the box's present place before the
        // button is linked to it.
        claim->SetPos(box->GetLeft() + 96 + 105 * day, box->GetTop() + 229);
        PlaceAt(claim, box->GetZ() + kPartsAbove);
        box->AddChild(claim, kClaimLink);
        claim->Hide();
        claimIds_[day] = claim->GetId();
    }
    if (ButtonObject* close = MakeSkinButton(view_, kBtnSignInClose, EventRecord{view_.GetId(), kEventClose, 0, 0})) {
        close->SetPos(box->GetRight() - 53, box->GetTop() + 65);
        PlaceAt(close, box->GetZ() + kPartsAbove);
        box->AddChild(close, LinkFlags::kDecoration);
        close->Hide();
        closeId_ = close->GetId();
    }
    const char* digitImages[] = {kSignInDigits2, kSignInDigits3};
    int* digitIds[] = {&smallDigitsId_, &bigDigitsId_};
    for (int i = 0; i < 2; ++i) {
        auto owned = std::make_unique<ImageNumberObject>();
        ImageNumberObject* digits = owned.get();
        // The view takes ownership here; the plain pointer taken beforehand is what the rest of
        // the loop works with.
        view_.AddObject(std::move(owned));
        if (digits->IsRegistered()) {
            digits->CreateFromImage(digitImages[i], kDigitFlags);
            digits->Hide();
            *digitIds[i] = digits->GetId();
        }
    }
}

void CMrVtSignInBox::DrawSignInBox()
{
    if (GetBox() == nullptr) {
        MakeBox();
    }
    CanvasObject* box = GetBox();
    if (box == nullptr) {
        return;
    }
    // Remembered for the ShowClaimButtons call at the end, which must run after states_ has been
    // renewed.
    const bool wasShown = box->IsShown() != 0;
    states_ = DayStates(record_, campaignMatches_ && campaignMatches_());

    box->Clear();
    DrawPicture(view_, *box, kSignInScroll, 0, 0, 0);
    // Splits a yyyymmdd number: dividing by 10000 leaves the year, and the last four digits give
    // the month and the day. A zero date prints as zeros.
    const auto date = [](std::int32_t d) { return std::array<int, 3>{d / 10000, d % 10000 / 100, d % 100}; };
    const auto from = date(record_.nStartDate);
    const auto to = date(record_.nEndDate);
    box->SetFont(15, 600, kSongTi);
    box->SetTextColour(0x193407, 1.0);
    box->DrawText(115, 275, FormatText(kDates, from[0], from[1], from[2], to[0], to[1], to[2]).c_str());
    box->SetFont(15, 1000, kSongTi);
    box->SetTextColour(0xA3835C, 1.0);
    box->DrawText(425, 292, kCity);

    auto* small = FindPart<ImageNumberObject>(view_, smallDigitsId_);
    auto* big = FindPart<ImageNumberObject>(view_, bigDigitsId_);
    if (big != nullptr) {
        big->DrawGlyphs(box, 245, 102, FormatText("%d", record_.nTotal).c_str(), kAlignMode);
    }
    for (int day = 0; day < SignInRecord::kDays; ++day) {
        const int x = 86 + 105 * day;
        const bool claimable = states_[day] == kDayClaimable;
        DrawPicture(view_, *box, kSignInDayFrame, claimable ? 1 : 0, x - 47, 125);
        DrawPicture(view_, *box, kSignInScore, claimable ? 1 : 0, x, 172);
        const std::string amount = FormatText("%d", record_.nAmounts[day]);
        // The claimable day's amount uses the big digits and the other days' the small ones. If
        // the digit object needed is missing, the amount is left out and the rest of the day is
        // still drawn.
        if (claimable && big != nullptr) {
            big->DrawGlyphs(box, x - 15, 177, amount.c_str(), kAlignMode);
        } else if (!claimable && small != nullptr) {
            small->DrawGlyphs(box, x - 15, 178, amount.c_str(), kAlignMode);
        }
        if (ButtonObject* claim = GetClaimButton(day)) {
            // A later day's button can be visible but disabled, because ShowClaimButtons goes by
            // the claimed state alone.
            claim->EnableAndNotify(claimable);
        }
        DrawPicture(view_, *box, kSignInDay, day, x - 29, 135);
        if (states_[day] == kDayClaimed) {
            // Painted last, so that the mark lies on top of the day's other pictures.
            DrawPicture(view_, *box, kSignInClaimed, 0, x - 31, 192);
        }
    }
    ShowClaimButtons(wasShown);
    CentreSignInBox();
}

void CMrVtSignInBox::ShowClaimButtons(bool boxShown)
{
    for (int day = 0; day < SignInRecord::kDays; ++day) {
        ButtonObject* claim = GetClaimButton(day);
        if (claim == nullptr) {
            continue;
        }
        if (boxShown && states_[day] != kDayClaimed) {
            claim->Show();
        } else {
            claim->Hide();
        }
        claim->Invalidate();
    }
    if (ButtonObject* close = GetCloseButton()) {
        if (boxShown) {
            close->Show();
        } else {
            close->Hide();
        }
    }
}

void CMrVtSignInBox::ShowSignInShine(bool on)
{
    auto* shine = FindPart<SpriteObject>(view_, shineId_);
    if (shine == nullptr) {
        return;
    }
    // The running animation is ended first, because each new record comes through here and would
    // otherwise add another frame task to the same sprite.
    view_.EndObjectTasks(shine->GetId());
    shine->Hide();
    shine->Invalidate();
    if (!on) {
        return;
    }
    if (shine->GetFrameCount() > 0) {
        view_.AddFrameTask(shine, 0, -1, 0, 0, nullptr);
    }
    shine->Show();
    shine->Invalidate();
}

void CMrVtSignInBox::CentreSignInBox()
{
    CanvasObject* box = GetBox();
    if (box == nullptr) {
        return;
    }
    RECT area{};
    view_.GetRect(&area);
    // Dividing by 2.0 keeps the half pixel: edges 0 and 1025 give 512.5.
    box->SetPos((area.left + area.right) / 2.0, (area.top + area.bottom) / 2.0);
    box->Invalidate();
}

CanvasObject* CMrVtSignInBox::GetBox()
{
    return FindPart<CanvasObject>(view_, boxId_);
}

ButtonObject* CMrVtSignInBox::GetClaimButton(int day)
{
    // The range test comes first, so a day outside 0-4 yields null instead of reading past
    // claimIds_.
    return day >= 0 && day < SignInRecord::kDays ? FindPart<ButtonObject>(view_, claimIds_[day]) : nullptr;
}

ButtonObject* CMrVtSignInBox::GetCloseButton()
{
    return FindPart<ButtonObject>(view_, closeId_);
}
