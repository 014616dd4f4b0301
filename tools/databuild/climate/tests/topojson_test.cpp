#include "topojson.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace climate {
namespace {
using nlohmann::json;

const json kQuantized = json::parse(R"({
  "type": "Topology",
  "transform": {"scale": [0.5, 2], "translate": [10, 20]},
  "objects": {
    "shapes": {"type": "GeometryCollection", "geometries": [
      {"type": "Polygon", "arcs": [[0, 1]]},
      {"type": "MultiPolygon", "arcs": [[[-2, 2]], [[3]]]}
    ]}
  },
  "arcs": [
    [[0, 0], [2, 0], [0, 3]],
    [[2, 3], [-2, 0], [0, -3]],
    [[0, 0], [0, -3], [2, 0], [0, 3]],
    [[10, 10], [2, 0], [0, 2], [-2, 0], [0, -2]]
  ]
})");

TEST(TopoJson, DecodesDeltaEncodedQuantizedArcs) {
  const Topology t = decodeTopology(kQuantized);
  ASSERT_EQ(t.arcs.size(), 4u);
  const std::vector<Point> want = {{10, 20}, {11, 20}, {11, 26}};
  EXPECT_EQ(t.arcs[0], want);
  const std::vector<Point> arc1 = {{11, 26}, {10, 26}, {10, 20}};
  EXPECT_EQ(t.arcs[1], arc1);
}

TEST(TopoJson, ReadsPlainCoordinatesWithoutTransform) {
  const Topology t = decodeTopology(json::parse(R"({"type":"Topology","objects":{},"arcs":[[[1.5,2.5],[3,4]]]})"));
  const std::vector<Point> want = {{1.5, 2.5}, {3, 4}};
  EXPECT_EQ(t.arcs[0], want);
}

TEST(TopoJson, StitchesArcsAndReversesNegativeIndexes) {
  const Topology t = decodeTopology(kQuantized);
  const Ring ring = stitchRing(t, {0, 1});
  const Ring want = {{10, 20}, {11, 20}, {11, 26}, {10, 26}, {10, 20}};
  EXPECT_EQ(ring, want);
  const Ring reversed = stitchRing(t, {~1});
  const Ring wantReversed = {{10, 20}, {10, 26}, {11, 26}};
  EXPECT_EQ(reversed, wantReversed);
}

TEST(TopoJson, ListsPolygonsOfCollectionsAndMultiPolygons) {
  const Topology t = decodeTopology(kQuantized);
  const auto polys = objectPolygons(t, kQuantized, "shapes");
  ASSERT_EQ(polys.size(), 3u);
  EXPECT_EQ(polys[0][0].front(), polys[0][0].back());
  EXPECT_EQ(polys[2][0].size(), 5u);
  EXPECT_EQ(polys[2][0][0], (Point{15, 40}));
}

TEST(TopoJson, CountsArcUseToFindSharedBorders) {
  const Topology t = decodeTopology(kQuantized);
  EXPECT_EQ(arcUseCounts(t, kQuantized, "shapes"), (std::vector<int>{1, 2, 1, 1}));
}

TEST(TopoJson, RejectsMalformedDocuments) {
  const char* bad[] = {
      R"({"type":"FeatureCollection"})",
      R"({"type":"Topology","arcs":[[[1]]]})",
      R"({"type":"Topology","transform":{"scale":[1]},"arcs":[]})",
  };
  for (const char* text : bad) EXPECT_THROW(decodeTopology(json::parse(text)), std::exception) << text;
  const Topology t = decodeTopology(kQuantized);
  EXPECT_THROW(stitchRing(t, {7}), std::runtime_error);
  EXPECT_THROW(objectPolygons(t, kQuantized, "missing"), std::runtime_error);
}

TEST(CloseAroundPole, RoutesTheWrapEdgeAlongTheMapEdgeAndPole) {
  // A ring round the South Pole cut at the antimeridian, as Natural Earth stores Antarctica.
  const Ring ring = {{-180, -84}, {0, -70}, {179.5, -84.2}, {-180, -84}};
  const Ring got = closeAroundPole(ring);
  const Ring want = {{-180, -84}, {0, -70}, {179.5, -84.2}, {180, -84.2}, {180, -90}, {-180, -90}, {-180, -84}};
  EXPECT_EQ(got, want);
  const Ring ordinary = {{0, 0}, {1, 0}, {1, 1}, {0, 0}};
  EXPECT_EQ(closeAroundPole(ordinary), ordinary);
}

}  // namespace
}  // namespace climate
