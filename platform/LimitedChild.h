// LimitedChild: work on outside input that a library cannot be stopped in (a page's style matching,
// layout and drawing; a metafile's playing) done by a worker program of our own in a process of its
// own, which the caller can end at any moment, whatever the library is doing. The worker stands
// beside the executable (never in the working folder).
//
// A worker is walled in by what it may do, never by a list of what it may not: code that a page or
// a picture made run in it reaches nothing it was not handed.
// - Its system calls are an allow-list, each with the arguments it may have: the calls the two
//   workers make, nothing to open but files to read, no socket, no process or program started (a
//   thread only where the thread count is bounded), signals and limits on itself alone, no memory
//   file of its own, no executable memory. Any other call fails as if the system lacked it.
// - It reads only the folders it names as it enters (its fonts), by Landlock where the system has
//   it; where it has not, it opens nothing once walled in (it opened what it needs before).
// - Where the system gives unprivileged user namespaces it starts in new user, process, network and
//   IPC namespaces: the client's process is not even visible to it.
// - Its limits are hard, set as it enters, and cannot be lifted: address space, processor time for
//   its life, descriptors, threads, file size, locked memory, no core file.
// - Its parent counts the processor time of each job and ends a worker past it, and stops the
//   worker between jobs (a worker ended its job when it answered): no core is kept busy while the
//   page it drew is shown. A worker that ran on after it answered is ended at the next job.
// - Its standard error is a pipe its parent reads: a few KiB of it a job go to the report sink (the
//   client's log), never to the client's own standard error.
// - The block of memory an answer brings is made by the parent, handed over with the request and
//   taken into the parent's own memory once the worker answered (SealedBlock.h): its bytes cannot
//   change after they came.
// - It has no descriptor of ours but its channel, its standard error and its block, and it ends at
//   once when its parent process goes, however it went.
// The walls the worker raised are told to the report sink once for each worker program.
//
// The parent and the worker speak over one channel (a socket pair on the worker's standard input
// and output): each request is a 4-byte little-endian length and as many bytes, with the block's
// descriptor beside its length when there is one; each answer is a 4-byte length, the 8-byte count
// of the block's bytes it filled, and the answer's bytes. The worker answers every request once, in
// order. The answer and its block are outside bytes: their reader checks them like any other.
//
// Threads: Start, Exchange, SendAhead and the destructor on one thread at a time (the owner's, or a
// worker thread the owner hands the object to); End on any thread, at any time, and it never waits.
// The process is reaped off the caller's thread, so that neither End nor the destructor waits for
// the system to take a large process down.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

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
    // An answer, and the block that came with it (sealed, of the bytes the worker filled), or null.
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
    // Starts the worker when it does not run, hands it the request with a block of blockBytes for
    // its answer (none for 0) and reads its answer of at most maxAnswer bytes, waiting until then,
    // until the deadline (steady clock) or until End. After any result but kDone the worker has been
    // ended; *error says why (its exit status or signal, a broken channel, an over-long answer, a
    // block filled past its size, its processor time, the deadline).
    [[nodiscard]] Result
    Exchange(std::string request, std::size_t maxAnswer, std::size_t blockBytes, Answer* answer, std::string* error,
             std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());
    // Hands the request and its block to the worker (started first when it does not run) as far as
    // its channel takes it now, without waiting, so that the worker is at work before the thread
    // that waits for the answer is under way: the Exchange that follows (on that thread, its request
    // and block size ignored) sends the rest and reads the answer. Owner's thread, before that
    // thread starts.
    void SendAhead(std::string request, std::size_t blockBytes);
    // Ends the worker at once (SIGKILL) and wakes an Exchange under way; a later Start fails. Any
    // thread; never waits.
    void End();
    // The worker's process id (as this process sees it) while it has not been reaped, or -1 (tests
    // look at the process).
    int Pid() const;
    // Whether the worker was started and its process has ended since (killed from outside, say),
    // without waiting: its next Exchange could only fail. Any thread.
    bool HasEnded() const;

    // Where what the workers say goes, one line at a time (their standard error, prefixed by the
    // program's name, and the walls each program raised): the client's log. Until it is set, the
    // lines go to this process's standard error. Any thread; set it before the first worker starts.
    static void SetReportSink(std::function<void(const std::string& line)> sink);

    // --- In the worker program ---
    // The worker's first call in main once it has opened what it needs (fonts) and before it reads a
    // byte of input: closes the descriptors it inherited beyond its standard three, applies the
    // limits its command line gives, and walls itself in (above), reading from then on only beneath
    // the folders and files of `reads`. Tells its parent which walls it raised. False, with *error
    // set, when a wall cannot be raised: the worker must then do no work and end.
    [[nodiscard]] static bool EnterWorker(int argc, char** argv, const std::vector<std::filesystem::path>& reads,
                                          std::string* error);
    // The next request, of at most maxBytes, and the block its answer goes in (null when none).
    // False when the parent has gone or broke the channel: the worker ends.
    [[nodiscard]] static bool ReadRequest(std::string* request, std::size_t maxBytes,
                                          std::unique_ptr<SealedBlock>* block);
    // The answer to the request read last, and the block it came with, of which its first `used`
    // bytes hold the answer's; the block's mapping goes first. False when the parent has gone.
    [[nodiscard]] static bool WriteAnswer(std::string_view answer, std::unique_ptr<SealedBlock> block = nullptr,
                                          std::size_t used = 0);
    // The version of the file wall (Landlock) the system has, 0 for none: a worker that has none
    // keeps open what it will read (WorkerFiles.h) before it enters.
    static int FileWallVersion();
    // The numbers of the system calls a worker may make at most (where it may read files and make
    // threads) on this machine: the allow-list, for whoever checks it.
    static std::vector<int> AllowedSystemCalls();

private:
    enum class SendProgress { kAll, kSome, kBroken };
    // Sends what the channel takes now of the request being sent, its block's descriptor with the
    // first bytes.
    SendProgress SendSome();
    // Readies the request and its block to be sent (the worker woken for the job); what stands in
    // the way goes to aheadError_.
    void Prepare(std::string request, std::size_t blockBytes);
    // Readies the worker for a job: a worker resting since its last answer goes on, unless it used
    // processor time while it rested (then it is ended, with *error set). False when it cannot run.
    bool Wake(std::string* error);
    // The worker's processor time so far, in nanoseconds, or -1 once it is gone.
    std::int64_t CpuNanoseconds() const;
    // Reads what the worker wrote on its standard error, keeping a job's share of it.
    void ReadWhatItSaid();
    // Hands the job's share of what the worker said to the report sink.
    void ReportWhatItSaid();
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
    int said_ = -1;    // the read end of the worker's standard error, non-blocking
    int wake_ = -1;    // an eventfd that End makes readable
    // The request being sent, how much of it (its length first) has gone, its block, and whether it
    // was sent ahead of its Exchange.
    std::string ahead_;
    std::size_t aheadSent_ = 0;
    std::unique_ptr<SealedBlock> aheadBlock_;
    bool hasAhead_ = false;
    std::string aheadError_; // why the request cannot go, when it cannot
    // The worker rests between jobs (stopped), since it had used restingCpu_ nanoseconds.
    bool resting_ = false;
    std::int64_t restingCpu_ = 0;
    std::int64_t jobCpu_ = 0; // the worker's processor time when its job began
    std::string jobSaid_;     // what it said during the job, up to its share
    std::size_t jobSaidLeftOut_ = 0;
};

} // namespace platform
