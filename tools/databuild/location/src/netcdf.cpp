#include "netcdf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace plenk::location {
namespace {

constexpr uint32_t kDimension = 0x0A;
constexpr uint32_t kVariable = 0x0B;
constexpr uint32_t kAttribute = 0x0C;

size_t typeSize(int type) {
  switch (type) {
    case 1: case 2: return 1;
    case 3: return 2;
    case 4: case 5: return 4;
    case 6: return 8;
    default: throw std::runtime_error("netCDF: unknown value type " + std::to_string(type));
  }
}

class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> b) : b_(b) {}
  uint32_t u32() {
    need(4);
    uint32_t v = (uint32_t{b_[p_]} << 24) | (uint32_t{b_[p_ + 1]} << 16) |
                 (uint32_t{b_[p_ + 2]} << 8) | uint32_t{b_[p_ + 3]};
    p_ += 4;
    return v;
  }
  uint64_t u64() {
    uint64_t hi = u32();
    return (hi << 32) | u32();
  }
  std::string name() {
    uint32_t n = u32();
    need(n);
    std::string s(reinterpret_cast<const char*>(b_.data() + p_), n);
    skip(padded(n));
    return s;
  }
  std::span<const uint8_t> take(size_t n) {
    need(n);
    auto s = b_.subspan(p_, n);
    skip(padded(n));
    return s;
  }
  static size_t padded(size_t n) { return (n + 3) / 4 * 4; }

 private:
  void need(size_t n) const {
    if (p_ + n > b_.size()) throw std::runtime_error("netCDF: header ends early");
  }
  void skip(size_t n) {
    need(n);
    p_ += n;
  }
  std::span<const uint8_t> b_;
  size_t p_ = 0;
};

double valueAt(const uint8_t* p, int type) {
  switch (type) {
    case 1: return static_cast<int8_t>(p[0]);
    case 2: return p[0];
    case 3: return static_cast<int16_t>((p[0] << 8) | p[1]);
    case 4: {
      uint32_t v = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
      return static_cast<int32_t>(v);
    }
    case 5: {
      uint32_t v = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
      float f;
      std::memcpy(&f, &v, 4);
      return f;
    }
    case 6: {
      uint64_t v = 0;
      for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
      double d;
      std::memcpy(&d, &v, 8);
      return d;
    }
    default: throw std::runtime_error("netCDF: unknown value type");
  }
}

std::vector<NcAttribute> readAttributes(Cursor& c) {
  std::vector<NcAttribute> out;
  uint32_t tag = c.u32();
  uint32_t count = c.u32();
  if (tag == 0) return out;
  if (tag != kAttribute) throw std::runtime_error("netCDF: expected an attribute list");
  for (uint32_t i = 0; i < count; ++i) {
    NcAttribute a;
    a.name = c.name();
    a.type = static_cast<int>(c.u32());
    uint32_t n = c.u32();
    size_t size = typeSize(a.type);
    auto raw = c.take(size * n);
    if (a.type == 2) {
      a.text.assign(reinterpret_cast<const char*>(raw.data()), n);
    } else {
      for (uint32_t k = 0; k < n; ++k) a.numbers.push_back(valueAt(raw.data() + k * size, a.type));
    }
    out.push_back(std::move(a));
  }
  return out;
}

}  // namespace

const NcVariable* NcHeader::find(const std::string& name) const {
  for (const auto& v : variables) {
    if (v.name == name) return &v;
  }
  return nullptr;
}

NcHeader parseNetcdfHeader(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), "CDF", 3) != 0 ||
      (bytes[3] != 1 && bytes[3] != 2)) {
    throw std::runtime_error("netCDF: not a classic netCDF file");
  }
  NcHeader h;
  h.version = bytes[3];
  Cursor c(bytes.subspan(4));
  c.u32();  // number of records

  uint32_t tag = c.u32();
  uint32_t count = c.u32();
  if (tag != 0 && tag != kDimension) throw std::runtime_error("netCDF: expected a dimension list");
  for (uint32_t i = 0; tag != 0 && i < count; ++i) {
    std::string name = c.name();
    h.dims.emplace_back(std::move(name), c.u32());
  }
  readAttributes(c);  // global attributes are not needed

  tag = c.u32();
  count = c.u32();
  if (tag != 0 && tag != kVariable) throw std::runtime_error("netCDF: expected a variable list");
  for (uint32_t i = 0; tag != 0 && i < count; ++i) {
    NcVariable v;
    v.name = c.name();
    uint32_t ndims = c.u32();
    for (uint32_t k = 0; k < ndims; ++k) {
      uint32_t id = c.u32();
      if (id >= h.dims.size()) throw std::runtime_error("netCDF: variable " + v.name + " has an unknown dimension");
      v.dimIds.push_back(id);
    }
    v.attributes = readAttributes(c);
    v.type = static_cast<int>(c.u32());
    typeSize(v.type);
    c.u32();  // vsize: recomputed from the dimensions, the field overflows for big variables
    v.begin = h.version == 1 ? c.u32() : c.u64();
    h.variables.push_back(std::move(v));
  }
  return h;
}

std::vector<double> readNetcdfVariable(std::span<const uint8_t> bytes, const NcHeader& header,
                                       const NcVariable& var) {
  uint64_t n = 1;
  for (uint32_t id : var.dimIds) {
    uint64_t len = header.dims[id].second;
    if (len == 0) throw std::runtime_error("netCDF: record variables are not supported (" + var.name + ")");
    n *= len;
  }
  size_t size = typeSize(var.type);
  if (var.begin > bytes.size() || n * size > bytes.size() - var.begin) {
    throw std::runtime_error("netCDF: variable " + var.name + " runs past the end of the file");
  }
  std::vector<double> out(n);
  const uint8_t* p = bytes.data() + var.begin;
  for (uint64_t i = 0; i < n; ++i) out[i] = valueAt(p + i * size, var.type);
  return out;
}

ReliefGrid ReliefGrid::fromNetcdf(std::span<const uint8_t> bytes, const std::string& name) {
  NcHeader h = parseNetcdfHeader(bytes);
  const NcVariable* var = h.find(name);
  if (!var) throw std::runtime_error("netCDF: no variable " + name);
  if (var->dimIds.size() != 2) throw std::runtime_error("netCDF: " + name + " is not a 2-D grid");
  const NcVariable* yv = h.find(h.dims[var->dimIds[0]].first);
  const NcVariable* xv = h.find(h.dims[var->dimIds[1]].first);
  if (!yv || !xv) throw std::runtime_error("netCDF: " + name + " lacks coordinate variables");
  std::vector<double> lats = readNetcdfVariable(bytes, h, *yv);
  std::vector<double> lons = readNetcdfVariable(bytes, h, *xv);
  std::vector<double> values = readNetcdfVariable(bytes, h, *var);

  double missing = std::nan("");
  for (const auto& a : var->attributes) {
    if ((a.name == "missing_value" || a.name == "_FillValue") && !a.numbers.empty()) missing = a.numbers[0];
  }
  std::vector<float> heights(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    double v = values[i];
    heights[i] = (v == missing || !std::isfinite(v)) ? std::nanf("") : static_cast<float>(v);
  }
  return ReliefGrid(std::move(lats), std::move(lons), std::move(heights));
}

ReliefGrid::ReliefGrid(std::vector<double> lats, std::vector<double> lons, std::vector<float> heights)
    : nlat_(lats.size()), nlon_(lons.size()), heights_(std::move(heights)) {
  if (nlat_ < 2 || nlon_ < 2 || heights_.size() != nlat_ * nlon_) {
    throw std::runtime_error("relief grid: coordinates do not match the values");
  }
  lat0_ = lats.front();
  dlat_ = (lats.back() - lats.front()) / static_cast<double>(nlat_ - 1);
  lon0_ = lons.front();
  dlon_ = (lons.back() - lons.front()) / static_cast<double>(nlon_ - 1);
  if (dlat_ == 0 || dlon_ <= 0) throw std::runtime_error("relief grid: coordinates are not evenly spaced");
}

std::optional<double> ReliefGrid::cell(size_t iy, size_t ix) const {
  float v = heights_[iy * nlon_ + ix];
  if (std::isnan(v)) return std::nullopt;
  return v < 0 ? 0.0 : static_cast<double>(v);
}

std::optional<double> ReliefGrid::landHeightAt(double lat, double lon) const {
  if (!std::isfinite(lat) || !std::isfinite(lon)) return std::nullopt;
  double fy = std::clamp((lat - lat0_) / dlat_, 0.0, static_cast<double>(nlat_ - 1));
  double fx = std::fmod(lon - lon0_, 360.0);
  if (fx < 0) fx += 360.0;
  fx /= dlon_;
  size_t y0 = static_cast<size_t>(std::floor(fy));
  size_t y1 = std::min(y0 + 1, nlat_ - 1);
  size_t x0 = static_cast<size_t>(std::floor(fx)) % nlon_;
  // A global grid closes on itself; the column after the last is the first.
  bool global = std::abs(dlon_ * static_cast<double>(nlon_) - 360.0) < dlon_ * 0.5;
  size_t x1 = x0 + 1 < nlon_ ? x0 + 1 : (global ? 0 : x0);
  double ty = fy - static_cast<double>(y0);
  double tx = fx - std::floor(fx);

  double sum = 0, weight = 0;
  const std::pair<size_t, size_t> corners[4] = {{y0, x0}, {y0, x1}, {y1, x0}, {y1, x1}};
  const double weights[4] = {(1 - ty) * (1 - tx), (1 - ty) * tx, ty * (1 - tx), ty * tx};
  for (int k = 0; k < 4; ++k) {
    if (auto h = cell(corners[k].first, corners[k].second)) {
      sum += *h * weights[k];
      weight += weights[k];
    }
  }
  if (weight <= 0) return std::nullopt;
  return sum / weight;
}

}  // namespace plenk::location
