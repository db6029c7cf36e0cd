#include "net/CZekCodec.h"

#include <cstring>

#include "net/ZekBytes.h"
#include "net/ZekStageHeader.h"

namespace {

void WritePrefix(std::uint8_t* p, std::uint32_t method, std::size_t preStageLength, std::size_t stageLength)
{
    ZekStageHeader header;
    header.method = method;
    header.preStageLength = static_cast<std::uint32_t>(preStageLength);
    header.Write(p);
    StoreLe32(p + kZekStageHeaderBytes, static_cast<std::uint32_t>(stageLength));
}

// Puts a stage's prefix in front of its data, written where it goes (a prefix made aside and
// copied in front costs more than the rest of a short message's framing).
void PrependPrefix(CZekBuffer& buffer, std::uint32_t method, std::size_t preStageLength)
{
    const std::size_t stageLength = buffer.Length();
    WritePrefix(buffer.PrependSpace(kZekStagePrefixBytes), method, preStageLength, stageLength);
}

// Puts the stored form [header {0, n, 0, 0}][u32 n] in front of the data.
void StoreStage(CZekBuffer& buffer)
{
    PrependPrefix(buffer, kZekMethodStored, buffer.Length());
}

// A received stage's header and its data's length. False when the stage is shorter than its prefix,
// or, for a method other than stored, when the length word is negative or disagrees with what follows.
// Only the words the codec uses are read, one by one: the reserved words mean nothing to it.
bool ReadStage(const CZekBuffer& buffer, ZekStageHeader& header, std::size_t& dataLength)
{
    if (buffer.Length() < kZekStagePrefixBytes) {
        return false;
    }
    header = ZekStageHeader{};
    header.method = LoadLe32(buffer.Data());
    header.preStageLength = LoadLe32(buffer.Data() + 4);
    dataLength = buffer.Length() - kZekStagePrefixBytes;
    if (header.method == kZekMethodStored) {
        return true;
    }
    const std::int64_t word = LoadLe32Signed(buffer.Data() + kZekStageHeaderBytes);
    return word >= 0 && static_cast<std::uint64_t>(word) == dataLength;
}

enum class OpenedStage { kBroken, kStored, kCoded };

// Reads a received stage's prefix; a stored stage loses its prefix at once and needs nothing more.
// A coded stage must name exactly the stage's own method: a method word with a direction bit or
// another method's bit in it would make the stage run the other way, or another stage's code.
OpenedStage OpenStage(CZekBuffer& buffer, ZekStageHeader& header, std::size_t& dataLength, std::uint32_t method)
{
    if (!ReadStage(buffer, header, dataLength)) {
        return OpenedStage::kBroken;
    }
    if (header.method == kZekMethodStored) {
        buffer.Consume(kZekStagePrefixBytes);
        return OpenedStage::kStored;
    }
    return header.method == method ? OpenedStage::kCoded : OpenedStage::kBroken;
}

constexpr std::size_t kLongestEncodedInput = 0x7FFFFFFF - 2 * (kZekStagePrefixBytes + 16);

} // namespace

CZekCodec::CZekCodec(const std::uint8_t* key, std::int32_t keyBits, std::uint32_t cipherFlags,
                     std::uint32_t compressFlags)
    : key_(key), keyBits_(keyBits), cipherFlags_(cipherFlags), compressFlags_(compressFlags)
{
}

int CZekCodec::SetParams(const std::uint8_t* key, std::int32_t keyBits, std::uint32_t cipherFlags,
                         std::uint32_t compressFlags)
{
    key_ = key;
    keyBits_ = keyBits;
    cipherFlags_ = cipherFlags;
    compressFlags_ = compressFlags;
    return 1;
}

int CZekCodec::Run(CZekBuffer& buffer, int direction)
{
    if (direction == static_cast<int>(kZekEncode)) {
        // Stage lengths travel as 32-bit words.
        if (buffer.Length() > kLongestEncodedInput) {
            return 0;
        }
        return CompressStage(buffer, direction) && CipherStage(buffer, direction) ? 1 : 0;
    }
    if (direction == static_cast<int>(kZekDecode)) {
        return CipherStage(buffer, direction) && CompressStage(buffer, direction) ? 1 : 0;
    }
    return 0;
}

int CZekCodec::CompressStage(CZekBuffer& buffer, int direction)
{
    if (direction == static_cast<int>(kZekEncode)) {
        std::vector<std::uint8_t> packed;
        if (compressFlags_ == 0 ||
            !compressor_.Transform(buffer.Data(), buffer.Length(), packed, compressFlags_ | kZekEncode)) {
            StoreStage(buffer);
            return 1;
        }
        CZekBuffer out;
        std::uint8_t* p = out.AppendSpace(kZekStagePrefixBytes + packed.size());
        WritePrefix(p, compressFlags_, buffer.Length(), packed.size());
        std::memcpy(p + kZekStagePrefixBytes, packed.data(), packed.size());
        buffer.Swap(out);
        return 1;
    }
    if (direction != static_cast<int>(kZekDecode)) {
        return 0;
    }
    ZekStageHeader header;
    std::size_t dataLength = 0;
    const OpenedStage opened = OpenStage(buffer, header, dataLength, kZekMethodZlib);
    if (opened != OpenedStage::kCoded) {
        return opened == OpenedStage::kStored ? 1 : 0;
    }
    std::vector<std::uint8_t> unpacked;
    if (!compressor_.Transform(buffer.Data() + kZekStagePrefixBytes, dataLength, unpacked,
                               header.method | kZekDecode)) {
        return 0;
    }
    buffer.Truncate(0);
    buffer.Append(unpacked.data(), unpacked.size());
    return 1;
}

int CZekCodec::CipherStage(CZekBuffer& buffer, int direction)
{
    if (direction == static_cast<int>(kZekEncode)) {
        if (cipherFlags_ == 0) {
            StoreStage(buffer);
            return 1;
        }
        // Enciphered in place: the run grows by its final block (the bytes left over, then zeros),
        // then gets its prefix in front.
        const std::size_t plain = buffer.Length();
        const std::size_t length = CZekCipher::OutputLength(plain);
        std::memset(buffer.AppendSpace(length - plain), 0, length - plain);
        if (!cipher_.TransformBlocks(key_, keyBits_, buffer.Data(), length, cipherFlags_ | kZekEncode)) {
            buffer.Truncate(plain);
            return 0;
        }
        PrependPrefix(buffer, cipherFlags_, plain);
        return 1;
    }
    if (direction != static_cast<int>(kZekDecode)) {
        return 0;
    }
    ZekStageHeader header;
    std::size_t dataLength = 0;
    const OpenedStage opened = OpenStage(buffer, header, dataLength, kZekMethodAes);
    if (opened != OpenedStage::kCoded) {
        return opened == OpenedStage::kStored ? 1 : 0;
    }
    if (header.preStageLength > dataLength || dataLength % 16 != 0) {
        return 0;
    }
    if (!cipher_.TransformBlocks(key_, keyBits_, buffer.Data() + kZekStagePrefixBytes, dataLength,
                                 header.method | kZekDecode)) {
        return 0;
    }
    buffer.Consume(kZekStagePrefixBytes);
    buffer.Truncate(header.preStageLength);
    return 1;
}
