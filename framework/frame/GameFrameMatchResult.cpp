/*
 * Takes the end and the result of a match from the received bytes to the screen, and opens the
 * award or exchange page. The Schedule methods check the length and push the record to the event
 * sequencer; it returns to the frame as an event, which calls ShowMatchEnd or ShowMatchResult. The
 * latter checks the values, updates the player and builds the dialog in layers: dimming, canvas,
 * text and buttons. It also copies the record into matchResult_, because the event's block is
 * freed afterwards and MatchPageUrl still needs the award id when the player presses the button.
 */
#include <algorithm>
#include <climits>
#include <memory>
#include <string_view>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/EventSequencerObject.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/controls/richtext/RichTextMarkup.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "engine/core/EventRecord.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/BodyView.h"
#include "framework/core/CGameApp.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameMatchPlayer.h"
#include "framework/core/GamePlayerRecord.h"
#include "framework/frame/GameFrame.h"
#include "framework/shell/MatchScreenTexts.h"
#include "framework/shell/ShellResourceNames.h"
#include "net/ZekLog.h"
#include "platform/Rect.h"

namespace {

// The fields of the match result record the client reads.
constexpr std::size_t kResultUserAt = 12;
constexpr std::size_t kResultValueAt = 16;
constexpr std::size_t kResultRankAt = 20;
constexpr std::size_t kResultPointsAt = 24;
constexpr std::size_t kResultTicketsAt = 28;
constexpr std::size_t kResultSilverAt = 32;
constexpr std::size_t kResultAwardIdAt = 36;
constexpr std::size_t kResultAwardNameAt = 44;
// The name field fills the bytes from 44 up to 180, where the level begins, so its size cannot
// change without moving the three fields after it.
constexpr std::size_t kResultAwardNameBytes = 136;
constexpr std::size_t kResultLevelAt = 180;
constexpr std::size_t kResultRankPointsAt = 184;
constexpr std::size_t kResultNextPointsAt = 188;
// A rank the dialog can show: a match has far fewer players than this.
constexpr std::int32_t kLastRank = 9999;

// The dialog must stay above the dimming layer. Text and buttons add small fractions to the
// dialog's own value, 60000.01 and 60000.02, which orders them above it while staying below the
// next whole number.
constexpr int kResultZ = 60000;
constexpr int kDimmingZ = 50000;
constexpr double kDimmingAlpha = 0.7;
constexpr double kTextAbove = 0.01;
constexpr double kButtonsAbove = 0.02;
constexpr int kTextWidth = 220;
constexpr int kTextHeight = 100;
constexpr int kTextFlags = 1033;
constexpr int kTextLinkFlags = 0x1BC0EB;
constexpr int kTextMaxFont = 30;
constexpr int kTextFont = 12;
constexpr COLORREF kTextWhite = 0xFFFFFF;
constexpr COLORREF kAwardColour = 0xFFFF;
constexpr COLORREF kPointsColour = 0xFFFF00;
constexpr int kPictureAt = 15;
constexpr int kPictureSide = 48;
constexpr int kRankX = 165;
constexpr int kRankY = 30;
constexpr int kTextCentreOffset = 140;
constexpr int kCloseInset = 20;
constexpr int kButtonGap = 10;
constexpr int kAwardPageKind = 1;
// Both queries go on with an ampersand, so the base address is expected to contain a question mark
// and a first parameter already.
constexpr char kAwardQuery[] = "%s&act=lj&awardid=%d";
constexpr char kExchangeQuery[] = "%s&act=dj";

// Holds what the dialog and its checks need. The level and the two point totals are not in it;
// ShowMatchResult reads those straight into the player.
struct MatchResult {
    std::int32_t userId = 0;
    std::int32_t value = 0;
    std::int32_t rank = 0;
    std::int32_t points = 0;
    std::int32_t tickets = 0;
    std::int32_t silver = 0;
    std::int32_t awardId = 0;
    std::string awardName;
};

// The caller must have checked that the view holds kMatchResultBytes; no length is tested here.
MatchResult ReadResult(const BodyView& view)
{
    MatchResult r;
    r.userId = view.Int(kResultUserAt);
    r.value = view.Int(kResultValueAt);
    r.rank = view.Int(kResultRankAt);
    r.points = view.Int(kResultPointsAt);
    r.tickets = view.Int(kResultTicketsAt);
    r.silver = view.Int(kResultSilverAt);
    r.awardId = view.Int(kResultAwardIdAt);
    r.awardName = view.Text(kResultAwardNameAt, kResultAwardNameBytes);
    return r;
}

// The lobby's base address with every byte that may not stand in an address (controls, spaces,
// quotes, angle brackets, bytes above 0x7E) as %XX, so that it stays one address whatever it holds;
// its own delimiters are kept.
std::string EscapeAddress(const std::string& base)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : base) {
        // Made unsigned because a plain char may be negative above 0x7F, which would spoil both
        // the comparison and the index into the hex digits. Byte 0xE4, for example, gives index 14
        // and then 4, so %E4.
        const auto byte = static_cast<unsigned char>(c);
        // The percent sign counts as plain, so a sequence that is already escaped is not escaped a
        // second time.
        const bool plain =
            byte > 0x20 && byte < 0x7F && std::string_view("\"<>\\^`{|}").find(c) == std::string_view::npos;
        if (plain) {
            out += c;
            continue;
        }
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
    return out;
}

// One bad number rejects the whole record. Zero amounts pass, since DrawResultText simply leaves
// out their lines.
bool Showable(const MatchResult& r)
{
    return r.rank >= 1 && r.rank <= kLastRank && r.points >= 0 && r.tickets >= 0 && r.silver >= 0;
}

} // namespace

// --- The sequencer ---

void GameFrame::ScheduleMatchEnd(const std::uint8_t* body, std::size_t length)
{
    // Done before any check, so the stages of the begin animation stop even if the record is then
    // dropped. Otherwise they could still bring the wait picture back over the end.
    if (matchGroup_ != 0) {
        EndGroupTasks(matchGroup_);
        matchGroup_ = 0;
    }
    EventSequencerObject* sequencer = GetEventSequencer();
    if (sequencer == nullptr) {
        return;
    }
    if (!BodyView(body, length).Has(0, kMatchEndBytes)) {
        ZekLog("match end of %zu bytes is short; dropped", length);
        return;
    }
    // Exactly the checked number of bytes is passed on; anything longer that came in is cut off.
    sequencer->Push(GetId(), kEventMatchEnd, body, static_cast<unsigned>(kMatchEndBytes));
}

void GameFrame::ScheduleMatchResult(const std::uint8_t* body, std::size_t length)
{
    // Unlike the end of the match, a result leaves the running animation stages alone. It waits
    // its turn in the same sequencer, so an end pushed before it is shown first.
    EventSequencerObject* sequencer = GetEventSequencer();
    if (sequencer == nullptr) {
        return;
    }
    if (!BodyView(body, length).Has(0, kMatchResultBytes)) {
        ZekLog("match result of %zu bytes is short; dropped", length);
        return;
    }
    sequencer->Push(GetId(), kEventMatchResult, body, static_cast<unsigned>(kMatchResultBytes));
}

// --- The end and the result ---

void GameFrame::ShowMatchEnd(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    // Both are hidden first, which also ends the tasks on the shared match sprite before the end
    // animation starts on it.
    HideWaitAnimation();
    HideMatchAnimation();
    PlaySound(kSndGameWin, 1);
    ShowMatchAnimation(kAnimationMatchEnd);
}

// Null means that the canvas could not be made. Failing digits or text do not stop the dialog:
// their ids stay unset, and DrawResultText leaves out what it cannot find.
CanvasObject* GameFrame::MakeResultDialog()
{
    const SIZE size = ImageSize(kMatchResultDlg);
    CanvasObject* dialog = CreateCanvas(size.cx, size.cy, CanvasObject::kColourKey);
    if (dialog == nullptr) {
        return nullptr;
    }
    resultDialogId_ = dialog->GetId();
    dialog->SetTopmost();
    dialog->SetDraggable(true);

    auto digits = std::make_unique<ImageNumberObject>();
    ImageNumberObject* rawDigits = digits.get();
    AddObject(std::move(digits));
    if (rawDigits->IsRegistered()) {
        rankDigitsId_ = rawDigits->GetId();
        rawDigits->CreateFromImage(kDigitMatchRank, 0);
        ImageView glyph{};
        GetImage(&glyph, kCharDi, 0);
        rawDigits->AddGlyph(kRankDi, &glyph);
        GetImage(&glyph, kCharMing, 0);
        rawDigits->AddGlyph(kRankMing, &glyph);
        // Stays hidden because it serves as a store of glyphs: DrawGlyphs paints the rank from it
        // onto the dialog's canvas.
        rawDigits->Hide();
    }

    auto text = std::make_unique<RichTextObject>();
    RichTextObject* rawText = text.get();
    AddObject(std::move(text));
    if (rawText->IsRegistered()) {
        resultTextId_ = rawText->GetId();
        rawText->Create(kTextWidth, kTextHeight, kTextFlags, 0);
        rawText->SetBackgroundColour(CanvasObject::kColourKey);
        rawText->SetMaxFontSize(kTextMaxFont);
        rawText->SetFontSize(kTextFont);
        rawText->SetTextColour(kTextWhite);
        dialog->AddChild(rawText, kTextLinkFlags);
    }
    return dialog;
}

// Takes no length, so the caller must have made sure of kMatchResultBytes. The canvas is reused
// from one result to the next, hence the clearing, and the background has to go on before the
// portrait and the rank.
void GameFrame::DrawResultText(const std::uint8_t* record)
{
    BodyView view(record, kMatchResultBytes);
    const MatchResult r = ReadResult(view);
    CanvasObject* dialog = GetMatchResultDialog();
    ImageView background{};
    GetImage(&background, kMatchResultDlg, 0);
    dialog->Clear();
    dialog->DrawImage(&background, 0, 0, background.width, background.height, 0, 0, 1.0);
    CGameApp* app = GetApp();
    if (const GamePlayerRecord* own = app != nullptr ? app->FindPlayer(app->GetUserId()) : nullptr) {
        const std::string name = GetCharacterImage(own->character, 2);
        ImageView picture{};
        // The portrait is optional: an unknown player, an empty name or a picture without width
        // leaves its place empty.
        if (!name.empty() && GetImage(&picture, name.c_str(), 0)->width > 0) {
            dialog->DrawImage(&picture, kPictureAt, kPictureAt, kPictureSide, kPictureSide, 0, 0, 1.0);
        }
    }
    if (auto* digits = FindPart<ImageNumberObject>(*this, rankDigitsId_)) {
        digits->DrawGlyphs(dialog, kRankX, kRankY, FormatText(kResultRank, r.rank).c_str(), 0x1);
    }
    auto* text = FindPart<RichTextObject>(*this, resultTextId_);
    if (text == nullptr) {
        return;
    }
    text->Clear();
    // Lines for zero amounts are left out. With 50 silver, no award, no tickets and 10 points, the
    // text is the silver line, a line break and the points line.
    std::string markup = "\r\n";
    if (r.awardId > 0) {
        // The award's name comes from the server: shown as text, never read as markup.
        markup += FormatText(kResultAward, static_cast<int>(kAwardColour), EscapeMarkup(r.awardName).c_str());
    }
    if (r.silver > 0) {
        markup += FormatText(kResultSilver, r.silver);
    }
    if (r.tickets > 0) {
        markup += FormatText(kResultTickets, r.tickets);
    }
    markup += "\r\n";
    if (r.points > 0) {
        markup += FormatText(kResultRankPoints, static_cast<int>(kPointsColour), r.points);
    }
    // Appended as text, so that the box draws it (the markup scanner alone only lays it out).
    text->AppendText(markup.c_str());
}

void GameFrame::PlaceResultButtons(CanvasObject* dialog, bool award)
{
    const auto make = [this](int& id, const char* image, std::int32_t code) {
        if (BaseObject* old = GetObject(id)) {
            // The buttons are made anew for each result, because the second one changes both its
            // picture and its event depending on whether there is an award. The old one goes first
            // so that two do not pile up.
            DeleteObject(old, FALSE);
            id = 0;
        }
        ButtonObject* raw = MakeFrameButton(image, code);
        id = PartId(raw);
        return raw;
    };
    ButtonObject* close = make(resultCloseId_, kBtnRedCrossEx, kEventCloseWindow);
    ButtonObject* page =
        make(awardButtonId_, award ? kBtnAward : kBtnExChange, award ? kEventAwardPage : kEventExchangePage);
    for (ButtonObject* button : {close, page}) {
        if (button != nullptr) {
            // Everything from here on reads the dialog's place and depth, so the dialog must have
            // been positioned and given its Z before this method is called.
            button->SetZ(dialog->GetZ() + kButtonsAbove);
        }
    }
    if (close != nullptr) {
        close->SetPos(dialog->GetRight() - kCloseInset, dialog->GetTop() + kCloseInset);
        close->Show();
        close->Invalidate();
    }
    if (page != nullptr) {
        // Half the height is added to the gap because SetPos takes the centre. With the dialog's
        // bottom at 500 and a button 30 high, the centre is at 475 and the lower edge at 490.
        page->SetPos(dialog->GetX(), dialog->GetBottom() - kButtonGap - page->GetHeight() / 2);
        page->Show();
        page->Invalidate();
    }
}

void GameFrame::ShowDimmingOverlay()
{
    const RECT table = TableRect();
    CanvasObject* overlay = Part(dimmingId_);
    if (overlay == nullptr) {
        overlay = CreateCanvas(RectWidth(table), RectHeight(table), 0);
        if (overlay == nullptr) {
            return;
        }
        dimmingId_ = overlay->GetId();
    }
    overlay->SetAlpha(kDimmingAlpha);
    overlay->SetTopmost();
    overlay->SetEnabled(true);
    overlay->SetPos(table.left + RectWidth(table) / 2, table.top + RectHeight(table) / 2);
    overlay->SetZ(kDimmingZ);
    overlay->Show();
    overlay->Invalidate();
}

void GameFrame::ShowMatchResult(const std::uint8_t* record, std::size_t length)
{
    const BodyView view(record, length);
    if (!view.Has(0, kMatchResultBytes)) {
        ZekLog("match result of %zu bytes is short; dropped", length);
        return;
    }
    const MatchResult r = ReadResult(view);
    if (!Showable(r)) {
        ZekLog("match result with rank %d, points %d, tickets %d, silver %d is out of range; not shown", r.rank,
               r.points, r.tickets, r.silver);
        return;
    }
    // Copied while the bytes are still there; the award page may be opened long after the event's
    // block has been freed.
    std::copy_n(record, kMatchResultKept, matchResult_.begin());
    HideWaitAnimation();
    SendTo(GetMainGame(), kEventMatchResultCame, 0);
    // A result that arrives while the dialog is up is kept but not drawn, and the player's figures
    // are not updated from it.
    if (CanvasObject* shown = GetMatchResultDialog(); shown != nullptr && shown->IsShown() != 0) {
        return;
    }
    CGameApp* app = GetApp();
    if (app != nullptr) {
        app->KeepMatchResult(r.value, r.rank);
        // The record names its player, who may be missing from the list; the dialog is shown all
        // the same.
        if (GameMatchPlayer* player = app->FindMatchPlayer(r.userId)) {
            player->rankLevel = view.Int(kResultLevelAt);
            player->rankPoints = view.Int(kResultRankPointsAt);
            player->nextLevelPoints = view.Int(kResultNextPointsAt);
        }
    }
    CanvasObject* dialog = GetMatchResultDialog();
    // The dialog is made on the first result and reused afterwards; the assignment inside the
    // condition runs just when none was found.
    if (dialog == nullptr && (dialog = MakeResultDialog()) == nullptr) {
        return;
    }
    // Drawn before Show, so that a reused dialog does not appear with the previous result on it.
    DrawResultText(record);
    const RECT table = TableRect();
    dialog->SetPos(table.left + RectWidth(table) / 2, table.top + 3 * RectHeight(table) / 5);
    dialog->SetZ(kResultZ);
    dialog->Show();
    dialog->Invalidate();
    if (BaseObject* text = GetResultTextBox()) {
        text->SetPos(dialog->GetLeft() + kTextCentreOffset, dialog->GetTop() + kTextCentreOffset);
        text->SetZ(dialog->GetZ() + kTextAbove);
        text->Show();
        text->Invalidate();
    }
    PlaceResultButtons(dialog, r.awardId > 0);
    ShowDimmingOverlay();
    if (app != nullptr) {
        // Comes after the player's points were updated above, or the list would be sorted by the
        // old ones.
        app->SortRankList();
    }
    RequestMatchDetail();
    // The second of two notices to the main game: the first says that a result came, this one that
    // the dialog is up. If it was up already, just the first is sent.
    SendTo(GetMainGame(), kEventMatchResultShown, 0);
}

void GameFrame::HideMatchResult()
{
    // Hidden and not deleted, so the next result finds the dialog, sees that it is not shown and
    // draws it again. The cast gives the list a single element type, which the loop needs to
    // compile.
    for (BaseObject* part : {static_cast<BaseObject*>(GetMatchResultDialog()), GetResultTextBox(),
                             GetObject(resultCloseId_), GetAwardButton(), GetDimmingOverlay()}) {
        if (part != nullptr) {
            part->Hide();
            part->Invalidate();
        }
    }
}

// --- The award pages ---

std::string GameFrame::MatchPageUrl(bool award) const
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return {};
    }
    // The base goes in as an argument and not as part of the format, so percent signs in it are
    // not read as placeholders. An empty base gives an empty result, which OpenMatchPage takes as
    // having no page.
    const std::string base = EscapeAddress(app->GetAwardUrl());
    if (base.empty()) {
        return {};
    }
    if (!award) {
        return FormatText(kExchangeQuery, base.c_str());
    }
    BodyView view(matchResult_.data(), matchResult_.size());
    return FormatText(kAwardQuery, base.c_str(), view.Int(kResultAwardIdAt));
}

void GameFrame::OpenMatchPage(bool award)
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    const std::string url = MatchPageUrl(award);
    if (url.empty()) {
        ZekLog("the match has no award page address");
        // The player is told, as a button that does nothing when pressed would look broken.
        app->TellPageNotOpened({});
        return;
    }
    app->OpenUrlInLobby(url, kAwardPageKind);
}
