/*
 * Pins the three hashes that make up a name key to fixed numbers, then checks the order that lets
 * such keys index a map. Resources are looked up by these keys, so a changed hash would stop a
 * name from matching keys already stored in packs.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/NameKey.h"

namespace {

TEST(NameKeyTest, KnownVectors)
{
    struct Case {
        std::string name;
        NameKey key;
    };
    // Hash31 multiplies by 31 and adds the next byte: "abc" gives 97 * 961 + 98 * 31 + 99 = 96354,
    // and the GBK pair gives 214 * 31 + 208 = 6842.
    const Case cases[] = {
        {"abc", {822160044u, 446371745u, 96354u}},
        // 中 in GBK: the first two hashes take bytes as signed, the third as unsigned.
        {"\xD6\xD0", {1011826970u, 615014390u, 6842u}},
        {"", {0u, 1315423911u, 0u}},
        // Hash31 keeps its top bit.
        {"a.imge", {198031799u, 1800177187u, 2822745711u}},
        // The name ends at its first NUL.
        {std::string("abc\0def", 7), {822160044u, 446371745u, 96354u}},
    };
    for (const Case& c : cases) {
        const NameKey key = MakeNameKey(c.name);
        EXPECT_EQ(key.rsHash, c.key.rsHash) << c.name;
        EXPECT_EQ(key.jsHash, c.key.jsHash) << c.name;
        EXPECT_EQ(key.hash31, c.key.hash31) << c.name;
        EXPECT_EQ(key.rsHash, RSHash(c.name));
        EXPECT_EQ(key.jsHash, JSHash(c.name));
        EXPECT_EQ(key.hash31, Hash31(c.name));
    }
}

TEST(NameKeyTest, LessOrdersAsUnsignedNumbersHashByHash)
{
    const NameKeyLess less;
    struct Case {
        NameKey a;
        NameKey b;
        bool aLess;
    };
    const Case cases[] = {
        {{1, 9, 9}, {2, 0, 0}, true},
        {{2, 0, 0}, {1, 9, 9}, false},
        {{1, 1, 9}, {1, 2, 0}, true},
        {{1, 1, 1}, {1, 1, 0x80000000u}, true}, // unsigned: the top bit is large, not negative
        {{1, 1, 0x80000000u}, {1, 1, 1}, false},
        {{1, 1, 1}, {1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(less(c.a, c.b), c.aLess) << c.a.rsHash << "," << c.a.jsHash << "," << c.a.hash31;
    }
    std::map<NameKey, int, NameKeyLess> map;
    map[MakeNameKey("a.imge")] = 1;
    map[MakeNameKey("b.imge")] = 2;
    map[MakeNameKey("a.imge")] = 3;
    // The repeated name replaced its value and added no entry.
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map[MakeNameKey("a.imge")], 3);
    EXPECT_TRUE(IsNullKey(NameKey{}));
    // The empty name is not the null key, because its second hash is 1315423911 and not 0.
    EXPECT_FALSE(IsNullKey(MakeNameKey("")));
}

} // namespace
