/*
 * Gives a grid its tables by begin row, extracting each on first request and answering later ones
 * from the grid's slot. A lookup locks the slot, searches its entries, adds one if none matches,
 * then returns that entry's table or throws its failure.
 */
#include "table_cache.h"

#include "errors.h"
#include "sheet_grid.h"
#include "table.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace tabrix {

struct TableCacheSlot::Cache {
    struct Entry {
        int beginRow;
        std::optional<Table> table;
        QString failure; // when there is no table
    };
    std::mutex mutex;
    // Held by pointer so that a table stays at its address, which callers hold as a reference,
    // when the vector grows.
    std::vector<std::unique_ptr<Entry>> entries;
};

TableCacheSlot::TableCacheSlot() : cache_(std::make_unique<Cache>()) {}
TableCacheSlot::~TableCacheSlot() = default;
TableCacheSlot::TableCacheSlot(const TableCacheSlot &) : TableCacheSlot() {}
TableCacheSlot::TableCacheSlot(TableCacheSlot &&) noexcept : TableCacheSlot() {}
TableCacheSlot &TableCacheSlot::operator=(const TableCacheSlot &)
{
    // Destroys the tables handed out so far, so references to them end here.
    cache_ = std::make_unique<Cache>();
    return *this;
}
TableCacheSlot &TableCacheSlot::operator=(TableCacheSlot &&) noexcept
{
    cache_ = std::make_unique<Cache>();
    return *this;
}

const Table &SheetGrid::table(int beginRow) const
{
    TableCacheSlot::Cache &cache = tables_.cache();
    // Held while a table is made: another check of the sheet waits for it
    // rather than making it again.
    const std::lock_guard lock(cache.mutex);
    auto found = std::find_if(cache.entries.begin(), cache.entries.end(),
                              [&](const auto &e) { return e->beginRow == beginRow; });
    if (found == cache.entries.end()) {
        auto entry = std::make_unique<TableCacheSlot::Cache::Entry>();
        entry->beginRow = beginRow;
        try {
            entry->table.emplace(extractTable(*this, beginRow));
        } catch (const Failure &f) {
            // Failures are kept too: asking again for this begin row throws the same text without
            // another extraction. Any other exception leaves no entry.
            entry->failure = f.description();
        }
        cache.entries.push_back(std::move(entry));
        found = cache.entries.end() - 1;
    }
    if (!(*found)->table)
        throw Failure((*found)->failure);
    return *(*found)->table;
}

} // namespace tabrix
