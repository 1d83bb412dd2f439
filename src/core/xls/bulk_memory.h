#pragma once
// Memory for the reader's bulk data: the file's bytes.
//
// Fresh memory is faulted in page by page on first touch, and in a virtual
// machine each fault is costly: a process's first read of a big workbook
// spent most of its time there. The file's bytes are freed before any grid
// is made, while a folder's other files are still being read: a heap would
// keep them all at once, so a block of a few megabytes and more gets a
// mapping of its own in huge pages, populated in one call and handed back
// when freed. Smaller blocks come from the heap, which the run sets up in
// huge pages (memory_setup.h). Where neither is available they are still
// plain, correct memory.
#include <cstddef>
#include <memory>
#include <new>

namespace tabrix::xls {

// An uninitialised block of `size` bytes; throws std::bad_alloc.
class BulkBlock {
public:
    // Kept: the heap keeps the memory for later use once the block is freed.
    // Handed back: given back to the system at once when freed.
    enum class WhenFreed { Kept, HandedBack };
    explicit BulkBlock(std::size_t size, WhenFreed whenFreed = WhenFreed::Kept);
    ~BulkBlock();
    BulkBlock(const BulkBlock &) = delete;
    BulkBlock &operator=(const BulkBlock &) = delete;

    char *data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    char *data_ = nullptr;
    std::size_t size_ = 0;
    // What to release: the whole mapping, or nothing when from operator new.
    void *mapping_ = nullptr;
    std::size_t mappingSize_ = 0;
};

} // namespace tabrix::xls
