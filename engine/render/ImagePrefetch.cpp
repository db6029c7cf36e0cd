#include "engine/render/ImagePrefetch.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/render/PaintModule.h"
#include "engine/render/pps/PpsFormat.h"
#include "platform/HeapMemory.h"
#include "platform/MessageThread.h"

namespace {

// The most workers the start is given: its pictures come one at a time as objects are made, and
// more threads would only decode further ahead of them.
constexpr unsigned kMaxThreads = 3;

// Larger files are the big sheets (the card faces at every size, the result boards) that a table
// shows only once a game is under way; decoded at the start they would cost more than all the rest.
constexpr std::uint32_t kMaxFileBytes = 64 * 1024;

// The bytes at the place in the open pack file; empty when they cannot all be read.
std::vector<std::uint8_t> ReadPlace(std::ifstream& in, const ImagePrefetch::Place& place)
{
    std::vector<std::uint8_t> bytes(place.length);
    in.clear();
    if (!in.seekg(static_cast<std::streamoff>(place.offset)) ||
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        return {};
    }
    return bytes;
}

// What the picture's pixels will take once decoded, as its header gives it; 0 for bytes that are no
// ".pps" file, which the decoder refuses at once.
std::uint64_t DecodedSizeOf(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < kPpsHeaderBytes || !HasPpsMagic(bytes.data(), bytes.size())) {
        return 0;
    }
    return ReadPpsHeader(bytes.data()).decodedSize;
}

} // namespace

ImagePrefetch::ImagePrefetch(unsigned threads) : ImagePrefetch(threads, Budget{}) {}

ImagePrefetch::ImagePrefetch(unsigned threads, Budget budget) : threadCount_(threads), budget_(budget) {}

ImagePrefetch::~ImagePrefetch()
{
    Stop();
}

unsigned ImagePrefetch::DefaultThreadCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : std::min(cores - 1, kMaxThreads);
}

void ImagePrefetch::Add(const std::filesystem::path& packFile, const std::vector<Place>& places)
{
    {
        const std::lock_guard lock(mutex_);
        if (stopping_ || threadCount_ == 0) {
            return;
        }
        packs_.push_back(packFile);
        // A start asks for many small pictures (buttons, bars, digits) and a few large ones: the small
        // come first, so that a large one the start may not show holds up none of them.
        std::vector<Place> bySize = places;
        std::stable_sort(bySize.begin(), bySize.end(),
                         [](const Place& a, const Place& b) { return a.length < b.length; });
        for (const Place& place : bySize) {
            if (jobs_.size() >= budget_.entries) {
                break;
            }
            if (place.length == 0 || place.length > kMaxFileBytes) {
                continue;
            }
            Job& job = jobs_.emplace_back();
            job.pack = packs_.size() - 1;
            job.place = place;
            job.index = byLength_.emplace(place.length, &job);
        }
    }
    changed_.notify_all();
    StartWorkers();
}

void ImagePrefetch::StartWorkers()
{
    while (workers_.size() < threadCount_) {
        {
            const std::lock_guard lock(mutex_);
            ++runningWorkers_;
        }
        try {
            workers_.emplace_back(&ImagePrefetch::WorkerMain, this);
        } catch (const std::system_error&) {
            // The workers there are will do; with none, every picture is decoded where it is asked for.
            const std::lock_guard lock(mutex_);
            --runningWorkers_;
            return;
        }
    }
}

bool ImagePrefetch::Take(const std::uint8_t* bytes, std::uint32_t length, ImageRecord* out, Taken* taken)
{
    if (bytes == nullptr || out == nullptr || taken == nullptr) {
        return false;
    }
    std::unique_lock lock(mutex_);
    Job* job = stopping_ ? nullptr : FindReadJob(bytes, length, lock);
    if (job == nullptr) {
        return false;
    }
    changed_.wait(lock, [job] { return job->state == State::Done; });
    *out = std::move(job->record);
    *taken = std::move(job->result);
    // The record is the caller's now; the file's bytes stay with the job until the end.
    ReleaseDecoded(*job);
    Drop(*job);
    return true;
}

ImagePrefetch::Job* ImagePrefetch::FindReadJob(const std::uint8_t* bytes, std::uint32_t length,
                                               std::unique_lock<std::mutex>& lock)
{
    for (;;) {
        bool reading = false;
        Job* queued = nullptr;
        const auto [first, last] = byLength_.equal_range(length);
        for (auto it = first; it != last; ++it) {
            Job& job = *it->second;
            if (job.state == State::Reading) {
                reading = true;
            } else if (job.state == State::Queued) {
                queued = queued != nullptr ? queued : &job;
            } else if (job.bytes.size() == length && std::memcmp(job.bytes.data(), bytes, length) == 0) {
                return &job;
            }
        }
        if (!reading) {
            // Most likely these very bytes: decoded here now, they need no worker.
            if (queued != nullptr) {
                Drop(*queued);
            }
            return nullptr;
        }
        changed_.wait(lock);
    }
}

void ImagePrefetch::Drop(Job& job)
{
    // Its buffers are freed with the rest at Stop, off the start's path.
    job.state = State::Dropped;
    byLength_.erase(job.index);
}

bool ImagePrefetch::Reserve(Job& job)
{
    job.decodedBytes = DecodedSizeOf(job.bytes);
    const std::uint64_t wanted = job.bytes.size() + job.decodedBytes;
    if (wanted > budget_.bytes - heldBytes_) {
        // Decoded where it is asked for, as every picture is once the prefetch has ended.
        Drop(job);
        job.decodedBytes = 0;
        std::vector<std::uint8_t>().swap(job.bytes);
        return false;
    }
    heldBytes_ += wanted;
    mostHeldBytes_ = std::max(mostHeldBytes_, heldBytes_);
    return true;
}

void ImagePrefetch::ReleaseDecoded(Job& job)
{
    heldBytes_ -= job.decodedBytes;
    job.decodedBytes = 0;
}

void ImagePrefetch::Finish()
{
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        stopping_ = true;
        finishing_ = true;
        finished_ = runningWorkers_ == 0;
    }
    changed_.notify_all();
}

bool ImagePrefetch::Finished() const
{
    const std::lock_guard lock(mutex_);
    return finished_;
}

void ImagePrefetch::FreeJobsLast(std::unique_lock<std::mutex>& lock)
{
    // No Take looks at the jobs once the prefetch is stopping, and no other worker is left.
    std::deque<Job> jobs;
    jobs.swap(jobs_);
    byLength_.clear();
    lock.unlock();
    jobs.clear();
    // The workers' arenas hold the freed pictures among the taken ones, and a thread's arena gives
    // back only its top by itself.
    platform::ReturnFreeHeapPages();
    lock.lock();
    finished_ = true;
}

void ImagePrefetch::Stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
    workers_.clear();
    // The workers are gone: nothing else can reach the jobs now.
    byLength_.clear();
    jobs_.clear();
    packs_.clear();
}

void ImagePrefetch::WaitUntilIdle()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return workers_.empty() || !Busy(); });
}

bool ImagePrefetch::Busy() const
{
    return std::any_of(jobs_.begin(), jobs_.end(), [](const Job& job) {
        return job.state == State::Queued || job.state == State::Reading || job.state == State::Decoding;
    });
}

std::size_t ImagePrefetch::PendingCount() const
{
    const std::lock_guard lock(mutex_);
    return byLength_.size();
}

std::uint64_t ImagePrefetch::HeldBytes() const
{
    const std::lock_guard lock(mutex_);
    return heldBytes_;
}

std::uint64_t ImagePrefetch::MostHeldBytes() const
{
    const std::lock_guard lock(mutex_);
    return mostHeldBytes_;
}

ImagePrefetch::Job* ImagePrefetch::NextJob(std::unique_lock<std::mutex>& lock)
{
    for (;;) {
        if (stopping_) {
            return nullptr;
        }
        while (nextJob_ < jobs_.size() && jobs_[nextJob_].state != State::Queued) {
            ++nextJob_;
        }
        if (nextJob_ < jobs_.size()) {
            Job& job = jobs_[nextJob_++];
            job.state = State::Reading;
            return &job;
        }
        changed_.wait(lock);
    }
}

void ImagePrefetch::WorkerMain()
{
    platform::NameCurrentThread("image prefetch");
    std::ifstream stream;
    std::size_t openPack = SIZE_MAX;
    std::unique_lock lock(mutex_);
    while (Job* job = NextJob(lock)) {
        const bool reopen = job->pack != openPack;
        const std::filesystem::path packFile = reopen ? packs_[job->pack] : std::filesystem::path();
        const Place place = job->place;
        openPack = job->pack;
        lock.unlock();
        if (reopen) {
            stream = std::ifstream(packFile, std::ios::binary);
        }
        std::vector<std::uint8_t> bytes = ReadPlace(stream, place);
        lock.lock();
        job->bytes = std::move(bytes);
        // Bytes that could not be read match nothing: the picture is read and decoded where asked for.
        job->state = job->bytes.empty() ? State::Done : State::Decoding;
        const bool decode = job->state == State::Decoding && Reserve(*job);
        changed_.notify_all();
        if (!decode) {
            continue;
        }
        // Nobody writes the bytes while the job is being decoded; Take only compares them.
        lock.unlock();
        ImageRecord record;
        Taken result;
        result.size = PaintModule::DecodePpsQuietly(job->bytes.data(), place.length, &record, &result.failure);
        lock.lock();
        if (result.size == 0) {
            ReleaseDecoded(*job);
        }
        job->record = std::move(record);
        job->result = std::move(result);
        job->state = State::Done;
        changed_.notify_all();
    }
    if (--runningWorkers_ == 0 && finishing_) {
        FreeJobsLast(lock);
    }
}
