/*
 * Works out three things for the table view from its arguments alone, keeping no state: the role
 * mark of each chair as one client may know it, the anchor point of each seat, and the sounds that
 * follow a throw. The role functions fill five marks with a default and then overwrite single
 * chairs, so the later mark wins. The sound plan lists file names in playing order and leaves
 * playing to the caller.
 */
#include "game/MrVtAnnouncements.h"

#include <algorithm>

#include "game/GameResourceNames.h"

namespace {

constexpr int kChairs = 5;
// These texts become part of voice file names, so their bytes must stay equal to the matching
// entries in kEventVoices and kSpokenPhrases. This one is used with both kinds of prefix.
constexpr char kGuardAppears[] = "\xB1\xA3\xD7\xD3\xB3\xF6\xCF\xD6\xC1\xCB";               // 保子出现了
constexpr char kFirstOut[] = "\xCE\xD2\xCA\xC7\xCD\xB7\xBF\xC6";                           // 我是头科
constexpr char kSecondOut[] = "\xCE\xD2\xCA\xC7\xB6\xFE\xBF\xC6";                          // 我是二科
constexpr char kBigEmperor[] = "\xB9\xFE\xB9\xFE\xA3\xAC\xCE\xD2\xCA\xC7\xB4\xF3\xBB\xCA"; // 哈哈，我是大皇
constexpr char kSecondEmperor[] = "\xCE\xD2\xCA\xC7\xB6\xFE\xBB\xCA";                      // 我是二皇

bool IsChair(int chair)
{
    return chair >= 0 && chair < kChairs;
}

RoleMarks Fill(std::int32_t value)
{
    RoleMarks marks;
    marks.fill(value);
    return marks;
}

// The emperor 1 and everybody else `others`, then the chairs given their own marks.
RoleMarks EmperorAnd(int emperor, std::int32_t others)
{
    RoleMarks marks = Fill(others);
    if (IsChair(emperor)) {
        marks[emperor] = 1;
    }
    return marks;
}

// A chair outside 0-4, such as -1, leaves the marks as they are.
void Mark(RoleMarks& marks, int chair, std::int32_t value)
{
    if (IsChair(chair)) {
        marks[chair] = value;
    }
}

} // namespace

// Mark 1 is the emperor, 2 the guard, 3 a chair known to be neither, 4 a chair this client cannot
// place. With a hidden guard, emperor 0 and guard 2, chair 3 gets 1 4 4 3 4, while chair 2 gets 1
// 3 2 3 3.
RoleMarks KnownRoles(RoleView view, int emperor, int guard, int own, bool lookingOn)
{
    // The columns are tried from the left: looking on, the emperor holding the guard card, this
    // client holding it, this client the emperor, any other client.
    if (lookingOn) {
        return EmperorAnd(emperor, 4);
    }
    switch (view) {
    case RoleView::Choice:
        if (emperor == guard) {
            return EmperorAnd(emperor, 4);
        }
        if (own == guard) {
            return OpenGuardRoles(emperor, guard);
        }
        return EmperorAnd(emperor, 4);
    case RoleView::HiddenGuard:
        if (own == guard) {
            return OpenGuardRoles(emperor, guard);
        }
        break;
    case RoleView::HiddenSolo:
        if (own == emperor) {
            return EmperorAnd(emperor, 3);
        }
        break;
    }
    // Shared by the hidden guard and hidden solo views, so a client that is neither emperor nor
    // guard sees the same marks in both and cannot tell them apart.
    RoleMarks marks = EmperorAnd(emperor, 4);
    if (own != emperor) {
        Mark(marks, own, 3);
    }
    return marks;
}

RoleMarks OpenGuardRoles(int emperor, int guard)
{
    RoleMarks marks = EmperorAnd(emperor, 3);
    // When one chair is both, the emperor's 1 must not be overwritten by 2.
    if (guard != emperor) {
        Mark(marks, guard, 2);
    }
    return marks;
}

RoleMarks OpenSoloRoles(int emperor)
{
    return EmperorAnd(emperor, 3);
}

SeatPoint SeatAnchor(int seat, const RECT& view)
{
    const double l = view.left;
    const double t = view.top;
    const double r = view.right;
    // Converting before subtracting keeps the halves and sixths below fractional.
    const double w = static_cast<double>(view.right) - view.left;
    const double h = static_cast<double>(view.bottom) - view.top;
    switch (seat) {
    case 0:
        return {l + w / 2, t + h - 200};
    case 1:
        return {l + 200, t + h / 2};
    case 2:
        // In a view 1200 wide at left 0, seats 2 and 3 stand at x 400 and 800.
        return {l + w / 2 - w / 6, t + 200};
    case 3:
        return {l + w / 2 + w / 6, t + 200};
    case 4:
        return {r - 200, t + h / 2};
    default:
        return {l + w / 2, t + h / 2};
    }
}

bool IsVoiceChair(int chair)
{
    return chair >= 0 && chair <= 5;
}

std::string PhraseVoiceFile(bool female, std::string_view phrase)
{
    return VoiceFileName(female ? kVoiceFemale : kVoiceMale, phrase);
}

std::string EventVoiceFile(bool female, std::string_view text)
{
    return VoiceFileName(female ? kVoiceFemaleEvent : kVoiceMaleEvent, text);
}

ThrowSounds PlanThrowSounds(int thrower, int place, std::span<const std::int32_t> ids, std::int32_t guardCardId,
                            int mode, bool female)
{
    ThrowSounds plan;
    plan.sounds.emplace_back(kSndThrow);
    const bool hiddenGuardMode = mode == 2 || mode == 4;
    // In other modes the guard card counts as an ordinary card.
    const bool guardThrown = hiddenGuardMode && std::find(ids.begin(), ids.end(), guardCardId) != ids.end();
    const bool speaks = IsVoiceChair(thrower);
    // The voice of the throw itself: the place won, else the guard appearing.
    if (IsChair(thrower) && (place == 1 || place == 2)) {
        plan.sounds.push_back(EventVoiceFile(female, place == 1 ? kFirstOut : kSecondOut));
    } else if (IsChair(thrower) && guardThrown) {
        plan.sounds.push_back(EventVoiceFile(female, kGuardAppears));
    }
    // Then the table's reaction: the revealed guard, or the finisher's boast when the guard did not
    // just appear.
    if (guardThrown) {
        plan.guardAnimation = IsChair(thrower);
        if (speaks) {
            plan.sounds.push_back(PhraseVoiceFile(female, kGuardAppears));
        }
    } else if (speaks && (place == 1 || place == 2)) {
        plan.sounds.push_back(PhraseVoiceFile(female, place == 1 ? kBigEmperor : kSecondEmperor));
    }
    return plan;
}
