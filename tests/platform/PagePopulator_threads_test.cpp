#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/PagePopulator.h"
#include "tests/support/PageResidence.h"

namespace {

using platform::PagePopulator;
using testsupport::ResidentPages;

const std::size_t kPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));

// Fresh anonymous memory of its own, none of it touched: the test knows which pages are resident.
class FreshMapping {
public:
    explicit FreshMapping(std::size_t bytes) : bytes_(bytes)
    {
        void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        data_ = at == MAP_FAILED ? nullptr : static_cast<std::byte*>(at);
    }
    ~FreshMapping()
    {
        if (data_ != nullptr) {
            munmap(data_, bytes_);
        }
    }
    FreshMapping(const FreshMapping&) = delete;
    FreshMapping& operator=(const FreshMapping&) = delete;

    std::byte* Data() const { return data_; }
    std::size_t Bytes() const { return bytes_; }

private:
    std::size_t bytes_;
    std::byte* data_ = nullptr;
};

// Forces the method for one test and goes back to the kernel's choice after it.
class ForcedMethod {
public:
    explicit ForcedMethod(PagePopulator::Method method) { PagePopulator::ForceMethodForTesting(&method); }
    ~ForcedMethod() { PagePopulator::ForceMethodForTesting(nullptr); }
    ForcedMethod(const ForcedMethod&) = delete;
    ForcedMethod& operator=(const ForcedMethod&) = delete;
};

const char* Name(PagePopulator::Method method)
{
    return method == PagePopulator::Method::kPopulateWrite ? "populate" : "lock";
}

constexpr PagePopulator::Method kMethods[] = {PagePopulator::Method::kPopulateWrite,
                                              PagePopulator::Method::kLockUnlock};

TEST(PagePopulator, MakesEveryPageResidentWhileTheOwnerWritesAndChangesNothing)
{
    for (const PagePopulator::Method method : kMethods) {
        const ForcedMethod forced(method);
        FreshMapping mapping(8 << 20);
        ASSERT_NE(mapping.Data(), nullptr);
        ASSERT_EQ(ResidentPages(mapping.Data(), mapping.Bytes()).resident, 0u) << Name(method);
        std::span<std::uint32_t> words(reinterpret_cast<std::uint32_t*>(mapping.Data()),
                                       mapping.Bytes() / sizeof(std::uint32_t));
        {
            PagePopulator populator;
            populator.Start({std::as_writable_bytes(words)});
            // The owner draws while the thread runs (on every fourth page): every word it writes keeps its
            // value.
            for (std::size_t i = 0; i < words.size(); i += 4099) {
                words[i] = static_cast<std::uint32_t>(i) | 1u;
            }
            populator.Wait();
        }
        const testsupport::Residence residence = ResidentPages(mapping.Data(), mapping.Bytes());
        EXPECT_EQ(residence.resident, residence.pages) << Name(method);
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::uint32_t expected = i % 4099 == 0 ? (static_cast<std::uint32_t>(i) | 1u) : 0u;
            ASSERT_EQ(words[i], expected) << Name(method) << ": word " << i;
        }
    }
}

TEST(PagePopulator, TouchesOnlyThePagesWhollyInsideABlock)
{
    for (const PagePopulator::Method method : kMethods) {
        const ForcedMethod forced(method);
        FreshMapping mapping(6 * kPage);
        ASSERT_NE(mapping.Data(), nullptr);
        // From the middle of page 1 to the middle of page 4: pages 2 and 3 are the block's alone.
        PagePopulator populator;
        populator.Start({std::span(mapping.Data() + kPage + 100, 3 * kPage)});
        populator.Wait();
        for (std::size_t page = 0; page < 6; ++page) {
            const bool expected = page == 2 || page == 3;
            EXPECT_EQ(ResidentPages(mapping.Data() + page * kPage, kPage).resident == 1, expected)
                << Name(method) << ": page " << page;
        }
    }
}

TEST(PagePopulator, StopEndsTheThreadBeforeTheBlockIsFreed)
{
    FreshMapping mapping(256 << 20);
    ASSERT_NE(mapping.Data(), nullptr);
    {
        PagePopulator populator;
        populator.Start({std::span(mapping.Data(), mapping.Bytes())});
        populator.Stop();
        EXPECT_EQ(testsupport::ThreadsNamed("PagePopulate"), 0);
        const testsupport::Residence residence = ResidentPages(mapping.Data(), mapping.Bytes());
        EXPECT_LT(residence.resident, residence.pages) << "stopped at its next piece, not at the end";
        // A second start after a stop runs again; the destructor stops it.
        populator.Start({std::span(mapping.Data(), mapping.Bytes())});
    }
    EXPECT_EQ(testsupport::ThreadsNamed("PagePopulate"), 0);
    // Stop and Wait without a thread do nothing.
    PagePopulator idle;
    idle.Stop();
    idle.Wait();
}

} // namespace
