// The draw list: registered objects in drawing order, back to front: by layer, then depth, then id
// (the older object is drawn first, below). Each object is put in under the layer and depth it has
// at that moment and keeps that place until it is taken out and put in again, so the object module
// re-inserts an object whenever it learns of a change. Insertion and removal are logarithmic; the
// walks of every frame and every mouse move go over a flat copy of the order (Sequence), made again
// only after the order has changed.
// User-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class BaseObject;
struct ObjectEntry;

struct DrawKey {
    std::uint32_t layer = 0;
    double z = 0.0;
    int id = 0;
    ObjectEntry* entry = nullptr;
};

// One place of the flat order: the object and its id.
struct DrawnObject {
    BaseObject* object = nullptr;
    int id = 0;
};

// Orders keys by (layer, z, id). A NaN depth sorts after every number, so the order stays strict.
struct DrawKeyLess {
    bool operator()(const DrawKey& a, const DrawKey& b) const;
};

class DrawOrder {
public:
    using Set = std::set<DrawKey, DrawKeyLess>;
    using const_iterator = Set::const_iterator;

    // Puts the entry in under its object's current layer, z and id and marks it in the list. An entry
    // already in under those changes nothing.
    void Insert(ObjectEntry& entry);
    // Takes the entry out when it is in; marks it out.
    void Remove(ObjectEntry& entry);
    void Clear();

    std::size_t Size() const { return set_.size(); }
    // Position counted from 0, or -1 when the entry is not in the list. Linear.
    int IndexOf(const ObjectEntry& entry) const;
    const_iterator begin() const { return set_.begin(); }
    const_iterator end() const { return set_.end(); }
    using SequencePtr = std::shared_ptr<const std::vector<DrawnObject>>;
    // The objects in draw order. A change of the order makes a new sequence, so one taken before
    // stays whole for a walk that changes the order as it goes.
    SequencePtr Sequence() const;

private:
    Set set_;
    mutable SequencePtr sequence_;
};
