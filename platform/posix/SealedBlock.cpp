#include "platform/SealedBlock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kAllSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;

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
        const std::string why = SystemError("a block of " + std::to_string(bytes) + " bytes");
        close(descriptor);
        return Fail(error, why);
    }
    auto block = std::make_unique<SealedBlock>(Key{}, descriptor, bytes);
    if (mapHere && !block->MapForWriting(bytes, error)) {
        return nullptr;
    }
    return block;
}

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
    // The maker's own writable mapping would stand in the seal's way as much as the filler's.
    Unmap();
    if (used > size_) {
        Fail(error, "the block holds " + std::to_string(size_) + " bytes, not " + std::to_string(used));
        return false;
    }
    if (used < size_ && ftruncate(descriptor_, static_cast<off_t>(used)) != 0) {
        Fail(error, SystemError("cutting a block to its answer"));
        return false;
    }
    if (fcntl(descriptor_, F_ADD_SEALS, kAllSeals) != 0) {
        Fail(error, errno == EBUSY ? std::string("the block is still mapped for writing by its filler")
                                   : SystemError("sealing a block"));
        return false;
    }
    struct stat st {};
    const int seals = fcntl(descriptor_, F_GET_SEALS);
    if (seals < 0 || (seals & kAllSeals) != kAllSeals || fstat(descriptor_, &st) != 0 ||
        static_cast<std::uint64_t>(st.st_size) != used) {
        Fail(error, "the block did not keep its seals or its size");
        return false;
    }
    size_ = used;
    if (used == 0) {
        return true;
    }
    // Read-only as a private mapping: a shared one of a block sealed against writing is refused by
    // older systems, and nothing can change a sealed block's bytes under it.
    void* mapped = mmap(nullptr, used, PROT_READ, MAP_PRIVATE, descriptor_, 0);
    if (mapped == MAP_FAILED) {
        Fail(error, SystemError("mapping a sealed block"));
        return false;
    }
    bytes_ = static_cast<std::uint8_t*>(mapped);
    mapped_ = used;
    return true;
}

} // namespace platform
