// A table server run in the test's process on a thread of its own, with a log the test can read
// and wait on, and the test key. The test installs a manual clock first when it wants the table's
// deadlines and robot delays under its control. Test thread (the server runs on its own).
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/tableserver/ServerLog.h"
#include "tools/tableserver/TableServer.h"

class TableServerHarness {
public:
    // The server key of the tests.
    static const std::array<std::uint8_t, 16> kKey;

    explicit TableServerHarness(const TableServerSettings& settings);
    ~TableServerHarness(); // stops and joins

    std::uint16_t Port() const { return port_; }
    // Stops the server and waits for it; its status.
    int Stop();
    // Waits for the server to end by itself (after its rounds); false when it did not in time.
    bool WaitEnd(int timeoutMs = 60000);
    int Status() const { return status_; }

    std::vector<std::string> Lines() const;
    // Lines containing text.
    std::size_t Count(const std::string& text) const;
    // Waits until count lines contain text; false after timeoutMs (real time).
    bool WaitFor(const std::string& text, std::size_t count = 1, int timeoutMs = 60000) const;
    // The thread that logged the first line containing text; a default id when none did.
    std::thread::id ThreadOf(const std::string& text) const;
    // The whole log, for a failure message.
    std::string Dump() const;
    // Drops the lines logged so far (a long run keeps only what its failure message needs).
    void ForgetLines();
    // Only after Stop or WaitEnd: the server's table.
    const TableGame& Game() const { return server_->Game(); }
    // While it runs: the server's passes that did not wait.
    std::uint64_t ImmediatePasses() const { return server_->ImmediatePasses(); }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::vector<std::thread::id> lineThreads_; // who logged each line
    bool ended_ = false;
    int status_ = -1;
    ServerLog log_;
    std::unique_ptr<TableServer> server_;
    std::uint16_t port_ = 0;
    std::thread thread_;
};
