// MrVtAnnouncements: what the game's table view announces about the roles and the events of a
// round, as values it then shows: the five role marks as this client may know them, the seat
// point of an animation, the names of the voice files by the speaker's sex, and the sounds of a
// throw. The view plays, draws and posts them.
//
// Free functions; user-interface thread (they keep no state).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WinTypes.h"

// A chair's role mark: 1 emperor, 2 guard, 3 rebel, 4 hidden from this client; below 1 none.
using RoleMarks = std::array<std::int32_t, 5>;

enum class RoleView {
    Choice,      // the role choice is open
    HiddenGuard, // 暗保
    HiddenSolo,  // 暗独
};

// The marks this client may show: emperor e, guard g, own chair own (-1 when looking on).
RoleMarks KnownRoles(RoleView view, int emperor, int guard, int own, bool lookingOn);
// Every role known: the emperor 1, the guard 2, the others 3 (an open guard, a revealed guard).
RoleMarks OpenGuardRoles(int emperor, int guard);
// An open solo: the emperor 1, the others 3.
RoleMarks OpenSoloRoles(int emperor);

// The point of an animation at a screen seat (0 the own, then round the table) in the table view's
// rectangle; the rectangle's centre for a seat outside 0-4.
struct SeatPoint {
    double x = 0;
    double y = 0;
    bool operator==(const SeatPoint&) const = default;
};
SeatPoint SeatAnchor(int seat, const RECT& view);

// Whether a chair speaks: 0-5; any other chair plays nothing.
bool IsVoiceChair(int chair);
// A phrase voice ("woman_vt_" / "man_vt_") and an event voice ("female_auto_" / "male_auto_") with
// the text, by the speaker's sex.
std::string PhraseVoiceFile(bool female, std::string_view phrase);
std::string EventVoiceFile(bool female, std::string_view text);

// What a throw makes heard and seen, in order.
struct ThrowSounds {
    std::vector<std::string> sounds; // "Snd_Throw" first, then the voices
    bool guardAnimation = false;     // the guard animation at the thrower
};
// The thrower's chair, his place after the throw (1 first out, 2 second, else 0), the ids thrown,
// the guard card and the mode; female the thrower's sex.
ThrowSounds PlanThrowSounds(int thrower, int place, std::span<const std::int32_t> ids, std::int32_t guardCardId,
                            int mode, bool female);
