#include "bulk_memory.h"

#include "platform.h"

#include <cstdint>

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

} // namespace tabrix::xls
