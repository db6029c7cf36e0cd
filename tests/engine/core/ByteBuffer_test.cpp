/*
 * Checks the growable buffer whose Append writes at a movable cursor and returns the new size.
 * Capacity starts at 32 and grows as soon as size plus length reaches it, so pointers are fetched
 * again after an Append.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ByteBuffer.h"

namespace {

// The length comes from GetSize, so zero bytes inside the buffer are kept in the comparison.
std::string Contents(ByteBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), static_cast<std::size_t>(buffer.GetSize()));
}

TEST(ByteBufferTest, AppendGrowsBeforeTheSizeReachesTheCapacity)
{
    ByteBuffer buffer;
    EXPECT_EQ(32, buffer.GetCapacity());
    const std::string bytes(32, 'a');
    EXPECT_EQ(32, buffer.Append(bytes.data(), 32));
    EXPECT_EQ(64, buffer.GetCapacity()) << "size + n >= capacity grows first";
    EXPECT_EQ(bytes, Contents(buffer));
    EXPECT_EQ(buffer.GetData() + 32, buffer.GetCursor());
    EXPECT_EQ(0, *buffer.GetAt(32)) << "new space is zeroed";
}

TEST(ByteBufferTest, GetAtAllowsTheEndButNotBeyond)
{
    ByteBuffer buffer;
    buffer.Append("abcd", 4);
    EXPECT_EQ(buffer.GetData() + 4, buffer.GetAt(4));
    EXPECT_EQ(nullptr, buffer.GetAt(5));
    EXPECT_EQ(nullptr, buffer.GetAt(-1));
}

TEST(ByteBufferTest, SeekStopsAtTheSize)
{
    ByteBuffer buffer;
    buffer.Append("abcd", 4);
    buffer.Seek(100);
    EXPECT_EQ(buffer.GetData() + 4, buffer.GetCursor());
    buffer.Seek(1);
    EXPECT_EQ(buffer.GetData() + 1, buffer.GetCursor());
}

TEST(ByteBufferTest, AppendAfterSeekOverwritesAtTheCursorEvenWhenItGrows)
{
    ByteBuffer buffer;
    buffer.Append("0123456789", 10);
    buffer.Seek(2);
    buffer.Append("xy", 2);
    EXPECT_EQ(12, buffer.GetSize());
    // The size grows by the full appended length even when old bytes are overwritten: 10 + 2 = 12,
    // with two zero bytes at the end.
    EXPECT_EQ(std::string("01xy456789\0\0", 12), Contents(buffer));

    // A growth on the way must not move the bytes to the end: they land where the cursor is.
    buffer.Seek(4);
    const std::string big(40, 'z');
    // 12 + 40 = 52 exceeds the capacity of 32, so this call grows. The bytes fill offsets 4 to 43
    // and the cursor stops at 44.
    EXPECT_EQ(52, buffer.Append(big.data(), 40));
    EXPECT_EQ("01xy" + big, Contents(buffer).substr(0, 44));
    EXPECT_EQ(buffer.GetData() + 44, buffer.GetCursor());
}

TEST(ByteBufferTest, ClearZeroesAndKeepsTheCapacity)
{
    ByteBuffer buffer;
    const std::string bytes(40, 'q');
    buffer.Append(bytes.data(), 40);
    buffer.Clear();
    EXPECT_EQ(0, buffer.GetSize());
    EXPECT_EQ(64, buffer.GetCapacity());
    EXPECT_EQ(buffer.GetData(), buffer.GetCursor());
    // Walks the whole capacity, not just the 40 bytes that were used.
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(0, buffer.GetData()[i]);
    }
}

TEST(ByteBufferTest, NegativeLengthAppendsNothing)
{
    ByteBuffer buffer;
    buffer.Append("ab", 2);
    EXPECT_EQ(2, buffer.Append("cd", -1));
    EXPECT_EQ("ab", Contents(buffer));
}

} // namespace
