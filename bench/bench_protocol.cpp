// Cost of answering page requests from the embedded table: lookup alone, decompression alone
// and the whole answer, cycling over every stored file.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "asset_table.h"
#include "decompress.h"
#include "indexed_table.h"
#include "page_protocol.h"

namespace {

const plenk::assets::AssetTable& table() { return plenk::assets::embedded(); }

std::vector<std::string> all_urls() {
  std::vector<std::string> urls;
  for (std::size_t i = 0; i < table().size(); ++i) urls.push_back("plenk://app" + std::string(table().at(i).key));
  return urls;
}

void BM_Lookup(benchmark::State& state) {
  const auto& t = table();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.find(t.at(i).key));
    if (++i == t.size()) i = 0;
  }
  state.counters["assets"] = static_cast<double>(t.size());
}
BENCHMARK(BM_Lookup);

// The same lookup over as many keys as the full application holds.
void BM_LookupSynthetic(benchmark::State& state) {
  std::vector<std::string> keys;
  for (int i = 0; i < state.range(0); ++i) keys.push_back("/data/postal/US/" + std::to_string(i * 7919) + ".json");
  std::vector<plenk::assets::Entry> entries;
  for (const auto& k : keys) entries.push_back({k, {}, {}});
  const auto t = plenk::assets::IndexedTable::build(entries);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t->find(keys[i]));
    if (++i == keys.size()) i = 0;
  }
}
BENCHMARK(BM_LookupSynthetic)->Arg(8408);

void BM_Decompress(benchmark::State& state) {
  const auto& t = table();
  std::size_t i = 0, bytes = 0;
  for (auto _ : state) {
    auto out = plenk::assets::decompress(t.at(i).compressed);
    bytes += out ? out->size() : 0;
    benchmark::DoNotOptimize(out);
    if (++i == t.size()) i = 0;
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Decompress);

// What the web view pays per request: path handling, lookup, decompression, type and policy.
void BM_AnswerEveryAsset(benchmark::State& state) {
  const auto urls = all_urls();
  std::size_t i = 0, bytes = 0;
  for (auto _ : state) {
    auto r = plenk::protocol::answer(table(), urls[i], "plenk://app");
    bytes += r.body.size();
    benchmark::DoNotOptimize(r);
    if (++i == urls.size()) i = 0;
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnswerEveryAsset);

void BM_AnswerLargestAsset(benchmark::State& state) {
  const auto& t = table();
  std::size_t largest = 0;
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (t.at(i).compressed.size() > t.at(largest).compressed.size()) largest = i;
  }
  const std::string url = "plenk://app" + std::string(t.at(largest).key);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto r = plenk::protocol::answer(t, url, "plenk://app");
    bytes += r.body.size();
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.SetLabel(std::string(t.at(largest).key));
}
BENCHMARK(BM_AnswerLargestAsset);

// A missing data file: four lookups, then the home page.
void BM_AnswerMissingFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(plenk::protocol::answer(table(), "plenk://app/data/postal/ZZ/999.json", "plenk://app"));
}
BENCHMARK(BM_AnswerMissingFile);

}  // namespace

BENCHMARK_MAIN();
