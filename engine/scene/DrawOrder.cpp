#include "engine/scene/DrawOrder.h"

#include <cmath>
#include <iterator>

#include "engine/scene/ObjectEntry.h"

namespace {

// -1, 0 or 1; NaN equals NaN and is greater than any number.
int CompareDepth(double a, double b)
{
    const bool nanA = std::isnan(a);
    const bool nanB = std::isnan(b);
    if (nanA || nanB) {
        return nanA == nanB ? 0 : (nanA ? 1 : -1);
    }
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

bool DrawKeyLess::operator()(const DrawKey& a, const DrawKey& b) const
{
    if (a.layer != b.layer) {
        return a.layer < b.layer;
    }
    if (const int c = CompareDepth(a.z, b.z); c != 0) {
        return c < 0;
    }
    return a.id < b.id;
}

void DrawOrder::Insert(ObjectEntry& entry)
{
    Remove(entry);
    const ObjectState& state = entry.object->StateRef();
    entry.drawKey = DrawKey{state.layer, state.z, entry.object->GetId(), &entry};
    set_.insert(entry.drawKey);
    entry.inDrawList = true;
}

void DrawOrder::Remove(ObjectEntry& entry)
{
    if (!entry.inDrawList) {
        return;
    }
    set_.erase(entry.drawKey);
    entry.inDrawList = false;
}

void DrawOrder::Clear()
{
    for (const DrawKey& key : set_) {
        key.entry->inDrawList = false;
    }
    set_.clear();
}

int DrawOrder::IndexOf(const ObjectEntry& entry) const
{
    if (!entry.inDrawList) {
        return -1;
    }
    const auto it = set_.find(entry.drawKey);
    return it == set_.end() ? -1 : static_cast<int>(std::distance(set_.begin(), it));
}
