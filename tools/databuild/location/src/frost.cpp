#include "frost.h"

#include <algorithm>
#include <cmath>

namespace plenk::location {
namespace {

// A last spring frost after October is the previous winter's; a first fall frost before
// March is the next winter's. No station in the normals has a real date in those gaps.
constexpr int kSpringWrapAfter = 300;
constexpr int kFallWrapBefore = 60;

int clampDay(double day) {
  long rounded = std::lround(day);
  return static_cast<int>(std::clamp<long>(rounded, 1, 365));
}

template <typename Unwrap>
SeasonDates fill(Day at24, Day at32, Unwrap unwrap) {
  SeasonDates out{};
  if (at24 && at32) {
    double d24 = unwrap(*at24);
    double d32 = unwrap(*at32);
    auto at = [&](double temp) { return d24 + (d32 - d24) * (temp - 24.0) / 8.0; };
    out = {clampDay(d24), clampDay(at(28)), clampDay(d32), clampDay(at(36))};
  } else {
    if (at24) out[0] = clampDay(unwrap(*at24));
    if (at32) out[2] = clampDay(unwrap(*at32));
  }
  return out;
}

}  // namespace

SeasonDates springDates(Day at24, Day at32) {
  return fill(at24, at32, [](int d) { return d > kSpringWrapAfter ? d - 365 : d; });
}

SeasonDates fallDates(Day at24, Day at32) {
  return fill(at24, at32, [](int d) { return d < kFallWrapBefore ? d + 365 : d; });
}

std::string frostTileName(double lat, double lon) {
  int tlat = static_cast<int>(std::floor(lat / 5.0)) * 5;
  int tlon = static_cast<int>(std::floor(lon / 5.0)) * 5;
  return std::to_string(tlat) + "_" + std::to_string(tlon);
}

}  // namespace plenk::location
