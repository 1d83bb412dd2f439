#pragma once
// A map that keeps its keys in the order they were first entered: the order
// in which findings about codes, packets and commands are written.
#include "errors.h"

#include <QString>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace tabrix {

template <typename Key, typename Value>
class InsertionOrderedMap {
public:
    // The value of `key`; a new key enters last, with `initial`.
    Value &slot(const Key &key, const Value &initial = Value{})
    {
        if (Value *known = find(key))
            return *known;
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, initial);
        return entries_.back().second;
    }
    // Sets the value of `key`; a known key keeps its place.
    void assign(const Key &key, Value value) { slot(key) = std::move(value); }

    Value *find(const Key &key)
    {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const Value *find(const Key &key) const { return const_cast<InsertionOrderedMap *>(this)->find(key); }
    bool contains(const Key &key) const { return index_.count(key) > 0; }
    // The value of a key the map holds; fails for any other.
    const Value &at(const Key &key) const
    {
        if (const Value *known = find(key))
            return *known;
        throw Failure(QStringLiteral("内部错误：表中没有要找的项"));
    }

    // Drops the entries for which `pred(value)` holds; the rest keep their
    // order.
    template <typename Pred>
    void removeIf(Pred pred)
    {
        std::erase_if(entries_, [&](const auto &e) { return pred(e.second); });
        index_.clear();
        for (std::size_t i = 0; i < entries_.size(); ++i)
            index_.emplace(entries_[i].first, i);
    }

    // Keys and values in the order of entry.
    const std::vector<std::pair<Key, Value>> &entries() const { return entries_; }
    std::vector<Key> keys() const
    {
        std::vector<Key> out;
        out.reserve(entries_.size());
        for (const auto &e : entries_)
            out.push_back(e.first);
        return out;
    }
    int size() const { return int(entries_.size()); }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<std::pair<Key, Value>> entries_;
    std::map<Key, std::size_t> index_;
};

} // namespace tabrix
