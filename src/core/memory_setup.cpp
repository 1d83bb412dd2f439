#include "memory_setup.h"

#include <atomic>
#include <cstdint>
#include <cstdlib> // defines __GLIBC__ where glibc is the C library

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TABRIX_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define TABRIX_OWN_ALLOCATOR 1
#endif
#endif

namespace tabrix {

#if defined(__linux__) && defined(__GLIBC__) && !defined(TABRIX_OWN_ALLOCATOR)

namespace {

constexpr std::size_t kMB = std::size_t(1) << 20;
constexpr std::size_t kHugePage = 2 * kMB;
// Address space the heap takes at once. Only what is used becomes memory.
constexpr std::size_t kHeapReserve = 128 * kMB;
constexpr std::size_t kHeapStep = 64 * kMB;
// Freed memory goes back to the system only beyond this much.
constexpr std::size_t kKeptFree = 1024 * kMB;

// glibc's per-thread heaps are reserved whole at this size and alignment on
// 64-bit systems: a heap's start is found from any block in it.
constexpr std::size_t kThreadHeapSize = 64 * kMB;

// Where the main heap lies, once it has been set up; null before.
std::atomic<char *> mainHeapStart{nullptr};

char *alignedUp(char *p, std::size_t to)
{
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<char *>((a + to - 1) / to * to);
}

} // namespace

void use_large_memory_pages()
{
    // A user's own allocator settings win.
    if (std::getenv("GLIBC_TUNABLES") || std::getenv("MALLOC_ARENA_MAX") || std::getenv("MALLOC_TOP_PAD_"))
        return;
    // The heaps grow in large steps and keep what is freed for the next use;
    // large blocks come from them too.
    if (!mallopt(M_MMAP_THRESHOLD, int(2 * kHeapReserve)) ||
        !mallopt(M_TRIM_THRESHOLD, int(kKeptFree)) || !mallopt(M_TOP_PAD, int(kHeapStep)))
        return;
    // The block lies at the start of the heap's free top; freed, the whole
    // top is there for every later allocation.
    char *const block = static_cast<char *>(malloc(kHeapReserve));
    char *const end = static_cast<char *>(sbrk(0));
    free(block);
    // Only a block that the heap itself gave (not a mapping of its own).
    if (!block || block > end || std::size_t(end - block) > 2 * kHeapReserve)
        return;
    char *const from = alignedUp(block, kHugePage);
    if (end > from + kHugePage &&
        madvise(from, std::size_t(end - from) / kHugePage * kHugePage, MADV_HUGEPAGE) == 0)
        mainHeapStart = block;
}

void use_large_memory_pages_in_this_thread()
{
    char *const mainStart = mainHeapStart.load();
    if (!mainStart)
        return;
    void *const probe = malloc(1);
    char *const at = static_cast<char *>(probe);
    free(probe);
    // A thread that shares the main heap has it set up already.
    if (!at || (at >= mainStart && at < static_cast<char *>(sbrk(0))))
        return;
    char *const heap = reinterpret_cast<char *>(reinterpret_cast<std::uintptr_t>(at) / kThreadHeapSize * kThreadHeapSize);
    madvise(heap, kThreadHeapSize, MADV_HUGEPAGE);
}

void return_free_memory()
{
    malloc_trim(0);
}

#else

void use_large_memory_pages() {}
void use_large_memory_pages_in_this_thread() {}
void return_free_memory() {}

#endif

} // namespace tabrix
