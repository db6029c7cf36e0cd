/*
 * Builds small packs in memory and checks that the reader gives back what the builder wrote, and
 * that it refuses counts, offsets and lengths that do not fit the pack. The parameterised tests
 * take the same bytes through a file and through a memory block, since both readers must behave
 * alike. Damaged packs are made by overwriting single fields of a good one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/MemoryPackFile.h"
#include "engine/core/PackBuilder.h"
#include "engine/core/PackFile.h"
#include "engine/core/ResourceCategories.h"
#include "platform/ByteOrder.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/TestFiles.h"

namespace {

using testsupport::WriteTestFile;

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The data lengths are 5, 6 and 6 bytes; the offsets and sizes expected below depend on them.
Bytes ThreeEntryPack()
{
    PackBuilder builder;
    EXPECT_TRUE(builder.Add("a.imge", TypeHash(".png"), Text("PNG-A")));
    EXPECT_TRUE(builder.Add("b.sound", TypeHash(".wav"), Text("RIFF-b")));
    EXPECT_TRUE(builder.Add("c.imge", TypeHash(".pps"), Text("pps-c!")));
    return *builder.Build();
}

// Pack fields are little-endian, so the value is stored that way whatever the host's byte order.
void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    platform::StoreLe32(b.data() + at, v);
}

// The same checks run over a pack read from a file and one read from memory.
class PackKinds : public ::testing::TestWithParam<bool> {
protected:
    // The memory reader gets only a pointer and a size, so the bytes are kept in block_ for as
    // long as the pack is used. A second call overwrites them, so only one pack may be open at a
    // time.
    std::unique_ptr<PackFile> Open(const Bytes& bytes)
    {
        if (GetParam()) {
            block_ = bytes;
            return std::make_unique<MemoryPackFile>(block_.data(), block_.size());
        }
        const std::filesystem::path path = folder_.Path() / "pack.qvr";
        WriteTestFile(path, bytes);
        return std::make_unique<PackFile>(folder_.SystemFolder() + "pack.qvr");
    }

    TempProgramFolder folder_;
    Bytes block_;
};

TEST_P(PackKinds, LayoutAndReads)
{
    const Bytes bytes = ThreeEntryPack();
    // A 176-byte header, three 32-byte table entries and 17 bytes of data make 289.
    ASSERT_EQ(bytes.size(), 176u + 3 * 32 + 5 + 6 + 6);
    EXPECT_EQ(platform::LoadLe32(bytes.data() + 100), 3u);
    EXPECT_EQ(platform::LoadLe32(bytes.data() + 104), 3u);
    // The second entry starts at 176 + 32 = 208. Its data follows the table and the first entry's
    // 5 bytes, at 277.
    const PackEntry second = ReadPackEntry(bytes.data() + 176 + 32);
    EXPECT_EQ(second.key, MakeNameKey("b.sound"));
    EXPECT_EQ(second.offset, 176u + 96 + 5);
    EXPECT_EQ(second.length, 6u);
    EXPECT_EQ(second.typeHash, TypeHash(".wav"));

    auto pack = Open(bytes);
    ASSERT_TRUE(pack->IsOpen()) << pack->Error();
    EXPECT_EQ(pack->EntryCount(), 3u);
    Bytes buffer(6);
    EXPECT_TRUE(pack->ReadInto(1, buffer.data(), buffer.size()));
    EXPECT_EQ(buffer, Text("RIFF-b"));
    // A buffer that is too small is refused outright; the data is not cut to fit.
    EXPECT_FALSE(pack->ReadInto(1, buffer.data(), 5)) << "capacity below the length";
    EXPECT_FALSE(pack->ReadInto(3, buffer.data(), buffer.size())) << "past the usable entries";
    EXPECT_EQ(pack->ReadAlloc(2), Text("pps-c!"));
    EXPECT_FALSE(pack->ReadAlloc(3));
}

TEST_P(PackKinds, IterationAndTypeFilter)
{
    auto pack = Open(ThreeEntryPack());
    ASSERT_TRUE(pack->IsOpen());
    pack->Rewind();
    EXPECT_EQ(pack->Current().key, MakeNameKey("a.imge"));
    // Next moves on from the current entry before it compares, so b.sound is passed over for its
    // type and c.imge is found.
    EXPECT_TRUE(pack->Next(TypeHash(".pps")));
    EXPECT_EQ(pack->Current().key, MakeNameKey("c.imge"));
    // Zero matches any type, but c.imge is the last entry.
    EXPECT_FALSE(pack->Next(0));
    pack->Rewind();
    EXPECT_TRUE(pack->Next(0));
    EXPECT_EQ(pack->Current().key, MakeNameKey("b.sound"));
    // The only .png entry lies behind the current one, and the search does not wrap round.
    EXPECT_FALSE(pack->Next(TypeHash(".png")));
}

TEST_P(PackKinds, CountsAndEntriesAreCheckedAgainstThePackSize)
{
    const Bytes good = ThreeEntryPack();
    struct Case {
        const char* what;
        void (*spoil)(Bytes&);
        bool opens;
        std::uint32_t entries;
        // Names the one entry that must fail; the others in the same pack must still be readable.
        int firstBadEntry; // -1: all in bounds
    };
    // Offsets 100 and 104 hold the two entry counts, and the smaller one is used. In an entry, the
    // offset is at 12 and the length at 16. Two cases catch 32-bit sums: 0x08000000 entries of 32
    // bytes come to 2^32, which wraps to 0, and 0xFFFFFFF0 + 0x20 wraps to 0x10. The entry past
    // the end starts 5 bytes before the end with a length of 6, so it is one byte too long.
    const Case cases[] = {
        {"usable count below the table count", [](Bytes& b) { Put32(b, 100, 2); }, true, 2, -1},
        {"table count below the usable count", [](Bytes& b) { Put32(b, 104, 1); }, true, 1, -1},
        {"zero usable", [](Bytes& b) { Put32(b, 100, 0); }, true, 0, -1},
        {"table count 0xFFFFFFFF", [](Bytes& b) { Put32(b, 100, 0xFFFFFFFFu), Put32(b, 104, 0xFFFFFFFFu); }, false, 0,
         -1},
        {"table of 0x08000000 entries wraps 32 bits",
         [](Bytes& b) { Put32(b, 100, 0x08000000u), Put32(b, 104, 0x08000000u); }, false, 0, -1},
        {"header cut", [](Bytes& b) { b.resize(175); }, false, 0, -1},
        {"table cut", [](Bytes& b) { b.resize(176 + 80); }, false, 0, -1},
        {"entry length 0xFFFFFFFF", [](Bytes& b) { Put32(b, 176 + 16, 0xFFFFFFFFu); }, true, 3, 0},
        {"entry past the end", [](Bytes& b) { Put32(b, 176 + 32 + 12, static_cast<std::uint32_t>(b.size()) - 5); },
         true, 3, 1},
        {"offset + length wraps 32 bits",
         [](Bytes& b) { Put32(b, 176 + 64 + 12, 0xFFFFFFF0u), Put32(b, 176 + 64 + 16, 0x20); }, true, 3, 2},
        {"data cut", [](Bytes& b) { b.resize(b.size() - 1); }, true, 3, 2},
    };
    for (const Case& c : cases) {
        // Spoils a fresh copy, so damage from one case does not carry over to the next.
        Bytes bytes = good;
        c.spoil(bytes);
        auto pack = Open(bytes);
        ASSERT_EQ(pack->IsOpen(), c.opens) << c.what;
        if (!c.opens) {
            EXPECT_FALSE(pack->Error().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(pack->EntryCount(), c.entries) << c.what;
        for (std::uint32_t i = 0; i < pack->EntryCount(); ++i) {
            const bool inBounds = c.firstBadEntry != static_cast<int>(i);
            EXPECT_EQ(pack->EntryInBounds(pack->EntryAt(i)), inBounds) << c.what << " entry " << i;
            // The wrapped entry asks for 32 bytes, which would fit here, so only the bounds check
            // can refuse it.
            Bytes buffer(64);
            EXPECT_EQ(pack->ReadInto(i, buffer.data(), buffer.size()), inBounds) << c.what << " entry " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, PackKinds, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Memory" : "File"; });

TEST(PackFileTest, MissingFileAndNullBlockDoNotOpen)
{
    TempProgramFolder folder;
    PackFile missing(folder.SystemFolder() + "none.qvr");
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing.ReadAlloc(0));
    // The size claims 1000 bytes, so the null pointer itself has to be checked.
    MemoryPackFile none(nullptr, 1000);
    EXPECT_FALSE(none.IsOpen());
    PackFile folderAsPack(folder.SystemFolder());
    EXPECT_FALSE(folderAsPack.IsOpen());
}

TEST(PackBuilderTest, RefusesTwoNamesOfOneKey)
{
    PackBuilder builder;
    EXPECT_TRUE(builder.Add("a.imge", TypeHash(".png"), Text("1")));
    std::string clash;
    // The type is not part of the key, so the same name with another type still clashes. The first
    // entry stays, and the clashing name is handed back.
    EXPECT_FALSE(builder.Add("a.imge", TypeHash(".jpg"), Text("2"), &clash));
    EXPECT_EQ(clash, "a.imge");
    EXPECT_EQ(builder.Count(), 1u);
    PackBuilder empty;
    auto pack = empty.Build();
    ASSERT_TRUE(pack);
    // With no entries, the pack is the header alone.
    EXPECT_EQ(pack->size(), 176u);
}

} // namespace
