#include "relief.h"

#include <gtest/gtest.h>

namespace climate {
namespace {

// 1° nodes, rows from 2° N down to 0°, longitudes 0-359 (like ETOPO5, north first).
ReliefGrid grid() {
  ReliefGrid g;
  g.nx = 360;
  g.ny = 3;
  g.lon0 = 0;
  g.dlon = 1;
  g.lat0 = 2;
  g.dlat = -1;
  g.z.assign(static_cast<std::size_t>(g.nx) * g.ny, -4000.0f);
  auto set = [&](double lat, int lon, float v) { g.z[static_cast<std::size_t>(2 - lat) * g.nx + lon] = v; };
  set(1, 10, 300);
  set(1, 11, -50);   // a coastal node below the sea
  set(0, 10, 100);
  set(1, 359, 20);   // 1° W
  return g;
}

TEST(Relief, MeansOfLandNodesOrAllNodes) {
  const ReliefGrid g = grid();
  double v = 0;
  ASSERT_TRUE(g.meanIn(0, 2, 10, 12, true, v));
  EXPECT_NEAR(v, 200, 1e-9);  // nodes at 0 and 1° N, 10 and 11° E: land ones are 300 and 100
  ASSERT_TRUE(g.meanIn(0, 2, 10, 12, false, v));
  EXPECT_NEAR(v, (300 - 50 + 100 - 4000) / 4.0, 1e-9);
  // Half-open box: the node at 2° N is outside [0, 2).
  ASSERT_TRUE(g.meanIn(1, 2, 10, 11, true, v));
  EXPECT_NEAR(v, 300, 1e-9);
}

TEST(Relief, OpenOceanHasNoLandMean) {
  double v = 123;
  EXPECT_FALSE(grid().meanIn(0, 2, 100, 102, true, v));
  EXPECT_TRUE(grid().meanIn(0, 2, 100, 102, false, v));
  EXPECT_NEAR(v, -4000, 1e-9);
}

TEST(Relief, LongitudesWrapAroundZero) {
  double v = 0;
  ASSERT_TRUE(grid().meanIn(1, 2, -1, 0, true, v));
  EXPECT_NEAR(v, 20, 1e-9);
  ASSERT_TRUE(grid().meanIn(1, 2, 359, 360, true, v));
  EXPECT_NEAR(v, 20, 1e-9);
}

}  // namespace
}  // namespace climate
