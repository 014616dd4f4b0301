#include "indexed_table.h"

namespace plenk::assets {

IndexedTable::IndexedTable(std::vector<Entry> entries, PerfectHash hash)
    : entries_(std::move(entries)), hash_(std::move(hash)) {}

std::optional<IndexedTable> IndexedTable::build(std::vector<Entry> entries) {
  std::vector<std::string_view> keys;
  keys.reserve(entries.size());
  for (const Entry& e : entries) keys.push_back(e.key);
  auto hash = build_perfect_hash(keys);
  if (!hash) return std::nullopt;
  return IndexedTable(std::move(entries), std::move(*hash));
}

const Entry* IndexedTable::find(std::string_view key) const {
  const std::uint32_t i = candidate(key, hash_.seed, hash_.pilots, hash_.slots);
  if (i >= entries_.size()) return nullptr;
  const Entry& e = entries_[i];
  return e.key == key ? &e : nullptr;
}

}  // namespace plenk::assets
