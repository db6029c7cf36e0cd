// An application for the connection, notification and relay tests: it embeds a connection, a
// dispatcher and the game's two reply buffers, keeps the key table the connection selects from, and
// talks to a FakeGameFrame. ConnectTo runs the connect sequence against a loopback table server.
// Test thread.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/CGameNotify.h"
#include "framework/core/FrameworkTimes.h"
#include "net/ZekKeyTable.h"
#include "tests/framework/core/FakeGameFrame.h"
#include "tests/support/TableTestServer.h"

// The connection with the table view's idle-kick stop counted.
class TestConnection : public CGameConnection {
public:
    using CGameConnection::CGameConnection;
    using CGameConnection::RecordRoundTrip;
    int idleKickStops = 0;

protected:
    void StopViewIdleKick() override { ++idleKickStops; }
};

class TableTestApp : public CGameApp {
public:
    TableTestApp();
    ~TableTestApp() override;

    int GetSeatCount() override { return 5; }
    CGameConnection* GetConnection() override { return &connection; }
    CGameNotify* GetNotify() override { return notify.get(); }
    std::span<std::uint8_t> GetEnterReplyBuffer() override { return enterReply; }
    std::span<std::uint8_t> GetTableRecord() override { return tableRecord; }
    void ShowTextAndClose(const std::string& text) override { closedWith = text; }

    // Seats the own player (user 1001 at table 3, seat 1) and a second one (user 1002, seat 2).
    void SeatPlayers();
    // Proxy settings from the lobby's ini (whatever is there), the default codec, the thread for
    // pushes, then the connect; true when connected.
    bool ConnectTo(std::uint16_t port, DWORD pushThread, int* reason = nullptr);

    // The server's codec for this app's key.
    testsupport::ZekCodecSettings ServerCodec() const;

    ZekKeyTable keys;
    FakeGameFrame frame;
    TestConnection connection{*this};
    std::unique_ptr<CGameNotify> notify = std::make_unique<CGameNotify>(*this);
    std::array<std::uint8_t, 512> enterReply{};
    std::array<std::uint8_t, 256> tableRecord{};
    std::string closedWith;
};

// The pieces of the test app that other tests' apps share.
// The test keys as a key file holds them: entries 0-2 the server's (the connection uses entry 2),
// entry 3 the lobby key.
const char* TestKeyFile();
// Seats the own player (user 1001 at table 3, seat 1, silver 5000, flag 0x1) and a second one (user
// 1002, seat 2) in room 31.
void SeatTestPlayers(CGameApp& app);
// Proxy settings from the lobby's ini, the default codec, the thread for pushes, then the connect.
bool ConnectTestApp(CGameApp& app, CGameConnection& connection, std::uint16_t port, DWORD pushThread, int* reason);
// The server's codec for the test keys.
testsupport::ZekCodecSettings TestServerCodec(const ZekKeyTable& keys);

// Request waits of 20 ms per design second while it lives.
class FastFrameworkTimes {
public:
    FastFrameworkTimes();
    ~FastFrameworkTimes();

private:
    FrameworkTimes saved_;
};

// Request waits longer than a test's own wait limit while it lives, the other times unchanged: for
// tests on the real clock that are not about a request's time-out. A busy machine can hold a reply
// back for seconds, and a reply that comes after its request gave up is an error status of the
// connection.
class GenerousRequestTimes {
public:
    GenerousRequestTimes();
    ~GenerousRequestTimes();

private:
    FrameworkTimes saved_;
};
