// Request -> reply round trips of the socket client over loopback, side by side with a raw TCP
// ping-pong of the same body sizes; the run ends with the ratios of the fastest of five
// repetitions, at 4 KiB and 64 KiB as goal lines (at most 1.5 and 2.5 times the raw ping-pong).
//
// The game server here is as cheap as a server can be: it reads the request's frames and answers
// with reply frames made once in advance (only the message serial is patched), so the measured
// difference is the client's own work: encoding, framing, its network thread and the hand-over.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "GoalLine.h"
#include "net/CZekBuffer.h"
#include "net/CZekCodec.h"
#include "net/CZekSocket.h"
#include "net/ZekBytes.h"
#include "net/ZekFrame.h"
#include "net/ZekMessageCodec.h"
#include "net/ZekStageHeader.h"
#include "platform/TcpSocket.h"

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;
const std::uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const char kGreeting[] = "Tvwzn! Yifjx Onefcj.";

using Bytes = std::vector<std::uint8_t>;

bool ReadExactly(platform::SocketHandle s, platform::SocketPoller& poller, std::uint8_t* out, std::size_t n)
{
    std::size_t got = 0;
    while (got < n) {
        long r = platform::Receive(s, out + got, n - got);
        if (r > 0) {
            got += static_cast<std::size_t>(r);
            continue;
        }
        if (r == 0 || platform::SocketLastError() != platform::WSAEWOULDBLOCK) {
            return false;
        }
        poller.Wait(s, true, false, 5000);
    }
    return true;
}

bool WriteAll(platform::SocketHandle s, platform::SocketPoller& poller, const std::uint8_t* data, std::size_t n)
{
    std::size_t sent = 0;
    while (sent < n) {
        long r = platform::Send(s, data + sent, n - sent);
        if (r > 0) {
            sent += static_cast<std::size_t>(r);
            continue;
        }
        if (r < 0 && platform::SocketLastError() != platform::WSAEWOULDBLOCK) {
            return false;
        }
        poller.Wait(s, false, true, 5000);
    }
    return true;
}

// A listener on a free loopback port whose one connection a server thread serves.
class LoopbackServer {
public:
    template <typename Serve> explicit LoopbackServer(Serve serve)
    {
        listener_ = platform::CreateTcpSocket();
        platform::Ipv4Endpoint at;
        if (!platform::BindSocket(listener_, {kLoopback, 0}) || !platform::ListenSocket(listener_, 4) ||
            !platform::LocalEndpoint(listener_, &at)) {
            throw std::runtime_error("no loopback listener");
        }
        port_ = at.port;
        thread_ = std::thread([this, serve] {
            platform::SocketPoller poller;
            poller.Wait(listener_, true, false, 5000);
            platform::SocketHandle s = platform::AcceptSocket(listener_, nullptr);
            if (s != platform::kInvalidSocket) {
                serve(s, poller);
                platform::CloseSocket(s);
            }
        });
    }
    ~LoopbackServer()
    {
        thread_.join();
        platform::CloseSocket(listener_);
    }
    std::uint16_t Port() const { return port_; }

private:
    platform::SocketHandle listener_ = platform::kInvalidSocket;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// Reply frames for a body of n bytes, encoded with AES on and zlib off, without CRC.
std::vector<Bytes> ReplyFrames(std::size_t n)
{
    ZekMessage reply;
    Bytes body(n, 0x5A);
    reply.SetBody(body.data(), static_cast<std::int32_t>(n));
    CZekBuffer payload;
    std::vector<Bytes> frames;
    if (!EncodeZekPayload(reply, payload, kKey, 128, kZekMethodAes, 0)) {
        return frames;
    }
    std::int32_t chunk = 0;
    for (std::size_t offset = 0; offset < payload.Length(); offset += kZekMaxChunkBytes) {
        std::size_t length = std::min<std::size_t>(kZekMaxChunkBytes, payload.Length() - offset);
        ZekChunkHeader h;
        h.kind = kZekChunkReply;
        h.messageSerial = 1;
        h.chunkNumber = ++chunk;
        h.lastChunk = offset + length >= payload.Length() ? 1 : 0;
        CZekBuffer frame;
        if (!ZekBuildFrame(frame, h, payload.Data() + offset, static_cast<std::int32_t>(length), false)) {
            return {};
        }
        frames.emplace_back(frame.Data(), frame.Data() + frame.Length());
    }
    return frames;
}

// Reads in large blocks and takes frames from the front of what has come, so that the server's
// own reading costs about what the raw ping-pong's does.
class FrameReader {
public:
    FrameReader(platform::SocketHandle s, platform::SocketPoller& poller) : s_(s), poller_(poller) {}

    // The next n bytes, read into the buffer as needed; null when the stream ended.
    const std::uint8_t* Take(std::size_t n)
    {
        while (end_ - start_ < n) {
            if (start_ > 0) {
                std::copy(buffer_.begin() + static_cast<long>(start_), buffer_.begin() + static_cast<long>(end_),
                          buffer_.begin());
                end_ -= start_;
                start_ = 0;
            }
            if (buffer_.size() < n + kBlock) {
                buffer_.resize(n + kBlock);
            }
            long r = platform::Receive(s_, buffer_.data() + end_, buffer_.size() - end_);
            if (r > 0) {
                end_ += static_cast<std::size_t>(r);
                continue;
            }
            if (r == 0 || platform::SocketLastError() != platform::WSAEWOULDBLOCK) {
                return nullptr;
            }
            poller_.Wait(s_, true, false, 5000);
        }
        const std::uint8_t* p = buffer_.data() + start_;
        start_ += n;
        return p;
    }

private:
    static constexpr std::size_t kBlock = 256 * 1024;
    platform::SocketHandle s_;
    platform::SocketPoller& poller_;
    Bytes buffer_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

void ServeZek(platform::SocketHandle s, platform::SocketPoller& poller, std::size_t bodyBytes)
{
    // The reply's frames one behind the other, written with one call; only their serials change.
    Bytes all;
    std::vector<std::size_t> serialAt;
    for (const Bytes& f : ReplyFrames(bodyBytes)) {
        serialAt.push_back(all.size() + 4 + 24);
        all.insert(all.end(), f.begin(), f.end());
    }
    FrameReader reader(s, poller);
    const std::uint8_t* head = reader.Take(4);
    if (head == nullptr || reader.Take(LoadLe32(head)) == nullptr) {
        return; // the greeting block
    }
    while (true) {
        // One request: frames up to the one with the last-chunk flag.
        std::int32_t serial = 0;
        bool last = false;
        while (!last) {
            const std::uint8_t* n = reader.Take(4);
            if (n == nullptr) {
                return;
            }
            const std::uint32_t length = LoadLe32(n);
            const std::uint8_t* frame = length >= 56 && length < (1u << 20) ? reader.Take(length) : nullptr;
            if (frame == nullptr) {
                return;
            }
            serial = LoadLe32Signed(frame + 24);
            last = LoadLe32(frame + 32) == 1;
        }
        for (std::size_t at : serialAt) {
            StoreLe32(all.data() + at, serial);
        }
        if (!WriteAll(s, poller, all.data(), all.size())) {
            return;
        }
    }
}

void BM_ZekRoundTrip(benchmark::State& state)
{
    const std::size_t bytes = static_cast<std::size_t>(state.range(0));
    LoopbackServer server([bytes](platform::SocketHandle s, platform::SocketPoller& p) { ServeZek(s, p, bytes); });
    CZekSocket socket(kKey, 128, kZekMethodAes, 0, 1, kZekMaxChunkBytes);
    if (!socket.Connect("127.0.0.1", server.Port(), 5, 0, 0, 0, kGreeting, 21, 1000, 0)) {
        state.SkipWithError("cannot connect");
        return;
    }
    Bytes body(bytes, 0xA5);
    ZekEnvelope envelope;
    envelope.replyExpected = 1;
    ZekMessage request;
    request.header.id = 1;
    request.SetBody(body.data(), static_cast<std::int32_t>(bytes));
    for (auto _ : state) {
        ZekMessage reply;
        int timedOut = 0;
        if (!socket.SendRequest(envelope, request, &reply, &timedOut, 5000, 0, 0, 1, nullptr, 0) ||
            static_cast<std::size_t>(reply.bodyLength) != bytes) {
            state.SkipWithError("no reply");
            break;
        }
    }
    socket.Close();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes * 2));
}

void BM_RawTcpPingPong(benchmark::State& state)
{
    const std::size_t bytes = static_cast<std::size_t>(state.range(0));
    LoopbackServer server([bytes](platform::SocketHandle s, platform::SocketPoller& p) {
        Bytes buffer(bytes);
        while (ReadExactly(s, p, buffer.data(), bytes) && WriteAll(s, p, buffer.data(), bytes)) {
        }
    });
    platform::SocketHandle s = platform::CreateTcpSocket();
    if (platform::ConnectWithTimeout(s, {kLoopback, server.Port()}, 5000) != 0) {
        state.SkipWithError("cannot connect");
        platform::CloseSocket(s);
        return;
    }
    platform::SocketPoller poller;
    Bytes out(bytes, 0xA5);
    Bytes in(bytes);
    for (auto _ : state) {
        if (!WriteAll(s, poller, out.data(), bytes) || !ReadExactly(s, poller, in.data(), bytes)) {
            state.SkipWithError("ping-pong broke");
            break;
        }
    }
    platform::CloseSocket(s);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes * 2));
}

BENCHMARK(BM_ZekRoundTrip)->Arg(64)->Arg(4096)->Arg(65536)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_RawTcpPingPong)->Arg(64)->Arg(4096)->Arg(65536)->Repetitions(5)->UseRealTime();

// Keeps each benchmark's fastest repetition so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                auto& kept = fastest_[run.run_name.function_name];
                const auto at = kept.find(run.run_name.args);
                if (at == kept.end() || run.GetAdjustedRealTime() < at->second) {
                    kept[run.run_name.args] = run.GetAdjustedRealTime();
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios()
    {
        for (const auto& [args, zek] : fastest_["BM_ZekRoundTrip"]) {
            auto raw = fastest_["BM_RawTcpPingPong"].find(args);
            if (raw == fastest_["BM_RawTcpPingPong"].end() || raw->second <= 0) {
                continue;
            }
            std::printf("round trip %s bytes: request/reply %.1f us, raw TCP %.1f us, ratio %.2f\n", args.c_str(),
                        zek / 1000.0, raw->second / 1000.0, zek / raw->second);
        }
        struct Goal {
            const char* args;
            const char* name;
            double target;
        };
        for (const Goal& g : {Goal{"4096", "request_round_trip_vs_raw_tcp_4KiB", 1.5},
                              Goal{"65536", "request_round_trip_vs_raw_tcp_64KiB", 2.5}}) {
            const auto zek = fastest_["BM_ZekRoundTrip"].find(g.args);
            const auto raw = fastest_["BM_RawTcpPingPong"].find(g.args);
            const bool ran = zek != fastest_["BM_ZekRoundTrip"].end() && raw != fastest_["BM_RawTcpPingPong"].end();
            bench::PrintGoal({g.name, bench::Comparison::kAtMost, g.target},
                             ran ? bench::Ratio(zek->second, raw->second) : std::nullopt);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> fastest_;
};

} // namespace

int main(int argc, char** argv)
{
    // The repetitions of ours and of the anchors take turns in a random order, so that a machine
    // whose load changes during the run moves both alike.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
