/*
 * Converts the 272-byte signature answer through a shared offset table and extracts its text.
 */
#include "framework/core/LobbySignReply.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

constexpr auto kFields = std::make_tuple(At(&LobbySignReply::userId, 0), At(&LobbySignReply::unused4, 4),
                                         At(&LobbySignReply::signature, 8), At(&LobbySignReply::token, 268));
static_assert(FieldBytes<LobbySignReply>(kFields) == LobbySignReply::kBytes);

} // namespace

LobbySignReply LobbySignReply::Read(const std::uint8_t* p)
{
    LobbySignReply r;
    ReadFields(r, p, kFields);
    return r;
}

void LobbySignReply::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}

// The field has room for 260 bytes but the result stops at 255. If a two-byte character straddles
// that limit, the cut falls before it, at 254.
std::string LobbySignReply::Signature() const
{
    const std::string text = FieldText(signature);
    return text.substr(0, GbkCutLength(text, kSignatureChars));
}
