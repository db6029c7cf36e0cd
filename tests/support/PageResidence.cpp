/*
 * Asks Linux about this process: mincore tells which pages are in memory, and the comm files under
 * /proc/self/task give the thread names.
 */
#include "tests/support/PageResidence.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace testsupport {

Residence ResidentPages(const void* data, std::size_t bytes)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // The start is rounded up and the end down, since mincore needs an aligned start and only
    // whole pages count. With 4096-byte pages, 10000 bytes at address 5000 give 8192 to 12288, one
    // page.
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t end = (begin + bytes) / page * page;
    Residence residence;
    if (end <= first) {
        return residence;
    }
    std::vector<unsigned char> flags((end - first) / page);
    if (mincore(reinterpret_cast<void*>(first), end - first, flags.data()) != 0) {
        // pages stays 0 here, as for a block without a whole page, so a resident count of 0 means
        // something only when pages is above 0.
        return residence;
    }
    residence.pages = flags.size();
    for (unsigned char flag : flags) {
        residence.resident += (flag & 1) != 0 ? 1 : 0;
    }
    return residence;
}

namespace {

// How many threads of this process carry a name the test takes.
template <typename Takes> int CountThreads(const Takes& takes)
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "comm");
        std::string comm;
        // A thread may end between the listing and the read; its name then cannot be read and it
        // is not counted.
        if (std::getline(in, comm) && takes(comm)) {
            ++count;
        }
    }
    return count;
}

} // namespace

int ThreadsNamed(const std::string& name)
{
    // Linux keeps at most 15 characters of a thread's name, so a longer name matches no thread.
    return CountThreads([&name](const std::string& comm) { return comm == name; });
}

int ThreadsNamedFrom(const std::string& prefix)
{
    return CountThreads([&prefix](const std::string& comm) { return comm.rfind(prefix, 0) == 0; });
}

} // namespace testsupport
