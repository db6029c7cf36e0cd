// The draw list: registered objects in drawing order, back to front: by layer, then depth, then id
// (the older object is drawn first, below). Each object is put in under the layer and depth it has
// at that moment and keeps that place until it is taken out and put in again, so the object module
// re-inserts an object whenever it learns of a change. Insertion and removal are logarithmic.
// User-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

struct ObjectEntry;

struct DrawKey {
    std::uint32_t layer = 0;
    double z = 0.0;
    int id = 0;
    ObjectEntry* entry = nullptr;
};

// Orders keys by (layer, z, id). A NaN depth sorts after every number, so the order stays strict.
struct DrawKeyLess {
    bool operator()(const DrawKey& a, const DrawKey& b) const;
};

class DrawOrder {
public:
    using Set = std::set<DrawKey, DrawKeyLess>;
    using const_iterator = Set::const_iterator;

    // Puts the entry in under its object's current layer, z and id and marks it in the list.
    void Insert(ObjectEntry& entry);
    // Takes the entry out when it is in; marks it out.
    void Remove(ObjectEntry& entry);
    void Clear();

    std::size_t Size() const { return set_.size(); }
    // Position counted from 0, or -1 when the entry is not in the list. Linear.
    int IndexOf(const ObjectEntry& entry) const;
    const_iterator begin() const { return set_.begin(); }
    const_iterator end() const { return set_.end(); }

private:
    Set set_;
};
