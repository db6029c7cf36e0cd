// The card layer's combination search for hints and selections: on a scratch card table of the
// card layer (216 cards, four decks, the card layer's function set) it finds, among the given ids,
// the weakest combination of the mask's types that beats a previous combination. Given back as the
// next previous record, each result makes the next search look above it, so repeated searches walk
// the combinations of one type from the weakest upward; a previous record of another type admits
// only the bomb-like types after it. User-interface thread.
#pragma once

#include <cstdint>

#include "cardgame/CCardTable.h"
#include "cardgame/UniteRecord.h"

// The configuration of the card layer's scratch tables.
CardTableConfig CardLayerScratchConfig();

// Searches ids[0..count) (at most 64) with the previous record (all zero: no previous throw) and the
// type mask; wild 0 lets no card stand in for another. On success writes the find to result and its
// ids to out (at most outLen) and returns 1; otherwise 0 with result holding the previous record.
int SearchHintA(const std::int32_t* ids, int count, std::int32_t* out, int outLen, UniteRecord previous,
                UniteRecord& result, int mask, int wild);
// The same search under its second name.
int SearchHintB(const std::int32_t* ids, int count, std::int32_t* out, int outLen, UniteRecord previous,
                UniteRecord& result, int mask, int wild);
