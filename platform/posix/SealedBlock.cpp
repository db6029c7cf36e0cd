/*
 * Carries a block of bytes in an anonymous memory file whose descriptor can be handed over. Make
 * creates one and Take adopts an existing descriptor; MapForWriting gives a shared view to fill,
 * and Seal swaps the file for a private read-only copy. The view, its length and the writable flag
 * change together, and Unmap resets all three. After Seal the descriptor is gone, so filling has
 * to come first.
 */
#include "platform/SealedBlock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::nullptr_t Fail(std::string* error, const std::string& why)
{
    if (error != nullptr) {
        *error = why;
    }
    return nullptr;
}

std::string SystemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

} // namespace

std::unique_ptr<SealedBlock> SealedBlock::Make(std::size_t bytes, std::string* error, bool mapHere)
{
    const int descriptor = memfd_create("mrvt-block", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (descriptor < 0) {
        return Fail(error, SystemError("memfd_create"));
    }
    if (ftruncate(descriptor, static_cast<off_t>(bytes)) != 0) {
        // The message is built before close, which may overwrite errno.
        const std::string why = SystemError("a block of " + std::to_string(bytes) + " bytes");
        close(descriptor);
        return Fail(error, why);
    }
    auto block = std::make_unique<SealedBlock>(Key{}, descriptor, bytes);
    if (mapHere && !block->MapForWriting(bytes, error)) {
        // Dropping block here runs the destructor, which closes the descriptor.
        return nullptr;
    }
    return block;
}

// Owns the descriptor from the call on: a refusal closes it too, so the caller must not close it
// again. The size comes from the file itself, not from whoever handed it over.
std::unique_ptr<SealedBlock> SealedBlock::Take(int descriptor, std::string* error)
{
    struct stat st {};
    if (fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        close(descriptor);
        return Fail(error, "the block handed over is not a memory file");
    }
    return std::make_unique<SealedBlock>(Key{}, descriptor, static_cast<std::size_t>(st.st_size));
}

SealedBlock::~SealedBlock()
{
    Unmap();
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
}

bool SealedBlock::MapForWriting(std::size_t bytes, std::string* error)
{
    Unmap();
    if (bytes > size_) {
        Fail(error, "a block of " + std::to_string(size_) + " bytes cannot hold " + std::to_string(bytes));
        return false;
    }
    // mmap refuses a length of zero, so an empty block counts as writable with bytes_ left null.
    if (bytes == 0) {
        writable_ = true;
        return true;
    }
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor_, 0);
    if (mapped == MAP_FAILED) {
        Fail(error, SystemError("mapping a block of " + std::to_string(bytes) + " bytes"));
        return false;
    }
    bytes_ = static_cast<std::uint8_t*>(mapped);
    mapped_ = bytes;
    writable_ = true;
    return true;
}

void SealedBlock::Unmap()
{
    if (bytes_ != nullptr) {
        munmap(bytes_, mapped_);
    }
    bytes_ = nullptr;
    mapped_ = 0;
    writable_ = false;
}

bool SealedBlock::Seal(std::size_t used, std::string* error)
{
    // Pointers into the earlier view end here, even if a later step fails.
    Unmap();
    if (used > size_) {
        Fail(error, "the block holds " + std::to_string(size_) + " bytes, not " + std::to_string(used));
        return false;
    }
    // The bytes into memory of this process's own: whoever still holds the memory file (its filler
    // may have kept a descriptor or a mapping) changes nothing here. A seal of the file against
    // writing would hold too, but it waits for every page the system holds to be let go, which
    // costs a page milliseconds.
    void* own = used > 0 ? mmap(nullptr, used, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) : nullptr;
    if (own == MAP_FAILED) {
        Fail(error, SystemError("memory for a block of " + std::to_string(used) + " bytes"));
        return false;
    }
    for (std::size_t got = 0; got < used;) {
        const ssize_t read =
            pread(descriptor_, static_cast<std::uint8_t*>(own) + got, used - got, static_cast<off_t>(got));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file ends before used, as when it was shrunk after size_ was read. A
        // short read is no failure: with used 10000 and 4096 bytes got, the next pass asks for
        // 5904 at offset 4096.
        if (read <= 0) {
            munmap(own, used);
            Fail(error, "the block holds fewer bytes than its answer");
            return false;
        }
        got += static_cast<std::size_t>(read);
    }
    if (own != nullptr) {
        mprotect(own, used, PROT_READ);
    }
    close(descriptor_);
    descriptor_ = -1;
    bytes_ = static_cast<std::uint8_t*>(own);
    mapped_ = used;
    // size_ shrinks to what was used: a block made with 4096 bytes and sealed at 100 reports 100
    // from here on.
    size_ = used;
    return true;
}

} // namespace platform
