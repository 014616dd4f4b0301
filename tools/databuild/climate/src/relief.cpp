#include "relief.h"

#include <cmath>
#include <stdexcept>

#include "io.h"
#include "netcdf_classic.h"

namespace climate {

ReliefGrid readEtopo5(const std::string& path) {
  const auto bytes = readBytes(path);
  const NcFile nc = parseNetcdfHeader(bytes);
  const NcVariable* rose = nc.find("ROSE");
  if (!rose || rose->shape.size() != 2) throw std::runtime_error("no 2-D ROSE variable in " + path);
  const NcVariable* yv = nc.find(rose->dims[0]);
  const NcVariable* xv = nc.find(rose->dims[1]);
  if (!yv || !xv) throw std::runtime_error("ROSE has no coordinate variables");
  const auto ys = readNetcdfVariable(bytes, *yv);
  const auto xs = readNetcdfVariable(bytes, *xv);
  if (ys.size() < 2 || xs.size() < 2) throw std::runtime_error("relief coordinates are too short");
  ReliefGrid g;
  g.ny = static_cast<int>(rose->shape[0]);
  g.nx = static_cast<int>(rose->shape[1]);
  g.lat0 = ys[0];
  g.dlat = ys[1] - ys[0];
  g.lon0 = xs[0];
  g.dlon = xs[1] - xs[0];
  // The nodes must be evenly spaced for index arithmetic to find them.
  if (std::abs(ys.back() - (g.lat0 + g.dlat * (g.ny - 1))) > 1e-3 ||
      std::abs(xs.back() - (g.lon0 + g.dlon * (g.nx - 1))) > 1e-3)
    throw std::runtime_error("relief nodes are not evenly spaced");
  const auto values = readNetcdfVariable(bytes, *rose);
  g.z.assign(values.begin(), values.end());
  return g;
}

bool ReliefGrid::meanIn(double south, double north, double west, double east, bool landOnly, double& out) const {
  // Row range: nodes with south <= lat < north.
  double a = (south - lat0) / dlat, b = (north - lat0) / dlat;
  if (a > b) std::swap(a, b);
  int r0 = static_cast<int>(std::ceil(a - 1e-9)), r1 = static_cast<int>(std::ceil(b - 1e-9)) - 1;
  if (dlat < 0) {  // descending rows: lat < north excludes the node exactly at north
    r0 = static_cast<int>(std::floor(a + 1e-9)) + 1;
    r1 = static_cast<int>(std::floor(b + 1e-9));
  }
  if (r0 < 0) r0 = 0;
  if (r1 > ny - 1) r1 = ny - 1;
  const int c0 = static_cast<int>(std::ceil((west - lon0) / dlon - 1e-9));
  const int c1 = static_cast<int>(std::ceil((east - lon0) / dlon - 1e-9)) - 1;
  const int period = static_cast<int>(std::lround(360.0 / dlon));
  double sumAll = 0, sumLand = 0;
  long nAll = 0, nLand = 0;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      int cw = ((c % period) + period) % period;
      if (cw >= nx) continue;  // a repeated seam column, if any, is already counted
      const float v = z[static_cast<std::size_t>(r) * nx + cw];
      sumAll += v;
      ++nAll;
      if (v > 0) {
        sumLand += v;
        ++nLand;
      }
    }
  }
  if (landOnly) {
    if (nLand == 0) return false;
    out = sumLand / nLand;
    return true;
  }
  if (nAll == 0) return false;
  out = sumAll / nAll;
  return true;
}

}  // namespace climate
