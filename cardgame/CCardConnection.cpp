/*
 * Builds the bodies of the card layer's requests and sends them through one overridden request
 * method, which adds its own rules for high ids on top of the framework's. Waited requests mostly
 * go through AskForCode, which folds a failed request and the server's answer into one code. The
 * bodies are fixed layouts of 32-bit fields at set offsets, with the player's own ids taken from
 * the application at the moment of sending.
 */
#include "cardgame/CCardConnection.h"

#include <vector>

#include "cardgame/GameDataHeader.h"
#include "framework/core/CGameApp.h"
#include "framework/core/RecordFields.h"
#include "net/ZekLog.h"
#include "platform/ByteOrder.h"

namespace {

// The limit itself still belongs to the framework: 220000 is handled there, 220001 here.
constexpr std::int32_t kCardRequestsAbove = 220000;
constexpr int kCardRequestSeconds = 5;
constexpr std::int32_t kGameDataNotify = 229500;
constexpr std::size_t kSeatBodyBytes = 32;
// Six 32-bit fields take 24 bytes; the other 16 stay zero.
constexpr std::size_t kChoiceBytes = 40;

} // namespace

CCardConnection::~CCardConnection() = default;

// The framework does the sending for all ids; what differs above the limit is the value returned
// and the log line. The result pointer may be null, and the log then shows 0.
int CCardConnection::ProcoessRequest(std::string* text, std::int32_t id, std::int32_t* length, const void* body,
                                     std::int32_t* result, Reply* reply, int wait)
{
    const int done = CGameConnection::ProcoessRequest(text, id, length, body, result, reply, wait);
    if (id <= kCardRequestsAbove) {
        return done;
    }
    if (wait == 0) {
        return 1;
    }
    if (done == 0) {
        ZekLog("ProcoessRequest Faild,ReQuestid:%ld,nResponse:%ld", static_cast<long>(id),
               static_cast<long>(result != nullptr ? *result : 0));
    }
    return done;
}

int CCardConnection::GetRequestTimeout(std::int32_t id)
{
    return id > kCardRequestsAbove ? kCardRequestSeconds : CGameConnection::GetRequestTimeout(id);
}

// The report's own id is below the card limit, so the framework's return value comes back
// unchanged even though nothing is waited for.
int CCardConnection::Send201162(std::int32_t id, const void* failedBody, std::int32_t length)
{
    std::uint8_t body[kFailureReportBytes] = {};
    BuildFailureReport(body, id, length);
    // The code can be read only if a whole header arrived. The size is cast to a signed type so
    // that a negative length fails the test instead of turning into a huge number.
    if (id == kGameDataNotify && failedBody != nullptr && length >= static_cast<std::int32_t>(GameDataHeader::kBytes)) {
        const GameDataHeader head = GameDataHeader::Read(static_cast<const std::uint8_t*>(failedBody));
        recordfields::PutInt(body, 24, head.nCode);
    }
    std::int32_t size = sizeof body;
    std::int32_t result = 0;
    return ProcoessRequest(nullptr, 201162, &size, body, &result, nullptr, 0);
}

// Fills the first 16 bytes, so the body must be at least that long; the callers zero theirs
// beforehand.
void CCardConnection::PutOwnSeat(std::uint8_t* body)
{
    CGameApp& app = GetApp();
    recordfields::PutInt(body, 0, app.GetUserId());
    recordfields::PutInt(body, 4, app.GetRoomId());
    recordfields::PutInt(body, 8, app.GetTableId());
    recordfields::PutInt(body, 12, app.GetSeatNo());
}

// The reply body is received but dropped. A caller can tell a request that failed (10100) from one
// the server answered with a code of its own.
std::int32_t CCardConnection::AskForCode(std::int32_t id, std::span<const std::uint8_t> body)
{
    std::int32_t length = static_cast<std::int32_t>(body.size());
    std::int32_t result = 0;
    Reply reply;
    if (!ProcoessRequest(nullptr, id, &length, body.data(), &result, &reply, 1)) {
        return kRequestFailed;
    }
    return result;
}

std::int32_t CCardConnection::SendGameData(std::int32_t code, std::span<const std::uint8_t> payload, int wait)
{
    GameDataHeader head;
    head.nRoomID = GetApp().GetRoomId();
    head.nUserID = GetApp().GetUserId();
    head.nCode = code;
    const std::vector<std::uint8_t> body = head.ToBody(payload);
    if (wait != 0) {
        return AskForCode(kGameDataRequest, body);
    }
    // Without waiting, the value returned is whatever the request left in result, which starts at
    // 0, so it is no proof that the server accepted the message.
    std::int32_t length = static_cast<std::int32_t>(body.size());
    std::int32_t result = 0;
    if (!ProcoessRequest(nullptr, kGameDataRequest, &length, body.data(), &result, nullptr, 0)) {
        return kRequestFailed;
    }
    return result;
}

// Both output pointers are written on success and on failure, so neither may be null.
std::optional<CCardConnection::Reply> CCardConnection::RequestGameData(std::int32_t code, std::int32_t* result,
                                                                       std::int32_t* length,
                                                                       std::span<const std::uint8_t> payload)
{
    GameDataHeader head;
    head.nRoomID = GetApp().GetRoomId();
    head.nUserID = GetApp().GetUserId();
    head.nCode = code;
    const std::vector<std::uint8_t> body = head.ToBody(payload);
    std::int32_t size = static_cast<std::int32_t>(body.size());
    std::int32_t answer = 0;
    Reply reply;
    if (!ProcoessRequest(nullptr, kGameDataRequest, &size, body.data(), &answer, &reply, 1)) {
        *result = kRequestFailed;
        *length = 0;
        return std::nullopt;
    }
    *result = answer;
    *length = static_cast<std::int32_t>(reply.size());
    // An empty reply is still a value, with length 0; having no value means the request failed.
    return reply;
}

// The id is above the limit and nothing is waited for, so this returns 1 even if the sending
// failed.
int CCardConnection::AskCardView()
{
    std::uint8_t body[kSeatBodyBytes] = {};
    PutOwnSeat(body);
    std::int32_t length = sizeof body;
    std::int32_t result = 0;
    return ProcoessRequest(nullptr, kAskCardViewRequest, &length, body, &result, nullptr, 0);
}

std::int32_t CCardConnection::SendThrow(const ThrowRecord& record)
{
    // The temporary body lives until the call returns, which is long enough for the span that
    // refers to it.
    return AskForCode(kThrowRequest, record.ToBody());
}

std::int32_t CCardConnection::SendPass(const PassRecord& record)
{
    // Not zeroed, so Write has to fill all of it.
    std::uint8_t body[PassRecord::kBytes];
    record.Write(body);
    return AskForCode(kPassRequest, body);
}

bool CCardConnection::SendChoice(std::int32_t a, std::int32_t b)
{
    std::uint8_t body[kChoiceBytes] = {};
    PutOwnSeat(body);
    recordfields::PutInt(body, 16, a);
    recordfields::PutInt(body, 20, b);
    // A failed request gives 10100, which is not the done code, so it reads as false just like a
    // refusal.
    return AskForCode(kChoiceRequest, body) == kResultDone;
}
