// A global elevation grid on regular latitude/longitude nodes (ETOPO5: 5′ nodes, longitudes
// 0-360, metres).
#pragma once
#include <string>
#include <vector>

namespace climate {

struct ReliefGrid {
  int nx = 0, ny = 0;
  double lon0 = 0, lat0 = 0, dlon = 0, dlat = 0;  // node (0, 0) and spacing; dlat may be negative
  std::vector<float> z;                           // row × nx + col

  // Mean of the nodes inside [south, north) × [west, east) (longitudes in any range). With
  // `landOnly`, only nodes above sea level count. Returns false when no node counts.
  bool meanIn(double south, double north, double west, double east, bool landOnly, double& out) const;
};

// Reads the ETOPO5 netCDF file (variable ROSE on ETOPO05_Y × ETOPO05_X). Throws on failure.
ReliefGrid readEtopo5(const std::string& path);

}  // namespace climate
