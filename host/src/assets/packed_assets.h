#pragma once
// The data plenk-pack generates for the embedded table; the compressed bytes themselves are in
// the blob the assembler includes (plenk_assets_blob).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plenk::assets::packed {

struct Record {
  std::string_view key;
  std::uint64_t offset;  // into the blob
  std::uint32_t size;
  std::uint32_t first_hash;  // into kScriptHashes
  std::uint32_t hash_count;
};

extern const std::uint64_t kSeed;
extern const std::size_t kPilotCount;
extern const std::uint32_t kPilots[];
extern const std::size_t kSlotCount;
extern const std::uint32_t kSlots[];
extern const std::size_t kScriptHashCount;
extern const std::string_view kScriptHashes[];
extern const std::uint64_t kBlobSize;
extern const std::size_t kRecordCount;
extern const Record kRecords[];

}  // namespace plenk::assets::packed

extern "C" const std::uint8_t plenk_assets_blob[];
extern "C" const std::uint8_t plenk_assets_blob_end[];
