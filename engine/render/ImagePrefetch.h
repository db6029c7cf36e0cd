// ImagePrefetch: decodes the ".pps" pictures of resource packs on a few worker threads of its own,
// ahead of the first time an object asks for them, so that the start's hundred pictures are mostly
// decoded beside the user-interface thread instead of one after the other on it.
//
// A queued picture is a place in a pack file (offset and length); a worker reads its bytes with its
// own stream on the file, never through the resource module, and decodes them as the paint module
// would. The paint module's decoder hands every ".pps" it is asked for to Take first: a finished
// record decoded from exactly the same bytes is taken (the worker's copy of the bytes is compared
// whole), one being decoded is waited for, and one no worker has started is dropped from the queue
// and left to the caller. Nothing is matched by key, so a picture registered later under the same
// name from somewhere else is never served the pack's.
//
// The prefetch works on a budget: it queues at most Budget::entries pictures, in the order the start
// asks for them (the packs in the order they are added, the shorter files of each first), and holds
// at most Budget::bytes of their bytes and decoded pixels at once (decoded or being decoded, and not
// yet taken). A picture whose decoded size (its header gives it) would pass the bytes that remain is
// left to be decoded where it is asked for, as is every picture past the entries: a pack of many
// large pictures costs the start no more than the budget.
//
// Finish ends the prefetch without waiting: each worker finishes the picture it is on, and the last
// one out frees every record that was not taken and gives the heap's free pages back, off the
// user-interface thread. Stop ends the workers the same way but waits for them and frees on the
// calling thread; it (or the destructor) also joins the workers after a Finish. Constructed, fed
// and taken from on the user-interface thread; only the workers run elsewhere, and they touch
// nothing but this object.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/pps/ImageRecord.h"

class ImagePrefetch {
public:
    // Where one picture's bytes lie in its pack file.
    struct Place {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };

    // What the prefetch may queue and hold; the defaults are more than twice what the default
    // skin's first packs give it (some 210 pictures, 18 MiB decoded).
    struct Budget {
        std::size_t entries = 512;
        std::uint64_t bytes = 48ull * 1024 * 1024;
    };

    // What Take found for the bytes.
    struct Taken {
        std::uint32_t size = 0; // the decoder's answer: the decoded size, 0 when the bytes did not decode
        std::string failure;    // with size 0: the log line the failure calls for
    };

    // Up to `threads` workers, started with the first Add; 0 decodes nothing ahead. The default
    // budget unless one is given.
    explicit ImagePrefetch(unsigned threads);
    ImagePrefetch(unsigned threads, Budget budget);
    ~ImagePrefetch();
    ImagePrefetch(const ImagePrefetch&) = delete;
    ImagePrefetch& operator=(const ImagePrefetch&) = delete;

    // The workers a machine gives the start: one core is the user-interface thread's, and a few
    // pictures at a time is all the start can use.
    static unsigned DefaultThreadCount();

    // Queues the pictures at the places of the pack file (a native path), after those queued before,
    // the shorter files first, as far as the entries of the budget go; files over 64 KiB are left to
    // be decoded where they are asked for. Nothing after Stop or without workers.
    void Add(const std::filesystem::path& packFile, const std::vector<Place>& places);
    // The record decoded from exactly these bytes, moved into *out (a zeroed record), with the
    // decoder's answer in *taken: true. False when no worker has it: the caller decodes the bytes.
    [[nodiscard]] bool Take(const std::uint8_t* bytes, std::uint32_t length, ImageRecord* out, Taken* taken);
    // Has the workers end and the last of them free what was not taken; returns at once. Add and Take
    // find nothing afterwards.
    void Finish();
    // After Finish: every worker has ended, and Stop joins them without waiting.
    [[nodiscard]] bool Finished() const;
    // Ends the workers, waits for them and frees what was not taken. Safe twice and after Finish;
    // Add and Take find nothing afterwards.
    void Stop();

    // Waits until every queued picture has been read and decoded (or dropped): for the tests, which
    // would otherwise race the workers.
    void WaitUntilIdle();

    unsigned ThreadCount() const { return threadCount_; }
    bool Running() const { return !workers_.empty(); }
    // Pictures queued and not yet taken, decoded or not (for the tests).
    std::size_t PendingCount() const;
    // The bytes held now and the most held at once, against Budget::bytes (for the tests).
    std::uint64_t HeldBytes() const;
    std::uint64_t MostHeldBytes() const;

private:
    enum class State { Queued, Reading, Decoding, Done, Dropped };
    struct Job;
    using LengthIndex = std::multimap<std::uint32_t, Job*>; // jobs not yet taken or dropped, by length

    struct Job {
        std::size_t pack = 0; // index into packs_
        Place place;
        State state = State::Queued;
        std::vector<std::uint8_t> bytes; // read by the worker; empty when the read failed
        ImageRecord record;
        Taken result;
        LengthIndex::iterator index;
        // As the file's header gives it, counted in heldBytes_ with the file's bytes until the record
        // is taken or the decode failed; 0 from then on.
        std::uint64_t decodedBytes = 0;
    };

    void StartWorkers();
    void WorkerMain();
    // The last worker out after Finish: frees the jobs and gives the heap's free pages back.
    void FreeJobsLast(std::unique_lock<std::mutex>& lock);
    // The next queued job, marked Reading; null when the workers are to end.
    Job* NextJob(std::unique_lock<std::mutex>& lock);
    // A job a worker has read these bytes for, waiting while one of that length is being read; null
    // when there is none. A queued one of that length is dropped: the caller decodes the bytes now.
    Job* FindReadJob(const std::uint8_t* bytes, std::uint32_t length, std::unique_lock<std::mutex>& lock);
    bool Busy() const;
    // Takes the job out of the index: no Take finds it and no worker starts it.
    void Drop(Job& job);
    // Counts the read job's bytes and decoded size against the budget: false, with the job dropped
    // and its bytes freed, when they do not fit.
    bool Reserve(Job& job);
    // Gives the job's decoded size back to the budget, once; its file's bytes stay counted.
    void ReleaseDecoded(Job& job);

    const unsigned threadCount_;
    const Budget budget_;
    mutable std::mutex mutex_;
    std::condition_variable changed_; // a job was queued, read or decoded, or the workers are to end
    bool stopping_ = false;
    bool finishing_ = false; // Finish was called: the last worker out frees the jobs
    bool finished_ = false;
    unsigned runningWorkers_ = 0;
    std::vector<std::filesystem::path> packs_;
    std::deque<Job> jobs_; // a deque never moves its elements, so a worker keeps its job's address
    std::size_t nextJob_ = 0;
    LengthIndex byLength_;
    std::uint64_t heldBytes_ = 0;
    std::uint64_t mostHeldBytes_ = 0;
    std::vector<std::thread> workers_;
};
