#include "netcdf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

using namespace plenk::location;

namespace {

// Writes a classic (version 1) netCDF file by hand: a 3 x 4 global grid of floats named
// ROSE over lat (-60, 0, 60) and lon (0, 90, 180, 270), like ETOPO5 in miniature.
class Writer {
 public:
  void u32(uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
  }
  void name(const std::string& s) {
    u32(static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    while (b.size() % 4) b.push_back(0);
  }
  void f32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    u32(v);
  }
  void f64(double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    u32(static_cast<uint32_t>(v >> 32));
    u32(static_cast<uint32_t>(v));
  }
  std::vector<uint8_t> b;
};

constexpr float kMissing = -1e34f;

std::vector<uint8_t> tinyGrid(const float heights[12]) {
  Writer w;
  w.b = {'C', 'D', 'F', 1};
  w.u32(0);                       // records
  w.u32(0x0A); w.u32(2);          // dimensions
  w.name("lon"); w.u32(4);
  w.name("lat"); w.u32(3);
  w.u32(0); w.u32(0);             // no global attributes
  w.u32(0x0B); w.u32(3);          // variables
  size_t beginFields[3];
  auto var = [&](const char* n, std::vector<uint32_t> dims, uint32_t type, uint32_t vsize, bool missing, int k) {
    w.name(n);
    w.u32(static_cast<uint32_t>(dims.size()));
    for (auto d : dims) w.u32(d);
    if (missing) {
      w.u32(0x0C); w.u32(1);
      w.name("missing_value"); w.u32(5); w.u32(1); w.f32(kMissing);
    } else {
      w.u32(0); w.u32(0);
    }
    w.u32(type);
    w.u32(vsize);
    beginFields[k] = w.b.size();
    w.u32(0);  // begin, patched below
  };
  var("lon", {0}, 6, 32, false, 0);
  var("lat", {1}, 6, 24, false, 1);
  var("ROSE", {1, 0}, 5, 48, true, 2);
  auto patch = [&](int k) {
    uint32_t at = static_cast<uint32_t>(w.b.size());
    for (int i = 0; i < 4; ++i) w.b[beginFields[k] + i] = static_cast<uint8_t>(at >> (24 - 8 * i));
  };
  patch(0);
  for (double x : {0.0, 90.0, 180.0, 270.0}) w.f64(x);
  patch(1);
  for (double y : {-60.0, 0.0, 60.0}) w.f64(y);
  patch(2);
  for (int i = 0; i < 12; ++i) w.f32(heights[i]);
  return w.b;
}

const float kHeights[12] = {
    100, 200, 300, 400,          // 60° S
    -4000, 1000, kMissing, 0,    // equator
    10, 20, 30, 40,              // 60° N
};

}  // namespace

TEST(NetcdfHeader, ReadsDimensionsVariablesAndAttributes) {
  auto bytes = tinyGrid(kHeights);
  NcHeader h = parseNetcdfHeader(bytes);
  ASSERT_EQ(h.dims.size(), 2u);
  EXPECT_EQ(h.dims[1], (std::pair<std::string, uint64_t>{"lat", 3}));
  const NcVariable* rose = h.find("ROSE");
  ASSERT_NE(rose, nullptr);
  EXPECT_EQ(rose->type, 5);
  EXPECT_EQ(rose->dimIds, (std::vector<uint32_t>{1, 0}));
  ASSERT_EQ(rose->attributes.size(), 1u);
  EXPECT_FLOAT_EQ(static_cast<float>(rose->attributes[0].numbers.at(0)), kMissing);
  auto lat = readNetcdfVariable(bytes, h, *h.find("lat"));
  EXPECT_EQ(lat, (std::vector<double>{-60, 0, 60}));
}

TEST(NetcdfHeader, RejectsDamagedFiles) {
  auto bytes = tinyGrid(kHeights);
  std::vector<uint8_t> notCdf = bytes;
  notCdf[0] = 'X';
  EXPECT_THROW(parseNetcdfHeader(notCdf), std::runtime_error);
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 40);
  EXPECT_THROW(parseNetcdfHeader(cut), std::runtime_error);
  // The header is whole but the values are gone.
  std::vector<uint8_t> noData(bytes.begin(), bytes.end() - 8);
  EXPECT_THROW(ReliefGrid::fromNetcdf(noData, "ROSE"), std::runtime_error);
  EXPECT_THROW(ReliefGrid::fromNetcdf(bytes, "NOPE"), std::runtime_error);
}

TEST(ReliefGrid, BilinearWithSeaAsSeaLevelAndMissingCellsSkipped) {
  auto bytes = tinyGrid(kHeights);
  ReliefGrid g = ReliefGrid::fromNetcdf(bytes, "ROSE");
  const struct {
    double lat, lon, want;
  } cases[] = {
      {-60, 0, 100},    // on a grid point
      {-60, 45, 150},   // halfway along a row
      {-30, 90, 600},   // halfway between 200 and 1000
      {0, 45, 500},     // sea (-4000) counts as 0 beside 1000
      {0, 135, 1000},   // the missing cell beside it is skipped, not read as a height
      {60, 315, 25},    // the grid wraps from 270° back to 0°
      {60, -45, 25},    // negative longitudes are the same place
      {80, 0, 10},      // beyond the last row: the edge row
  };
  for (const auto& c : cases) {
    auto h = g.landHeightAt(c.lat, c.lon);
    ASSERT_TRUE(h) << c.lat << "," << c.lon;
    EXPECT_NEAR(*h, c.want, 1e-6) << c.lat << "," << c.lon;
  }
  EXPECT_FALSE(g.landHeightAt(0, 180));  // exactly on the missing cell
  EXPECT_FALSE(g.landHeightAt(NAN, 0));
}
