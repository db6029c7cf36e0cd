#include "platform/SealedBlock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSizeSeals = F_SEAL_SHRINK | F_SEAL_GROW;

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

std::unique_ptr<SealedBlock> SealedBlock::Make(std::size_t bytes, std::string* error)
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
    void* mapped = nullptr;
    if (bytes > 0) {
        mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
        if (mapped == MAP_FAILED) {
            const std::string why = SystemError("mapping a block");
            close(descriptor);
            return Fail(error, why);
        }
    }
    return std::make_unique<SealedBlock>(Key{}, descriptor, static_cast<std::uint8_t*>(mapped), bytes, true);
}

std::unique_ptr<SealedBlock> SealedBlock::Receive(int descriptor, std::size_t maxBytes, std::string* error)
{
    const int seals = fcntl(descriptor, F_GET_SEALS);
    struct stat st {};
    std::string why;
    if (seals < 0 || (seals & kSizeSeals) != kSizeSeals) {
        why = "the block handed over is not sealed against changing its size";
    } else if (fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        why = "the block handed over is not a memory file";
    } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        why = "the block handed over holds " + std::to_string(st.st_size) + " bytes, more than the " +
              std::to_string(maxBytes) + " it may";
    }
    if (!why.empty()) {
        close(descriptor);
        return Fail(error, why);
    }
    const auto bytes = static_cast<std::size_t>(st.st_size);
    void* mapped = nullptr;
    if (bytes > 0) {
        mapped = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, descriptor, 0);
        if (mapped == MAP_FAILED) {
            why = SystemError("mapping the block handed over");
            close(descriptor);
            return Fail(error, why);
        }
    }
    return std::make_unique<SealedBlock>(Key{}, descriptor, static_cast<std::uint8_t*>(mapped), bytes, false);
}

SealedBlock::~SealedBlock()
{
    if (bytes_ != nullptr) {
        munmap(bytes_, size_);
    }
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
}

bool SealedBlock::Seal(std::string* error)
{
    if (fcntl(descriptor_, F_ADD_SEALS, kSizeSeals | F_SEAL_SEAL) != 0) {
        Fail(error, SystemError("sealing a block"));
        return false;
    }
    return true;
}

} // namespace platform
