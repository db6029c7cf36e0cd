/*
 * Builds, fills, places and fades the floating box with one player's details. A request either
 * fills the box at once from a record the application holds, or posts a message to the lobby
 * window; a detail body that arrives as bytes is parsed and pinned instead. Both filling methods
 * create the box on first use, store the player and character ids, draw the background and write
 * the text over it, while showing and placing are separate steps. The stored user id tells later
 * refreshes, requests and leave events whose details these are.
 */
#include <algorithm>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlResourceNames.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/render/ImageView.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GamePlayerRecord.h"
#include "framework/core/LobbyMessages.h"
#include "framework/frame/GameFrame.h"
#include "framework/frame/MatchDetailRecord.h"
#include "framework/frame/PlayerDetailText.h"
#include "framework/shell/ShellResourceNames.h"
#include "framework/shell/ShellTexts.h"
#include "net/ZekLog.h"
#include "platform/MessageLoop.h"
#include "platform/Rect.h"

namespace {

// The detail box: the picture, the name and the lines of the two forms.
constexpr int kDetailPictureX = 10;
constexpr int kDetailPictureY = 10;
constexpr int kDetailPictureW = 135;
constexpr int kDetailPictureH = 270;
constexpr COLORREF kDetailNameColour = 0x38D8E6;
constexpr COLORREF kDetailHeadColour = 0x5BE8D6;
constexpr COLORREF kDetailTextColour = 0xCDECD1;
constexpr int kDetailLineStep = 18;
constexpr int kDetailFirstLineY = 70;
// The colours of the wins, losses and draws of this match.
constexpr int kMatchWonColour = 255;
constexpr int kMatchLostColour = 65280;
constexpr int kMatchDrawnColour = 1892862;

} // namespace

// --- Player detail ---

CanvasObject* GameFrame::GetDetailBox()
{
    return Part(detailBoxId_);
}

// Called by the filling methods only when no box exists, so fromServer shapes the box once: it
// adds the enter and leave events and decides where the buy button goes. If the canvas fails,
// detailBoxId_ keeps its value and the callers find no box.
void GameFrame::MakeDetailBox(bool fromServer)
{
    const SIZE size = ImageSize(kBitPlayerDetail);
    CanvasObject* box = CreateCanvas(size.cx, size.cy, CanvasObject::kColourKey);
    if (box == nullptr) {
        return;
    }
    detailBoxId_ = box->GetId();
    box->SetTopmost();
    box->SetZ(kDetailBoxZ);
    box->SetDraggable(true);
    box->SubscribeTo(VELORIN_EVENT_RCLICK, GetId(), kEventDetailClose, 0, 0);
    if (fromServer) {
        box->SubscribeTo(VELORIN_EVENT_MOUSE_ENTER, GetId(), kEventDetailEnter, 0, 0);
        box->SubscribeTo(VELORIN_EVENT_MOUSE_LEAVE, GetId(), kEventDetailLeave, 0, 0);
    }
    const auto makeButton = [this, box](const char* image, std::int32_t code, double x, double y) {
        auto button = std::make_unique<ButtonObject>();
        ButtonObject* raw = button.get();
        AddObject(std::move(button));
        ImageView view{};
        GetImage(&view, image, 0);
        const EventRecord notify{GetId(), code, 0, 0};
        raw->Create(&view, &notify, 0, 4);
        raw->SetSound(ButtonObject::kSoundEnter, kSndTouchButton);
        raw->SetSound(ButtonObject::kSoundPress, kSndHitButton);
        raw->SetZ(box->GetZ() + kPartAbove);
        // A negative x asks for the right edge. SetPos takes the centre, so with the box's right
        // at 400 and a button 20 wide the centre is 380, leaving 10 pixels free.
        raw->SetPos(x < 0 ? box->GetRight() - raw->GetWidth() / 2 - 10 : x, y);
        box->AddChild(raw, LinkFlags::kDecoration);
    };
    makeButton(kBtnRedCrossEx, kEventDetailClose, -1, box->GetTop() + 19);
    makeButton(kBtnBuyCharacter, kEventBuyCharacter, fromServer ? box->GetLeft() + 75 : box->GetX(),
               box->GetTop() + 290);
}

// Clear drops the old text too, so the filling methods call this before they write. It reads
// detailCharacterId_, which must be set by then.
void GameFrame::DrawDetailBackground()
{
    CanvasObject* box = GetDetailBox();
    if (box == nullptr) {
        return;
    }
    box->Clear();
    ImageView image{};
    GetImage(&image, kBitPlayerDetail, 0);
    box->DrawImage(&image, 0, 0, image.width, image.height, 0, 0, 1.0);
    const std::string picture = GetCharacterImage(detailCharacterId_, 3);
    if (!picture.empty() && GetImage(&image, picture.c_str(), 0)->width > 0) {
        box->DrawImage(&image, kDetailPictureX, kDetailPictureY, kDetailPictureW, kDetailPictureH, 0, 0, 1.0);
    }
}

// Draws the lobby's form but leaves showing and placing to the caller. The ids are stored first
// because the background depends on the character, and they stay stored even when no box can be
// made.
void GameFrame::FillDetailFromLobby(const GamePlayerRecord& record)
{
    detailUserId_ = record.userId;
    detailCharacterId_ = record.character;
    if (GetDetailBox() == nullptr) {
        MakeDetailBox(false);
    }
    CanvasObject* box = GetDetailBox();
    if (box == nullptr) {
        return;
    }
    DrawDetailBackground();
    box->SetFont(14, kWeightBold, kSongTi);
    box->SetTextColour(kDetailNameColour, 1.0);
    box->DrawTextCentred(195, 46, record.Name().c_str());
    box->SetFont(12, kWeightNormal, kSongTi);
    CGameApp* app = GetApp();
    const bool silverRoom = app != nullptr && app->IsFlag12Bit2() != 0;
    const std::vector<std::string> lines = LobbyDetailLines(record, silverRoom);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The first two lines take the head colour. Line i sits at 70 + 18 * i, so the third is at
        // 106.
        box->SetTextColour(i < 2 ? kDetailHeadColour : kDetailTextColour, 1.0);
        box->DrawText(145, kDetailFirstLineY + kDetailLineStep * static_cast<int>(i), lines[i].c_str());
    }
    box->Invalidate();
}

// Draws the match's form at fixed places. The record may come from a parsed body or from the
// application's own match player.
void GameFrame::FillDetailFromServer(const MatchDetailRecord& record)
{
    detailUserId_ = record.userId;
    detailCharacterId_ = record.character;
    if (GetDetailBox() == nullptr) {
        MakeDetailBox(true);
    }
    CanvasObject* box = GetDetailBox();
    if (box == nullptr) {
        return;
    }
    DrawDetailBackground();
    box->SetFont(14, kWeightBold, kSongTi);
    box->SetTextColour(kDetailNameColour, 1.0);
    box->DrawTextCentred(190, 45, record.Name().c_str());
    box->SetFont(12, kWeightNormal, kSongTi);
    box->SetTextColour(kDetailTextColour, 1.0);
    constexpr int kLabelX = 155;
    constexpr int kValueX = 205;
    box->DrawText(kLabelX, 70, kLabelRank);
    ImageView rank{};
    // The level comes from the server: a frame below 0 shows the first.
    if (GetImage(&rank, kBitDuan, std::max(record.rankLevel, 0))->width > 0) {
        box->DrawImage(&rank, kValueX, 65, rank.width, rank.height, 0, 0, 1.0);
    }
    box->DrawText(kLabelX, 100, kLabelRankPoints);
    box->DrawText(kValueX, 100, FormatText("%d/%d", record.rankPoints, record.nextLevelPoints).c_str());
    box->DrawText(kLabelX, 130, kLabelWon);
    box->DrawText(kValueX, 130, FormatText("%d", record.won).c_str());
    box->DrawText(kLabelX, 150, kLabelLost);
    box->DrawText(kValueX, 150, FormatText("%d", record.lost).c_str());
    box->DrawText(kLabelX, 170, kLabelDrawn);
    box->DrawText(kValueX, 170, FormatText("%d", record.drawn).c_str());
    box->DrawText(kLabelX, 190, kLabelWinRate);
    box->DrawText(kValueX, 190, WinRateText(record.won, record.lost, record.drawn).c_str());
    box->DrawText(kLabelX, 220, kLabelThisMatch);
    // The arguments go in pairs, each colour before its count, and have to keep the order the
    // format expects.
    box->DrawText(kValueX, 220,
                  FormatText(kThisMatchCounts, kMatchWonColour, record.matchWon, kMatchLostColour, record.matchLost,
                             kMatchDrawnColour, record.matchDrawn)
                      .c_str());
    box->Invalidate();
}

// Picks the source: outside a match RequestPlayerDetail takes over, in a match the application's
// own record fills the box at once beside the point x, y.
void GameFrame::ShowPlayerDetail(std::int32_t userId, int x, int y)
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    // With this flag set and no looking on, only the user's own details may be opened.
    if (app->IsFlag13Bit3() != 0 && app->IsLookOn() == 0 && userId != app->GetUserId()) {
        return;
    }
    if (app->IsMatch() == 0) {
        RequestPlayerDetail(userId, true);
        return;
    }
    if (const GameMatchPlayer* player = app->FindMatchPlayer(userId)) {
        FillDetailFromServer(MatchDetailRecord::FromMatchPlayer(*player));
        ShowSmallBoardAt(userId, x, y);
        return;
    }
    // No record for this player: -1 stops RefreshDetailBox from asking again, and hiding takes the
    // previous player's text away.
    detailUserId_ = -1;
    detailCharacterId_ = -1;
    if (CanvasObject* box = GetDetailBox()) {
        box->Hide();
        box->Invalidate();
    }
}

// Standalone or without a lobby window, the application's record is drawn at once at the mouse
// position, and an unknown id leaves the box as it is. Otherwise the lobby is asked without
// waiting, and hideFirst removes the previous details meanwhile.
void GameFrame::RequestPlayerDetail(std::int32_t userId, bool hideFirst)
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    if (app->IsStandalone() != 0 || app->GetLobbyWnd() == 0) {
        const GamePlayerRecord* player = app->FindPlayer(userId);
        if (player == nullptr) {
            return;
        }
        FillDetailFromLobby(*player);
        InputState input;
        GetInputState(&input);
        ShowSmallBoardAt(userId, input.x, input.y);
        return;
    }
    if (hideFirst) {
        if (CanvasObject* box = GetDetailBox()) {
            box->Hide();
            box->Invalidate();
        }
    }
    PostMessage(app->GetLobbyWnd(), kLobbyDetailRequest, MainWindow(), static_cast<LPARAM>(userId));
}

void GameFrame::ShowSmallBoardAt(std::int32_t userId, int x, int y)
{
    (void)userId;
    CanvasObject* box = GetDetailBox();
    if (box == nullptr) {
        return;
    }
    const RECT table = TableRect();
    const int bw = static_cast<int>(box->GetWidth());
    const int bh = static_cast<int>(box->GetHeight());
    const int m = ImageSize(kPlayerBoardSmall).cy;
    // The box opens towards the table's middle, with the point on its edge. For a table from 0 to
    // 800 and a box 300 wide, x = 600 gives a centre of 450 and x = 200 one of 350.
    int cx = x > table.left + RectWidth(table) / 2 ? x - bw / 2 : x + bw / 2;
    int cy = y > table.top + RectHeight(table) / 2 ? y - bh / 2 : y + bh / 2;
    cx = std::max(cx, static_cast<int>(table.left) + bw / 2 + m);
    cy = std::max(cy, static_cast<int>(table.top) + bh / 2 + m);
    // The bottom limit comes last, so it wins over the top one when the table is too low.
    cy = std::min(cy, static_cast<int>(table.bottom) - bh / 2 - m);
    box->SetPos(cx, cy);
    box->SetZ(kDetailBoxZ);
    box->Show();
    box->SetAlpha(1.0);
    box->Invalidate();
}

void GameFrame::PlaceDetailBox(std::int32_t userId, bool pinned)
{
    (void)userId;
    detailPinned_ = pinned;
    CanvasObject* box = GetDetailBox();
    if (box == nullptr) {
        return;
    }
    const RECT table = TableRect();
    const double bw = box->GetWidth();
    const double bh = box->GetHeight();
    box->SetZ(kDetailBoxZ);
    box->Show();
    box->SetAlpha(1.0);
    double y = table.top + RectHeight(table) / 3;
    if (BaseObject* userList = FindObject("UserListBar")) {
        // Lines the box's top up with the user list but keeps its bottom inside the table: list
        // top 100, box height 300 and table bottom 700 give min(250, 550) = 250.
        y = std::min(userList->GetTop() + bh / 2, table.bottom - bh / 2);
    }
    box->SetPos(table.right - bw / 2, y);
    box->Invalidate();
}

void GameFrame::ShowDetailBoxFor(const std::uint8_t* body, std::size_t length)
{
    const std::optional<MatchDetailRecord> record = MatchDetailRecord::FromBody(body, length);
    // A body that cannot be parsed changes nothing: a box already on screen keeps its details.
    if (!record) {
        ZekLog("a match detail of %zu bytes is dropped", length);
        return;
    }
    FillDetailFromServer(*record);
    PlaceDetailBox(record->userId, true);
}

void GameFrame::RequestMatchDetail()
{
    CanvasObject* box = GetDetailBox();
    CGameApp* app = GetApp();
    if (box != nullptr && box->IsShown() && app != nullptr && app->GetConnection() != nullptr) {
        app->GetConnection()->Send201230(detailUserId_);
    }
}

// Passes false so that a box on screen is not hidden while the lobby is asked; -1 means no player
// to ask about.
void GameFrame::RefreshDetailBox()
{
    CanvasObject* box = GetDetailBox();
    if (box != nullptr && box->IsShown() && detailUserId_ != -1) {
        RequestPlayerDetail(detailUserId_, false);
    }
}

// The event may name a player whose details have been replaced since; the box must then stay.
void GameFrame::OnDetailBoxLeft(std::int32_t userId)
{
    if (userId != detailUserId_) {
        return;
    }
    FadeDetailBox(-kFadeStep, true);
}

// The sign of step sets the goal: above 0 the box fades to 1.0, otherwise to 0.0.
void GameFrame::FadeDetailBox(double step, bool hideAtEnd)
{
    CanvasObject* box = GetDetailBox();
    if (box == nullptr) {
        return;
    }
    // Ends the box's earlier tasks first, or a fade still running could pull the alpha the other
    // way.
    EndObjectTasks(box->GetId());
    const EventRecord hide{box->GetId(), VELORIN_EVENT_HIDE_REQUEST, 0, 0};
    AddFadeTask(box, step, step > 0 ? 1.0 : 0.0, kFadeIntervalMs, hideAtEnd ? &hide : nullptr);
}
