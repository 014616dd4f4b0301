#pragma once
// An asset table over a list of entries and a perfect hash of their keys: the embedded table
// and the tables tests build from fixtures are both this.
#include <optional>
#include <vector>

#include "asset_table.h"
#include "perfect_hash.h"

namespace plenk::assets {

class IndexedTable final : public AssetTable {
 public:
  // `hash` must have been built over the entries' keys in this order.
  IndexedTable(std::vector<Entry> entries, PerfectHash hash);

  // Builds the perfect hash itself; nullopt when two entries share a key.
  static std::optional<IndexedTable> build(std::vector<Entry> entries);

  const Entry* find(std::string_view key) const override;
  std::size_t size() const override { return entries_.size(); }
  const Entry& at(std::size_t i) const override { return entries_.at(i); }

 private:
  std::vector<Entry> entries_;
  PerfectHash hash_;
};

}  // namespace plenk::assets
