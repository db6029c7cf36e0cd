/*
 * Checks that the ring doubles its storage while unread messages wait and still hands them back in
 * push order.
 */
#include <gtest/gtest.h>

#include "engine/core/MessageRing.h"

namespace {

TEST(MessageRingTest, GrowsByDoublingAndKeepsTheOrder)
{
    MessageRing ring;
    EXPECT_EQ(16u, ring.Capacity());
    for (int i = 0; i < 40; ++i) {
        ring.Push(ModuleMessage{1, i, i * 10, 0, nullptr});
    }
    EXPECT_EQ(64u, ring.Capacity()) << "grows when count >= capacity - 1";
    EXPECT_EQ(40u, ring.Waiting());
    for (int i = 0; i < 25; ++i) {
        const ModuleMessage m = ring.Pop();
        ASSERT_EQ(i, m.message);
        ASSERT_EQ(i * 10, m.param);
    }
    // After 25 pops 15 messages wait, so 60 more pushes bring 75; the ring passes 63 on the way
    // and grows from 64 to 128.
    for (int i = 40; i < 100; ++i) {
        ring.Push(ModuleMessage{1, i, 0, 0, nullptr}); // grows again with unread messages waiting
    }
    for (int i = 25; i < 100; ++i) {
        ASSERT_EQ(i, ring.Pop().message);
    }
    EXPECT_EQ(0u, ring.Waiting());
    ring.Clear();
    EXPECT_EQ(0u, ring.Waiting());
    EXPECT_EQ(128u, ring.Capacity()) << "the storage stays";
}

} // namespace
