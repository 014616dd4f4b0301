#include "topojson.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace climate {
using nlohmann::json;

Topology decodeTopology(const json& doc) {
  if (!doc.is_object() || doc.value("type", "") != "Topology" || !doc.contains("arcs") || !doc["arcs"].is_array())
    throw std::runtime_error("not a TopoJSON topology");
  double sx = 1, sy = 1, tx = 0, ty = 0;
  const bool quantized = doc.contains("transform");
  if (quantized) {
    const json& t = doc["transform"];
    sx = t.at("scale").at(0).get<double>();
    sy = t.at("scale").at(1).get<double>();
    tx = t.at("translate").at(0).get<double>();
    ty = t.at("translate").at(1).get<double>();
  }
  Topology topo;
  topo.arcs.reserve(doc["arcs"].size());
  for (const json& arc : doc["arcs"]) {
    std::vector<Point> pts;
    pts.reserve(arc.size());
    double qx = 0, qy = 0;
    for (const json& p : arc) {
      if (!p.is_array() || p.size() < 2) throw std::runtime_error("TopoJSON arc point is malformed");
      if (quantized) {
        qx += p[0].get<double>();
        qy += p[1].get<double>();
        pts.push_back({qx * sx + tx, qy * sy + ty});
      } else {
        pts.push_back({p[0].get<double>(), p[1].get<double>()});
      }
    }
    topo.arcs.push_back(std::move(pts));
  }
  return topo;
}

Ring stitchRing(const Topology& topo, const std::vector<int>& arcIndexes) {
  Ring ring;
  for (int idx : arcIndexes) {
    const bool reversed = idx < 0;
    const std::size_t a = static_cast<std::size_t>(reversed ? ~idx : idx);
    if (a >= topo.arcs.size()) throw std::runtime_error("TopoJSON ring names a missing arc");
    const auto& arc = topo.arcs[a];
    const std::size_t n = arc.size();
    for (std::size_t k = 0; k < n; ++k) {
      const Point& p = reversed ? arc[n - 1 - k] : arc[k];
      if (k == 0 && !ring.empty()) continue;
      ring.push_back(p);
    }
  }
  return ring;
}

namespace {

template <typename Fn>
void forEachRingArcs(const json& geom, Fn&& fn) {
  const std::string type = geom.value("type", "");
  if (type == "GeometryCollection") {
    for (const json& g : geom.at("geometries")) forEachRingArcs(g, fn);
  } else if (type == "Polygon") {
    std::vector<std::vector<int>> rings;
    for (const json& r : geom.at("arcs")) rings.push_back(r.get<std::vector<int>>());
    fn(rings);
  } else if (type == "MultiPolygon") {
    for (const json& poly : geom.at("arcs")) {
      std::vector<std::vector<int>> rings;
      for (const json& r : poly) rings.push_back(r.get<std::vector<int>>());
      fn(rings);
    }
  }
  // Points and lines carry no area; nothing of ours uses them.
}

const json& namedObject(const json& doc, const char* object) {
  if (!doc.contains("objects") || !doc["objects"].contains(object))
    throw std::runtime_error(std::string("TopoJSON has no object ") + object);
  return doc["objects"][object];
}

}  // namespace

std::vector<Polygon> objectPolygons(const Topology& topo, const json& doc, const char* object) {
  std::vector<Polygon> out;
  forEachRingArcs(namedObject(doc, object), [&](const std::vector<std::vector<int>>& rings) {
    Polygon poly;
    for (const auto& r : rings) poly.push_back(stitchRing(topo, r));
    out.push_back(std::move(poly));
  });
  return out;
}

std::vector<int> arcUseCounts(const Topology& topo, const json& doc, const char* object) {
  std::vector<int> counts(topo.arcs.size(), 0);
  forEachRingArcs(namedObject(doc, object), [&](const std::vector<std::vector<int>>& rings) {
    for (const auto& r : rings)
      for (int idx : r) {
        const std::size_t a = static_cast<std::size_t>(idx < 0 ? ~idx : idx);
        if (a < counts.size()) ++counts[a];
      }
  });
  return counts;
}

Ring closeAroundPole(const Ring& ring) {
  Ring out;
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p = ring[i];
    out.push_back(p);
    if (i + 1 == n) break;
    const Point& q = ring[i + 1];
    if (std::abs(q.x - p.x) > 180) {
      const double side = p.x > q.x ? 180.0 : -180.0;
      const double pole = (p.y + q.y) < 0 ? -90.0 : 90.0;
      out.push_back({side, p.y});
      out.push_back({side, pole});
      out.push_back({-side, pole});
      out.push_back({-side, q.y});
    }
  }
  // A closing point equal to its neighbour adds nothing; keep the ring closed.
  std::vector<Point> dedup;
  for (const Point& p : out)
    if (dedup.empty() || !(dedup.back() == p)) dedup.push_back(p);
  return dedup;
}

}  // namespace climate
