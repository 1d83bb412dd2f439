#include "platform.h"

#include <algorithm>
#include <thread>

#if defined(_WIN32)
#define TABRIX_PLATFORM_WINDOWS 1
#include <windows.h>
#elif defined(__linux__)
#define TABRIX_PLATFORM_LINUX 1
#include <sched.h>
#endif

namespace tabrix::platform {

int allowed_core_count()
{
#if defined(TABRIX_PLATFORM_LINUX)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
#elif defined(TABRIX_PLATFORM_WINDOWS)
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int count = 0;
        for (DWORD_PTR mask = process; mask != 0; mask &= mask - 1)
            ++count;
        return count;
    }
#endif
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace tabrix::platform
