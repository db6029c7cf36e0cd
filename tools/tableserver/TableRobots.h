// The table's robots as every stand-in knows them: the table server seats one in each chair no
// client takes, and the stand-in lobby, which knows the room's players as a lobby does, answers the
// client's detail requests about them and, asked to, lists them among the table's players. Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>

// Robot user ids: this plus the chair.
inline constexpr std::int32_t kTableRobotUserBase = 9001;
inline constexpr int kTableRobotChairs = 5;
// The silver each robot holds when the table opens.
inline constexpr std::int32_t kTableRobotSilver = 10000;

// The chair of the robot with that user id, or -1 for any other user.
inline int TableRobotChair(std::int32_t userId)
{
    return userId >= kTableRobotUserBase && userId < kTableRobotUserBase + kTableRobotChairs
               ? static_cast<int>(userId - kTableRobotUserBase)
               : -1;
}

// The robot's character: 0 and 1 stand for no character, whose seat shows no figure, so every
// robot wears one from 2 up.
inline std::int32_t TableRobotCharacter(int chair)
{
    return 2 + chair;
}

// The robot's name (GBK): "机器人" and the chair + 1.
inline std::string TableRobotName(int chair)
{
    return "\xBB\xFA\xC6\xF7\xC8\xCB" + std::to_string(chair + 1); // 机器人
}
