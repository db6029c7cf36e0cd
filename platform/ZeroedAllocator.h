// ZeroedAllocator: the allocator of large buffers whose elements start as zeros. Blocks come from
// calloc, which hands out pages fresh from the system as they are (already zero) without writing
// them, and an element made without a value keeps the zero its block holds: a frame buffer of the
// window's size is not written over once before the first frame draws into it (PagePopulator.h
// makes its pages resident away from the thread that draws). Only for trivial element types, and
// only for buffers that grow from empty (an element made without a value in room a smaller size
// left behind holds whatever that size put there).
// Any thread.
#pragma once

#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace platform {

template <class T> class ZeroedAllocator {
    static_assert(std::is_trivial_v<T>, "a zero block is the value of trivial types only");

public:
    using value_type = T;

    ZeroedAllocator() = default;
    template <class U> ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

    // n zeroed elements; std::bad_alloc when there is no memory.
    T* allocate(std::size_t n)
    {
        void* block = std::calloc(n, sizeof(T));
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { std::free(block); }
    // Made without a value: the element keeps the zero of its block.
    template <class U> void construct(U*) noexcept {}
    template <class U, class... Args> void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) noexcept { return true; }
};

} // namespace platform
