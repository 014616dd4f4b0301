// places/pp.json: one row per (key, place), sorted by key and then by population, highest
// first, split by the key's file prefix.
#include "datasets.h"

#include "text.h"

#include <algorithm>
#include <map>

namespace fs = std::filesystem;
using nlohmann::json;

namespace plenk::location {
namespace {

struct KeyedPlace {
  std::string key;
  const Place* place;
};

bool hasDigit(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// The names a user would type for a place: its own name, its ASCII spelling, and for large
// places the Latin-script alternate names (exonyms such as Munich or Moscow, older names).
std::vector<std::string> placeKeys(const Place& p) {
  std::vector<std::string> keys;
  auto add = [&](const std::string& key) {
    if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  };
  add(normalizeName(p.name));
  add(normalizeName(p.asciiName));
  if (p.population >= kAlternateNamesMinPopulation) {
    for (const auto& alt : p.alternateNames) {
      if (!isLatinScript(alt)) continue;
      std::string key = normalizeName(alt);
      if (!hasDigit(key)) add(key);
    }
  }
  return keys;
}

DatasetReport buildPlaces(const std::vector<Place>& places, const std::string& whyNoPlaces, const fs::path& out) {
  DatasetReport report;
  report.name = "places";
  if (places.empty()) {
    report.why = whyNoPlaces;
    return report;
  }
  std::vector<KeyedPlace> rows;
  rows.reserve(places.size() * 6 / 5);
  for (const auto& p : places) {
    for (auto& key : placeKeys(p)) rows.push_back({std::move(key), &p});
  }
  // Stable: places of one key and one population keep GeoNames' order.
  std::stable_sort(rows.begin(), rows.end(), [](const KeyedPlace& a, const KeyedPlace& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.place->population > b.place->population;
  });

  fs::path base = out / "places";
  OutputDir dir(base);
  std::map<std::string, json> files;
  for (const auto& r : rows) {
    const Place& p = *r.place;
    json elev = p.elevation ? json(*p.elevation) : json(nullptr);
    auto& list = files[filePrefix(r.key)];
    if (list.is_null()) list = json::array();
    list.push_back(json::array({r.key, p.name, p.region, p.country, p.lat, p.lon, p.population, elev}));
  }
  for (const auto& [prefix, list] : files) {
    report.bytes += dir.write(prefix + ".json", list);
    ++report.files;
  }
  report.rows = rows.size();
  dir.removeStale();
  report.built = true;
  return report;
}

}  // namespace plenk::location
