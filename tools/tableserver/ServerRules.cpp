#include "tools/tableserver/ServerRules.h"

ServerRules::ServerRules(std::int32_t roomId, std::int32_t tableNumber, std::uint32_t seed) : random_(seed)
{
    // The records the table sends name the room and the table the clients entered.
    roomId_ = roomId;
    tableNumber_ = tableNumber;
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
