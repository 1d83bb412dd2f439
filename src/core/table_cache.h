#pragma once
#include <memory>

namespace tabrix {

// The tables a grid has handed out, kept for later askers. Copies and moves
// of a grid start without any: a table refers to the grid it came from. A
// grid holds the slot without knowing tables; what it keeps is defined with
// the tables (table.cpp).
class TableCacheSlot {
public:
    struct Cache;
    TableCacheSlot();
    ~TableCacheSlot();
    TableCacheSlot(const TableCacheSlot &);
    TableCacheSlot(TableCacheSlot &&) noexcept;
    TableCacheSlot &operator=(const TableCacheSlot &);
    TableCacheSlot &operator=(TableCacheSlot &&) noexcept;
    Cache &cache() const { return *cache_; }

private:
    std::unique_ptr<Cache> cache_;
};

} // namespace tabrix
