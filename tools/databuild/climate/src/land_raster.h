// Land polygons filled onto a fine global raster, from which the land share of any grid cell
// is counted.
#pragma once
#include <cstdint>
#include <vector>

#include "topojson.h"

namespace climate {

struct LandRaster {
  int cols = 0, rows = 0;
  double step = 0;  // degrees per raster cell; column 0 starts at -180°, row 0 at -90°
  std::vector<std::uint8_t> land;  // row × cols + col, 1 = land

  // Share (0 to 1) of the raster cells whose centres lie in the box of half-width `half`
  // around (lat, lon); longitude wraps, latitude is clipped to the globe.
  double shareAround(double lat, double lon, double half) const;
};

// Even-odd scanline fill of every ring at raster cell centres.
LandRaster fillLand(const std::vector<Ring>& rings, double step);

}  // namespace climate
