/*
 * Replaces the global operator new and delete so that freed blocks can be searched. The delete
 * forms here all end in Free, which lets Look search the block before std::free takes it. A
 * FreedMemoryWatch sets the marker in the globals, arms the search for its lifetime and reads the
 * count.
 */
#include "tests/support/FreedMemoryWatch.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <malloc.h>

namespace {

constexpr std::size_t kMostMarkerBytes = 64;

std::atomic<bool> g_armed{false};
std::atomic<std::size_t> g_found{0};
// Static storage, so the watch's own copy of the marker is never in a freed block.
char g_marker[kMostMarkerBytes];
std::size_t g_markerLength = 0;

void Look(void* block)
{
    // The acquire pairs with the constructor's release store: a thread that sees the watch armed
    // also sees the marker and its length.
    if (block == nullptr || !g_armed.load(std::memory_order_acquire)) {
        return;
    }
    // The usable size may be larger than the size asked for, and the search covers all of it.
    const std::size_t size = malloc_usable_size(block);
    // A block adds one to the count, however often the marker occurs in it.
    if (memmem(block, size, g_marker, g_markerLength) != nullptr) {
        g_found.fetch_add(1);
    }
}

void* Allocate(std::size_t size)
{
    // operator new must not return null for a size of 0, which malloc may do, so one byte is asked
    // for.
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    const auto align = static_cast<std::size_t>(alignment);
    // The size is rounded up to a multiple of the alignment: 100 bytes at 64 become (100 + 63) /
    // 64 * 64 = 128.
    void* block = std::aligned_alloc(align, (size + align - 1) / align * align);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void Free(void* block) noexcept
{
    Look(block);
    // free takes blocks from both malloc and aligned_alloc, so the aligned deletes can share this
    // path.
    std::free(block);
}

} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size != 0 ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}
void operator delete(void* block) noexcept
{
    Free(block);
}
void operator delete[](void* block) noexcept
{
    Free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    Free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    Free(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    Free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    Free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    Free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    Free(block);
}

namespace testsupport {

FreedMemoryWatch::FreedMemoryWatch(std::string_view marker)
{
    // A longer marker is cut to its first 64 bytes; an empty one leaves the watch unarmed.
    g_markerLength = std::min(marker.size(), kMostMarkerBytes);
    std::memcpy(g_marker, marker.data(), g_markerLength);
    // The count is cleared before arming, so finds of an earlier watch are not carried over.
    g_found.store(0);
    g_armed.store(g_markerLength > 0, std::memory_order_release);
}

FreedMemoryWatch::~FreedMemoryWatch()
{
    g_armed.store(false, std::memory_order_release);
}

std::size_t FreedMemoryWatch::Found() const
{
    return g_found.load();
}

} // namespace testsupport
