/*
 * Runs a table server on its own thread inside the test process and collects its log for the test
 * thread to search, count and wait on. The constructor listens first and starts the thread only
 * when that worked, so the port is known before a client connects. One mutex guards the lines,
 * their thread ids and the end flag; one condition variable is notified at each new line and at
 * the end of the run.
 */
#include "tests/tools/TableServerHarness.h"

#include <gtest/gtest.h>

const std::array<std::uint8_t, 16> TableServerHarness::kKey = {0xa0, 0xa1, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
                                                               0xa8, 0xa9, 0xaa, 0xab, 0xac, 0xad, 0xae, 0xaf};

TableServerHarness::TableServerHarness(const TableServerSettings& settings)
    : log_([this](const std::string& line) {
          // Both vectors grow under one lock, so index i names the same line in each; ThreadOf
          // relies on that.
          std::lock_guard guard(mutex_);
          lines_.push_back(line);
          lineThreads_.push_back(std::this_thread::get_id());
          changed_.notify_all();
      })
{
    server_ = std::make_unique<TableServer>(settings, std::span<const std::uint8_t, 16>(kKey), log_);
    std::string error;
    // On failure no thread starts: Port() stays 0 and Stop() returns the initial -1.
    if (!server_->Listen(&error)) {
        ADD_FAILURE() << "the table server does not listen: " << error;
        return;
    }
    port_ = server_->Port();
    thread_ = std::thread([this] {
        const int status = server_->Run();
        std::lock_guard guard(mutex_);
        status_ = status;
        ended_ = true;
        changed_.notify_all();
    });
}

TableServerHarness::~TableServerHarness()
{
    Stop();
}

int TableServerHarness::Stop()
{
    // Not joinable after an earlier Stop, a successful WaitEnd or a failed Listen, so the
    // destructor can call this again.
    if (thread_.joinable()) {
        server_->Stop();
        thread_.join();
    }
    return status_;
}

bool TableServerHarness::WaitEnd(int timeoutMs)
{
    std::unique_lock guard(mutex_);
    // Log lines wake this wait too; only ended_ finishes it early, also when it was set before the
    // call.
    if (!changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return ended_; })) {
        return false;
    }
    guard.unlock();
    thread_.join();
    return true;
}

std::vector<std::string> TableServerHarness::Lines() const
{
    std::lock_guard guard(mutex_);
    return lines_;
}

std::size_t TableServerHarness::Count(const std::string& text) const
{
    std::lock_guard guard(mutex_);
    return static_cast<std::size_t>(std::count_if(
        lines_.begin(), lines_.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

bool TableServerHarness::WaitFor(const std::string& text, std::size_t count, int timeoutMs) const
{
    std::unique_lock guard(mutex_);
    // Lines logged before the call count as well, so waiting for a second occurrence needs count
    // 2.
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
                   return line.find(text) != std::string::npos;
               })) >= count;
    });
}

std::thread::id TableServerHarness::ThreadOf(const std::string& text) const
{
    std::lock_guard guard(mutex_);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].find(text) != std::string::npos) {
            return lineThreads_[i];
        }
    }
    return {};
}

std::string TableServerHarness::Dump() const
{
    std::lock_guard guard(mutex_);
    std::string text;
    for (const std::string& line : lines_) {
        text += line + "\n";
    }
    return text;
}

void TableServerHarness::ForgetLines()
{
    std::lock_guard guard(mutex_);
    lines_.clear();
    lineThreads_.clear();
}
