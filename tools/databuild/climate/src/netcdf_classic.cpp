#include "netcdf_classic.h"

#include <cstring>
#include <stdexcept>

namespace climate {
namespace {

constexpr std::uint32_t kDimensionTag = 0x0A;
constexpr std::uint32_t kVariableTag = 0x0B;
constexpr std::uint32_t kAttributeTag = 0x0C;

std::size_t typeSize(int type) {
  switch (type) {
    case 1: case 2: return 1;
    case 3: return 2;
    case 4: case 5: return 4;
    case 6: return 8;
    default: throw std::runtime_error("unknown netCDF value type " + std::to_string(type));
  }
}

class Cursor {
 public:
  explicit Cursor(const std::vector<unsigned char>& b) : b_(b) {}
  void need(std::size_t n) const {
    if (pos_ + n > b_.size()) throw std::runtime_error("netCDF header ends early");
  }
  std::uint32_t u32() {
    need(4);
    std::uint32_t v = (std::uint32_t(b_[pos_]) << 24) | (std::uint32_t(b_[pos_ + 1]) << 16) |
                      (std::uint32_t(b_[pos_ + 2]) << 8) | std::uint32_t(b_[pos_ + 3]);
    pos_ += 4;
    return v;
  }
  std::uint64_t u64() {
    std::uint64_t hi = u32();
    return (hi << 32) | u32();
  }
  std::string name() {
    std::uint32_t n = u32();
    need(n);
    std::string s(reinterpret_cast<const char*>(&b_[pos_]), n);
    pos_ += (n + 3) / 4 * 4;
    return s;
  }
  const unsigned char* here() const { return &b_[pos_]; }
  void skip(std::size_t n) { need(n); pos_ += n; }

 private:
  const std::vector<unsigned char>& b_;
  std::size_t pos_ = 0;
};

double decodeValue(const unsigned char* p, int type) {
  auto be32 = [](const unsigned char* q) {
    return (std::uint32_t(q[0]) << 24) | (std::uint32_t(q[1]) << 16) | (std::uint32_t(q[2]) << 8) |
           std::uint32_t(q[3]);
  };
  switch (type) {
    case 1: return static_cast<double>(static_cast<std::int8_t>(p[0]));
    case 2: return static_cast<double>(p[0]);
    case 3: return static_cast<double>(static_cast<std::int16_t>((p[0] << 8) | p[1]));
    case 4: return static_cast<double>(static_cast<std::int32_t>(be32(p)));
    case 5: {
      std::uint32_t u = be32(p);
      float f;
      std::memcpy(&f, &u, 4);
      return f;
    }
    case 6: {
      std::uint64_t u = (std::uint64_t(be32(p)) << 32) | be32(p + 4);
      double d;
      std::memcpy(&d, &u, 8);
      return d;
    }
    default: throw std::runtime_error("unknown netCDF value type");
  }
}

std::map<std::string, std::vector<double>> readAttributes(Cursor& c) {
  std::map<std::string, std::vector<double>> out;
  std::uint32_t tag = c.u32();
  std::uint32_t count = c.u32();
  if (tag == 0 && count == 0) return out;
  if (tag != kAttributeTag) throw std::runtime_error("netCDF attribute list is malformed");
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string name = c.name();
    int type = static_cast<int>(c.u32());
    std::uint32_t n = c.u32();
    std::size_t bytes = typeSize(type) * n;
    c.need(bytes);
    if (type != 2) {
      std::vector<double> values;
      for (std::uint32_t k = 0; k < n; ++k) values.push_back(decodeValue(c.here() + k * typeSize(type), type));
      out[name] = std::move(values);
    }
    c.skip((bytes + 3) / 4 * 4);
  }
  return out;
}

}  // namespace

const NcVariable* NcFile::find(const std::string& name) const {
  for (const auto& v : vars)
    if (v.name == name) return &v;
  return nullptr;
}

NcFile parseNetcdfHeader(const std::vector<unsigned char>& bytes) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "CDF", 3) != 0 || (bytes[3] != 1 && bytes[3] != 2))
    throw std::runtime_error("not a netCDF classic file");
  const bool wideOffsets = bytes[3] == 2;
  Cursor c(bytes);
  c.skip(4);
  c.u32();  // record count: record variables are not supported and are rejected below

  NcFile file;
  std::vector<std::pair<std::string, std::size_t>> dimList;
  std::uint32_t tag = c.u32();
  std::uint32_t count = c.u32();
  if (!(tag == 0 && count == 0)) {
    if (tag != kDimensionTag) throw std::runtime_error("netCDF dimension list is malformed");
    for (std::uint32_t i = 0; i < count; ++i) {
      std::string name = c.name();
      std::size_t len = c.u32();
      dimList.emplace_back(name, len);
      file.dims[name] = len;
    }
  }
  readAttributes(c);  // global attributes are not needed

  tag = c.u32();
  count = c.u32();
  if (!(tag == 0 && count == 0)) {
    if (tag != kVariableTag) throw std::runtime_error("netCDF variable list is malformed");
    for (std::uint32_t i = 0; i < count; ++i) {
      NcVariable v;
      v.name = c.name();
      std::uint32_t ndims = c.u32();
      for (std::uint32_t k = 0; k < ndims; ++k) {
        std::uint32_t id = c.u32();
        if (id >= dimList.size()) throw std::runtime_error("netCDF variable names a missing dimension");
        v.dims.push_back(dimList[id].first);
        v.shape.push_back(dimList[id].second);
      }
      v.numericAttrs = readAttributes(c);
      v.type = static_cast<int>(c.u32());
      typeSize(v.type);
      c.u32();  // vsize: recomputed from the shape, which is exact for non-record variables
      v.begin = wideOffsets ? c.u64() : c.u32();
      file.vars.push_back(std::move(v));
    }
  }
  return file;
}

std::vector<double> readNetcdfVariable(const std::vector<unsigned char>& bytes, const NcVariable& var) {
  std::size_t n = 1;
  for (std::size_t s : var.shape) {
    if (s == 0) throw std::runtime_error("netCDF record variables are not supported");
    n *= s;
  }
  const std::size_t size = typeSize(var.type);
  if (var.begin > bytes.size() || n * size > bytes.size() - var.begin)
    throw std::runtime_error("netCDF variable " + var.name + " runs past the end of the file");
  double scale = 1, offset = 0;
  if (auto it = var.numericAttrs.find("scale_factor"); it != var.numericAttrs.end() && !it->second.empty())
    scale = it->second[0];
  if (auto it = var.numericAttrs.find("add_offset"); it != var.numericAttrs.end() && !it->second.empty())
    offset = it->second[0];
  std::vector<double> out(n);
  const unsigned char* p = bytes.data() + var.begin;
  for (std::size_t i = 0; i < n; ++i) out[i] = decodeValue(p + i * size, var.type) * scale + offset;
  return out;
}

}  // namespace climate
