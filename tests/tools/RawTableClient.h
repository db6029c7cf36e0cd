// A client of the table server that writes its frames and bodies by hand (through the test
// server's frame builder, whose framing is the same both ways), so that a test can send the server
// what no real client would: damaged frames, short or hostile bodies, floods. It reads what the
// server sends, replies and pushes alike, and keeps the pushes it passes over while it waits for
// something else. Test thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/LoopbackStream.h"
#include "tests/support/ZekTestServer.h"

class RawTableClient {
public:
    static constexpr std::int32_t kRoom = 1;
    static constexpr std::int32_t kTable = 0;

    explicit RawTableClient(std::uint16_t port);
    // The same from another loopback address of this machine (127.x.y.z, host order).
    RawTableClient(std::uint16_t port, std::uint32_t fromAddress);
    ~RawTableClient();

    bool Connected() const { return stream_ != nullptr; }
    // The greeting block as the client sends it.
    bool Greet();
    bool WriteRaw(const testsupport::Bytes& bytes);
    // A request with the id and body, enciphered with the test key; its serial, or 0 when the write
    // failed.
    std::int32_t Send(std::int32_t id, const testsupport::Bytes& body, bool wait = true);
    // The same frames with a codec of other settings (for a request that is not enciphered).
    std::int32_t SendWithCodec(std::int32_t id, const testsupport::Bytes& body,
                               const testsupport::ZekCodecSettings& codec);
    // The frames of a request, for a test to damage before it writes them.
    std::vector<testsupport::Bytes> Frames(std::int32_t id, const testsupport::Bytes& body, std::int32_t* serial);

    // The next message (a reply or a push); false when none came in time or the stream ended.
    bool Next(testsupport::ZekReceived* out, int timeoutMs = testsupport::kSafetyMs);
    // The reply to serial; pushes read on the way are kept.
    bool WaitReply(std::int32_t serial, testsupport::ZekReceived* out, int timeoutMs = testsupport::kSafetyMs);
    // The next push with the id (kept ones first); other pushes read on the way are kept.
    bool WaitPush(std::int32_t id, testsupport::ZekReceived* out, int timeoutMs = testsupport::kSafetyMs);
    // True when the server ends the connection within timeoutMs.
    bool WaitClosed(int timeoutMs = testsupport::kSafetyMs);
    // Two round trips of the version request: every push the server made before it handled the
    // second one has arrived and is kept.
    bool Sync();
    // The kept pushes in their order, taken.
    std::deque<testsupport::ZekReceived> TakeKept();
    // Forgets the kept pushes.
    void DropKept() { kept_.clear(); }
    std::size_t Kept(std::int32_t id) const;

    // Greets, asks for the version and enters the chair as the user: the enter reply's result code
    // and body, or result 0 when no reply came.
    std::int32_t Enter(std::int32_t userId, int chair, testsupport::Bytes* body = nullptr);
    void Close();

    static testsupport::ZekCodecSettings Codec();

private:
    std::unique_ptr<testsupport::LoopbackStream> stream_;
    std::unique_ptr<testsupport::ZekServerSession> session_;
    std::int32_t serial_ = 0;
    std::deque<testsupport::ZekReceived> kept_;
};

// Bodies of the requests, as the client's records have them.
namespace rawbodies {
testsupport::Bytes EnterRecord(std::int32_t userId, int chair, std::int32_t room = RawTableClient::kRoom,
                               std::int32_t table = RawTableClient::kTable, std::int32_t lookOn = 0);
// The seat head and zeros to length.
testsupport::Bytes SeatHead(std::int32_t userId, int chair, std::size_t length = 32);
// {user, room, table, chair} for 19840341 and 19840344.
testsupport::Bytes GameCode(std::int32_t userId, int chair);
testsupport::Bytes Relay(std::int32_t userId, std::int32_t code, const testsupport::Bytes& payload);
testsupport::Bytes Throw(std::int32_t userId, int chair, const std::vector<std::int32_t>& ids);
testsupport::Bytes Pass(std::int32_t userId, int chair);
testsupport::Bytes Chat(std::int32_t userId, int chair, const std::string& text);
testsupport::Bytes Leave(std::int32_t userId, int chair);
// A request to quit the running round (201212) with its reason, as the client's quit box sends it.
testsupport::Bytes QuitRequest(std::int32_t userId, int chair, const std::string& reason);
// An answer (201213) to the asking user's request.
testsupport::Bytes QuitAnswer(std::int32_t userId, int chair, std::int32_t askingUserId, bool agree);
// The safe box's balance query (200040) and password check (200043): the user and zeros.
testsupport::Bytes SafeBoxRequest(std::int32_t userId);
// A silver transfer (200041 kind 2 to the table, 200042 kind 1 to the safe box) as the client fills it.
testsupport::Bytes SilverTransfer(std::int32_t userId, int chair, std::int32_t amount, std::int32_t kind);
} // namespace rawbodies
