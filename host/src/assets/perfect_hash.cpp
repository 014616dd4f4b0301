#include "perfect_hash.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

namespace plenk::assets {
namespace {

// Average keys per bucket and spare slots: small buckets and ~10 % spare room keep the pilot
// search short even for tens of thousands of keys.
constexpr double kKeysPerBucket = 4.0;
constexpr double kLoadFactor = 0.9;
constexpr std::uint32_t kMaxPilot = 1u << 20;
constexpr int kSeedAttempts = 64;

std::optional<PerfectHash> try_seed(std::span<const std::string_view> keys, std::uint64_t seed) {
  const std::size_t n = keys.size();
  PerfectHash ph;
  ph.seed = seed;
  const std::size_t bucket_count = std::max<std::size_t>(1, static_cast<std::size_t>(n / kKeysPerBucket) + 1);
  const std::size_t slot_count = std::max<std::size_t>(1, static_cast<std::size_t>(n / kLoadFactor) + 1);
  ph.pilots.assign(bucket_count, 0);
  ph.slots.assign(slot_count, kEmptySlot);

  std::vector<std::uint64_t> hashes(n);
  std::vector<std::vector<std::uint32_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < n; ++i) {
    hashes[i] = hash_key(keys[i], seed);
    buckets[bucket_of(hashes[i], bucket_count)].push_back(static_cast<std::uint32_t>(i));
  }
  std::vector<std::uint32_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return buckets[a].size() > buckets[b].size(); });

  std::vector<std::size_t> taken;
  for (std::uint32_t b : order) {
    const auto& members = buckets[b];
    if (members.empty()) break;
    bool placed = false;
    for (std::uint32_t pilot = 0; pilot < kMaxPilot && !placed; ++pilot) {
      taken.clear();
      bool ok = true;
      for (std::uint32_t k : members) {
        const std::size_t s = displace(hashes[k], pilot, slot_count);
        if (ph.slots[s] != kEmptySlot || std::find(taken.begin(), taken.end(), s) != taken.end()) {
          ok = false;
          break;
        }
        taken.push_back(s);
      }
      if (!ok) continue;
      for (std::size_t j = 0; j < members.size(); ++j) ph.slots[taken[j]] = members[j];
      ph.pilots[b] = pilot;
      placed = true;
    }
    if (!placed) return std::nullopt;
  }
  return ph;
}

}  // namespace

std::optional<PerfectHash> build_perfect_hash(std::span<const std::string_view> keys) {
  std::unordered_set<std::string_view> seen(keys.begin(), keys.end());
  if (seen.size() != keys.size()) return std::nullopt;
  std::uint64_t seed = 0x5eed'0f'91a7'c0deULL;
  for (int attempt = 0; attempt < kSeedAttempts; ++attempt, seed = fmix64(seed + 1)) {
    if (auto ph = try_seed(keys, seed); ph && verify_perfect_hash(*ph, keys)) return ph;
  }
  return std::nullopt;
}

bool verify_perfect_hash(const PerfectHash& ph, std::span<const std::string_view> keys) {
  if (keys.size() > ph.slots.size()) return false;
  std::vector<bool> used(ph.slots.size(), false);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::uint64_t h = hash_key(keys[i], ph.seed);
    const std::size_t s = displace(h, ph.pilots[bucket_of(h, ph.pilots.size())], ph.slots.size());
    if (used[s] || ph.slots[s] != i) return false;
    used[s] = true;
  }
  for (std::size_t s = 0; s < ph.slots.size(); ++s) {
    if (!used[s] && ph.slots[s] != kEmptySlot) return false;
  }
  return true;
}

}  // namespace plenk::assets
