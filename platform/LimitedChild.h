// LimitedChild: work on outside input that a library cannot be stopped in (a page's style matching,
// layout and drawing; a metafile's playing) done by a worker program of our own in a process of its
// own, which the caller can end at any moment, whatever the library is doing. The worker stands
// beside the executable (never in the working folder) and runs under limits it applies to itself
// before it reads a byte of input: processor time for each job, address space, no core file, no
// sockets (so no network), no tracing or signalling of other processes, and no descriptor of ours
// but its channel. Nor can it open a file for writing, make, truncate, remove, rename or link one,
// change a file's owner, mode or times, or start a program or a process (threads it may make): a
// page or a picture that took the worker over could otherwise change the user's files (~/.bashrc)
// or run a program of its choosing. What the worker writes goes to descriptors it holds already: its
// channel, standard error, and the memory block it makes for an answer. It ends by itself when its
// parent goes, however the parent went.
//
// The parent and the worker speak over one channel (a socket pair on the worker's standard input
// and output): each request and each answer is a 4-byte little-endian length and as many bytes, and
// the worker answers every request once, in order. An answer may bring a block of memory with it
// (SealedBlock.h: pixels, which need not go through the channel). The answer and its block are
// outside bytes: their reader checks them like any other.
//
// Threads: Start, Exchange and the destructor on one thread at a time (the owner's, or a worker
// thread the owner hands the object to); End on any thread, at any time, and it never waits. The
// process is reaped off the caller's thread, so that neither End nor the destructor waits for the
// system to take a large process down.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/SealedBlock.h"

namespace platform {

class LimitedChild {
public:
    struct Limits {
        // Processor time for each job (from one request to its answer), in whole seconds.
        int cpuSecondsPerJob = 10;
        // Address space the worker may take beyond what it holds when it starts.
        std::uint64_t memoryBytes = 512ull * 1024 * 1024;
    };
    // An answer, and the block that came with it (or null).
    struct Answer {
        std::string bytes;
        std::unique_ptr<SealedBlock> block;
    };
    enum class Result {
        kDone,      // the answer was read
        kFailed,    // the worker could not start, ended, broke the channel or ran past the deadline
        kCancelled, // End was called
    };

    // program: the worker's file name in the executable's folder.
    LimitedChild(std::string program, Limits limits);
    // Ends the worker when it runs.
    ~LimitedChild();
    LimitedChild(const LimitedChild&) = delete;
    LimitedChild& operator=(const LimitedChild&) = delete;

    // Starts the worker; true when it runs (also when it ran already). False, with *error set, when
    // it cannot be started or was ended before.
    [[nodiscard]] bool Start(std::string* error);
    // Starts the worker when it does not run, hands it the request and reads its answer of at most
    // maxAnswer bytes with a block of at most maxBlock, waiting until then, until the deadline
    // (steady clock) or until End. After any result but kDone the worker has been ended; *error
    // says why (its exit status or signal, a broken channel, an over-long answer or block, the
    // deadline).
    [[nodiscard]] Result
    Exchange(std::string request, std::size_t maxAnswer, std::size_t maxBlock, Answer* answer, std::string* error,
             std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());
    // Hands the request to the worker (started first when it does not run) as far as its channel
    // takes it now, without waiting, so that the worker is at work before the thread that waits for
    // the answer is under way: the Exchange that follows (on that thread, its request ignored)
    // sends the rest and reads the answer. Owner's thread, before that thread starts.
    void SendAhead(std::string request);
    // Ends the worker at once (SIGKILL) and wakes an Exchange under way; a later Start fails. Any
    // thread; never waits.
    void End();
    // The worker's process id while it has not been reaped, or -1 (tests look at the process).
    int Pid() const;

    // --- In the worker program ---
    // The worker's first call in main, before it reads input: closes the descriptors it inherited
    // beyond its standard three, applies the limits its command line gives, shuts out what reaches
    // beyond the worker (above), and has the program end at once when its parent goes. False,
    // with *error set, when a limit cannot be applied: the worker must then end.
    [[nodiscard]] static bool EnterWorker(int argc, char** argv, std::string* error);
    // The next request, of at most maxBytes; its job's processor time starts now. False when the
    // parent has gone or broke the channel: the worker ends.
    [[nodiscard]] static bool ReadRequest(std::string* request, std::size_t maxBytes);
    // The answer to the request read last, with a block (sealed by its maker) when there is one.
    // False when the parent has gone.
    [[nodiscard]] static bool WriteAnswer(std::string_view answer, const SealedBlock* block = nullptr);

private:
    enum class SendProgress { kAll, kSome, kBroken };
    // Sends what the channel takes now of the request being sent.
    SendProgress SendSome();
    // Reaps the worker when it has ended; the pid is kept while it has not. Under the lock.
    void ReapEndedLocked();
    // The worker has broken off the exchange: waits for it to end (not holding the lock) and says
    // how it ended.
    std::string EndedHow();

    const std::string program_;
    const Limits limits_;
    mutable std::mutex mutex_; // pid_ and ended_, against End on another thread
    int pid_ = -1;
    bool ended_ = false;
    int channel_ = -1; // the parent's end of the socket pair, non-blocking
    int wake_ = -1;    // an eventfd that End makes readable
    // The request being sent, how much of it (its length first) has gone, and whether it was sent
    // ahead of its Exchange.
    std::string ahead_;
    std::size_t aheadSent_ = 0;
    bool hasAhead_ = false;
};

} // namespace platform
