#include "land_raster.h"

#include <gtest/gtest.h>

namespace climate {
namespace {

Ring square(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

TEST(LandRaster, ShareOfCellsCoveredByASquare) {
  const LandRaster r = fillLand({square(0, 0, 1, 1)}, 0.05);
  struct Case { double lat, lon, half, want; };
  const Case cases[] = {
      {0.5, 0.5, 0.5, 1.0},     // the square itself
      {1.0, 1.0, 0.5, 0.25},    // a box over one corner
      {0.5, 1.0, 0.25, 0.5},    // a box straddling the east side
      {5.0, 5.0, 0.25, 0.0},    // open sea
  };
  for (const auto& c : cases)
    EXPECT_NEAR(r.shareAround(c.lat, c.lon, c.half), c.want, 1e-9) << c.lat << "," << c.lon;
}

TEST(LandRaster, HolesAreNotLand) {
  const LandRaster r = fillLand({square(0, 0, 2, 2), square(0.5, 0.5, 1.5, 1.5)}, 0.05);
  EXPECT_NEAR(r.shareAround(1, 1, 0.5), 0.0, 1e-9);
  EXPECT_NEAR(r.shareAround(1, 1, 1.0), 0.75, 1e-9);
}

TEST(LandRaster, TriangleFillsHalfItsBox) {
  const LandRaster r = fillLand({{{10, 10}, {12, 10}, {10, 12}, {10, 10}}}, 0.05);
  EXPECT_NEAR(r.shareAround(11, 11, 1.0), 0.5, 0.03);
}

TEST(LandRaster, BoxesWrapAcrossTheAntimeridian) {
  const LandRaster r = fillLand({square(179.5, 10, 180, 11), square(-180, 10, -179.5, 11)}, 0.05);
  EXPECT_NEAR(r.shareAround(10.5, -180, 0.25), 1.0, 1e-9);
  EXPECT_NEAR(r.shareAround(10.5, 180, 0.25), 1.0, 1e-9);
  EXPECT_NEAR(r.shareAround(10.5, 179.75, 0.5), 0.75, 1e-9);
}

TEST(LandRaster, AntarcticRingClosedRoundThePoleCoversThePole) {
  const Ring antarctica = closeAroundPole({{-180, -70}, {0, -65}, {179.9, -70}, {-180, -70}});
  const LandRaster r = fillLand({antarctica}, 0.05);
  EXPECT_NEAR(r.shareAround(-89.5, 45, 0.25), 1.0, 1e-9);
  EXPECT_NEAR(r.shareAround(-60, 45, 0.25), 0.0, 1e-9);
}

}  // namespace
}  // namespace climate
