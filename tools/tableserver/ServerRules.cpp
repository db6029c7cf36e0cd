/*
 * One generator, random_, serves the shuffle keys, the first chair and callers of Random(), so the
 * order of the draws matters as much as the seed. RememberFirstPlace must run while the finished
 * game's places still stand, since ChooseFirstChair later relies on what it kept.
 */
#include "tools/tableserver/ServerRules.h"

#include <algorithm>
#include <iterator>

namespace {

// The largest loss of one chair in a round of each mode (none, 明保, 暗保, 明独, 暗独).
constexpr std::int32_t kLargestLoss[] = {0, 6, 4, 32, 16};

} // namespace

ServerRules::ServerRules(std::int32_t roomId, std::int32_t tableNumber, std::uint32_t seed) : random_(seed)
{
    // The records the table sends name the room and the table the clients entered.
    roomId_ = roomId;
    tableNumber_ = tableNumber;
    // The lambda holds this, so the object must stay at its address while the key source is in
    // use.
    SetKeySource([this] { return static_cast<std::uint32_t>(random_()); });
}

int ServerRules::ChooseFirstChair()
{
    if (lastFirstPlace_ >= 0) {
        return lastFirstPlace_;
    }
    return static_cast<int>(random_() % static_cast<unsigned>(GetSeatCount()));
}

void ServerRules::RememberFirstPlace()
{
    lastFirstPlace_ = GetChairByPlace(1);
}

int ServerRules::HolderInHand(int id) const
{
    const CardEntry* entry = GetCardEntry(id);
    return entry != nullptr && entry->nState == CS_IN_HAND ? entry->nHolder : -1;
}

void ServerRules::GiveGuard(int chair, int cardId)
{
    guardChair_ = chair;
    guardCardId_ = cardId;
}

void ServerRules::SetSeatBits(int chair, DWORD bits, bool on)
{
    const DWORD state = GetSeatState(chair);
    SetSeatState(chair, on ? state | bits : state & ~bits);
}

void ServerRules::GetOneSeatPoints(int seat, std::int32_t& points, std::int32_t& scoreChange,
                                   std::int32_t& silverChange)
{
    (void)seat;
    int mode = GetMode();
    if (mode == kModeNone) {
        // Before a choice, one chair being both emperor and guard counts as hidden solo, otherwise
        // as hidden guard.
        mode = GetEmperorChair() == GetGuardChair() ? kModeHiddenSolo : kModeHiddenGuard;
    }
    points = mode >= 0 && mode < static_cast<int>(std::size(kLargestLoss)) ? -kLargestLoss[mode] : 0;
    // A base score below 1 counts as 1, while a base silver of 0 costs nothing. With a loss of 32,
    // base score 2 and base silver 100, the changes are -64 and -3200.
    scoreChange = points * std::max(GetCurrentBaseScore(), 1);
    silverChange = points * GetCurrentBaseSilver();
}
