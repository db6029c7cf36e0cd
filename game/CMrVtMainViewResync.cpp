// The game's table view's hand re-sync: the own hand compared with the server's list of every
// card's holder, mended from the previous chair's cards, and the other hands evened out by count.
#include <algorithm>
#include <array>

#include "game/CMrVtCard.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "net/ZekLog.h"

// Compares the sprites' chairs and ids with the server's holder list and changes them only where
// the two disagree. Own sprites the list does not name go to the previous chair as unknown cards,
// then each listed card still lacking is fetched from that chair. Once the own count agrees,
// surplus sprites of the other chairs move to the chairs that are short. Sprites are handed over
// here, not made or removed, and the rearranging and sorting wait until the handing over is done.
// An onlooker skips it all.
void CMrVtMainView::OnHandList(const HandCheckBody& list)
{
    if (IsLookingOn() != 0) {
        return;
    }
    const int own = OwnChair();
    std::array<int, kPlayers> entries{};
    std::array<int, kPlayers> sprites{};
    for (const HandCheckEntry& entry : list.entries) {
        if (entry.holder >= 0 && entry.holder < kPlayers) {
            ++entries[static_cast<std::size_t>(entry.holder)];
        }
    }
    const auto countSprites = [this, &sprites]() {
        sprites.fill(0);
        for (int i = 0; i < kCards; ++i) {
            CMrVtCard* card = GetCard(i);
            if (card != nullptr && card->GetChair() >= 0 && card->GetChair() < kPlayers) {
                ++sprites[static_cast<std::size_t>(card->GetChair())];
            }
        }
    };
    const auto ownSprite = [this, own](std::int32_t id) -> CMrVtCard* {
        for (int i = 0; i < kCards; ++i) {
            CMrVtCard* card = GetCard(i);
            if (card != nullptr && card->GetChair() == own && card->GetCardId() == id) {
                return card;
            }
        }
        return nullptr;
    };
    const auto listed = [&list, own](std::int32_t id) {
        return std::any_of(list.entries.begin(), list.entries.end(),
                           [&](const HandCheckEntry& e) { return e.holder == own && e.id == id; });
    };
    countSprites();
    std::array<int, kPlayers> difference{};
    bool same = true;
    for (int chair = 0; chair < kPlayers; ++chair) {
        const auto c = static_cast<std::size_t>(chair);
        difference[c] = sprites[c] - entries[c];
        same = same && difference[c] == 0;
    }
    // Equal counts are not enough: the own hand may have the right number of cards and still a
    // wrong id. The other chairs are judged by count alone.
    for (const HandCheckEntry& entry : list.entries) {
        same = same && (entry.holder != own || ownSprite(entry.id) != nullptr);
    }
    if (same) {
        return;
    }
    ZekLog("check card not same, updata!");
    const int previous = PrevChair(own);
    // The guard mark goes with the guard card, not with the sprite that showed it.
    const std::int32_t guardCard = GetGameData() != nullptr ? GetGameData()->GetStartRecord().nGuardCardID : -1;
    const auto give = [this, guardCard](CMrVtCard* card, int chair, std::int32_t id, bool faceUp) {
        card->SetChair(chair);
        card->SetCardId(id);
        card->SetGuardMark(id != -1 && id == guardCard);
        card->SetSeat(ChairToSeat2(chair, 0));
        card->SetFaceUp(faceUp);
        card->SetCardState(CCardSprite::kStateInHand);
    };
    // This goes before the fetching below, so that the sprites given up here can be taken back. A
    // wrong card in the own hand may thus go over as -1 and return under the right id.
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (card != nullptr && card->GetChair() == own && !listed(card->GetCardId())) {
            give(card, previous, -1, false);
        }
    }
    for (const HandCheckEntry& entry : list.entries) {
        if (entry.holder != own || ownSprite(entry.id) != nullptr) {
            continue;
        }
        // A sprite of the previous chair that already has this id is wanted first; taking another
        // would leave the id on two sprites.
        CMrVtCard* taken = nullptr;
        for (int i = 0; i < kCards && taken == nullptr; ++i) {
            CMrVtCard* card = GetCard(i);
            if (card != nullptr && card->GetChair() == previous && card->GetCardId() == entry.id) {
                taken = card;
            }
        }
        // Failing that, the chair's first sprite takes on the id. If the chair has none left, the
        // card stays missing and the count check below catches it.
        for (int i = 0; i < kCards && taken == nullptr; ++i) {
            CMrVtCard* card = GetCard(i);
            if (card != nullptr && card->GetChair() == previous) {
                taken = card;
            }
        }
        if (taken != nullptr) {
            give(taken, own, entry.id, true);
        }
    }
    // The other chairs are evened out by the counts as they stand now: the counts taken before the
    // own hand was mended would undo that mending.
    countSprites();
    const auto o = static_cast<std::size_t>(own);
    // Past this check the own difference is 0, so the loops below neither take from the own hand
    // nor add to it.
    if (sprites[o] != entries[o]) {
        ZekLog("check card not same, updata err [%d--%d]!", sprites[o], entries[o]);
        RefreshAfterResync();
        return;
    }
    for (int chair = 0; chair < kPlayers; ++chair) {
        const auto c = static_cast<std::size_t>(chair);
        difference[c] = sprites[c] - entries[c];
    }
    // A surplus of 2 against two deficits of 1 gives one card to the first short chair and one to
    // the second. When both indexes are the same chair, one number cannot be above and below 0 at
    // once, so nothing moves.
    for (int from = 0; from < kPlayers; ++from) {
        for (int to = 0; to < kPlayers; ++to) {
            auto& surplus = difference[static_cast<std::size_t>(from)];
            auto& deficit = difference[static_cast<std::size_t>(to)];
            while (surplus > 0 && deficit < 0) {
                CMrVtCard* moved = nullptr;
                // The first pass takes only unknown cards, so a card with a known id stays where
                // it is while an unknown one can go instead.
                for (int pass = 0; pass < 2 && moved == nullptr; ++pass) {
                    for (int i = 0; i < kCards && moved == nullptr; ++i) {
                        CMrVtCard* card = GetCard(i);
                        if (card != nullptr && card->GetChair() == from && (pass == 1 || card->GetCardId() == -1)) {
                            moved = card;
                        }
                    }
                }
                if (moved == nullptr) {
                    break;
                }
                moved->SetChair(to);
                moved->SetSeat(ChairToSeat2(to, 0));
                moved->SetCardState(CCardSprite::kStateInHand);
                --surplus;
                ++deficit;
            }
        }
    }
    RefreshAfterResync();
}

// Both ways out of a mending end here. The chairs are laid out by their new holders before the own
// hand is sorted and its input enabled.
void CMrVtMainView::RefreshAfterResync()
{
    for (int chair = 0; chair < kPlayers; ++chair) {
        ArrangeChairCards(chair);
    }
    SortHand(sortMode_);
    EnableOwnInput();
}
