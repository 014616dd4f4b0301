// The globe's line work: land rings, country borders and US state lines as flat integer lists
// of longitude × 10 and latitude × 10.
#pragma once
#include <cstdint>
#include <vector>

#include "topojson.h"

namespace climate {

using Polyline = std::vector<std::int32_t>;  // x0, y0, x1, y1, … in tenths of a degree

// Rounds to tenths and drops points that repeat their predecessor. Returns an empty list when
// fewer than `minPoints` distinct points remain.
Polyline quantizeLine(const std::vector<Point>& pts, std::size_t minPoints);

// Closed land rings (first point repeated at the end); rings that collapse are dropped.
std::vector<Polyline> landRings(const std::vector<Polygon>& polygons);

// Arcs that two shapes share (use count ≥ 2): the borders between them, without coastlines.
std::vector<Polyline> sharedArcs(const Topology& topo, const std::vector<int>& useCounts);

}  // namespace climate
