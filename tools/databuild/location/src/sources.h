// The raw sources the location data are built from, read into plain records.
#pragma once

#include "netcdf.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace plenk::location {

struct SourcePaths {
  std::filesystem::path sourceData;   // ../shared/data or the configured folder
  std::filesystem::path nodeModules;  // npm packages
  std::filesystem::path etopo;        // ETOPO5 relief, netCDF classic
};

// One GeoNames populated place (cities500).
struct Place {
  long id = 0;
  std::string name;
  std::string asciiName;
  std::vector<std::string> alternateNames;
  std::string country;
  std::string region;  // first-level division name, may be empty
  double lat = 0;
  double lon = 0;
  long population = 0;
  std::optional<int> elevation;  // metres
};

// "CC.code" to the division's name.
using Admin1Names = std::unordered_map<std::string, std::string>;
Admin1Names loadAdmin1(const SourcePaths& paths);

// Null when the grid file is missing or unreadable (the reason goes to `why`).
std::unique_ptr<ReliefGrid> loadRelief(const SourcePaths& paths, std::string& why);

// Empty with `why` set when the place file is missing. Elevation: GeoNames' own, else its
// DEM height, else the relief grid.
std::vector<Place> loadPlaces(const SourcePaths& paths, const Admin1Names& admin1,
                              const ReliefGrid* relief, std::string& why);

// Nearest place within a radius, by a bucket grid over latitude and longitude.
class PlaceIndex {
 public:
  explicit PlaceIndex(const std::vector<Place>& places);
  const Place* nearestWithin(double lat, double lon, double km) const;

 private:
  static long key(long iy, long ix) { return iy * 100000 + ix; }
  const std::vector<Place>& places_;
  std::unordered_map<long, std::vector<size_t>> buckets_;
};

double distanceKm(double lat1, double lon1, double lat2, double lon2);

}  // namespace plenk::location
