#include "basemap.h"

#include <cmath>

namespace climate {

Polyline quantizeLine(const std::vector<Point>& pts, std::size_t minPoints) {
  Polyline out;
  for (const Point& p : pts) {
    const auto x = static_cast<std::int32_t>(std::lround(p.x * 10));
    const auto y = static_cast<std::int32_t>(std::lround(p.y * 10));
    const std::size_t n = out.size();
    if (n >= 2 && out[n - 2] == x && out[n - 1] == y) continue;
    out.push_back(x);
    out.push_back(y);
  }
  if (out.size() / 2 < minPoints) out.clear();
  return out;
}

std::vector<Polyline> landRings(const std::vector<Polygon>& polygons) {
  std::vector<Polyline> out;
  for (const Polygon& poly : polygons) {
    for (const Ring& ring : poly) {
      Polyline q = quantizeLine(closeAroundPole(ring), 3);
      if (q.empty()) continue;
      if (q[0] != q[q.size() - 2] || q[1] != q[q.size() - 1]) {
        q.push_back(q[0]);
        q.push_back(q[1]);
      }
      // A closed ring needs three distinct corners besides the repeated start.
      if (q.size() / 2 < 4) continue;
      out.push_back(std::move(q));
    }
  }
  return out;
}

std::vector<Polyline> sharedArcs(const Topology& topo, const std::vector<int>& useCounts) {
  std::vector<Polyline> out;
  for (std::size_t a = 0; a < topo.arcs.size() && a < useCounts.size(); ++a) {
    if (useCounts[a] < 2) continue;
    Polyline q = quantizeLine(topo.arcs[a], 2);
    if (!q.empty()) out.push_back(std::move(q));
  }
  return out;
}

}  // namespace climate
