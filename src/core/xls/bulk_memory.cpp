#include "bulk_memory.h"

#include "platform.h"

#include <cstdint>

// Under AddressSanitizer the arena marks what it has not handed out, and a
// gap after every piece, as unaddressable, so that overruns are still caught.
#if defined(__SANITIZE_ADDRESS__) // GCC
#define TABRIX_ARENA_ASAN 1
#elif defined(__has_feature) // Clang
#if __has_feature(address_sanitizer)
#define TABRIX_ARENA_ASAN 1
#endif
#endif
#if defined(TABRIX_ARENA_ASAN)
#include <sanitizer/asan_interface.h>
#define TABRIX_ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TABRIX_ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
constexpr std::size_t kArenaGap = 64;
#else
#define TABRIX_ARENA_POISON(p, n) ((void)(p), (void)(n))
#define TABRIX_ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
constexpr std::size_t kArenaGap = 0;
#endif

namespace tabrix::xls {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// A thread's heap holds at most 64 MB (glibc on 64-bit systems); kept
// blocks up to half of that come from the heap.
constexpr std::size_t kLargestFromHeap = std::size_t(32) << 20;

bool ownMapping(std::size_t size, BulkBlock::WhenFreed whenFreed)
{
    // Smaller blocks gain nothing from a mapping of their own.
    return size > kLargestFromHeap || (whenFreed == BulkBlock::WhenFreed::HandedBack && size >= kHugePage);
}
constexpr std::size_t kArenaAlign = alignof(std::max_align_t);

std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

} // namespace

BulkBlock::BulkBlock(std::size_t size, WhenFreed whenFreed) : size_(size)
{
    if (ownMapping(size, whenFreed)) {
        mappingSize_ = roundUp(size, kHugePage);
        if (mappingSize_ < size)
            throw std::bad_alloc();
        mapping_ = platform::map_large_block(mappingSize_);
        if (!mapping_)
            throw std::bad_alloc();
        data_ = static_cast<char *>(mapping_);
        return;
    }
    data_ = static_cast<char *>(::operator new(size));
}

BulkBlock::~BulkBlock()
{
    if (mapping_) {
        platform::unmap_large_block(mapping_, mappingSize_);
        return;
    }
    ::operator delete(data_);
}

std::size_t BumpArena::footprint(std::size_t bytes) { return roundUp(bytes, kArenaAlign) + kArenaGap; }

BumpArena::BumpArena(std::size_t capacity) : block_(capacity)
{
    TABRIX_ARENA_POISON(block_.data(), block_.size());
}

BumpArena::~BumpArena() { TABRIX_ARENA_UNPOISON(block_.data(), block_.size()); }

void *BumpArena::allocate(std::size_t bytes)
{
    const std::size_t need = footprint(bytes);
    if (need < bytes || need > block_.size() - used_)
        return nullptr;
    char *p = block_.data() + used_;
    used_ += need;
    TABRIX_ARENA_UNPOISON(p, bytes);
    return p;
}

void BumpArena::release(void *p, std::size_t bytes)
{
    // The space is not reused; poisoning catches any use after release.
    TABRIX_ARENA_POISON(p, bytes);
}

bool BumpArena::owns(const void *p) const
{
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const auto start = reinterpret_cast<std::uintptr_t>(block_.data());
    return at >= start && at - start < block_.size();
}

} // namespace tabrix::xls
