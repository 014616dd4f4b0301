#pragma once
// Hash-and-displace perfect hashing: each key is hashed once; the hash picks a bucket, the
// bucket's pilot value displaces the hash onto a slot, and no two keys share a slot.
// The pack tool builds the parameters at build time; the program only calls slot_of.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace plenk::assets {

inline constexpr std::uint64_t fmix64(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

inline constexpr std::uint64_t hash_key(std::string_view key, std::uint64_t seed) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ seed;
  for (unsigned char c : key) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return fmix64(h ^ key.size());
}

inline constexpr std::size_t bucket_of(std::uint64_t hash, std::size_t bucket_count) {
  return static_cast<std::size_t>(((hash >> 32) * bucket_count) >> 32);
}

inline constexpr std::size_t displace(std::uint64_t hash, std::uint32_t pilot, std::size_t slot_count) {
  return static_cast<std::size_t>((hash ^ fmix64(pilot + 0x9e3779b97f4a7c15ULL)) % slot_count);
}

// Marks a slot that holds no key.
inline constexpr std::uint32_t kEmptySlot = 0xffffffffu;

struct PerfectHash {
  std::uint64_t seed = 0;
  std::vector<std::uint32_t> pilots;  // one per bucket
  std::vector<std::uint32_t> slots;   // slot -> index of the key, or kEmptySlot
};

// The one candidate index for `key`; the caller still compares the key stored there.
// kEmptySlot when the slot is empty. Parameters must come from build_perfect_hash.
inline std::uint32_t candidate(std::string_view key, std::uint64_t seed, std::span<const std::uint32_t> pilots,
                               std::span<const std::uint32_t> slots) {
  if (slots.empty() || pilots.empty()) return kEmptySlot;
  const std::uint64_t h = hash_key(key, seed);
  return slots[displace(h, pilots[bucket_of(h, pilots.size())], slots.size())];
}

// Builds parameters under which every key lands on its own slot. Keys must be distinct;
// nullopt for duplicates (which no perfect hash can separate).
std::optional<PerfectHash> build_perfect_hash(std::span<const std::string_view> keys);

// True when every key maps to its own index and no two keys collide.
bool verify_perfect_hash(const PerfectHash& ph, std::span<const std::string_view> keys);

}  // namespace plenk::assets
