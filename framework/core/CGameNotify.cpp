/*
 * Turns the messages the server pushes into changes of the application's records, chat lines,
 * notices, and calls to the game frame, the main game and the side panel. HandlePushed sorts out
 * messages of an earlier connection and the two connection states; the rest go to HandleNotify,
 * which copies the body into a zero-padded buffer, looks the handler up by id and catches what it
 * throws. A caught exception is reported to the server, and only then is the notification stamped
 * as the last one. Handlers reach everything through app_ and run to their end before the copy is
 * released, so a body pointer in an event holds only during that call.
 */
#include "framework/core/CGameNotify.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/EventRecord.h"
#include "engine/scene/BaseObject.h"
#include "framework/core/BodyView.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/CGameData.h"
#include "framework/core/ChatText.h"
#include "framework/core/FrameworkResourceNames.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameFrameEvents.h"
#include "framework/core/GameFrameLink.h"
#include "framework/core/GameWiveRavudu.h"
#include "framework/core/RecordFields.h"
#include "net/ZekLog.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"

namespace {

//  %s呼叫 <c=%d>%s\n
constexpr const char* kTextPlayerCall = " %s\xBA\xF4\xBD\xD0 <c=%d>%s\n";
// 有玩家未入座，游戏结束。
constexpr const char* kTextUnseatedEnd =
    "\xD3\xD0\xCD\xE6\xBC\xD2\xCE\xB4\xC8\xEB\xD7\xF9\xA3\xAC\xD3\xCE\xCF\xB7\xBD\xE1\xCA\xF8\xA1\xA3";
// %s的银子不够了，这一桌游戏结束。
constexpr const char* kTextSilverShortEnd = "%s\xB5\xC4\xD2\xF8\xD7\xD3\xB2\xBB\xB9\xBB\xC1\xCB\xA3\xAC\xD5\xE2\xD2\xBB"
                                            "\xD7\xC0\xD3\xCE\xCF\xB7\xBD\xE1\xCA\xF8\xA1\xA3";
// %s的积分不够了，这一桌游戏结束。
constexpr const char* kTextScoreShortEnd = "%s\xB5\xC4\xBB\xFD\xB7\xD6\xB2\xBB\xB9\xBB\xC1\xCB\xA3\xAC\xD5\xE2\xD2\xBB"
                                           "\xD7\xC0\xD3\xCE\xCF\xB7\xBD\xE1\xCA\xF8\xA1\xA3";
// %s的积分超出限制，这一桌游戏结束。
constexpr const char* kTextScoreOverEnd = "%s\xB5\xC4\xBB\xFD\xB7\xD6\xB3\xAC\xB3\xF6\xCF\xDE\xD6\xC6\xA3\xAC\xD5\xE2"
                                          "\xD2\xBB\xD7\xC0\xD3\xCE\xCF\xB7\xBD\xE1\xCA\xF8\xA1\xA3";
// %s的总局数超出限制(%d局)，这一桌游戏结束。
constexpr const char* kTextPlayerRoundLimit =
    "%s\xB5\xC4\xD7\xDC\xBE\xD6\xCA\xFD\xB3\xAC\xB3\xF6\xCF\xDE\xD6\xC6(%d\xBE\xD6)"
    "\xA3\xAC\xD5\xE2\xD2\xBB\xD7\xC0\xD3\xCE\xCF\xB7\xBD\xE1\xCA\xF8\xA1\xA3";
// 这一桌的局数超出限制(%d局)，游戏结束。
constexpr const char* kTextTableRoundLimit = "\xD5\xE2\xD2\xBB\xD7\xC0\xB5\xC4\xBE\xD6\xCA\xFD\xB3\xAC\xB3\xF6\xCF\xDE"
                                             "\xD6\xC6(%d\xBE\xD6)\xA3\xAC\xD3\xCE\xCF\xB7\xBD\xE1\xCA\xF8\xA1\xA3";
// 已超出限定时间，不能继续游戏。
constexpr const char* kTextOutOfHours = "\xD2\xD1\xB3\xAC\xB3\xF6\xCF\xDE\xB6\xA8\xCA\xB1\xBC\xE4\xA3\xAC\xB2\xBB\xC4"
                                        "\xDC\xBC\xCC\xD0\xF8\xD3\xCE\xCF\xB7\xA1\xA3";
// 下列时间段开放：\r\n\r\n
constexpr const char* kTextOpenHours = "\xCF\xC2\xC1\xD0\xCA\xB1\xBC\xE4\xB6\xCE\xBF\xAA\xB7\xC5\xA3\xBA\r\n\r\n";
// %d点%02d分 ~ %d点%02d分\r\n
constexpr const char* kTextOpenPeriod = "%d\xB5\xE3%02d\xB7\xD6 ~ %d\xB5\xE3%02d\xB7\xD6\r\n";
//  <c=%d>%s%s%s的退出请求 \r\n
constexpr const char* kTextQuitAnswer = " <c=%d>%s%s%s\xB5\xC4\xCD\xCB\xB3\xF6\xC7\xEB\xC7\xF3 \r\n";
// 答应
constexpr const char* kTextAgreed = "\xB4\xF0\xD3\xA6";
// 拒绝
constexpr const char* kTextRefused = "\xBE\xDC\xBE\xF8";
// 您已经连续%d局未参与本桌游戏了，请您换张桌子！
constexpr const char* kTextIdleRounds = "\xC4\xFA\xD2\xD1\xBE\xAD\xC1\xAC\xD0\xF8%"
                                        "d\xBE\xD6\xCE\xB4\xB2\xCE\xD3\xEB\xB1\xBE\xD7\xC0\xD3\xCE\xCF\xB7\xC1\xCB\xA3"
                                        "\xAC\xC7\xEB\xC4\xFA\xBB\xBB\xD5\xC5\xD7\xC0\xD7\xD3\xA3\xA1";
// %s 已经离开，旁观结束。
constexpr const char* kTextWatchedLeft =
    "%s \xD2\xD1\xBE\xAD\xC0\xEB\xBF\xAA\xA3\xAC\xC5\xD4\xB9\xDB\xBD\xE1\xCA\xF8\xA1\xA3";
// 其他玩家同意您退出游戏！
constexpr const char* kTextQuitAgreed =
    "\xC6\xE4\xCB\xFB\xCD\xE6\xBC\xD2\xCD\xAC\xD2\xE2\xC4\xFA\xCD\xCB\xB3\xF6\xD3\xCE\xCF\xB7\xA3\xA1";
// 查看成绩
constexpr const char* kTextShowResults = "\xB2\xE9\xBF\xB4\xB3\xC9\xBC\xA8";
// 退出
constexpr const char* kTextExit = "\xCD\xCB\xB3\xF6";
//  <z=lq系统通知><c=255,s=240> 出局人数已满，本局结束后将等待其他桌结束确定前%d名晋级者。\r\n
constexpr const char* kTextKnockoutFull =
    " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA><c=255,s=240> "
    "\xB3\xF6\xBE\xD6\xC8\xCB\xCA\xFD\xD2\xD1\xC2\xFA\xA3\xAC\xB1\xBE\xBE\xD6\xBD\xE1\xCA\xF8\xBA\xF3\xBD\xAB\xB5\xC8"
    "\xB4\xFD\xC6\xE4\xCB\xFB\xD7\xC0\xBD\xE1\xCA\xF8\xC8\xB7\xB6\xA8\xC7\xB0%"
    "d\xC3\xFB\xBD\xFA\xBC\xB6\xD5\xDF\xA1\xA3\r\n";
//  <z=lq系统通知>#r 游戏超时，本局结束!\r\n
constexpr const char* kTextGameTimeout =
    " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA>#r "
    "\xD3\xCE\xCF\xB7\xB3\xAC\xCA\xB1\xA3\xAC\xB1\xBE\xBE\xD6\xBD\xE1\xCA\xF8!\r\n";
// 报名失败,请重试!
constexpr const char* kTextSignUpFailed = "\xB1\xA8\xC3\xFB\xCA\xA7\xB0\xDC,\xC7\xEB\xD6\xD8\xCA\xD4!";
// 退赛失败,请重试!
constexpr const char* kTextGiveUpFailed = "\xCD\xCB\xC8\xFC\xCA\xA7\xB0\xDC,\xC7\xEB\xD6\xD8\xCA\xD4!";

// Lies in the range from WM_APP (0x8000) that Windows leaves to applications: 32768 + 4359 =
// 37127.
constexpr UINT kLobbyPost = WM_APP + 4359;
// Printed in decimal into the <c=...> markup in front of the called player's name.
constexpr std::int32_t kPlayerCallColour = 32768;
constexpr std::int32_t kQuitAnswerColour = 2906200;
// The notice text is read with one more than this, a width of 256.
constexpr std::size_t kNoticeChars = 255;
// Width for texts that have no field size of their own in the handlers.
constexpr std::size_t kTextWidth = CGameNotify::kPaddedBytes;

// 211030: a 20-byte head, then count records of 52 bytes.
constexpr std::size_t kPlayersUpdateHead = 20;
// The handler reads the user id at +0, three integers at +8, +12 and +16, and a title from +20
// that fills the remaining 52 - 20 = 32 bytes. Two records make a body of 20 + 2 * 52 = 124 bytes.
constexpr std::size_t kPlayersUpdateRecord = 52;
// Upper limit for the record count a body may claim: everyone seated plus everyone looking on.
constexpr std::int64_t kPlayersUpdateCapacity = CGameApp::kMaxSeats + CGameApp::kMaxLookOn;
// 211137: at most eight periods, their starts from +28 and their ends from +60.
constexpr std::int32_t kMaxPeriods = 8;

// Only the address travels in the event, not the length. Receivers therefore depend on the zero
// padding added in DispatchCaught, and must copy what they want to keep, since the buffer ends
// with the dispatch.
EventParam BodyParam(const std::uint8_t* body)
{
    return ToEventParam(body);
}

int SendTo(BaseObject* object, std::int32_t code, EventParam p1)
{
    // Callers pass what GetMainGame and GetSubSystem return without testing it; a missing receiver
    // gives 0, and the event is dropped.
    if (object == nullptr) {
        return 0;
    }
    // A fresh record for every call, so a receiver that changes its record does not affect the
    // next receiver. The body behind p1 is still shared between them.
    EventRecord record;
    InitEventRecord(&record, 0, code, p1, 0);
    return object->OnEvent(&record);
}

} // namespace

CGameNotify::CGameNotify(CGameApp& app) : app_(app) {}

CGameNotify::~CGameNotify() = default;

// Tells the caller what became of one queued message. The stale, closed and error results return
// before HandleNotify, so they neither reach a handler nor change the last-notification stamp.
CGameNotify::Pushed CGameNotify::HandlePushed(const ZekEnvelope& envelope, const ZekMessage& message,
                                              std::int32_t currentSerial)
{
    // Tested before the status ids: otherwise the late close of an earlier connection would be
    // taken for the end of the present one.
    if (envelope.connectionSerial != currentSerial) {
        ZekLog("a message %d of an earlier connection is dropped", message.header.id);
        return Pushed::kStale;
    }
    if (message.header.id == kZekStatusClosed) {
        return Pushed::kConnectionClosed;
    }
    if (message.header.id == kZekStatusError) {
        return Pushed::kConnectionError;
    }
    // A null body is passed on with length 0, whatever bodyLength says.
    HandleNotify(message.header.id, message.body,
                 message.body != nullptr ? static_cast<std::size_t>(message.bodyLength) : 0);
    return Pushed::kDispatched;
}

// The stamp comes last on purpose of order: while the failure report is built, the stamp still
// names the notification before this one. Stamping first would make the report name the failed
// notification twice. Failed and unrouted ids are stamped as well.
void CGameNotify::HandleNotify(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    if (!DispatchCaught(id, body, length)) {
        ReportFailure(id, body, length);
    }
    StampLastNotify(id, body, length);
}

// False only when the handler threw. An id without a route, or a handler that returns 0 because it
// dropped the body, still counts as dispatched.
bool CGameNotify::DispatchCaught(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    // The copy ends in zeros: fixed-offset reads and texts of the receivers stay inside it.
    std::vector<std::uint8_t> padded(std::max(length, kPaddedBytes) + 1, 0);
    // Skips the copy for an absent or empty body; the handler then sees only zeros.
    if (body != nullptr && length > 0) {
        std::copy(body, body + length, padded.begin());
    }
    try {
        // The handler gets the real length, not that of the padded buffer. A 10-byte body stays 10
        // bytes long for the length checks, even though more zeros can be read behind it.
        DispatchNotify(id, padded.data(), length);
        return true;
    } catch (const std::exception& e) {
        // The exception ends here, so one bad message does not stop the handling of those after
        // it.
        ZekLog("notification %d failed: %s", id, e.what());
    } catch (...) {
        ZekLog("notification %d failed", id);
    }
    return false;
}

void CGameNotify::ReportFailure(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    // Without a connection there is nobody to report to, and the failure stays in the log only.
    if (CGameConnection* connection = app_.GetConnection()) {
        connection->Send201162(id, body, static_cast<std::int32_t>(length));
    }
}

void CGameNotify::DispatchNotify(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    using Handler = int (CGameNotify::*)(const std::uint8_t*, std::size_t);
    struct Route {
        std::int32_t id;
        Handler handler;
    };
    // Adding a notification takes one line here and a handler of the same signature. The ids are
    // unique; with a duplicate, only the first entry would be reached, because the search stops at
    // the first match.
    static constexpr Route kRoutes[] = {
        {201200, &CGameNotify::OnPlayerCall},      {211400, &CGameNotify::OnNoticeText},
        {201210, &CGameNotify::OnSystemNotice},    {211030, &CGameNotify::OnPlayersUpdate},
        {211000, &CGameNotify::OnDisconnectOrder}, {201212, &CGameNotify::OnForceQuitAsk},
        {201213, &CGameNotify::OnQuitRequest},     {211025, &CGameNotify::OnLobbyPost},
        {211020, &CGameNotify::OnNotify211020},    {211120, &CGameNotify::OnUnseatedEnd},
        {211110, &CGameNotify::OnSilverShortEnd},  {211130, &CGameNotify::OnScoreShortEnd},
        {211132, &CGameNotify::OnScoreOverEnd},    {211134, &CGameNotify::OnPlayerRoundLimit},
        {211136, &CGameNotify::OnTableRoundLimit}, {211137, &CGameNotify::OnOpeningHours},
        {211138, &CGameNotify::OnServerText},      {211200, &CGameNotify::OnChatText},
        {211410, &CGameNotify::OnResultDialog},    {211800, &CGameNotify::OnIdleRoundsWarning},
        {211900, &CGameNotify::OnNotify211900},    {211910, &CGameNotify::OnNotify211910},
        {211920, &CGameNotify::OnNotify211920},    {211011, &CGameNotify::OnPlayerJoin},
        {211010, &CGameNotify::OnLookOnEnd},       {211028, &CGameNotify::OnTableList},
        {211150, &CGameNotify::OnMatchInfo},       {211170, &CGameNotify::OnRankList},
        {210530, &CGameNotify::OnMessageBox},      {211199, &CGameNotify::OnMatchBegin},
        {211220, &CGameNotify::OnTablesLeft},      {211241, &CGameNotify::OnNotify211241},
        {211190, &CGameNotify::OnNotify211190},    {211191, &CGameNotify::OnNotify211191},
        {211210, &CGameNotify::OnKnockoutFull},    {211230, &CGameNotify::OnGameTimeout},
        {211201, &CGameNotify::OnMatchCancelled},  {211202, &CGameNotify::OnNotify211202},
        {211203, &CGameNotify::OnSignUpOk},        {211204, &CGameNotify::OnGiveUpOk},
        {211205, &CGameNotify::OnSignUpFailed},    {211206, &CGameNotify::OnGiveUpFailed},
        {211242, &CGameNotify::OnNotify211242},    {211243, &CGameNotify::OnNotify211243},
        {211510, &CGameNotify::OnNotify211510},    {211600, &CGameNotify::OnNotify211600},
        {211601, &CGameNotify::OnNotify211601},    {211930, &CGameNotify::OnNotify211930},
        {211931, &CGameNotify::OnNotify211931},    {211700, &CGameNotify::OnNotify211700},
        {211430, &CGameNotify::OnNotify211430},    {211440, &CGameNotify::OnNotify211440},
        {214100, &CGameNotify::OnNotify214100},    {214101, &CGameNotify::OnNotify214101},
        {214102, &CGameNotify::OnNotify214102},    {214103, &CGameNotify::OnNotify214103},
        {60031, &CGameNotify::OnErrorText},        {214110, &CGameNotify::OnNotify214110},
    };
    for (const Route& route : kRoutes) {
        // The handler's return value is not used, so returning 0 causes no failure report; only an
        // exception does.
        if (route.id == id) {
            (this->*route.handler)(body, length);
            return;
        }
    }
}

void CGameNotify::StampLastNotify(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    (void)body;
    lastId_ = id;
    lastZero_ = 0;
    // Limits the length to the largest 32-bit signed value before the cast, so that a huge length
    // cannot turn negative.
    lastLength_ = static_cast<std::int32_t>(std::min<std::size_t>(length, 0x7FFFFFFF));
    lastTick_ = GetTickCount();
}

// Calls a frame hook that takes the body. Without a game frame the notification is dropped
// silently, and the handler still returns 1. The length goes along, so the hook can do its own
// checks.
void CGameNotify::ToFrame(void (GameFrameLink::*hook)(const std::uint8_t*, std::size_t), const std::uint8_t* body,
                          std::size_t length)
{
    if (GameFrameLink* frame = app_.GetGameFrame()) {
        (frame->*hook)(body, length);
    }
}

void CGameNotify::ToFrame(void (GameFrameLink::*hook)())
{
    if (GameFrameLink* frame = app_.GetGameFrame()) {
        (frame->*hook)();
    }
}

// The main game hears the event before the side panel, and both get the same body pointer. A
// change the main game made to the body would be seen by the side panel.
void CGameNotify::ToMainGameThenSubSystem(std::int32_t code, const std::uint8_t* body)
{
    SendTo(app_.GetMainGame(), code, BodyParam(body));
    SendTo(app_.GetSubSystem(), code, BodyParam(body));
}

int CGameNotify::OnPlayerCall(const std::uint8_t* body, std::size_t length)
{
    const BodyView view(body, length);
    // The last field read is the integer at 16, which ends at byte 20.
    if (!view.Has(0, 20)) {
        ZekLog("201200 of %zu bytes is short; dropped", length);
        return 0;
    }
    // The player at 16 is the one called; the player at 0 is the caller and is printed first.
    const std::int32_t called = view.Int(16);
    // Names are the players' own words: shown as they stand, never read as markup.
    app_.PostChatText(FormatText(kTextPlayerCall, ChatLiteral(app_.GetPlayerDisplayName(view.Int(0))).c_str(),
                                 kPlayerCallColour, ChatLiteral(app_.GetPlayerDisplayName(called)).c_str()));
    // Everyone at the table gets the chat line, but the sound plays only for the player who is
    // called.
    if (called == app_.GetUserId()) {
        if (GameFrameLink* frame = app_.GetGameFrame()) {
            frame->PlaySound(kSndAhoo, 1);
        }
    }
    return 1;
}

// The text starts behind a 32-byte head. The application keeps it even when there is no side panel
// to show it.
int CGameNotify::OnNoticeText(const std::uint8_t* body, std::size_t length)
{
    app_.SetNoticeText(BodyView(body, length).Text(32, kNoticeChars + 1));
    // Tested here although SendTo copes with null: NewEventText makes a copy that the receiver
    // takes over, and without a receiver nobody would release it.
    if (BaseObject* subSystem = app_.GetSubSystem()) {
        // The side panel owns the copy from here on.
        SendTo(subSystem, GameFrameEvents::kEventNoticeText, NewEventText(app_.GetNoticeText()));
    }
    return 1;
}

// The body goes on unread and unchecked; the side panel picks its own fields out of the padded
// copy.
int CGameNotify::OnSystemNotice(const std::uint8_t* body, std::size_t length)
{
    (void)length;
    SendTo(app_.GetSubSystem(), GameFrameEvents::kEventChatLine, BodyParam(body));
    return 1;
}

int CGameNotify::OnPlayersUpdate(const std::uint8_t* body, std::size_t length)
{
    const BodyView view(body, length);
    // Read ahead of the length check so that the log line can show the count.
    const std::int32_t count = view.Int(0);
    // The whole list is checked before the first player is changed, so a body that does not hold
    // leaves no half-done update behind.
    if (!view.Has(0, kPlayersUpdateHead) ||
        !view.HasRecords(kPlayersUpdateHead, count, kPlayersUpdateRecord, kPlayersUpdateCapacity)) {
        ZekLog("211030 of %zu bytes with %d players does not hold; dropped", length, count);
        return 0;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        // Record 0 starts at 20, record 1 at 72, record 2 at 124. The index is widened first, so
        // the product is computed in size_t.
        const std::size_t at = kPlayersUpdateHead + kPlayersUpdateRecord * static_cast<std::size_t>(i);
        GamePlayerRecord* player = app_.FindPlayer(view.Int(at));
        // A player not known here is skipped, and the records after it are still applied.
        if (player == nullptr) {
            continue;
        }
        // The integer at +4 of the record is not read.
        player->score = view.Int(at + 8);
        player->silver = view.Int(at + 12);
        player->level = view.Int(at + 16);
        // The title takes the rest of the record; the width keeps the read from running into the
        // next player's id.
        recordfields::SetFieldText(player->levelTitle, view.Text(at + 20, kPlayersUpdateRecord - 20));
    }
    return 1;
}

// The id alone is the order; its body is ignored. The connection is ended through the application,
// unlike in OnResultDialog, which calls the connection directly.
int CGameNotify::OnDisconnectOrder(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    ToFrame(&GameFrameLink::ClearAutoClose);
    app_.ShowStatusText(std::string(), 0);
    app_.Disconnect();
    return 1;
}

int CGameNotify::OnForceQuitAsk(const std::uint8_t* body, std::size_t length)
{
    // No length check on this side; the hook gets body and length and must check them before
    // reading fields.
    ToFrame(&GameFrameLink::ShowQuitRequest, body, length);
    return 1;
}

// Handles the answer to a request to quit: the player at 0 answers, the one at 16 had asked, and a
// non-zero integer at 20 means agreed.
int CGameNotify::OnQuitRequest(const std::uint8_t* body, std::size_t length)
{
    const BodyView view(body, length);
    // 24 bytes, since the answer at 20 is the last integer read.
    if (!view.Has(0, 24)) {
        ZekLog("201213 of %zu bytes is short; dropped", length);
        return 0;
    }
    const bool agreed = view.Int(20) != 0;
    app_.PostChatText(
        FormatText(kTextQuitAnswer, kQuitAnswerColour, ChatLiteral(app_.GetPlayerName(view.Int(0))).c_str(),
                   agreed ? kTextAgreed : kTextRefused, ChatLiteral(app_.GetPlayerName(view.Int(16))).c_str()));
    // After a refusal the player may ask again at once instead of waiting out the answers.
    CGameData* data = app_.GetGameData();
    // Only the tick is cleared. The count of forced-quit requests stays, so a refused request
    // still counts as one sent.
    if (!agreed && data != nullptr) {
        data->ClearForcedQuitTick();
    }
    return 1;
}

int CGameNotify::OnLobbyPost(const std::uint8_t* body, std::size_t length)
{
    const BodyView view(body, length);
    if (!view.Has(0, 4)) {
        ZekLog("211025 of %zu bytes is short; dropped", length);
        return 0;
    }
    // Running without a lobby, or with its window already closed, is a normal case and is not
    // logged.
    if (app_.IsStandalone() || !IsWindow(app_.GetLobbyWnd())) {
        return 0;
    }
    // Posted rather than sent, so this thread does not wait for the lobby. The main window goes in
    // wParam and the body's first integer in lParam.
    PostMessage(app_.GetLobbyWnd(), kLobbyPost, app_.GetMainWindow(), view.Int(0));
    return 1;
}

int CGameNotify::OnNotify211020(const std::uint8_t* body, std::size_t length)
{
    const BodyView view(body, length);
    // A short body and an unknown player end alike in a null player: nothing happens, and no line
    // is logged.
    const GamePlayerRecord* player = view.Has(0, 4) ? app_.FindPlayer(view.Int(0)) : nullptr;
    GameFrameLink* frame = app_.GetGameFrame();
    if (player != nullptr && frame != nullptr) {
        frame->OnLookerOnLeft(*player);
    }
    return 1;
}

int CGameNotify::OnUnseatedEnd(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    // Without a main window the notice is left out, but the notification still counts as handled.
    if (app_.GetMainWindow() != 0) {
        app_.ShowNotice(kTextUnseatedEnd, 5, 1, std::string());
    }
    return 1;
}

// Shared by the three endings that name one player, whose id is the body's first integer. The
// format must contain exactly one %s and no other conversion, because the name is the only
// argument passed.
int CGameNotify::PlayerEndNotice(const char* format, const std::uint8_t* body, std::size_t length)
{
    const BodyView view(body, length);
    if (!view.Has(0, 4)) {
        ZekLog("a table-end notice of %zu bytes is short; dropped", length);
        return 0;
    }
    if (app_.GetMainWindow() != 0) {
        app_.ShowNotice(FormatText(format, app_.GetPlayerName(view.Int(0)).c_str()), 5, 1, std::string());
    }
    return 1;
}

int CGameNotify::OnSilverShortEnd(const std::uint8_t* body, std::size_t length)
{
    return PlayerEndNotice(kTextSilverShortEnd, body, length);
}

int CGameNotify::OnScoreShortEnd(const std::uint8_t* body, std::size_t length)
{
    return PlayerEndNotice(kTextScoreShortEnd, body, length);
}

int CGameNotify::OnScoreOverEnd(const std::uint8_t* body, std::size_t length)
{
    return PlayerEndNotice(kTextScoreOverEnd, body, length);
}

int CGameNotify::OnPlayerRoundLimit(const std::uint8_t* body, std::size_t length)
{
    const BodyView view(body, length);
    // The player is at 0 and the round limit at 12, so 16 bytes are needed.
    if (!view.Has(0, 16)) {
        ZekLog("211134 of %zu bytes is short; dropped", length);
        return 0;
    }
    app_.ShowNotice(FormatText(kTextPlayerRoundLimit, app_.GetPlayerName(view.Int(0)).c_str(), view.Int(12)), 30, 1,
                    std::string());
    return 1;
}

int CGameNotify::OnTableRoundLimit(const std::uint8_t* body, std::size_t length)
{
    const BodyView view(body, length);
    // The limit is the integer at 8; the eight bytes in front of it are not used.
    if (!view.Has(0, 12)) {
        ZekLog("211136 of %zu bytes is short; dropped", length);
        return 0;
    }
    app_.ShowNotice(FormatText(kTextTableRoundLimit, view.Int(8)), 30, 1, std::string());
    return 1;
}

// Builds one text from a fixed sentence and up to eight opening periods. With a count of 0 only
// the sentence is shown, without the heading for the list.
int CGameNotify::OnOpeningHours(const std::uint8_t* body, std::size_t length)
{
    const BodyView view(body, length);
    const std::int32_t count = view.Int(8);
    // The order of the tests matters: a negative count has to be refused before the cast to size_t
    // would make it huge. The ends lie behind the starts, so checking them covers both tables;
    // three periods need 60 + 4 * 3 = 72 bytes.
    if (!view.Has(0, 12) || count < 0 || count > kMaxPeriods || !view.Has(60, 4 * static_cast<std::size_t>(count))) {
        ZekLog("211137 of %zu bytes with %d periods does not hold; dropped", length, count);
        return 0;
    }
    std::string text = kTextOutOfHours;
    if (count > 0) {
        text += kTextOpenHours;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        // The starts have room for eight integers, 28 + 4 * 8 = 60, which is where the ends begin.
        const std::int32_t start = view.Int(28 + 4 * static_cast<std::size_t>(i));
        const std::int32_t end = view.Int(60 + 4 * static_cast<std::size_t>(i));
        // Times are hours and minutes in one decimal number: 830 gives 830 / 100 = 8 and 830 % 100
        // = 30, and 2205 prints as 22 and 05.
        text += FormatText(kTextOpenPeriod, start / 100, start % 100, end / 100, end % 100);
    }
    app_.ShowNotice(text, 60, 1, std::string());
    return 1;
}

int CGameNotify::OnServerText(const std::uint8_t* body, std::size_t length)
{
    // The server's words are shown as they come, from byte 8 on; there is no replacement for an
    // empty text.
    app_.ShowNotice(BodyView(body, length).Text(8, kTextWidth), 60, 1, std::string());
    return 1;
}

// As OnSystemNotice, but under the event code for players' chat, so the side panel can tell the
// two apart.
int CGameNotify::OnChatText(const std::uint8_t* body, std::size_t length)
{
    (void)length;
    SendTo(app_.GetSubSystem(), GameFrameEvents::kEventPlayerChat, BodyParam(body));
    return 1;
}

int CGameNotify::OnResultDialog(const std::uint8_t* body, std::size_t length)
{
    // The connection is closed before the board goes up, so the player makes the choice while
    // already disconnected.
    if (CGameConnection* connection = app_.GetConnection()) {
        connection->Disconnect();
    }
    const std::string text = BodyView(body, length).Text(32, kTextWidth);
    // Only the first bar splits the text: "a|b|c" gives "a" and "b|c". Without a bar, substr(0,
    // npos) keeps the whole text on the left and the right side stays empty.
    const std::size_t bar = text.find('|');
    const std::string left = text.substr(0, bar);
    const std::string right = bar == std::string::npos ? std::string() : text.substr(bar + 1);
    app_.ShowChoiceBoard(left, right, 1, 60, 1, std::string(), kTextShowResults, kTextExit);
    return 1;
}

int CGameNotify::OnIdleRoundsWarning(const std::uint8_t* body, std::size_t length)
{
    const BodyView view(body, length);
    if (!view.Has(0, 12)) {
        ZekLog("211800 of %zu bytes is short; dropped", length);
        return 0;
    }
    // Only the seated player named by both user id and seat is warned; somebody looking on at that
    // seat is not. The two values must match together.
    if (app_.IsLookOn() || view.Int(0) != app_.GetUserId() || view.Int(4) != app_.GetSeatNo()) {
        return 0;
    }
    app_.ShowNotice(FormatText(kTextIdleRounds, view.Int(8)), 5, 1, std::string());
    return 1;
}

int CGameNotify::OnNotify211900(const std::uint8_t* body, std::size_t length)
{
    (void)length;
    // The side panel comes first here, the reverse of ToMainGameThenSubSystem, so that helper
    // cannot replace these two calls without changing the order.
    SendTo(app_.GetSubSystem(), GameFrameEvents::kEventMemberAmulet, BodyParam(body));
    SendTo(app_.GetMainGame(), GameFrameEvents::kEventMemberAmulet, BodyParam(body));
    return 1;
}

int CGameNotify::OnNotify211910(const std::uint8_t* body, std::size_t length)
{
    return app_.SetSeatNames(body, length);
}

int CGameNotify::OnNotify211920(const std::uint8_t* body, std::size_t length)
{
    (void)length;
    SendTo(app_.GetMainGame(), GameFrameEvents::kEventTableText, BodyParam(body));
    return 1;
}

// Puts a newly seated player into the seat record and tells the frame. A second message for an
// occupied seat replaces the record without counting the player again.
int CGameNotify::OnPlayerJoin(const std::uint8_t* body, std::size_t length)
{
    // Read gets only the pointer, so the length has to be checked before it is called.
    if (length < GameWiveRavudu::kBytes) {
        ZekLog("211011 of %zu bytes is short; dropped", length);
        return 0;
    }
    // While a game is being played, joins are ignored unless bit 0x1000 of flag word 13 is set.
    // OnLookOnEnd applies the same rule to leaving, and the two should stay alike so that seats
    // and count agree.
    if (app_.IsGamePlaying() && (app_.GetFlags13() & 0x1000) == 0) {
        return 0;
    }
    const GameWiveRavudu wire = GameWiveRavudu::Read(body);
    // Clamped to the number of seats the application has records for, as the seat index is checked
    // against this value.
    const int seats = std::clamp(app_.GetSeatCount(), 0, CGameApp::kMaxSeats);
    if (wire.userId <= 0) {
        return 0;
    }
    if (wire.seat < 0 || wire.seat >= seats) {
        ZekLog("211011 for seat %d of a table of %d; dropped", wire.seat, seats);
        return 0;
    }
    GamePlayerRecord& seat = app_.SeatRecord(wire.seat);
    // Has to run before the record is overwritten, while it still shows whether the seat was free.
    // The second test keeps the count from passing the number of seats.
    if (seat.IsEmpty() && app_.TableRecord().seatedCount < seats) {
        ++app_.TableRecord().seatedCount;
    }
    // Emptied first, so that no value of the previous player is left in a field WireToPlayer does
    // not set.
    seat = GamePlayerRecord{};
    app_.WireToPlayer(&seat, wire);
    if (GameFrameLink* frame = app_.GetGameFrame()) {
        // Called last, because the frame gets the finished record by reference.
        frame->OnUserEntered(seat);
    }
    return 1;
}

// Takes a leaving player out of the seat. The notice and the frame hook come before the records
// are emptied, since they show or use the data of the player who leaves.
int CGameNotify::OnLookOnEnd(const std::uint8_t* body, std::size_t length)
{
    const BodyView view(body, length);
    // The table is at 28 and the agreed mark at 32, so 36 bytes are needed.
    if (!view.Has(0, 36)) {
        ZekLog("211010 of %zu bytes is short; dropped", length);
        return 0;
    }
    if (app_.IsGamePlaying() && (app_.GetFlags13() & 0x1000) == 0) {
        return 0;
    }
    const std::int32_t userId = view.Int(0);
    const int seat = view.Int(4);
    GamePlayerRecord* player = app_.FindPlayer(userId);
    // User, table and seat must all fit what is known here; a message about a seat the player no
    // longer holds changes nothing. The null test comes first because later terms read the record,
    // and the range test protects the SeatRecord call below.
    if (player == nullptr || !app_.IsSeatedPlayer(userId) || player->table != view.Int(28) || player->seat != seat ||
        seat < 0 || seat >= CGameApp::kMaxSeats) {
        return 0;
    }
    // A notice appears only when the seat concerned is this client's: for somebody looking on,
    // that the watched player has left; for the player, that the others agreed, and then only with
    // a non-zero mark at 32.
    if (seat == app_.GetSeatNo()) {
        if (app_.IsLookOn()) {
            app_.ShowNotice(FormatText(kTextWatchedLeft, app_.GetSeatDisplayName(seat).c_str()), 10, 48, kIconSorry);
        } else if (view.Int(32) != 0) {
            app_.ShowNotice(kTextQuitAgreed, 10, 48, kIconVictory);
        }
    }
    GamePlayerRecord& seatRecord = app_.SeatRecord(seat);
    if (!seatRecord.IsEmpty()) {
        if (GameFrameLink* frame = app_.GetGameFrame()) {
            frame->OnUserLeft(seatRecord);
        }
    }
    // Emptied only after the hook, which got it by reference. The record FindPlayer found is
    // emptied as well, whether or not it is this same one.
    seatRecord = GamePlayerRecord{};
    // Keeps the count from going below zero.
    if (app_.TableRecord().seatedCount > 0) {
        --app_.TableRecord().seatedCount;
    }
    *player = GamePlayerRecord{};
    return 1;
}

int CGameNotify::OnTableList(const std::uint8_t* body, std::size_t length)
{
    // A body the application refuses changes nothing in the frame, and the step below relies on
    // this check.
    if (!app_.LoadMatchTable(body, length)) {
        return 0;
    }
    ToFrame(&GameFrameLink::OnRandomTableAssigned);
    // The records start at 64 and their count is the integer at 8, so three of them end at 64 + 3
    // * kBytes. Nothing is checked again here: LoadMatchTable must have refused a body shorter
    // than its records, or length - end would wrap around to a huge value.
    const std::size_t end = 64 + GameWiveRavudu::kBytes * static_cast<std::size_t>(BodyView(body, length).Int(8));
    OnTableListDone(body + end, length - end);
    return 1;
}

// Receives the bytes that follow the last player record and makes no use of them. Its result is
// ignored by OnTableList.
int CGameNotify::OnTableListDone(const std::uint8_t* rest, std::size_t length)
{
    (void)rest, (void)length;
    return 0;
}

int CGameNotify::OnMatchInfo(const std::uint8_t* body, std::size_t length)
{
    if (!app_.LoadMatchInfo(body, length)) {
        return 0;
    }
    // The hook runs before SetGamePlaying, so the frame still finds the state from before the
    // change.
    ToFrame(&GameFrameLink::ShowWashoutRound);
    app_.SetGamePlaying();
    return 1;
}

// Reads the ranking and copies score, silver and rank key to the match players. Read fills the
// error text that goes to the log when it refuses the body.
int CGameNotify::OnRankList(const std::uint8_t* body, std::size_t length)
{
    std::string error;
    if (!app_.RankList().Read(body, length, &error)) {
        ZekLog("211170: %s; dropped", error.c_str());
        return 0;
    }
    for (const GameRankEntry& entry : app_.RankList().Entries()) {
        // An entry whose user is not among the match players stays in the ranking but has no
        // record to update.
        if (GameMatchPlayer* player = app_.FindMatchPlayer(entry.userId)) {
            player->matchScore = entry.matchScore;
            player->matchSilver = entry.matchSilver;
            player->rankKey = entry.rankKey;
        }
    }
    // Sorted once after the loop, so the entries are not reordered while they are being walked.
    app_.SortRankList();
    return 1;
}

int CGameNotify::OnMessageBox(const std::uint8_t* body, std::size_t length)
{
    // With no frame to show it, the text is lost; it is not kept for later.
    if (GameFrameLink* frame = app_.GetGameFrame()) {
        frame->ShowMessageBox(BodyView(body, length).Text(0, kTextWidth));
    }
    return 1;
}

int CGameNotify::OnMatchBegin(const std::uint8_t* body, std::size_t length)
{
    // Set before the hook, so the frame already finds the new match kind when it reacts.
    app_.SetMatchKind(500);
    ToFrame(&GameFrameLink::OnMatchBegin, body, length);
    return 1;
}

int CGameNotify::OnTablesLeft(const std::uint8_t* body, std::size_t length)
{
    ToFrame(&GameFrameLink::ShowTablesLeft, body, length);
    return 1;
}

int CGameNotify::OnNotify211241(const std::uint8_t* body, std::size_t length)
{
    // The detail of one player, which the connection asks for with request 201230.
    ToFrame(&GameFrameLink::ShowDetailBoxFor, body, length);
    return 1;
}

int CGameNotify::OnNotify211190(const std::uint8_t* body, std::size_t length)
{
    // The match kind changes first, then the side panel is told with an empty parameter, and the
    // frame comes last with the body.
    app_.SetMatchKind(600);
    SendTo(app_.GetSubSystem(), GameFrameEvents::kEventMatchEnded, 0);
    ToFrame(&GameFrameLink::ScheduleMatchEnd, body, length);
    return 1;
}

int CGameNotify::OnNotify211191(const std::uint8_t* body, std::size_t length)
{
    ToFrame(&GameFrameLink::ScheduleMatchResult, body, length);
    return 1;
}

int CGameNotify::OnKnockoutFull(const std::uint8_t* body, std::size_t length)
{
    const BodyView view(body, length);
    // The integer at 8 is how many players will advance; it is printed in the chat line.
    if (!view.Has(0, 12)) {
        ZekLog("211210 of %zu bytes is short; dropped", length);
        return 0;
    }
    app_.PostChatText(FormatText(kTextKnockoutFull, view.Int(8)));
    return 1;
}

int CGameNotify::OnGameTimeout(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    app_.PostChatText(kTextGameTimeout);
    return 1;
}

int CGameNotify::OnMatchCancelled(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    ToFrame(&GameFrameLink::OnMatchSystemCancel);
    return 1;
}

// Routed but without effect. The notification is still stamped as the last one, just as an id
// without a route would be.
int CGameNotify::OnNotify211202(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    return 0;
}

int CGameNotify::OnSignUpOk(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    ToFrame(&GameFrameLink::OnSignUpOk);
    return 1;
}

int CGameNotify::OnGiveUpOk(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    ToFrame(&GameFrameLink::OnGiveUpOk);
    return 1;
}

// Shared by the two failures: shows the server's reason from byte 16, or the fallback when that
// text is empty, so the board does not appear blank.
void CGameNotify::ShowFailedBoard(const std::uint8_t* body, std::size_t length, const char* fallback)
{
    const std::string text = BodyView(body, length).Text(16, kTextWidth);
    if (GameFrameLink* frame = app_.GetGameFrame()) {
        // The fallback is wrapped in a string so that both branches of the choice have the same
        // type.
        frame->ShowSystemBoard(text.empty() ? std::string(fallback) : text, 0xFFFFFF, 16);
    }
}

int CGameNotify::OnSignUpFailed(const std::uint8_t* body, std::size_t length)
{
    ShowFailedBoard(body, length, kTextSignUpFailed);
    return 1;
}

int CGameNotify::OnGiveUpFailed(const std::uint8_t* body, std::size_t length)
{
    ShowFailedBoard(body, length, kTextGiveUpFailed);
    return 1;
}

int CGameNotify::OnNotify211242(const std::uint8_t* body, std::size_t length)
{
    const BodyView view(body, length);
    if (!view.Has(0, 12)) {
        ZekLog("211242 of %zu bytes is short; dropped", length);
        return 0;
    }
    // The count goes as a plain value, not as a pointer to the body, which is why
    // ToMainGameThenSubSystem is not used although the order is the same.
    SendTo(app_.GetMainGame(), GameFrameEvents::kEventSignedUpCount, view.Int(8));
    SendTo(app_.GetSubSystem(), GameFrameEvents::kEventSignedUpCount, view.Int(8));
    return 1;
}

int CGameNotify::OnNotify211243(const std::uint8_t* body, std::size_t length)
{
    if (GameFrameLink* frame = app_.GetGameFrame()) {
        // Here the text starts at 24, and unlike in ShowFailedBoard an empty one is shown as it
        // is.
        frame->ShowSystemBoard(BodyView(body, length).Text(24, kTextWidth), 0xFFFFFF, 16);
    }
    return 1;
}

int CGameNotify::OnNotify211510(const std::uint8_t* body, std::size_t length)
{
    // Checks and record changes are the application's; its result is passed through unchanged, as
    // in the four handlers that follow.
    return app_.OnNotify211510(body, length);
}

int CGameNotify::OnNotify211600(const std::uint8_t* body, std::size_t length)
{
    return app_.OnNotify211600(body, length);
}

int CGameNotify::OnNotify211601(const std::uint8_t* body, std::size_t length)
{
    return app_.OnNotify211601(body, length);
}

int CGameNotify::OnNotify211930(const std::uint8_t* body, std::size_t length)
{
    return app_.OnNotify211930(body, length);
}

int CGameNotify::OnNotify211931(const std::uint8_t* body, std::size_t length)
{
    return app_.OnNotify211931(body, length);
}

int CGameNotify::OnNotify211700(const std::uint8_t* body, std::size_t length)
{
    // The frame is told about the new table only after its players have been loaded; a refused
    // body leaves the frame as it was.
    if (!app_.LoadTablePlayers(body, length)) {
        return 0;
    }
    ToFrame(&GameFrameLink::OnTableChanged);
    return 1;
}

int CGameNotify::OnNotify211430(const std::uint8_t* body, std::size_t length)
{
    // The application takes the change in first and may refuse it. The receivers are told only
    // afterwards, so they find its state already updated; 211440 works the same way.
    if (!app_.OnNotify211430(body, length)) {
        return 0;
    }
    ToMainGameThenSubSystem(GameFrameEvents::kEventSeatState, body);
    return 1;
}

int CGameNotify::OnNotify211440(const std::uint8_t* body, std::size_t length)
{
    if (!app_.OnNotify211440(body, length)) {
        return 0;
    }
    ToMainGameThenSubSystem(GameFrameEvents::kEventMembership, body);
    return 1;
}

int CGameNotify::OnNotify214100(const std::uint8_t* body, std::size_t length)
{
    (void)length;
    // No check is possible for the receivers, since the event carries no length; a short body
    // reads as zeros up to the padded size. The same holds for the handlers below.
    ToMainGameThenSubSystem(GameFrameEvents::kEventLotteryStatus, body);
    return 1;
}

int CGameNotify::OnNotify214101(const std::uint8_t* body, std::size_t length)
{
    (void)length;
    ToMainGameThenSubSystem(GameFrameEvents::kEventLotteryStatus2, body);
    return 1;
}

int CGameNotify::OnNotify214102(const std::uint8_t* body, std::size_t length)
{
    (void)length;
    ToMainGameThenSubSystem(GameFrameEvents::kEventLotteryDrawn, body);
    return 1;
}

int CGameNotify::OnNotify214103(const std::uint8_t* body, std::size_t length)
{
    (void)length;
    ToMainGameThenSubSystem(GameFrameEvents::kEventLotteryBroadcast, body);
    return 1;
}

int CGameNotify::OnErrorText(const std::uint8_t* body, std::size_t length)
{
    (void)length;
    // The same number, 60031, is the result code ProcoessRequest knows for an error text. This
    // route is for one that arrives as a pushed message, not as a reply.
    ToMainGameThenSubSystem(GameFrameEvents::kEventErrorText, body);
    return 1;
}

int CGameNotify::OnNotify214110(const std::uint8_t* body, std::size_t length)
{
    (void)length;
    // Main game and side panel get the body as it came; nothing is stored in the application.
    ToMainGameThenSubSystem(GameFrameEvents::kEventTaskRewardFailed, body);
    return 1;
}
