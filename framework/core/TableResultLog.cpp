/*
 * Converts the table's result logs and the one-seat result between structs and their byte layout.
 * Each record type has one field table that its Read and Write both walk; these trust the caller
 * to supply kBytes bytes. TableResultLog works on top of them: ToBlock places the header and the
 * entries in a new block, and FromBlock checks a block's length and count before it reads the
 * entries back.
 */
#include "framework/core/TableResultLog.h"

#include <utility>

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

constexpr auto kHeaderFields =
    std::make_tuple(At(&TableLogHeader::count, 0), At(&TableLogHeader::roomId, 4), At(&TableLogHeader::value, 8),
                    At(&TableLogHeader::unused12, 12), At(&TableLogHeader::flags, 16),
                    At(&TableLogHeader::unused20, 20), At(&TableLogHeader::creationTick, 24));
// The sizes must add up to 28, so the unused spans are listed too and survive a read followed by a
// write.
static_assert(FieldBytes<TableLogHeader>(kHeaderFields) == TableLogHeader::kBytes);

constexpr auto kEntryFields = std::make_tuple(
    At(&TableLogEntry::userId, 0), At(&TableLogEntry::roomId, 4), At(&TableLogEntry::tableNumber, 8),
    At(&TableLogEntry::seat, 12), At(&TableLogEntry::value, 16), At(&TableLogEntry::baseScore, 20),
    At(&TableLogEntry::baseSilver, 24), At(&TableLogEntry::scoreBefore, 28), At(&TableLogEntry::silverBefore, 32),
    At(&TableLogEntry::playMinutes, 36), At(&TableLogEntry::playSeconds, 40), At(&TableLogEntry::one, 44),
    At(&TableLogEntry::zero, 48), At(&TableLogEntry::win, 52), At(&TableLogEntry::loss, 56),
    At(&TableLogEntry::draw, 60), At(&TableLogEntry::scoreChange, 64), At(&TableLogEntry::silverChange, 68),
    At(&TableLogEntry::newLevel, 72), At(&TableLogEntry::levelTitle, 76), At(&TableLogEntry::fee, 92),
    At(&TableLogEntry::unused96, 96));
// 19 integers (76 bytes), the 16-byte title, the fee and 20 unused bytes make 116. The sum proves
// the sizes only; a wrong offset in the table would still build.
static_assert(FieldBytes<TableLogEntry>(kEntryFields) == TableLogEntry::kBytes);

constexpr auto kOneSeatFields = std::make_tuple(
    At(&OneSeatResult::userId, 0), At(&OneSeatResult::seat, 4), At(&OneSeatResult::bout, 8),
    At(&OneSeatResult::points, 12), At(&OneSeatResult::baseScore, 16), At(&OneSeatResult::baseSilver, 20),
    At(&OneSeatResult::scoreBefore, 24), At(&OneSeatResult::silverBefore, 28), At(&OneSeatResult::scoreChange, 32),
    At(&OneSeatResult::silverChange, 36), At(&OneSeatResult::fee, 40), At(&OneSeatResult::newLevel, 44),
    At(&OneSeatResult::levelTitle, 48));
static_assert(FieldBytes<OneSeatResult>(kOneSeatFields) == OneSeatResult::kBytes);

} // namespace

TableLogHeader TableLogHeader::Read(const std::uint8_t* p)
{
    TableLogHeader h;
    ReadFields(h, p, kHeaderFields);
    return h;
}

void TableLogHeader::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kHeaderFields);
}

TableLogEntry TableLogEntry::Read(const std::uint8_t* p)
{
    TableLogEntry e;
    ReadFields(e, p, kEntryFields);
    return e;
}

void TableLogEntry::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kEntryFields);
}

OneSeatResult OneSeatResult::Read(const std::uint8_t* p)
{
    OneSeatResult r;
    ReadFields(r, p, kOneSeatFields);
    return r;
}

void OneSeatResult::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kOneSeatFields);
}

std::string OneSeatResult::LevelTitle() const
{
    // Stops at the first zero or after 16 bytes, so a title that fills its field is read whole.
    return FieldText(levelTitle);
}

std::vector<std::uint8_t> TableResultLog::ToBlock() const
{
    // Zero-filled, so the 8 bytes between the header's end at 28 and the first entry at 36 go out
    // as zeros.
    std::vector<std::uint8_t> block(kEntriesOffset + TableLogEntry::kBytes * entries.size(), 0);
    // header.count is written as it stands, not taken from entries.size(). FromBlock goes by that
    // count, so the two must agree before this call.
    header.Write(block.data());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].Write(block.data() + kEntriesOffset + TableLogEntry::kBytes * i);
    }
    return block;
}

bool TableResultLog::FromBlock(std::span<const std::uint8_t> block, TableResultLog& out, std::string* why)
{
    const auto refuse = [why](const char* reason) {
        if (why != nullptr) {
            *why = reason;
        }
        return false;
    };
    // Asks for 36 bytes, not just the header's 28: even a log without entries includes the gap.
    if (block.size() < kEntriesOffset) {
        return refuse("result log shorter than its header");
    }
    const TableLogHeader header = TableLogHeader::Read(block.data());
    // Checked before the count is used in the size below, where a negative one would turn into a
    // huge unsigned number.
    if (header.count < 0 || header.count > kMaxEntries) {
        return refuse("result log count out of range");
    }
    // Two entries need 36 + 2 x 116 = 268 bytes. A longer block is accepted and its extra bytes
    // are ignored.
    const std::uint64_t needed =
        kEntriesOffset + static_cast<std::uint64_t>(TableLogEntry::kBytes) * static_cast<std::uint64_t>(header.count);
    if (block.size() < needed) {
        return refuse("result log shorter than its entries");
    }
    // Filled apart from out, which is replaced only on success; a refusal leaves it unchanged.
    TableResultLog log;
    log.header = header;
    for (std::int32_t i = 0; i < header.count; ++i) {
        log.entries.push_back(TableLogEntry::Read(block.data() + kEntriesOffset + TableLogEntry::kBytes * i));
    }
    out = std::move(log);
    return true;
}
