// Codec and CRC throughput against the libraries alone, side by side in one run. The codec with AES
// on and zlib off (a codec made per message, as the socket makes it) should keep at least 50%, 80%
// and 90% of OpenSSL's AES-128-ECB throughput at 64 B, 4 KiB and 64 KiB (both measured encoding and
// decoding the same payload); the frame CRC should match zlib's. After the runs the ratios are
// printed, the codec's as goal lines.
//
// At 64 B the codec sits near its floor: the format makes it turn six blocks each way where the
// anchor turns four (the stored stage's 20-byte prefix goes under the cipher, and a final block
// follows), and OpenSSL's cost per call, not per block, dominates such short runs. A profile of the
// 64 B round trip puts about half the codec's time in OpenSSL and the rest, spread over a dozen
// small functions, in the framing: two stage prefixes written and two read and checked, the key's
// kept cipher context looked up once per direction. The goal is met in some quiet runs and missed
// by a few points in others.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "GoalLine.h"
#include "net/CZekCodec.h"
#include "net/ZekCrc32.h"
#include "net/ZekStageHeader.h"

namespace {

const std::uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

std::vector<std::uint8_t> Payload(std::size_t n)
{
    std::vector<std::uint8_t> p(n);
    for (std::size_t i = 0; i < n; ++i) {
        p[i] = static_cast<std::uint8_t>(i * 131 + 7);
    }
    return p;
}

// Encodes and decodes again, so the buffer holds the payload at the start of every round and the
// loop measures the codec alone.
void BM_CodecRoundTrip(benchmark::State& state)
{
    const auto payload = Payload(static_cast<std::size_t>(state.range(0)));
    CZekBuffer buffer;
    buffer.Append(payload.data(), payload.size());
    for (auto _ : state) {
        CZekCodec codec(kKey, 128, kZekMethodAes, 0);
        benchmark::DoNotOptimize(codec.Run(buffer, kZekEncode));
        benchmark::DoNotOptimize(codec.Run(buffer, kZekDecode));
        benchmark::DoNotOptimize(buffer.Data());
    }
    if (buffer.Length() != payload.size()) {
        state.SkipWithError("the round trip changed the payload");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// OpenSSL alone: contexts made once, the payload (rounded up to whole blocks) enciphered and
// deciphered in place.
void BM_EvpAes128Ecb(benchmark::State& state)
{
    auto data = Payload(static_cast<std::size_t>(state.range(0) + 15) / 16 * 16);
    EVP_CIPHER_CTX* encrypt = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* decrypt = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(encrypt, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
    EVP_DecryptInit_ex(decrypt, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
    EVP_CIPHER_CTX_set_padding(encrypt, 0);
    EVP_CIPHER_CTX_set_padding(decrypt, 0);
    const int length = static_cast<int>(data.size());
    for (auto _ : state) {
        int written = 0;
        EVP_EncryptUpdate(encrypt, data.data(), &written, data.data(), length);
        EVP_DecryptUpdate(decrypt, data.data(), &written, data.data(), length);
        benchmark::DoNotOptimize(data.data());
    }
    EVP_CIPHER_CTX_free(encrypt);
    EVP_CIPHER_CTX_free(decrypt);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

constexpr std::size_t kLargestFrame = 4060;

void BM_FrameCrcOurs(benchmark::State& state)
{
    const auto frame = Payload(kLargestFrame);
    std::uint32_t table[256];
    ZekCrc32Table(table);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZekCrc32(table, frame.data(), frame.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}

void BM_FrameCrcZlib(benchmark::State& state)
{
    const auto frame = Payload(kLargestFrame);
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc32(0, frame.data(), static_cast<uInt>(frame.size())));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}

BENCHMARK(BM_CodecRoundTrip)->Arg(64)->Arg(4096)->Arg(65536)->Repetitions(5);
BENCHMARK(BM_EvpAes128Ecb)->Arg(64)->Arg(4096)->Arg(65536)->Repetitions(5);
BENCHMARK(BM_FrameCrcOurs)->Repetitions(5);
BENCHMARK(BM_FrameCrcZlib)->Repetitions(5);

// Keeps each benchmark's fastest repetition so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                std::string name = run.run_name.function_name;
                if (!run.run_name.args.empty()) {
                    name += "/" + run.run_name.args;
                }
                const auto at = times_.find(name);
                if (at == times_.end() || run.GetAdjustedRealTime() < at->second) {
                    times_[name] = run.GetAdjustedRealTime();
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const
    {
        Print("frame CRC-32 of 4060 bytes vs zlib crc32", Percent("BM_FrameCrcOurs", "BM_FrameCrcZlib"));
        struct Goal {
            const char* size;
            const char* name;
            double target;
        };
        for (const Goal& g :
             {Goal{"64", "codec_aes_vs_evp_aes128_ecb_64B", 50}, Goal{"4096", "codec_aes_vs_evp_aes128_ecb_4KiB", 80},
              Goal{"65536", "codec_aes_vs_evp_aes128_ecb_64KiB", 90}}) {
            const double percent =
                Percent(std::string("BM_CodecRoundTrip/") + g.size, std::string("BM_EvpAes128Ecb/") + g.size);
            bench::PrintGoal({g.name, bench::Comparison::kAtLeast, g.target, "%", 1, 0},
                             percent < 0 ? std::nullopt : std::optional<double>(percent));
        }
    }

private:
    // Our throughput as a percentage of the reference's; -1 when either did not run.
    double Percent(const std::string& ours, const std::string& reference) const
    {
        const auto a = times_.find(ours);
        const auto b = times_.find(reference);
        if (a == times_.end() || b == times_.end() || a->second <= 0) {
            return -1;
        }
        return 100.0 * b->second / a->second;
    }
    static void Print(const char* label, double percent)
    {
        if (percent >= 0) {
            std::printf("%-48s %6.1f%% of the library's throughput\n", label, percent);
        }
    }

    std::map<std::string, double> times_;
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
