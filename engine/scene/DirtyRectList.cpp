#include "engine/scene/DirtyRectList.h"

#include <algorithm>

namespace {

// Bands are about this many rows high, and there are never more than kMaxBands of them.
constexpr long long kBandRows = 32;
constexpr std::size_t kMaxBands = 64;

bool Overlap(const RECT& a, const RECT& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// The union of two non-empty rectangles (every stored one is, and so is any that met the view).
RECT Union(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

} // namespace

void DirtyRectList::Add(const RECT& r, const RECT& view)
{
    RECT inView;
    if (!IntersectRect(&inView, r, view)) {
        return;
    }
    Grow(r);
    bandsValid_ = false;
    for (RECT& d : rects_) {
        const RECT u = Union(r, d);
        if (u == r) {
            d = r;
            return;
        }
        if (u == d) {
            return;
        }
        const bool sameColumn = r.left == d.left && r.right == d.right;
        const bool sameRow = r.top == d.top && r.bottom == d.bottom;
        if (sameColumn || sameRow) {
            d = u;
            return;
        }
    }
    rects_.push_back(r);
}

void DirtyRectList::Clear()
{
    rects_.clear();
    bounds_ = RECT{};
    bandsValid_ = false;
}

bool DirtyRectList::Overlaps(const RECT& r) const
{
    if (!Overlap(r, bounds_)) {
        return false;
    }
    if (!bandsValid_) {
        BuildBands();
    }
    // r meets bounds_, so its rows inside bounds_ are not empty; a rectangle that shares a pixel
    // with r lists itself in the band of that pixel's row.
    const std::size_t first = BandOf(std::max(r.top, bounds_.top));
    const std::size_t last = BandOf(std::min(r.bottom, bounds_.bottom) - 1);
    for (std::size_t band = first; band <= last; ++band) {
        for (std::size_t i = bandStart_[band]; i < bandStart_[band + 1]; ++i) {
            if (Overlap(r, bandMembers_[i])) {
                return true;
            }
        }
    }
    return false;
}

void DirtyRectList::BuildBands() const
{
    const long long height = static_cast<long long>(bounds_.bottom) - bounds_.top;
    const std::size_t count =
        static_cast<std::size_t>(std::clamp<long long>(height / kBandRows, 1, static_cast<long long>(kMaxBands)));
    bandHeight_ = (height + static_cast<long long>(count) - 1) / static_cast<long long>(count);
    // Counted first, then placed, so that the members of a band lie side by side.
    bandStart_.assign(count + 1, 0);
    for (const RECT& d : rects_) {
        if (d.top >= d.bottom || d.left >= d.right) {
            continue;
        }
        for (std::size_t band = BandOf(d.top); band <= BandOf(d.bottom - 1); ++band) {
            ++bandStart_[band + 1];
        }
    }
    for (std::size_t band = 0; band < count; ++band) {
        bandStart_[band + 1] += bandStart_[band];
    }
    bandMembers_.resize(bandStart_[count]);
    std::vector<std::size_t> next(bandStart_.begin(), bandStart_.end() - 1);
    for (const RECT& d : rects_) {
        if (d.top >= d.bottom || d.left >= d.right) {
            continue;
        }
        for (std::size_t band = BandOf(d.top); band <= BandOf(d.bottom - 1); ++band) {
            bandMembers_[next[band]++] = d;
        }
    }
    bandsValid_ = true;
}

std::size_t DirtyRectList::BandOf(LONG y) const
{
    const long long offset = std::max<long long>(static_cast<long long>(y) - bounds_.top, 0);
    const std::size_t band = static_cast<std::size_t>(offset / bandHeight_);
    return std::min(band, bandStart_.size() - 2);
}

void DirtyRectList::Grow(const RECT& r)
{
    RECT grown;
    UnionRect(&grown, bounds_, r);
    bounds_ = grown;
}
