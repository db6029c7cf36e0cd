#include "platform/PagePopulator.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/MessageThread.h"

namespace platform {

namespace {

std::optional<PagePopulator::Method>& ForcedMethod()
{
    static std::optional<PagePopulator::Method> method;
    return method;
}

// A stop waits at most for one piece.
constexpr std::size_t kPieceBytes = 256 * 1024;
// Small enough for the smallest limit of locked memory a system sets (64 KiB).
constexpr std::size_t kLockedPieceBytes = 64 * 1024;

// One piece, page aligned: 0, or the error of the call that failed.
int PopulatePiece(PagePopulator::Method method, std::byte* at, std::size_t bytes)
{
    if (method == PagePopulator::Method::kPopulateWrite) {
        int result = 0;
        do {
            result = madvise(at, bytes, MADV_POPULATE_WRITE);
        } while (result != 0 && errno == EINTR);
        return result == 0 ? 0 : errno;
    }
    for (std::size_t done = 0; done < bytes; done += kLockedPieceBytes) {
        const std::size_t length = std::min(kLockedPieceBytes, bytes - done);
        // Straight to the kernel: the sanitizers put a call that does nothing in place of mlock.
        if (syscall(SYS_mlock, at + done, length) != 0) {
            return errno;
        }
        (void)syscall(SYS_munlock, at + done, length); // the pages stay resident either way
    }
    return 0;
}

} // namespace

PagePopulator::~PagePopulator()
{
    Stop();
}

void PagePopulator::ForceMethodForTesting(const Method* method)
{
    ForcedMethod() = method != nullptr ? std::optional<Method>(*method) : std::nullopt;
}

void PagePopulator::Start(std::vector<std::span<std::byte>> blocks)
{
    Stop();
    stop_.store(false);
    try {
        thread_ = std::thread(&PagePopulator::Run, this, std::move(blocks), ForcedMethod());
    } catch (const std::system_error&) {
        // No thread: the pages come on first touch.
    }
}

void PagePopulator::Stop()
{
    stop_.store(true);
    Wait();
}

void PagePopulator::Wait()
{
    if (thread_.joinable()) {
        thread_.join();
    }
}

void PagePopulator::Run(std::vector<std::span<std::byte>> blocks, std::optional<Method> forced)
{
    NameCurrentThread("PagePopulate");
    Method method = forced.value_or(Method::kPopulateWrite);
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (const std::span<std::byte> block : blocks) {
        // Only the pages wholly inside the block: the others are partly someone else's.
        const auto begin = reinterpret_cast<std::uintptr_t>(block.data());
        const std::uintptr_t first = (begin + page - 1) / page * page;
        const std::uintptr_t end = (begin + block.size()) / page * page;
        for (std::uintptr_t at = first; at < end; at += kPieceBytes) {
            if (stop_.load(std::memory_order_relaxed)) {
                return;
            }
            const std::size_t bytes = std::min<std::uintptr_t>(kPieceBytes, end - at);
            std::byte* piece = reinterpret_cast<std::byte*>(at);
            int error = PopulatePiece(method, piece, bytes);
            if (error == EINVAL && method == Method::kPopulateWrite && !forced) {
                // A kernel before 5.14 does not know the request.
                method = Method::kLockUnlock;
                error = PopulatePiece(method, piece, bytes);
            }
            if (error != 0) {
                return;
            }
        }
    }
}

} // namespace platform
