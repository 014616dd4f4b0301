#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexed_table.h"
#include "perfect_hash.h"

namespace {

using plenk::assets::build_perfect_hash;
using plenk::assets::candidate;
using plenk::assets::kEmptySlot;
using plenk::assets::verify_perfect_hash;

// Paths shaped like the real store: many near-identical data file names.
std::vector<std::string> asset_like_keys(std::size_t n) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; keys.size() < n; ++i) {
    switch (i % 4) {
      case 0: keys.push_back("/data/gdd/" + std::to_string(-80 + int(i % 160)) + "_" + std::to_string(-180 + int(i / 160)) + ".bin"); break;
      case 1: keys.push_back("/data/postal/US/" + std::to_string(i) + ".json"); break;
      case 2: keys.push_back("/page-" + std::to_string(i) + ".html"); break;
      default: keys.push_back("/img/pk/" + std::to_string(i) + ".webp"); break;
    }
  }
  return keys;
}

class PerfectHashSizes : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PerfectHashSizes, EveryKeyFindsItselfAndOthersMiss) {
  const auto owned = asset_like_keys(GetParam());
  const std::vector<std::string_view> keys(owned.begin(), owned.end());
  const auto ph = build_perfect_hash(keys);
  ASSERT_TRUE(ph);
  EXPECT_TRUE(verify_perfect_hash(*ph, keys));

  std::vector<bool> seen(keys.size(), false);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto c = candidate(keys[i], ph->seed, ph->pilots, ph->slots);
    ASSERT_EQ(c, i) << keys[i];
    EXPECT_FALSE(seen[c]);
    seen[c] = true;
  }
  // A key that is not stored lands on an empty slot or on another key, never claims a match.
  for (const std::string miss : {"/data/gdd/-81_-145.bin", "/nope", "", "/page-1.htm", "/PAGE-2.html"}) {
    const auto c = candidate(miss, ph->seed, ph->pilots, ph->slots);
    EXPECT_TRUE(c == kEmptySlot || keys.at(c) != miss) << miss;
  }
}

INSTANTIATE_TEST_SUITE_P(PerfectHash, PerfectHashSizes, ::testing::Values(0, 1, 2, 3, 17, 1000, 8408, 30000));

TEST(PerfectHash, DuplicateKeysCannotBeSeparated) {
  const std::vector<std::string_view> keys{"/a", "/b", "/a"};
  EXPECT_FALSE(build_perfect_hash(keys));
}

TEST(PerfectHash, VerifyCatchesACollision) {
  const std::vector<std::string_view> keys{"/a", "/b", "/c"};
  auto ph = build_perfect_hash(keys);
  ASSERT_TRUE(ph);
  // Point a key's slot at the wrong index, as a mismatched table would.
  for (auto& s : ph->slots) {
    if (s == 0) s = 1;
    else if (s == 1) s = 0;
  }
  EXPECT_FALSE(verify_perfect_hash(*ph, keys));
}

TEST(IndexedTable, FindComparesTheWholeKey) {
  const std::vector<std::string> owned{"/index.html", "/settings.html", "/a/b.js"};
  std::vector<plenk::assets::Entry> entries;
  for (const auto& k : owned) entries.push_back({k, {}, {}});
  const auto table = plenk::assets::IndexedTable::build(entries);
  ASSERT_TRUE(table);
  ASSERT_EQ(table->size(), 3u);
  for (std::size_t i = 0; i < owned.size(); ++i) {
    ASSERT_NE(table->find(owned[i]), nullptr);
    EXPECT_EQ(table->find(owned[i]), &table->at(i));
  }
  for (const char* miss : {"/index.htm", "/index.html/", "index.html", "/Index.html", ""}) {
    EXPECT_EQ(table->find(miss), nullptr) << miss;
  }
}

}  // namespace
