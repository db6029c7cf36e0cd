/*
 * Keeps registered objects in a sorted set whose keys are copies of layer, depth and id, so a
 * later change of the object cannot upset the set's order. The entry holds the same key, and that
 * is how it is found again for removal or for its index. Insert, Remove and Clear drop the cached
 * flat sequence when they change the order, and the next call of Sequence rebuilds it.
 */
#include "engine/scene/DrawOrder.h"

#include <cmath>
#include <cstring>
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
    const ObjectState& state = entry.object->StateRef();
    const DrawKey key{state.layer, state.z, entry.object->GetId(), &entry};
    // Bit for bit, so that a NaN depth counts as unchanged too.
    if (entry.inDrawList && key.layer == entry.drawKey.layer && key.id == entry.drawKey.id &&
        std::memcmp(&key.z, &entry.drawKey.z, sizeof key.z) == 0) {
        return;
    }
    // The old key must leave the set before drawKey is overwritten, because the erase finds the
    // entry by the key stored in it.
    Remove(entry);
    entry.drawKey = key;
    set_.insert(entry.drawKey);
    entry.inDrawList = true;
    sequence_.reset();
}

void DrawOrder::Remove(ObjectEntry& entry)
{
    if (!entry.inDrawList) {
        return;
    }
    set_.erase(entry.drawKey);
    entry.inDrawList = false;
    sequence_.reset();
}

void DrawOrder::Clear()
{
    // An entry left marked would make a later Insert under an unchanged key return early and stay
    // out of the list.
    for (const DrawKey& key : set_) {
        key.entry->inDrawList = false;
    }
    set_.clear();
    sequence_.reset();
}

DrawOrder::SequencePtr DrawOrder::Sequence() const
{
    if (sequence_ == nullptr) {
        auto sequence = std::make_shared<std::vector<DrawnObject>>();
        sequence->reserve(set_.size());
        for (const DrawKey& key : set_) {
            sequence->push_back(DrawnObject{key.entry->object.get(), key.id});
        }
        sequence_ = std::move(sequence);
    }
    return sequence_;
}

int DrawOrder::IndexOf(const ObjectEntry& entry) const
{
    if (!entry.inDrawList) {
        return -1;
    }
    const auto it = set_.find(entry.drawKey);
    return it == set_.end() ? -1 : static_cast<int>(std::distance(set_.begin(), it));
}
