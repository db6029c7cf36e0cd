/*
 * Gives the tests an application whose connection selects from a fixed four-entry key table, and
 * free functions that seat players, connect and build the server's codec for any CGameApp. The
 * TableTestApp methods forward to those functions, so other tests' apps start from the same state.
 * Connecting has a fixed order: proxy settings, codec, push thread, then the connect itself. The
 * two time guards replace the shared FrameworkTimes when built and put their saved copy back when
 * destroyed, so nested guards have to end in reverse order.
 */
#include "tests/framework/core/TableTestApp.h"

#include <gtest/gtest.h>

#include <cstring>

#include "net/ZekStageHeader.h"
#include "tests/support/WaitUntil.h"

const char* TestKeyFile()
{
    return "000102030405060708090a0b0c0d0e0f\n"
           "101112131415161718191a1b1c1d1e1f\n"
           "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf\n"
           "4c4f4242594b45592d746573742d3031\n";
}

TableTestApp::TableTestApp() : CGameApp("mrvt", 21651, 2, 1)
{
    std::string error;
    if (!keys.Parse(TestKeyFile(), error)) {
        ADD_FAILURE() << "the test keys: " << error;
    }
    connection.SetKeyTable(&keys);
    SetGameFrame(&frame);
}

TableTestApp::~TableTestApp()
{
    // Done in the body, while all members still exist: notify and the reply buffers are declared
    // after connection and would be destroyed before it.
    connection.Disconnect();
}

void TableTestApp::SeatPlayers()
{
    SeatTestPlayers(*this);
}

bool TableTestApp::ConnectTo(std::uint16_t port, DWORD pushThread, int* reason)
{
    return ConnectTestApp(*this, connection, port, pushThread, reason);
}

testsupport::ZekCodecSettings TableTestApp::ServerCodec() const
{
    return TestServerCodec(keys);
}

void SeatTestPlayers(CGameApp& app)
{
    app.SetProcessCommandLine("7|127.0.0.1|3|0|0|1001|3|1|0");
    app.ParseCommandLine();
    app.RoomRecord().roomId = 31;
    app.RoomRecord().enterRoomValue = 304;
    GamePlayerRecord own;
    own.userId = 1001;
    own.flags = 0x1;
    own.seat = 1;
    own.table = 3;
    own.silver = 5000;
    std::strcpy(own.name, "own");
    app.SeatRecord(1) = own;
    GamePlayerRecord other;
    other.userId = 1002;
    other.seat = 2;
    other.table = 3;
    std::strcpy(other.name, "other");
    app.SeatRecord(2) = other;
    app.TableRecord().seatedCount = 2;
}

bool ConnectTestApp(CGameApp& app, CGameConnection& connection, std::uint16_t port, DWORD pushThread, int* reason)
{
    connection.LoadProxySettings(app.GetLobbyIniPath());
    if (!connection.SetDefaultCodec()) {
        return false;
    }
    connection.SetCommThreadId(pushThread);
    // Stands in for a null reason, so Connect is handed a valid pointer either way.
    int ignored = 0;
    return connection.Connect("", "127.0.0.1", port, reason != nullptr ? reason : &ignored) != 0;
}

testsupport::ZekCodecSettings TestServerCodec(const ZekKeyTable& keys)
{
    testsupport::ZekCodecSettings codec;
    codec.key = keys.Entry(2);
    codec.cipherFlags = kZekMethodAes;
    return codec;
}

FastFrameworkTimes::FastFrameworkTimes() : saved_(FrameworkTimes::Current())
{
    // Starts from the defaults, not from saved_, so a field not set below does not keep the value
    // in force before.
    FrameworkTimes fast;
    fast.requestMsPerSecond = 20;
    fast.connectFailPauseMs = 1;
    fast.versionFailPauseMs = 1;
    fast.enterFailPauseMs = 1;
    fast.closeTextPauseMs = 1;
    fast.signWaitMs = 20;
    fast.commThreadStopMs = 1000;
    fast.webStatusMs = 20;
    FrameworkTimes::Set(fast);
}

FastFrameworkTimes::~FastFrameworkTimes()
{
    FrameworkTimes::Set(saved_);
}

GenerousRequestTimes::GenerousRequestTimes() : saved_(FrameworkTimes::Current())
{
    // The shortest design wait is 5 s.
    FrameworkTimes times = saved_;
    times.requestMsPerSecond = static_cast<int>(testsupport::kWaitLimit.count() / 5);
    FrameworkTimes::Set(times);
}

GenerousRequestTimes::~GenerousRequestTimes()
{
    FrameworkTimes::Set(saved_);
}
