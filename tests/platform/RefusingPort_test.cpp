// The port the tests use where nobody may listen: while it is held, no other socket binds it, the
// platform's own listeners (which ask for address reuse) included, and every connect to it is
// refused. A listener merely closed again leaves its port to the next socket that asks: a test
// meant to be refused there reached another test's server and held it up.
#include <gtest/gtest.h>

#include "platform/TcpSocket.h"
#include "tests/support/LoopbackStream.h"

namespace {

using testsupport::LoopbackStream;
using testsupport::RefusingPort;

constexpr std::uint32_t kLoopback = 0x7F000001;

bool Binds(std::uint16_t port)
{
    const platform::SocketHandle socket = platform::CreateTcpSocket();
    const bool bound = platform::BindSocket(socket, {kLoopback, port}) && platform::ListenSocket(socket, 1);
    platform::CloseSocket(socket);
    return bound;
}

TEST(RefusingPort, NoOtherSocketTakesThePortAndEveryConnectIsRefused)
{
    const RefusingPort held;
    ASSERT_NE(held.Port(), 0);
    EXPECT_FALSE(Binds(held.Port())) << "another listener took the held port";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(LoopbackStream::Connect(held.Port()), nullptr) << "connect " << i;
    }
}

} // namespace
