// The climate data build: degree-day tiles, the sunlight DLI grid, the globe's base map and
// Earth imagery, from public sources into the staged web root.
//
// Every data set whose sources are missing or unreadable is left out (and any earlier copy of
// it removed, so stale data is never packed); the build still succeeds and prints one line
// per data set.
#pragma once
#include <filesystem>

namespace climate {

struct BuildOptions {
  std::filesystem::path sourceData;  // raw public data (climate/, earth/)
  std::filesystem::path npm;         // node_modules holding world-atlas and us-atlas
  std::filesystem::path relief;      // ETOPO5 netCDF file
  std::filesystem::path gen;         // staged web root for generated files
  std::filesystem::path state;       // build-private notes (what each image was made from)
};

// data/gdd/, data/dli/ (grid and base map) and data/credits-climate.json.
void buildClimateData(const BuildOptions& options);
// img/earth/earth-{2048,4096,8192}.webp.
void buildEarthImages(const BuildOptions& options);

}  // namespace climate
