#include "platform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib> // defines __GLIBC__ where glibc is the C library
#include <new>
#include <thread>

#if defined(_WIN32)
#define TABRIX_PLATFORM_WINDOWS 1
#include <windows.h>
#elif defined(__linux__)
#define TABRIX_PLATFORM_LINUX 1
#include <dlfcn.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>
#if defined(__GLIBC__)
#define TABRIX_PLATFORM_GLIBC 1
#include <malloc.h>
#endif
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

// --- Memory -----------------------------------------------------------------

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

[[maybe_unused]] std::uintptr_t roundedUp(std::uintptr_t n, std::size_t to) { return (n + to - 1) / to * to; }

} // namespace

bool set_heap_growth([[maybe_unused]] const HeapGrowth &growth)
{
#if defined(TABRIX_PLATFORM_GLIBC)
    return mallopt(M_MMAP_THRESHOLD, int(growth.ownMappingFrom)) && mallopt(M_TRIM_THRESHOLD, int(growth.keptFree)) &&
           mallopt(M_TOP_PAD, int(growth.growthStep));
#else
    return false;
#endif
}

std::uintptr_t main_heap_end()
{
#if defined(TABRIX_PLATFORM_GLIBC)
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
#else
    return 0;
#endif
}

bool advise_huge_pages([[maybe_unused]] std::uintptr_t from, [[maybe_unused]] std::size_t size)
{
#if defined(TABRIX_PLATFORM_LINUX)
    return madvise(reinterpret_cast<void *>(from), size, MADV_HUGEPAGE) == 0;
#else
    return false;
#endif
}

void return_free_heap_memory()
{
#if defined(TABRIX_PLATFORM_GLIBC)
    malloc_trim(0);
#endif
}

void *map_large_block(std::size_t size)
{
#if defined(TABRIX_PLATFORM_LINUX)
    // Mapped with a huge page of slack; only the aligned part stays mapped.
    const std::size_t withSlack = size + kHugePage;
    if (withSlack < size)
        return nullptr;
    void *raw = mmap(nullptr, withSlack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = roundedUp(start, kHugePage);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (const std::size_t tail = start + withSlack - (aligned + size); tail > 0)
        munmap(reinterpret_cast<void *>(aligned + size), tail);
    void *p = reinterpret_cast<void *>(aligned);
    // Both are hints: without huge pages or prefaulting the memory is the same.
    madvise(p, size, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    madvise(p, size, MADV_POPULATE_WRITE);
#endif
    return p;
#elif defined(TABRIX_PLATFORM_WINDOWS)
    // Committed at once; Windows gives large pages only with a privilege
    // that users do not hold.
    return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
    return nullptr;
#endif
}

void unmap_large_block(void *block, [[maybe_unused]] std::size_t size)
{
#if defined(TABRIX_PLATFORM_LINUX)
    munmap(block, size);
#elif defined(TABRIX_PLATFORM_WINDOWS)
    VirtualFree(block, 0, MEM_RELEASE);
#else
    (void)block;
#endif
}

// --- C library ----------------------------------------------------------------

double log_gamma(double v)
{
#if defined(TABRIX_PLATFORM_GLIBC)
    int sign = 0;
    return lgamma_r(v, &sign);
#else
    return std::lgamma(v);
#endif
}

// --- Dynamic loading ------------------------------------------------------------

#if defined(TABRIX_PLATFORM_WINDOWS)
namespace {

QString lastErrorText()
{
    const DWORD code = GetLastError();
    wchar_t *text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString described = length ? QString::fromWCharArray(text, int(length)).trimmed()
                               : QStringLiteral("error %1").arg(code);
    LocalFree(text);
    return described;
}

} // namespace
#endif

void *load_library(const char *fileName, QString &problem)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    // The program's own folder is searched first, where its DLLs are.
    HMODULE handle = LoadLibraryW(reinterpret_cast<const wchar_t *>(QString::fromUtf8(fileName).utf16()));
    if (!handle)
        problem = lastErrorText();
    return reinterpret_cast<void *>(handle);
#else
    void *handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *error = dlerror();
        problem = error ? QString::fromLocal8Bit(error) : QString();
    }
    return handle;
#endif
}

void *library_function(void *library, const char *name, QString &problem)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    void *function = reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
    if (!function)
        problem = lastErrorText();
    return function;
#else
    void *function = dlsym(library, name);
    if (!function) {
        const char *error = dlerror();
        problem = error ? QString::fromLocal8Bit(error) : QString();
    }
    return function;
#endif
}

} // namespace tabrix::platform
