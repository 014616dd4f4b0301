// TopoJSON decoding: shared arcs (delta-encoded when the topology is quantized) stitched into
// the rings of polygons, plus which arcs two shapes share (their common borders).
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <vector>

namespace climate {

struct Point {
  double x = 0, y = 0;  // longitude, latitude in degrees
  bool operator==(const Point&) const = default;
};
using Ring = std::vector<Point>;
using Polygon = std::vector<Ring>;  // outer ring first, then holes

struct Topology {
  std::vector<std::vector<Point>> arcs;
};

// Decodes every arc of a topology. Throws std::runtime_error for a malformed document.
Topology decodeTopology(const nlohmann::json& doc);

// Stitches arcs into a ring; a negative index ~i means arc i reversed. Consecutive arcs share
// their joining point, which appears once in the result.
Ring stitchRing(const Topology& topo, const std::vector<int>& arcIndexes);

// The polygons of a named object (Polygon, MultiPolygon or a GeometryCollection of them).
std::vector<Polygon> objectPolygons(const Topology& topo, const nlohmann::json& doc, const char* object);

// How many times each arc is used by the rings of the named object.
std::vector<int> arcUseCounts(const Topology& topo, const nlohmann::json& doc, const char* object);

// A ring cut at the antimeridian that goes right round the globe (Antarctica) closes with an
// edge jumping across the whole map. Routes that edge along ±180° and the nearer pole instead,
// so the ring encloses the land around the pole on a flat map.
Ring closeAroundPole(const Ring& ring);

}  // namespace climate
