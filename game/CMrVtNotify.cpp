/*
 * Takes each table notification, offers it to DispatchGame and hands unclaimed ids to the card
 * layer's dispatcher. The record handlers check the body's length before anything changes, store
 * the record in the shared game data, and then call the table view, so the view finds the new
 * record already in place. The game codes go through one switch that parses or measures the body
 * and passes the result straight to the view. The view is looked up anew for each notification and
 * may be absent; bodies are still checked and records still stored then. Claimed ids end at the
 * recorder, whether or not their body was accepted.
 */
#include "game/CMrVtNotify.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cardgame/CCardApp.h"
#include "engine/scene/RectObject.h"
#include "framework/core/FrameworkUtils.h"
#include "game/CMrVtGameData.h"
#include "game/GameCodes.h"
#include "game/MrVtViewHandlers.h"
#include "net/ZekLog.h"
#include "platform/ByteOrder.h"

namespace {

// %s 已经强行退出，游戏结束。(扣除%d两,%d分)
constexpr const char* kTextForcedQuit =
    "%s \xD2\xD1\xBE\xAD\xC7\xBF\xD0\xD0\xCD\xCB\xB3\xF6\xA3\xAC\xD3\xCE\xCF\xB7\xBD\xE1\xCA\xF8\xA1\xA3(\xBF\xDB\xB3"
    "\xFD%d\xC1\xBD,%d\xB7\xD6)";
// %s 已经离开，游戏结束。
constexpr const char* kTextLeft = "%s \xD2\xD1\xBE\xAD\xC0\xEB\xBF\xAA\xA3\xAC\xD3\xCE\xCF\xB7\xBD\xE1\xCA\xF8\xA1\xA3";
// qvf抱歉
constexpr const char* kIconSorry = "qvf\xB1\xA7\xC7\xB8";
constexpr int kLeftNoticeSeconds = 10;
constexpr int kLeftNoticeStyle = 48;

// 211000: {+4 chair, +8 forced, +20 score change, +24 silver change}.
constexpr std::size_t kLeftBytes = 28;

// No bounds check is made here: the caller must know that offset + 4 lies inside the body.
// OnDisconnectOrder ensures it with kLeftBytes, since its last field starts at 24 and ends at 28.
std::int32_t IntAt(const std::uint8_t* body, std::size_t offset)
{
    return platform::LoadLe32Signed(body + offset);
}

// A deduction shown as a positive amount; the most negative change cannot be negated in 32 bits.
int Deduction(std::int32_t change)
{
    // Negating in 64 bits keeps the extreme case defined: -500 gives 500, and INT32_MIN gives
    // 2147483648, which the minimum lowers to 2147483647. A gain comes out negative, so 300 gives
    // -300.
    return static_cast<int>(std::min<std::int64_t>(-static_cast<std::int64_t>(change), INT32_MAX));
}

// Returns 0, the handlers' value for a body that was not applied, so a handler can log and leave
// in one statement; an applied body returns 1.
int Dropped(std::int32_t id, const std::string& why)
{
    ZekLog("notification %d dropped: %s", id, why.c_str());
    return 0;
}

} // namespace

CMrVtNotify::CMrVtNotify(CCardApp& app, CMrVtGameData& data) : CCardNotify(app), data_(data) {}

CMrVtNotify::~CMrVtNotify() = default;

void CMrVtNotify::DispatchNotify(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    if (!DispatchGame(id, body, length)) {
        CCardNotify::DispatchNotify(id, body, length);
        return;
    }
    // Reached for claimed ids alone, as the base path has returned above. A dropped body is
    // forwarded too, because DispatchGame reports who owns the id and not whether the handler
    // accepted it.
    ForwardToRecorder(id, body, length);
}

bool CMrVtNotify::DispatchGame(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    switch (id) {
    case kGameStart:
        OnGameStart(body, length);
        return true;
    case kGameResult:
        OnGameResult(body, length);
        return true;
    // Claimed without any action, which keeps the id from the card layer while it still reaches
    // the recorder.
    case kAccepted211090:
        return true;
    case kRestore:
        OnRestore(body, length);
        return true;
    case GM_ENTHRONE:
    case GM_VOICE:
    case GM_HAND_CHECK:
    case GM_SHARE:
    case GM_SIGN_IN:
    case GM_SIGN_IN_STATE:
    case GM_CHOICE_OPEN:
    case GM_MODE:
    case GM_NEW_GUARD:
        OnGameCode(id, body, length);
        return true;
    default:
        return false;
    }
}

CardBodyLimits CMrVtNotify::GetCardBodyLimits()
{
    return {kMrVtChairs, kIdListSize, kGameCardIds};
}

MrVtViewHandlers* CMrVtNotify::GetGameView()
{
    // The cast gives null when there is no main game or when it is of another type, so callers
    // test the result before each use.
    return dynamic_cast<MrVtViewHandlers*>(App().GetMainGame());
}

int CMrVtNotify::OnGameStart(const std::uint8_t* body, std::size_t length)
{
    if (length < StartRecord::kBytes) {
        return Dropped(kGameStart, "shorter than the start record");
    }
    // The playing state and the stored record come before the view's call, because the view is
    // given no arguments and must find both in place.
    App().SetGamePlaying();
    data_.StoreStartRecord(body, length);
    if (MrVtViewHandlers* view = GetGameView()) {
        view->OnGameStart();
    }
    return 1;
}

int CMrVtNotify::OnTableListDone(const std::uint8_t* rest, std::size_t length)
{
    // A table list without a game behind its players starts none.
    return length == 0 ? 0 : OnGameStart(rest, length);
}

int CMrVtNotify::OnGameResult(const std::uint8_t* body, std::size_t length)
{
    if (length < ResultRecord::kBytes) {
        return Dropped(kGameResult, "shorter than the result record");
    }
    App().ClearGamePlaying();
    data_.StoreResultRecord(body, length);
    // Reads the result back from the game data, so it has to follow StoreResultRecord; before it,
    // the previous round's result would be loaded.
    App().LoadRoundResult(data_.GetResultRecord().result);
    if (MrVtViewHandlers* view = GetGameView()) {
        view->ShowRoundResult();
    }
    return 1;
}

int CMrVtNotify::OnRestore(const std::uint8_t* body, std::size_t length)
{
    // Checked ahead of ResetTable, so a short body leaves the table on screen as it was.
    if (length < TableRecord::kBytes) {
        return Dropped(kRestore, "shorter than the table record");
    }
    MrVtViewHandlers* view = GetGameView();
    if (view != nullptr) {
        view->ResetTable();
    }
    // An application without a table record of its own keeps none.
    const std::span<std::uint8_t> appRecord = App().GetTableRecord();
    if (!appRecord.empty()) {
        // The smaller size bounds both sides: the length check above covers the read, and the
        // span's own size covers the write.
        std::memcpy(appRecord.data(), body, std::min(appRecord.size(), TableRecord::kBytes));
    }
    data_.StoreTableRecord(body, length);
    // The side panel stacks its bars for a match or a table again.
    if (auto* panel = dynamic_cast<RectObject*>(App().GetSubSystem())) {
        panel->Layout();
    }
    if (view != nullptr) {
        view->RestoreTable();
    }
    return 1;
}

int CMrVtNotify::OnGameCode(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    MrVtViewHandlers* view = GetGameView();
    std::string why;
    switch (id) {
    case GM_ENTHRONE:
        if (view != nullptr) {
            view->OnDealFinished();
        }
        return 1;
    case GM_VOICE: {
        VoiceBody voice;
        // Parsed before the view is tested, so a malformed body is logged even when no view
        // exists.
        if (!ReadVoiceBody(body, length, voice, &why)) {
            return Dropped(id, why);
        }
        if (view != nullptr) {
            view->OnVoicePhrase(voice.chair, voice.phrase);
        }
        return 1;
    }
    case GM_HAND_CHECK: {
        HandCheckBody list;
        if (!ReadHandCheckBody(body, length, list, &why)) {
            return Dropped(id, why);
        }
        if (view != nullptr) {
            view->OnHandList(list);
        }
        return 1;
    }
    case GM_SHARE:
        // StoreShareRecord gets a bare pointer without a length, so this check is what guarantees
        // it kShareRecordBytes readable bytes.
        if (length < kShareRecordBytes) {
            return Dropped(id, "shorter than the share record");
        }
        if (view != nullptr) {
            view->StoreShareRecord(body);
        }
        return 1;
    case GM_SIGN_IN:
    case GM_SIGN_IN_STATE:
        if (length < kSignInRecordBytes) {
            return Dropped(id, "shorter than the sign-in record");
        }
        if (view != nullptr) {
            // Both ids carry a record of the same minimum size; the id alone decides whether it is
            // taken as a reward or as the state.
            id == GM_SIGN_IN ? view->OnSignInReward(body) : view->SetSignInRecord(body);
        }
        return 1;
    case GM_CHOICE_OPEN:
        if (view != nullptr) {
            view->OnChoicePhase();
        }
        return 1;
    case GM_MODE: {
        std::int32_t mode = 0;
        if (!ReadModeBody(body, length, mode, &why)) {
            return Dropped(id, why);
        }
        if (view != nullptr) {
            view->OnChoiceResult(mode);
        }
        return 1;
    }
    case GM_NEW_GUARD: {
        NewGuardBody guard;
        if (!ReadNewGuardBody(body, length, guard, &why)) {
            return Dropped(id, why);
        }
        if (view != nullptr) {
            view->OnCardRequestResult(guard.chair, guard.cardId);
        }
        return 1;
    }
    default:
        return 0;
    }
}

int CMrVtNotify::OnDisconnectOrder(const std::uint8_t* body, std::size_t length)
{
    // The framework's handler runs first and its result is returned on both paths, so a body too
    // short for the notice loses the notice and nothing else.
    const int done = CCardNotify::OnDisconnectOrder(body, length);
    if (length < kLeftBytes) {
        Dropped(211000, "too short to say who left");
        return done;
    }
    const std::string name = App().GetSeatDisplayName(IntAt(body, 4));
    // The arguments follow the order in kTextForcedQuit, silver before score, although score lies
    // first in the body: -200 at 24 and -5 at 20 are shown as 200 and 5.
    const std::string text = IntAt(body, 8) != 0 ? FormatText(kTextForcedQuit, name.c_str(), Deduction(IntAt(body, 24)),
                                                              Deduction(IntAt(body, 20)))
                                                 : FormatText(kTextLeft, name.c_str());
    App().ShowNotice(text, kLeftNoticeSeconds, kLeftNoticeStyle, kIconSorry);
    return done;
}

int CMrVtNotify::OnChatText(const std::uint8_t* body, std::size_t length)
{
    if (MrVtViewHandlers* view = GetGameView()) {
        view->ShowChatBubble(body, length);
    }
    return CCardNotify::OnChatText(body, length);
}
