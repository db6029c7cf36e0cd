// CCardConnection: the framework's connection with the card layer's requests: throws, passes and
// the role choice (waited for), the game-data relay of small coded messages (sent alone or waited
// for with its reply), and the request to see a player's cards. Requests above 220000 wait 5
// seconds; one sent without waiting counts as sent whatever became of it, and a waited one that
// fails is logged with its id and result.
//
// User-interface thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "cardgame/PassRecord.h"
#include "cardgame/ThrowRecord.h"
#include "framework/core/CGameConnection.h"

class CCardConnection : public CGameConnection {
public:
    // What the card requests give when the request itself failed.
    static constexpr std::int32_t kRequestFailed = 10100;
    static constexpr std::int32_t kGameDataRequest = 229510;
    static constexpr std::int32_t kAskCardViewRequest = 229550;
    static constexpr std::int32_t kThrowRequest = 221080;
    static constexpr std::int32_t kPassRequest = 223000;
    static constexpr std::int32_t kChoiceRequest = 221070;

    using CGameConnection::CGameConnection;
    ~CCardConnection() override;

    // Ids up to 220000 go to the framework unchanged. Above: one sent without waiting gives 1; a
    // waited one that failed is logged and gives 0.
    int ProcoessRequest(std::string* text, std::int32_t id, std::int32_t* length, const void* body,
                        std::int32_t* result, Reply* reply, int wait) override;
    int GetRequestTimeout(std::int32_t id) override;
    // The framework's report with the relayed code of a failed 229500 at offset 24.
    int Send201162(std::int32_t id, const void* body, std::int32_t length) override;

    // --- The card requests ---
    // 229510: the header (own room and user, code, 0, length) and the payload. The reply's result
    // code, or kRequestFailed.
    virtual std::int32_t SendGameData(std::int32_t code, std::span<const std::uint8_t> payload, int wait);
    // 229510, waited for: the reply body (with its length in *length), or none with *result
    // kRequestFailed and *length 0.
    virtual std::optional<Reply> RequestGameData(std::int32_t code, std::int32_t* result, std::int32_t* length,
                                                 std::span<const std::uint8_t> payload);
    // 229550 {own user, room, table, chair, 16 bytes 0}, not waited for.
    virtual int AskCardView();
    // 221080 with the record's fixed part and its ids; the result code, or kRequestFailed.
    virtual std::int32_t SendThrow(const ThrowRecord& record);
    // 223000 with the 56-byte record; the result code, or kRequestFailed.
    virtual std::int32_t SendPass(const PassRecord& record);
    // 221070 {own user, room, table, chair, a, b, 16 bytes 0}: true only for the result code 10.
    virtual bool SendChoice(std::int32_t a, std::int32_t b);

private:
    // Own user, room, table and chair at the head of a body.
    void PutOwnSeat(std::uint8_t* body);
    // A waited request: the reply's result code, or kRequestFailed.
    std::int32_t AskForCode(std::int32_t id, std::span<const std::uint8_t> body);
};
