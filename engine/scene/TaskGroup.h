// One stage of a task group. A group is a chain of stages; the tasks of a stage wait until every
// task and nested group of the stage before has ended. Stages are kept by the scheduler and named
// by id everywhere else, so an id kept after its stage was released names nothing.
// User-interface thread.
#pragma once

#include <cstdint>
#include <vector>

struct TaskGroup {
    std::uint64_t id = 0;
    std::uint64_t parent = 0;               // the stage of the enclosing group in which this group was begun
    std::uint64_t previous = 0;             // previous stage of the same group; 0 for a first stage
    std::uint64_t nextStage = 0;            // following stage; 0 = none
    std::vector<std::uint64_t> childGroups; // first stages of the groups begun inside this stage
    int live = 0;                           // tasks and nested groups of this stage that have not ended yet
    std::vector<std::uint64_t> aliases;     // ids of later stages that were folded into this empty one
};
