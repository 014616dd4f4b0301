#include "land_raster.h"

#include <algorithm>
#include <cmath>

namespace climate {

LandRaster fillLand(const std::vector<Ring>& rings, double step) {
  LandRaster r;
  r.step = step;
  r.cols = static_cast<int>(std::lround(360.0 / step));
  r.rows = static_cast<int>(std::lround(180.0 / step));
  r.land.assign(static_cast<std::size_t>(r.cols) * r.rows, 0);
  std::vector<std::vector<float>> crossings(r.rows);

  for (const Ring& ring : rings) {
    const std::size_t n = ring.size();
    if (n < 3) continue;
    for (std::size_t i = 0; i < n; ++i) {
      const Point& a = ring[i];
      const Point& b = ring[(i + 1) % n];  // works whether or not the ring repeats its start
      if (a.y == b.y) continue;
      const double ylo = std::min(a.y, b.y), yhi = std::max(a.y, b.y);
      // Rows whose centre lies in [ylo, yhi): a vertex shared by two edges counts once.
      int j0 = static_cast<int>(std::ceil((ylo + 90.0) / step - 0.5));
      int j1 = static_cast<int>(std::ceil((yhi + 90.0) / step - 0.5)) - 1;
      j0 = std::max(j0, 0);
      j1 = std::min(j1, r.rows - 1);
      for (int j = j0; j <= j1; ++j) {
        const double y = -90.0 + (j + 0.5) * step;
        const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        crossings[j].push_back(static_cast<float>(x));
      }
    }
  }
  for (int j = 0; j < r.rows; ++j) {
    auto& xs = crossings[j];
    std::sort(xs.begin(), xs.end());
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      int c0 = static_cast<int>(std::ceil((xs[k] + 180.0) / step - 0.5));
      int c1 = static_cast<int>(std::ceil((xs[k + 1] + 180.0) / step - 0.5)) - 1;
      c0 = std::max(c0, 0);
      c1 = std::min(c1, r.cols - 1);
      std::uint8_t* row = &r.land[static_cast<std::size_t>(j) * r.cols];
      for (int c = c0; c <= c1; ++c) row[c] = 1;
    }
  }
  return r;
}

double LandRaster::shareAround(double lat, double lon, double half) const {
  const int j0 = std::max(0, static_cast<int>(std::ceil((lat - half + 90.0) / step - 0.5)));
  const int j1 = std::min(rows - 1, static_cast<int>(std::ceil((lat + half + 90.0) / step - 0.5)) - 1);
  const int c0 = static_cast<int>(std::ceil((lon - half + 180.0) / step - 0.5));
  const int c1 = static_cast<int>(std::ceil((lon + half + 180.0) / step - 0.5)) - 1;
  long total = 0, count = 0;
  for (int j = j0; j <= j1; ++j) {
    const std::uint8_t* row = &land[static_cast<std::size_t>(j) * cols];
    for (int c = c0; c <= c1; ++c) {
      const int cw = ((c % cols) + cols) % cols;
      count += row[cw];
      ++total;
    }
  }
  return total ? static_cast<double>(count) / total : 0.0;
}

}  // namespace climate
