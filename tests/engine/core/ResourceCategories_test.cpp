/*
 * Checks the two ways a file type becomes a resource category: from the extension text, when a key
 * name is built, and from the hash of a type. The two do not know the same extensions, so the
 * tables below also pin where they differ.
 */
#include <gtest/gtest.h>

#include "engine/core/NameKey.h"
#include "engine/core/ResourceCategories.h"

namespace {

TEST(ResourceCategoriesTest, ClassifyAppendsTheCategoryOrTheExtension)
{
    struct Case {
        const char* extension;
        const char* name;
        int result;
    };
    // A known extension is replaced by its category and gives 1; an unknown one is appended as it
    // is and gives 0.
    const Case cases[] = {
        {".pps", "a.imge", 1},
        {".png", "a.imge", 1},
        {".jpeg", "a.imge", 1},
        {".wmf", "a.imge", 1},
        {".mp3", "a.sound", 1},
        {".sound", "a.sound", 1},
        {".mid", "a.sound", 1},
        {".txt", "a.text", 1},
        {".doc", "a.text", 1},
        {".qvi", "a.ini", 1},
        {".ini", "a.ini", 1},
        {".rmvb", "a.vedio", 1},
        {".lua", "a.script", 1},
        {".qvs", "a.script", 1},
        {".flv", "a.flash", 1},
        {".cgi", "a.http", 1},
        {".aspx", "a.http", 1},
        {".xml", "a.xml", 0},
        {"", "a", 0},
        {".PNG", "a.PNG", 0}, // exact comparison: callers lower-case first
    };
    for (const Case& c : cases) {
        // The name is extended in place, so it must start afresh for each case.
        std::string name = "a";
        EXPECT_EQ(ClassifyExtension(name, c.extension), c.result) << c.extension;
        EXPECT_EQ(name, c.name) << c.extension;
    }
    // A picture keeps its key when its file format changes, so a.png and a.jpg cannot be told
    // apart by key.
    EXPECT_EQ(MakeNameKey(ResourceKeyName("a", ".png")), MakeNameKey(ResourceKeyName("a", ".jpg")));
}

TEST(ResourceCategoriesTest, CategoryOfTypeMapsTheThirtyTwoTypes)
{
    struct Case {
        const char* type;
        const char* category;
    };
    const Case cases[] = {
        {".pps", ".imge"},
        {".wmf", ".imge"},
        {".jpeg", ".imge"},
        {".mid", ".sound"},
        {".ogg", ".sound"},
        {".lua", ".script"},
        {".flv", ".flash"},
        {".mpeg", ".vedio"},
        {".cgi", ".http"},
        {".htm", ".http"},
        // Not in the type table, though ClassifyExtension knows them: the type stays itself.
        {".txt", ".txt"},
        {".sound", ".sound"},
        {".ini", ".ini"},
        {".xyz", ".xyz"},
    };
    for (const Case& c : cases) {
        // Works on hashes alone, so an unknown type can only come back as the hash that was passed
        // in.
        EXPECT_EQ(CategoryOfType(TypeHash(c.type)), TypeHash(c.category)) << c.type;
    }
    EXPECT_EQ(TypeHash(".png"), RSHash(".png"));
}

} // namespace
