#include <cstdio>
#include <cstdlib>

#include "asset_table.h"
#include "indexed_table.h"
#include "packed_assets.h"

namespace plenk::assets {
namespace {

IndexedTable make_embedded() {
  using namespace packed;
  const std::span<const std::uint8_t> blob(plenk_assets_blob, plenk_assets_blob_end);
  // The table and the blob come from the same pack run; a mismatch means a broken build.
  if (blob.size() != kBlobSize) {
    std::fprintf(stderr, "embedded assets: blob is %zu bytes, table expects %llu\n", blob.size(),
                 static_cast<unsigned long long>(kBlobSize));
    std::abort();
  }
  std::vector<Entry> entries;
  entries.reserve(kRecordCount);
  for (std::size_t i = 0; i < kRecordCount; ++i) {
    const Record& r = kRecords[i];
    entries.push_back(Entry{r.key, blob.subspan(r.offset, r.size),
                            std::span<const std::string_view>(kScriptHashes + r.first_hash, r.hash_count)});
  }
  PerfectHash hash;
  hash.seed = kSeed;
  hash.pilots.assign(kPilots, kPilots + kPilotCount);
  hash.slots.assign(kSlots, kSlots + kSlotCount);
  return IndexedTable(std::move(entries), std::move(hash));
}

}  // namespace

const AssetTable& embedded() {
  static const IndexedTable table = make_embedded();
  return table;
}

}  // namespace plenk::assets
