#include "memory_setup.h"

#include "platform.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define TABRIX_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define TABRIX_OWN_ALLOCATOR 1
#endif
#endif

namespace tabrix {

#if !defined(TABRIX_OWN_ALLOCATOR)

namespace {

constexpr std::size_t kMB = std::size_t(1) << 20;
constexpr std::size_t kHugePage = 2 * kMB;
// Address space the heap takes at once. Only what is used becomes memory.
constexpr std::size_t kHeapReserve = 128 * kMB;
constexpr std::size_t kHeapStep = 64 * kMB;
// Freed memory goes back to the system only beyond this much.
constexpr std::size_t kKeptFree = 1024 * kMB;
// Every heap keeps what it freed, so a run's peak grows with the number of
// heaps; threads beyond this many share them, which costs no measurable time.
constexpr int kMostHeaps = 4;

// glibc's per-thread heaps are reserved whole at this size and alignment on
// 64-bit systems: a heap's start is found from any block in it.
constexpr std::size_t kThreadHeapSize = 64 * kMB;

// Where the main heap lies, once it has been set up; 0 before.
std::atomic<std::uintptr_t> mainHeapStart{0};

std::uintptr_t alignedUp(std::uintptr_t a, std::size_t to)
{
    return (a + to - 1) / to * to;
}

std::uintptr_t alignedDown(std::uintptr_t a, std::size_t to)
{
    return a / to * to;
}

// Where the heap of this thread gives a block of `size` bytes: the block is
// freed at once, so that the heap's free top begins there. 0 when none.
std::uintptr_t whereTheHeapGives(std::size_t size)
{
    void *const block = malloc(size);
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    free(block);
    return at;
}

// Below this, free heap space is not worth setting aside; it also leaves
// room for the allocator's own bookkeeping.
constexpr std::size_t kMinimumSetAside = 64 * 1024;

// A heap's 2 MB stretch that already holds 4 KB pages (written before the
// advice) would go on giving every page one fault at a time. Its free space
// from `at` (where the heap gives next) up to `boundary` is set aside: a
// block that fills it is taken and kept for good. That is address space
// only, never touched; later blocks come from the huge pages above.
void setAsideBelow(std::uintptr_t at, std::uintptr_t boundary)
{
    // Stored, so that the block is taken (an unused one may be left out by
    // the compiler) and stays reachable.
    static std::atomic<void *> latestSetAside{nullptr};
    if (at + kMinimumSetAside < boundary)
        latestSetAside = malloc(boundary - at - kMinimumSetAside);
}

} // namespace

void use_large_memory_pages()
{
    // A user's own allocator settings win.
    if (std::getenv("GLIBC_TUNABLES") || std::getenv("MALLOC_ARENA_MAX") || std::getenv("MALLOC_TOP_PAD_"))
        return;
    // The heaps grow in large steps and keep what is freed for the next use;
    // large blocks come from them too.
    if (!platform::set_heap_growth({2 * kHeapReserve, kKeptFree, kHeapStep, kMostHeaps}))
        return;
    // Freed, the block leaves the whole free top of the main heap for every
    // later allocation.
    const std::uintptr_t start = whereTheHeapGives(kHeapReserve);
    const std::uintptr_t end = platform::main_heap_end();
    // Only a block that the heap itself gave (not a mapping of its own).
    if (!start || start > end || end - start > 2 * kHeapReserve)
        return;
    const std::uintptr_t from = alignedUp(start, kHugePage);
    if (end > from + kHugePage && platform::advise_huge_pages(from, alignedDown(end - from, kHugePage))) {
        mainHeapStart = start;
        setAsideBelow(start, from);
    }
}

void use_large_memory_pages_in_this_thread()
{
    const std::uintptr_t mainStart = mainHeapStart.load();
    if (!mainStart)
        return;
    const std::uintptr_t at = whereTheHeapGives(1);
    // A thread that shares the main heap has it set up already.
    if (!at || (at >= mainStart && at < platform::main_heap_end()))
        return;
    const std::uintptr_t heapStart = alignedDown(at, kThreadHeapSize);
    // Once per heap: a later thread on the same heap finds it set aside.
    if (platform::advise_huge_pages(heapStart, kThreadHeapSize))
        setAsideBelow(at, heapStart + kHugePage);
}

void return_free_memory()
{
    platform::return_free_heap_memory();
}

#else

void use_large_memory_pages() {}
void use_large_memory_pages_in_this_thread() {}
void return_free_memory() {}

#endif

} // namespace tabrix
