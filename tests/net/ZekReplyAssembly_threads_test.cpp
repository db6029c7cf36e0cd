#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "net/ZekBytes.h"
#include "net/ZekFrame.h"
#include "net/ZekReplyAssembly.h"

namespace {

// The requester re-arms for ever newer serials while the network thread delivers the replies of
// every serial in three chunks. Each completed reply must be whole and of one serial only: a chunk of
// another reply never lands in it, whatever the interleaving.
TEST(ZekReplyAssemblyThreads, CompletedRepliesAreNeverMixed)
{
    constexpr std::int32_t kSerials = 2000;
    ZekReplyAssembly reply;
    std::atomic<std::int32_t> armed{0};
    std::atomic<bool> done{false};
    std::atomic<int> completes{0};
    std::atomic<int> mixed{0};

    std::thread network([&] {
        std::int32_t serial = 1;
        while (serial <= kSerials) {
            // Follow the requester, never running ahead of what is armed.
            if (serial > armed.load()) {
                std::this_thread::yield();
                continue;
            }
            for (std::int32_t chunk = 1; chunk <= 3; ++chunk) {
                ZekChunkHeader h;
                h.kind = kZekChunkReply;
                h.messageSerial = serial;
                h.chunkNumber = chunk;
                h.lastChunk = chunk == 3 ? 1 : 0;
                const std::string piece(8, static_cast<char>('a' + serial % 26));
                CZekBuffer frame;
                if (!ZekBuildFrame(frame, h, reinterpret_cast<const std::uint8_t*>(piece.data()), 8, false)) {
                    ++mixed;
                    continue;
                }
                CZekBuffer completed;
                const auto step = reply.Take(
                    h, [&](CZekBuffer& b) { return ZekAppendChunk(b, frame.Data(), h, 1, 1); }, completed);
                if (step == ZekReplyAssembly::Step::Complete) {
                    ++completes;
                    const std::int32_t s = LoadLe32Signed(completed.Data() + 4);
                    const char expected = static_cast<char>('a' + s % 26);
                    bool whole = completed.Length() == kZekEnvelopeBytes + 3 * 12;
                    for (std::size_t i = 0; whole && i < 3; ++i) {
                        const std::uint8_t* p = completed.Data() + kZekEnvelopeBytes + i * 12 + 4;
                        whole = std::string(reinterpret_cast<const char*>(p), 8) == std::string(8, expected);
                    }
                    if (!whole || s != serial) {
                        ++mixed;
                    }
                }
            }
            ++serial;
        }
        done = true;
    });

    for (std::int32_t s = 1; s <= kSerials && !done; ++s) {
        reply.Arm(s);
        armed = s;
        std::this_thread::yield();
    }
    network.join();
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_GT(completes.load(), 0);
}

} // namespace
