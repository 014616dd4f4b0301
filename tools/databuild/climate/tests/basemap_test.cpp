#include "basemap.h"

#include <gtest/gtest.h>

namespace climate {
namespace {

TEST(Basemap, QuantizesToTenthsAndDropsRepeats) {
  EXPECT_EQ(quantizeLine({{-93.51, 41.56}, {-93.49, 41.58}, {-93.2, 41.6}}, 2),
            (Polyline{-935, 416, -932, 416}));
  EXPECT_TRUE(quantizeLine({{1.01, 1.01}, {1.02, 1.02}}, 2).empty());
}

TEST(Basemap, LandRingsAreClosedAndCollapsedRingsDropped) {
  const Polygon island = {{{0, 0}, {1, 0}, {1, 1}, {0, 0}}};
  const Polygon speck = {{{5, 5}, {5.01, 5}, {5.01, 5.01}, {5, 5}}};
  const auto rings = landRings({island, speck});
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0], (Polyline{0, 0, 10, 0, 10, 10, 0, 0}));
}

TEST(Basemap, SharedArcsAreBordersAndSingleOnesCoastline) {
  Topology t;
  t.arcs = {{{0, 0}, {0, 1}}, {{0, 1}, {1, 1}}, {{2, 2}, {2, 2.01}}};
  const auto lines = sharedArcs(t, {2, 1, 2});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], (Polyline{0, 0, 0, 10}));
}

}  // namespace
}  // namespace climate
