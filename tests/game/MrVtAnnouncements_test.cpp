/*
 * Checks the decisions behind a round's announcements: which role marks a client may show, where a
 * seat's point lies and which sounds a throw sets off. The functions take plain values, so no
 * table or scene is set up. Three of the four tests walk a list of cases and compare each answer
 * whole, so one wrong chair, coordinate or file name fails the case, and the message names it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/MrVtAnnouncements.h"

namespace {

// The marks are indexed by chair: 1 is the emperor, 2 the guard, 3 a rebel and 4 a role this
// client may not know. In the hidden guard view with emperor 2 and guard 4, the client in chair 0
// gets {3, 4, 1, 4, 4}: it knows itself to be a rebel, but chairs 1, 3 and 4 stay unknown to it.
TEST(KnownRoles, EachClientSeesWhatItMayKnow)
{
    struct Case {
        const char* name;
        RoleView view;
        // A looker-on has own = -1, so no chair gets marked as his.
        int emperor, guard, own;
        bool lookingOn;
        RoleMarks expected;
    };
    const Case cases[] = {
        {"choice, looking on", RoleView::Choice, 1, 3, -1, true, {4, 1, 4, 4, 4}},
        {"choice, the emperor holds the guard card", RoleView::Choice, 1, 1, 1, false, {4, 1, 4, 4, 4}},
        {"choice, this client holds the guard card", RoleView::Choice, 1, 3, 3, false, {3, 1, 3, 2, 3}},
        {"choice, this client is the emperor", RoleView::Choice, 1, 3, 1, false, {4, 1, 4, 4, 4}},
        {"choice, any other client", RoleView::Choice, 1, 3, 0, false, {4, 1, 4, 4, 4}},
        {"hidden guard, looking on", RoleView::HiddenGuard, 2, 4, -1, true, {4, 4, 1, 4, 4}},
        {"hidden guard, the guard's own client", RoleView::HiddenGuard, 2, 4, 4, false, {3, 3, 1, 3, 2}},
        {"hidden guard, another seated client", RoleView::HiddenGuard, 2, 4, 0, false, {3, 4, 1, 4, 4}},
        {"hidden guard, the emperor's client", RoleView::HiddenGuard, 2, 4, 2, false, {4, 4, 1, 4, 4}},
        {"hidden solo, the emperor's own client", RoleView::HiddenSolo, 0, 0, 0, false, {1, 3, 3, 3, 3}},
        {"hidden solo, another client", RoleView::HiddenSolo, 0, 0, 3, false, {1, 4, 4, 3, 4}},
        {"hidden solo, looking on", RoleView::HiddenSolo, 0, 0, -1, true, {1, 4, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KnownRoles(c.view, c.emperor, c.guard, c.own, c.lookingOn), c.expected) << c.name;
    }
    // The open forms take no client, since everyone may see the same marks. With emperor and guard
    // both 1 the emperor's mark has to win, and chair -1 has to leave all five marks at 3.
    EXPECT_EQ(OpenGuardRoles(1, 3), (RoleMarks{3, 1, 3, 2, 3}));
    EXPECT_EQ(OpenGuardRoles(1, 1), (RoleMarks{3, 1, 3, 3, 3})) << "the emperor stays the emperor";
    EXPECT_EQ(OpenSoloRoles(4), (RoleMarks{3, 3, 3, 3, 1}));
    EXPECT_EQ(OpenSoloRoles(-1), (RoleMarks{3, 3, 3, 3, 3})) << "no chair out of range is written";
}

// The view starts at (100, 50) and not at zero, so a point that left out the view's origin would
// fail. The centre is (100 + 450, 50 + 300) = (550, 350), the point expected for 5; seat 0 lies
// 100 below it, and seats 1 and 4 lie 250 to either side.
TEST(SeatAnchor, ThePointsRoundTheTable)
{
    const RECT view{100, 50, 1000, 650}; // 900 x 600
    struct Case {
        int seat;
        SeatPoint point;
    };
    const Case cases[] = {
        {0, {550, 450}}, {1, {300, 350}}, {2, {400, 250}}, {3, {700, 250}}, {4, {800, 350}}, {5, {550, 350}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SeatAnchor(c.seat, view), c.point) << c.seat;
    }
}

// The chair's bounds are tried from both sides: 0 and 5 are in, -1 and 6 are out.
TEST(VoiceFiles, ByTheSpeakersSexAndOnlyForChairsUpToFive)
{
    EXPECT_EQ(PhraseVoiceFile(false, "x"), "man_vt_x.ogg");
    EXPECT_EQ(PhraseVoiceFile(true, "x"), "woman_vt_x.ogg");
    EXPECT_EQ(EventVoiceFile(false, "y"), "male_auto_y.ogg");
    EXPECT_EQ(EventVoiceFile(true, "y"), "female_auto_y.ogg");
    EXPECT_TRUE(IsVoiceChair(0));
    EXPECT_TRUE(IsVoiceChair(5));
    EXPECT_FALSE(IsVoiceChair(6));
    EXPECT_FALSE(IsVoiceChair(-1));
}

// The plan lists the sounds in order: the throw, an event voice, a phrase. A place and the guard
// card can compete for the voices: with place 1 and card 60 in mode 4, the event voice tells the
// place and the phrase tells of the guard.
TEST(ThrowSounds, ThePlaceTheGuardAndTheBoastInTheirOrder)
{
    // Id 60 is passed below as the guard card, so only the first list holds it. The cases keep
    // pointers to these lists, which must outlive them.
    const std::vector<std::int32_t> withGuard = {5, 60, 7};
    const std::vector<std::int32_t> without = {5, 7};
    struct Case {
        const char* name;
        int thrower, place;
        const std::vector<std::int32_t>* ids;
        int mode;
        bool female;
        std::vector<std::string> sounds;
        // True where throwing the guard card is news: in modes 2 and 4 here, but not in mode 1 and
        // not from a chair above 5.
        bool animation;
    };
    const Case cases[] = {
        {"a plain throw", 2, 0, &without, 2, false, {"Snd_Throw"}, false},
        {"first out",
         2,
         1,
         &without,
         1,
         false,
         {"Snd_Throw", "male_auto_\xCE\xD2\xCA\xC7\xCD\xB7\xBF\xC6.ogg",
          "man_vt_\xB9\xFE\xB9\xFE\xA3\xAC\xCE\xD2\xCA\xC7\xB4\xF3\xBB\xCA.ogg"},
         false}, // male_auto_我是头科.ogg man_vt_哈哈，我是大皇.ogg
        {"second out, a woman",
         2,
         2,
         &without,
         1,
         true,
         {"Snd_Throw", "female_auto_\xCE\xD2\xCA\xC7\xB6\xFE\xBF\xC6.ogg",
          "woman_vt_\xCE\xD2\xCA\xC7\xB6\xFE\xBB\xCA.ogg"},
         false}, // female_auto_我是二科.ogg woman_vt_我是二皇.ogg
        {"the hidden guard appears",
         3,
         0,
         &withGuard,
         2,
         false,
         {"Snd_Throw", "male_auto_\xB1\xA3\xD7\xD3\xB3\xF6\xCF\xD6\xC1\xCB.ogg",
          "man_vt_\xB1\xA3\xD7\xD3\xB3\xF6\xCF\xD6\xC1\xCB.ogg"},
         true}, // male_auto_保子出现了.ogg man_vt_保子出现了.ogg
        {"the guard card in an open mode is no news", 3, 0, &withGuard, 1, false, {"Snd_Throw"}, false},
        {"first out revealing the guard: no boast",
         3,
         1,
         &withGuard,
         4,
         false,
         {"Snd_Throw", "male_auto_\xCE\xD2\xCA\xC7\xCD\xB7\xBF\xC6.ogg",
          "man_vt_\xB1\xA3\xD7\xD3\xB3\xF6\xCF\xD6\xC1\xCB.ogg"},
         true}, // male_auto_我是头科.ogg man_vt_保子出现了.ogg
        {"chair 5 speaks no event voice but its phrases",
         5,
         1,
         &without,
         1,
         false,
         {"Snd_Throw", "man_vt_\xB9\xFE\xB9\xFE\xA3\xAC\xCE\xD2\xCA\xC7\xB4\xF3\xBB\xCA.ogg"},
         false}, // man_vt_哈哈，我是大皇.ogg
        {"a chair above 5 is silent", 6, 1, &withGuard, 2, false, {"Snd_Throw"}, false},
    };
    for (const Case& c : cases) {
        const ThrowSounds plan = PlanThrowSounds(c.thrower, c.place, *c.ids, 60, c.mode, c.female);
        EXPECT_EQ(plan.sounds, c.sounds) << c.name;
        EXPECT_EQ(plan.guardAnimation, c.animation) << c.name;
    }
}

} // namespace
