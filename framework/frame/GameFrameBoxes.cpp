/*
 * Makes and places the boxes, boards and marks that lie over the table, and carries out the leave
 * and the quit requests. A caller's texts and events go into a spec, a Make method turns the spec
 * into a box registered with this object, and the opening method then places and raises it. The
 * boxes' answers come back as event records addressed to this object. Ids are kept for what must
 * be found again, and looked up before use because the object may be gone. Depths of information
 * boxes and popped-up boxes come from one shared counter.
 */
#include <algorithm>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventCodes.h"
#include "engine/render/ImageView.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/CommWaitView.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GamePlayerRecord.h"
#include "framework/core/RecordFields.h"
#include "framework/frame/CGameFrameWnd.h"
#include "framework/frame/GameFrame.h"
#include "framework/panel/ForceQuitBox.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/panel/QuitRequestBox.h"
#include "framework/panel/SystemInfoBox.h"
#include "framework/shell/ShellResourceNames.h"
#include "framework/shell/ShellTexts.h"
#include "framework/shell/ShellUtils.h"
#include "net/ZekLog.h"
#include "platform/HostWindow.h"
#include "platform/Rect.h"

namespace {

constexpr int kPopUpSpeed = 15;
constexpr int kLeaveRefusedSeconds = 5;
// The quit request's reason follows the player's user id.
constexpr std::size_t kQuitReasonAt = 20;
constexpr std::size_t kQuitReasonChars = 255;
// The mark of a lost link: a dark plate in the auto-play indicator's place, for the rest of the
// window's life.
constexpr int kLinkLostWidth = 260;
constexpr int kLinkLostHeight = 40;
constexpr int kLinkLostFont = 16;
constexpr COLORREF kLinkLostFill = RGB(40, 32, 28);
constexpr COLORREF kLinkLostEdge = RGB(200, 160, 70);
constexpr COLORREF kLinkLostInk = RGB(240, 220, 170);

} // namespace

// --- Boxes ---

int GameFrame::NextPopUp()
{
    // The counter is raised before use and is not lowered when a box closes, so newer boxes of the
    // same kind lie higher. With 4 stored, 5 is written back and returned, which puts an
    // information box at 90010 or a popped-up box at 90050.
    const int n = GetIntSetting(kSettingPopUpCounter) + 1;
    SetIntSetting(kSettingPopUpCounter, n);
    return n;
}

// A null record leaves its place in the spec empty, and MakeInfoBox hands null on. The records are
// copied into the spec, so the caller may pass locals, as ShowNotice does.
void GameFrame::ShowInfoBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                            int style, const std::string& icon)
{
    InfoBoxSpec spec;
    spec.text = text;
    if (ok != nullptr) {
        spec.ok = *ok;
    }
    if (cancel != nullptr) {
        spec.cancel = *cancel;
    }
    spec.seconds = seconds;
    spec.style = style;
    spec.icon = icon;
    OpenInfoBox(spec);
}

void GameFrame::ShowNotice(const std::string& text, int seconds, int style, const std::string& icon)
{
    const EventRecord ok{GetId(), kEventQuitConfirmed, 0, 0};
    const EventRecord cancel{GetId(), kEventCloseWindow, 0, 0};
    ShowInfoBox(text, &ok, &cancel, seconds, style, icon);
}

// Gives the same two answers as ShowNotice, but fills the spec itself because ShowInfoBox has no
// parameters for the link and the button images.
void GameFrame::ShowChoiceBoard(const std::string& text, const std::string& linkUrl, int linkKind, int seconds,
                                int style, const std::string& icon, const std::string& okImage,
                                const std::string& cancelImage)
{
    InfoBoxSpec spec;
    spec.text = text;
    spec.ok = EventRecord{GetId(), kEventQuitConfirmed, 0, 0};
    spec.cancel = EventRecord{GetId(), kEventCloseWindow, 0, 0};
    spec.seconds = seconds;
    spec.style = style;
    spec.icon = icon;
    spec.okImage = okImage;
    spec.cancelImage = cancelImage;
    spec.linkUrl = linkUrl;
    spec.linkKind = linkKind;
    OpenInfoBox(spec);
}

// The counter moves on and the sound plays even when no box could be made, so a caller that
// depends on the box must test the result. The box starts in the middle of the view; a caller may
// move it afterwards, as AskAboutLateServer does.
BaseObject* GameFrame::OpenInfoBox(const InfoBoxSpec& spec)
{
    const int n = NextPopUp();
    BaseObject* box = MakeInfoBox(spec);
    if (box != nullptr) {
        RECT view{};
        GetViewRect(&view);
        box->Show();
        box->SetDraggable(true);
        box->SetPos(RectWidth(view) / 2, RectHeight(view) / 2);
        PlaceAt(box, kInfoBoxBase + 2 * n);
        box->Invalidate();
    }
    SceneObject::PlaySound(kSndMsg, 1, nullptr);
    return box;
}

// The mark is made once and then reused: a further call clears it, draws the new text and centres
// it on the table's present rectangle.
void GameFrame::ShowLinkLost(const std::string& text)
{
    auto* mark = FindPart<CanvasObject>(*this, linkLostMarkId_);
    if (mark == nullptr) {
        mark = CreateCanvas(kLinkLostWidth, kLinkLostHeight, kLinkLostFill);
        if (mark == nullptr) {
            return;
        }
        linkLostMarkId_ = mark->GetId();
        mark->SetTopmost();
    }
    mark->Clear();
    mark->SetTextColour(kLinkLostEdge, 1.0);
    mark->DrawRect(0, 0, kLinkLostWidth - 1, kLinkLostHeight - 1, false);
    mark->SetFont(kLinkLostFont, kWeightBold, kSongTi);
    mark->SetTextColour(kLinkLostInk, 1.0);
    mark->DrawTextCentred(kLinkLostWidth / 2, kLinkLostHeight / 2, text.c_str());
    const RECT table = TableRect();
    mark->SetPos(table.left + RectWidth(table) / 2, table.top + RectHeight(table) / 2);
    // One step above the auto-play indicator, 52001 against 52000, because both stand on the
    // table's middle and the mark has to cover it.
    mark->SetZ(kAutoPlayZ + 1);
    mark->Show();
    mark->Invalidate();
}

// True means that the question is on display, whether opened now or before; false means that no
// box could be made. The kept id stops repeated calls from piling up questions.
bool GameFrame::AskAboutLateServer()
{
    if (GetObject(lateServerBoxId_) != nullptr) {
        return true;
    }
    InfoBoxSpec spec;
    spec.text = kTextServerLate;
    spec.ok = EventRecord{GetId(), kEventLeaveLateServer, 0, 0};
    spec.cancel = EventRecord{GetId(), kEventWaitLateServer, 0, 0};
    spec.style = SystemInfoBox::kWithCancel | SystemInfoBox::kWithIcon;
    spec.icon = kIconCry;
    BaseObject* box = OpenInfoBox(spec);
    if (box == nullptr) {
        lateServerBoxId_ = 0;
        return false;
    }
    lateServerBoxId_ = box->GetId();
    // Above the table's middle, where the auto-play indicator tells that the table plays on.
    const RECT table = TableRect();
    // Moves the box from the view's middle, where OpenInfoBox put it, so that its bottom edge
    // meets the top of the middle row. With that top at 300 and a box 160 high, the centre goes to
    // 220.
    box->SetPos(table.left + RectWidth(table) / 2, TableMiddleTop() - box->GetHeight() / 2);
    box->Invalidate();
    return true;
}

// Takes the question back when the server speaks again. The id is cleared in either case, so a
// later silence can raise a new question.
void GameFrame::OnServerAnswered()
{
    BaseObject* box = GetObject(lateServerBoxId_);
    lateServerBoxId_ = 0;
    if (box != nullptr) {
        box->Hide();
        box->Invalidate();
        DeleteObject(box, TRUE);
    }
}

// The id is forgotten first, whichever answer came, so that AskAboutLateServer can ask again if
// the player chose to wait.
void GameFrame::OnLateServerAnswer(bool leave)
{
    lateServerBoxId_ = 0;
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    if (!leave) {
        app->KeepWaitingForServer();
        return;
    }
    // The leave's request would wait on the silent server first: without the link it fails at
    // once, and the leave goes on as after any failed request.
    ZekLog("the player leaves the silent game server");
    app->Disconnect();
    QuitConfirmed();
}

// The point must not be null. It is left untouched when the table has no area, so the caller must
// test the result before using it.
bool GameFrame::GetWaitDialogCentre(POINT* centre)
{
    const RECT table = TableRect();
    if (RectWidth(table) <= 0 || RectHeight(table) <= 0) {
        return false;
    }
    centre->x = table.left + RectWidth(table) / 2;
    centre->y = TableMiddleTop() - CommWaitView::kHeight / 2;
    return true;
}

// Half the indicator image's height and a margin of 4 are taken off the table's middle. A table
// from 25 with a height of 600 and an image 80 high gives 25 + 300 - 40 - 4 = 281; a missing image
// counts as height 0 and gives 321.
int GameFrame::TableMiddleTop()
{
    const RECT table = TableRect();
    return table.top + RectHeight(table) / 2 - ImageSize(kAnimationAutoplaying).cy / 2 - kBoxMargin;
}

namespace {

// The returned pointer belongs to the given string and holds only as long as that string lives
// unchanged; the spec outlasts the Setup call that uses it.
const char* ImageOrDefault(const std::string& name)
{
    return name.empty() ? nullptr : name.c_str();
}

} // namespace

// AddObject takes over ownership, so the raw pointer is taken before the move. Setup gets pointers
// into the spec, with null for an answer the caller left out, and a link is set only when there is
// an address.
BaseObject* GameFrame::MakeInfoBox(const InfoBoxSpec& spec)
{
    auto made = std::make_unique<SystemInfoBox>();
    SystemInfoBox* box = made.get();
    AddObject(std::move(made));
    if (GetObject(box->GetId()) != box) {
        return nullptr;
    }
    box->Setup(spec.text.c_str(), spec.ok ? &*spec.ok : nullptr, spec.cancel ? &*spec.cancel : nullptr, spec.seconds,
               spec.style, spec.icon.c_str(), ImageOrDefault(spec.okImage), ImageOrDefault(spec.cancelImage));
    if (!spec.linkUrl.empty()) {
        box->SetLink(spec.linkUrl.c_str(), spec.linkKind);
    }
    return box;
}

// Unlike the information box, this one is always given both answer records. The length limit and
// the title are set after Setup.
BaseObject* GameFrame::MakeForceQuitBox(const ForceQuitBoxSpec& spec)
{
    auto made = std::make_unique<ForceQuitBox>();
    ForceQuitBox* box = made.get();
    AddObject(std::move(made));
    if (GetObject(box->GetId()) != box) {
        return nullptr;
    }
    box->Setup(spec.text.c_str(), &spec.ok, &spec.cancel, spec.lines);
    box->SetMaxLength(spec.maxLength);
    box->SetTitle(spec.title.c_str());
    return box;
}

BaseObject* GameFrame::MakeQuitRequestBox(const QuitRequestBoxSpec& spec)
{
    auto made = std::make_unique<QuitRequestBox>();
    QuitRequestBox* box = made.get();
    AddObject(std::move(made));
    if (GetObject(box->GetId()) != box) {
        return nullptr;
    }
    box->Setup(spec.name.c_str(), spec.reason.c_str(), spec.picture.c_str(), &spec.agree, &spec.refuse, spec.seconds);
    return box;
}

// The first call builds the board and its OK button; later calls only draw the text again and show
// the same board. When the canvas cannot be made, nothing is shown and no sound plays.
void GameFrame::ShowSystemBoard(const std::string& text, COLORREF colour, int fontSize)
{
    CanvasObject* board = Part(systemBoardId_);
    if (board == nullptr) {
        const SIZE size = ImageSize(kBitSystemBoard);
        board = CreateCanvas(size.cx, size.cy, CanvasObject::kColourKey);
        if (board == nullptr) {
            return;
        }
        systemBoardId_ = board->GetId();
        board->SetTopmost();
        board->SetDraggable(true);
        auto button = std::make_unique<ButtonObject>();
        ButtonObject* ok = button.get();
        AddObject(std::move(button));
        ImageView image{};
        GetImage(&image, kBtnGameSetOk, 0);
        // The button's event goes to the board itself and asks it to hide, not to be deleted,
        // which is why the kept id can serve the next call.
        const EventRecord hide{board->GetId(), VELORIN_EVENT_HIDE_REQUEST, 0, 0};
        ok->Create(&image, &hide, 0, 4);
        // The offsets count from the board's corner as it stands now, so the button is placed and
        // made the board's child before the board moves to the table.
        ok->SetPos(board->GetLeft() + 135, board->GetTop() + 163);
        ok->SetZ(board->GetZ() + kPartAbove);
        board->AddChild(ok, LinkFlags::kDecoration);
    }
    board->SetMargins(20, 20);
    board->SetFont(fontSize, kWeightNormal, kSongTi);
    board->SetTextColour(colour, 1.0);
    board->SetSpacing(0, fontSize / 4);
    // The order matters: the old content is cleared, then the background is drawn, and the text
    // comes last because the image would cover it.
    board->Clear();
    ImageView background{};
    GetImage(&background, kBitSystemBoard, 0);
    board->DrawImage(&background, 0, 0, background.width, background.height, 0, 0, 1.0);
    board->DrawText(20, 50, text.c_str());
    const RECT table = TableRect();
    board->SetPos(table.left + RectWidth(table) / 2, table.top + RectHeight(table) / 3);
    board->Show();
    board->Invalidate();
    SceneObject::PlaySound(kSndDang, 1, nullptr);
}

void GameFrame::ShowMessageBox(const std::string& text)
{
    SceneObject::ShowMessageBox(text.c_str(), nullptr, nullptr, 0);
}

void GameFrame::PlaySound(const char* name, int loops)
{
    SceneObject::PlaySound(name, loops, nullptr);
}

void GameFrame::PopUpBox(BaseObject* box)
{
    if (box == nullptr) {
        return;
    }
    const int n = NextPopUp();
    // Ten per count against two for information boxes keeps these on top even of somewhat later
    // ones: count 3 gives 90030 here, while an information box with count 4 lies at 90008.
    PlaceAt(box, kInfoBoxBase + 10 * n);
    RECT view{};
    GetViewRect(&view);
    const int w = RectWidth(view);
    const int h = RectHeight(view);
    const int bw = static_cast<int>(box->GetWidth());
    const int bh = static_cast<int>(box->GetHeight());
    // The start is just below the view, the box's top edge on the view's bottom. In a view of 1000
    // x 700 a box of 200 x 100 starts with its centre at 896, 750 and slides to 896, 646, which
    // leaves 4 pixels free at the right and at the bottom.
    box->SetPos(w - bw / 2 - kBoxMargin, h + bh / 2);
    box->Show();
    box->Invalidate();
    AddMoveTask(box, w - bw / 2 - kBoxMargin, h - bh / 2 - kBoxMargin, kPopUpSpeed, 0, kPopUpSpeed, nullptr);
    FlashMainWindow();
}

// The sprite is made on the first call, even one that turns it off, and this method places it only
// then. Turning it off ends its tasks as well as hiding it, so the animation does not run on
// unseen.
void GameFrame::ShowAutoPlayIndicator(bool on)
{
    auto* indicator = FindPart<SpriteObject>(*this, autoPlayId_);
    if (indicator == nullptr) {
        ImageView image{};
        GetImage(&image, kAnimationAutoplaying, 0);
        indicator = CreateSprite(&image);
        if (indicator == nullptr) {
            return;
        }
        autoPlayId_ = indicator->GetId();
        const RECT table = TableRect();
        indicator->SetPos(table.left + RectWidth(table) / 2, table.top + RectHeight(table) / 2);
        indicator->SetZ(kAutoPlayZ);
        indicator->Invalidate();
    }
    if (on) {
        AddFrameTask(indicator, 0, -1, 0, 0, nullptr);
        indicator->Show();
    } else {
        EndObjectTasks(indicator->GetId());
        indicator->Hide();
    }
    indicator->Invalidate();
}

// --- Quit rules ---

bool GameFrame::RequestLeave(GameFrame* frame)
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app != nullptr ? app->GetConnection() : nullptr;
    // Without an application or a connection there is nobody to ask, so the leave is allowed.
    if (connection == nullptr) {
        return true;
    }
    std::string text;
    if (connection->RequestLeave(&text, app->GetUserId(), app->GetSeatNo()) == 0) {
        return true; // accepted, or no answer: the client leaves either way
    }
    ZekLog("the server keeps the player at the table");
    if (frame != nullptr) {
        frame->ShowLeaveRefused(text);
    }
    return false;
}

void GameFrame::ShowLeaveRefused(const std::string& text)
{
    // Blank records are passed instead of null, so the spec holds both answers, yet neither
    // carries an event of this object.
    const EventRecord none{};
    ShowInfoBox(text, &none, &none, kLeaveRefusedSeconds, 0, {});
}

// A refusal ends the leave before anything has changed. Otherwise the lobby is told before the
// communication thread stops, and the frame window is notified before the close message is posted,
// so it already knows of the leave when that message arrives.
void GameFrame::QuitConfirmed()
{
    if (!RequestLeave(this)) {
        return;
    }
    if (CGameApp* app = GetApp()) {
        app->SendLeaveToLobby(static_cast<int>(MainWindow()));
        app->StopCommThread();
    }
    if (window_ != nullptr) {
        window_->NoteLeaveDone();
    }
    PostCloseToMainWindow();
}

void GameFrame::ShowForceQuitBox()
{
    // A box still on display is left as it is, with whatever the player has typed; a kept id whose
    // box is hidden or gone does not stop a new one.
    if (BaseObject* box = GetObject(forceQuitBoxId_); box != nullptr && box->IsShown()) {
        return;
    }
    CGameApp* app = GetApp();
    const bool silverRoom = app != nullptr && app->IsFlag12Bit2() != 0;
    ForceQuitBoxSpec spec;
    spec.text = FormatText(kTextForceQuit, silverRoom ? kWordSilver : kWordScore);
    spec.title = kTitleForceQuit;
    spec.ok = EventRecord{GetId(), kEventForceQuitOk, 0, 0};
    spec.cancel = EventRecord{GetId(), kEventForceQuitCancel, 0, 0};
    spec.lines = 3;
    spec.maxLength = 60;
    BaseObject* box = MakeForceQuitBox(spec);
    if (box == nullptr) {
        return;
    }
    forceQuitBoxId_ = box->GetId();
    box->SetDraggable(true);
    // The fixed base depth of 90000 takes no count, so boxes placed by the counter lie above this
    // one.
    PlaceAt(box, kInfoBoxBase);
    SceneObject::PlaySound(kSndHi, 1, nullptr);
    box->Show();
    const RECT table = TableRect();
    box->SetPos(table.left + RectWidth(table) / 2, table.top + RectHeight(table) / 2);
    box->Invalidate();
}

// The body starts with the asking player's id, so fewer than 4 bytes are dropped, as is an id the
// application does not know.
void GameFrame::ShowQuitRequest(const std::uint8_t* body, std::size_t length)
{
    CGameApp* app = GetApp();
    if (app == nullptr || body == nullptr || length < 4) {
        return;
    }
    const std::int32_t userId = recordfields::GetInt(body, 0);
    const GamePlayerRecord* player = app->FindPlayer(userId);
    if (player == nullptr) {
        return;
    }
    // One box for each asking player: a request repeated while its box is open takes that box's
    // place, so that a server that repeats it cannot pile boxes up over the table.
    if (const auto open = quitRequestBoxIds_.find(userId); open != quitRequestBoxIds_.end()) {
        // The old box may already be gone, so it is looked up before deletion; the map entry is
        // removed either way.
        if (BaseObject* old = GetObject(open->second)) {
            DeleteObject(old, TRUE);
        }
        quitRequestBoxIds_.erase(open);
    }
    QuitRequestBoxSpec spec;
    spec.name = player->Name();
    // A body of 20 bytes or less has no reason, and the test also keeps the subtraction from
    // wrapping below zero. A body of 50 bytes offers 30 for the reason, one of 300 is cut from 280
    // to 255.
    if (length > kQuitReasonAt) {
        spec.reason = recordfields::FieldText(reinterpret_cast<const char*>(body + kQuitReasonAt),
                                              std::min(length - kQuitReasonAt, kQuitReasonChars));
    }
    spec.picture = GetCharacterImage(player->character, 1);
    // The asking player's id travels in the record, since several such boxes can be open at once;
    // the last value is the answer, 1 to agree and 0 to refuse.
    spec.agree = EventRecord{GetId(), kEventQuitAnswer, userId, 1};
    spec.refuse = EventRecord{GetId(), kEventQuitAnswer, userId, 0};
    spec.seconds = 30;
    BaseObject* box = MakeQuitRequestBox(spec);
    if (box == nullptr) {
        return;
    }
    quitRequestBoxIds_[userId] = box->GetId();
    box->SetDraggable(true);
    // This depth is provisional: PopUpBox below raises the box by the counter, places it, shows it
    // and slides it in.
    PlaceAt(box, kInfoBoxBase);
    box->Invalidate();
    SceneObject::PlaySound(kSndHi, 1, nullptr);
    PopUpBox(box);
}
