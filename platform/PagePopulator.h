// PagePopulator: makes the pages of fresh memory blocks resident on a short-lived thread of its own,
// so that the thread which first writes a block (a frame buffer of the window's size) does not stop
// for the system's page faults there. The thread only asks the kernel: it never reads or writes the
// blocks, their contents never change, and their owner may read and write them while it runs. The
// kernel populates the pages for writing (MADV_POPULATE_WRITE, Linux 5.14 and later); an older one
// locks and unlocks each piece at once, which leaves it resident. Where neither can be done the
// thread gives up and the pages come on first touch as before.
// The owner's thread calls Start, Stop, Wait and the destructor; the blocks must stay mapped until Stop.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace platform {

class PagePopulator {
public:
    // How the pages are made resident.
    enum class Method {
        kPopulateWrite, // the kernel populates them for writing
        kLockUnlock,    // each piece locked into memory and unlocked at once
    };

    PagePopulator() = default;
    // Stops the thread (Stop).
    ~PagePopulator();
    PagePopulator(const PagePopulator&) = delete;
    PagePopulator& operator=(const PagePopulator&) = delete;

    // Stops an earlier thread, then populates the whole pages inside the blocks, block after block,
    // on a new thread named "PagePopulate". Without a thread (none can be started) nothing happens.
    void Start(std::vector<std::span<std::byte>> blocks);
    // Stops the thread after the piece it is at and waits for it; the pages it did not reach come on
    // first touch. After it the blocks may be freed. Nothing when no thread was started.
    void Stop();
    // Waits for the thread to go through every block (or give up). Nothing when no thread was started.
    void Wait();

    // Tests: the method of the threads started from now on (null: the kernel's populate, locking
    // where the kernel has none).
    static void ForceMethodForTesting(const Method* method);

private:
    void Run(std::vector<std::span<std::byte>> blocks, std::optional<Method> forced);

    std::thread thread_;
    std::atomic<bool> stop_{false};
};

} // namespace platform
