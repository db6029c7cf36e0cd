/*
 * Exercises a growable byte buffer that is filled at either end and emptied from the front. Two
 * helpers turn strings into buffers and back, so the tests compare contents as text. Together the
 * tests pin how removal is clamped or refused, how capacity grows in 1024-byte steps, and how
 * contents change hands by swap and move.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/CZekBuffer.h"

namespace {

std::string Text(const CZekBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.Data()), b.Length());
}

CZekBuffer Holding(const std::string& s)
{
    CZekBuffer b;
    b.Append(s.data(), s.size());
    return b;
}

TEST(CZekBuffer, AppendPrependAndRemoveFromTheFront)
{
    CZekBuffer b = Holding("world");
    b.Prepend("hello ", 6);
    b.Append("!", 1);
    EXPECT_EQ(Text(b), "hello world!");
    char out[8] = {};
    EXPECT_EQ(b.Read(out, 6), 6u);
    EXPECT_EQ(std::string(out, 6), "hello ");
    EXPECT_EQ(b.Consume(2), 2u);
    EXPECT_EQ(Text(b), "rld!");
    // "rld!" holds four bytes, so index 3 is the last one and index 4, equal to the length, must
    // give null.
    ASSERT_NE(b.At(3), nullptr);
    EXPECT_EQ(*b.At(3), '!');
    EXPECT_EQ(b.At(4), nullptr);
}

TEST(CZekBuffer, ReadAndConsumeStopAtWhatIsThereAndRefuseMoreThanTheCapacity)
{
    struct Case {
        const char* name;
        std::size_t n;
        std::size_t result;
        std::string left;
    };
    const Case cases[] = {
        {"part", 2, 2, "cd"},
        {"more than held", 10, 4, ""},
        {"exactly the capacity", 1024, 4, ""},
        {"beyond the capacity", 1025, 0, "abcd"},
        {"nothing", 0, 0, "abcd"},
    };
    for (const Case& c : cases) {
        // Read and Consume both remove bytes, so each gets its own fresh buffer. A request is
        // clamped to the four bytes held up to the 1024-byte capacity; 1025 is refused whole.
        CZekBuffer read = Holding("abcd");
        std::string out(2048, '\0');
        EXPECT_EQ(read.Read(out.data(), c.n), c.result) << c.name;
        EXPECT_EQ(Text(read), c.left) << c.name;
        EXPECT_EQ(out.substr(0, c.result), std::string("abcd").substr(0, c.result)) << c.name;
        CZekBuffer consumed = Holding("abcd");
        EXPECT_EQ(consumed.Consume(c.n), c.result) << c.name;
        EXPECT_EQ(Text(consumed), c.left) << c.name;
    }
}

TEST(CZekBuffer, CapacityGrowsInWholeKilobytesAndNeverShrinks)
{
    CZekBuffer b;
    EXPECT_EQ(b.Capacity(), 0u);
    // Clearing a new buffer takes it from no capacity to the first 1024 bytes.
    b.Clear();
    EXPECT_EQ(b.Capacity(), 1024u);
    std::string big(5000, 'z');
    b.Append(big.data(), big.size());
    EXPECT_GE(b.Capacity(), 5000u);
    EXPECT_EQ(b.Capacity() % 1024, 0u);
    const std::size_t grown = b.Capacity();
    b.Clear();
    EXPECT_EQ(b.Length(), 0u);
    EXPECT_EQ(b.Capacity(), grown);
    for (int i = 0; i < 3000; ++i) {
        b.Append(big.data(), 1000);
        ASSERT_EQ(b.Capacity() % 1024, 0u);
        ASSERT_GE(b.Capacity(), b.Length());
    }
    EXPECT_EQ(b.Length(), 3'000'000u);
}

TEST(CZekBuffer, SwapAndMoveHandOverTheBytes)
{
    CZekBuffer a = Holding("first");
    CZekBuffer b = Holding("second");
    a.Swap(b);
    EXPECT_EQ(Text(a), "second");
    EXPECT_EQ(Text(b), "first");
    CZekBuffer c(std::move(a));
    EXPECT_EQ(Text(c), "second");
    b = std::move(c);
    EXPECT_EQ(Text(b), "second");
    // Truncate only shortens: asking for 10 leaves the three bytes alone.
    b.Truncate(3);
    EXPECT_EQ(Text(b), "sec");
    b.Truncate(10);
    EXPECT_EQ(Text(b), "sec");
}

} // namespace
