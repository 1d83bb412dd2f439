#pragma once
// Memory for the reader's bulk data: the file's bytes and the cells of a
// group of sheets.
//
// Fresh memory is faulted in page by page on first touch, and in a virtual
// machine each fault is costly: a process's first read of a big workbook
// spent most of its time there. The cells therefore come from the heap where
// it can hold them, which the run sets up in huge pages (memory_setup.h) and
// which keeps what is freed: once a group's cells are freed, the grids and
// tables made from them take the same memory instead of fresh pages. The
// file's bytes are freed before any grid is made, while a folder's other
// files are still being read: a heap would keep them all at once, so a
// block of a few megabytes and more gets a mapping of its own in huge
// pages, populated in one call and handed back when freed. Where neither is
// available they are still plain, correct memory.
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

// Hands out pieces of one BulkBlock in order; nothing is given back before
// the arena goes away.
class BumpArena {
public:
    // Bytes the arena needs for one allocation of `bytes`: sum this over the
    // planned allocations to size the arena.
    static std::size_t footprint(std::size_t bytes);

    explicit BumpArena(std::size_t capacity);
    ~BumpArena();

    // Null when the rest of the arena is too small.
    void *allocate(std::size_t bytes);
    void release(void *p, std::size_t bytes);
    bool owns(const void *p) const;

private:
    BulkBlock block_;
    std::size_t used_ = 0;
};

// A standard allocator that takes memory from a shared BumpArena while it
// lasts and from the heap otherwise (a default-constructed one, a copy of a
// container, growth beyond the planned size). Every container holding arena
// memory keeps the arena alive.
template <class T>
class ArenaAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    ArenaAllocator() = default;
    explicit ArenaAllocator(std::shared_ptr<BumpArena> arena) : arena_(std::move(arena)) {}
    template <class U>
    ArenaAllocator(const ArenaAllocator<U> &other) : arena_(other.arena())
    {
    }

    T *allocate(std::size_t n)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        if (arena_)
            if (void *p = arena_->allocate(n * sizeof(T)))
                return static_cast<T *>(p);
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T *p, std::size_t n)
    {
        if (arena_ && arena_->owns(p))
            arena_->release(p, n * sizeof(T));
        else
            std::allocator<T>().deallocate(p, n);
    }

    // Copies of a container live on the heap: they need not keep the arena.
    ArenaAllocator select_on_container_copy_construction() const { return {}; }

    const std::shared_ptr<BumpArena> &arena() const { return arena_; }
    template <class U>
    bool operator==(const ArenaAllocator<U> &other) const
    {
        return arena_ == other.arena();
    }

private:
    std::shared_ptr<BumpArena> arena_;
};

} // namespace tabrix::xls
