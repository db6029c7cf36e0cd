/*
 * Checks that a view over a message body answers reads beyond its end with zero, empty text or
 * null, and refuses record counts that the length or the capacity cannot hold.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "framework/core/BodyView.h"

namespace {

TEST(BodyView, ReadsOnlyInsideTheBody)
{
    const std::vector<std::uint8_t> bytes = {1, 0, 0, 0, 'a', 'b', 'c'};
    BodyView view(bytes.data(), bytes.size());
    EXPECT_EQ(view.Int(0), 1);
    EXPECT_EQ(view.Int(4), 0) << "three bytes are no integer";
    EXPECT_TRUE(view.Has(4, 3));
    EXPECT_FALSE(view.Has(4, 4));
    // A plain sum of offset and length would wrap to 1 and seem to lie inside.
    EXPECT_FALSE(view.Has(std::numeric_limits<std::size_t>::max(), 2)) << "no wrap-around";
    EXPECT_EQ(view.Text(4, 16), "abc") << "an unterminated text ends with the body";
    EXPECT_EQ(view.Text(4, 2), "ab");
    EXPECT_EQ(view.Text(7, 16), "");
    EXPECT_EQ(view.At(7), nullptr);
}

TEST(BodyView, RecordCountsAreCheckedAgainstLengthAndCapacity)
{
    const std::vector<std::uint8_t> bytes(64 + 2 * 136);
    BodyView view(bytes.data(), bytes.size());
    EXPECT_TRUE(view.HasRecords(64, 2, 136, 8));
    EXPECT_FALSE(view.HasRecords(64, 3, 136, 8));
    EXPECT_FALSE(view.HasRecords(64, -1, 136, 8));
    EXPECT_FALSE(view.HasRecords(64, 9, 0, 8)) << "capacity";
    // In 32 bits, 64 + 2147483647 * 136 would wrap to -72 and seem to fit.
    EXPECT_FALSE(
        view.HasRecords(64, std::numeric_limits<std::int32_t>::max(), 136, std::numeric_limits<std::int64_t>::max()));
    BodyView none(nullptr, 100);
    EXPECT_FALSE(none.Has(0, 1));
}

} // namespace
