#include "netcdf_classic.h"

#include <gtest/gtest.h>

#include <string>

namespace climate {
namespace {

// A tiny classic-format file written by hand: dims y=2, x=3; variables x (float), z (short,
// y × x) with scale_factor 2 and add_offset -1.
class Writer {
 public:
  std::vector<unsigned char> bytes;
  void u32(std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<unsigned char>(v >> s));
  }
  void name(const std::string& s) {
    u32(static_cast<std::uint32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    while (bytes.size() % 4) bytes.push_back(0);
  }
  void i16(std::int16_t v) {
    bytes.push_back(static_cast<unsigned char>(static_cast<std::uint16_t>(v) >> 8));
    bytes.push_back(static_cast<unsigned char>(v & 0xff));
  }
};

std::vector<unsigned char> tinyFile(std::size_t* zBeginPos = nullptr) {
  Writer w;
  w.bytes = {'C', 'D', 'F', 1};
  w.u32(0);                       // records
  w.u32(0x0A); w.u32(2);          // two dimensions
  w.name("y"); w.u32(2);
  w.name("x"); w.u32(3);
  w.u32(0x0C); w.u32(1);          // one global attribute (text)
  w.name("title"); w.u32(2); w.u32(5);
  for (char c : std::string("tiny\0\0\0", 8)) w.bytes.push_back(static_cast<unsigned char>(c));
  w.u32(0x0B); w.u32(2);          // two variables
  w.name("x"); w.u32(1); w.u32(1);
  w.u32(0); w.u32(0);             // no attributes
  w.u32(5); w.u32(12);
  const std::size_t xBegin = w.bytes.size(); w.u32(0);
  w.name("z"); w.u32(2); w.u32(0); w.u32(1);
  w.u32(0x0C); w.u32(2);
  w.name("scale_factor"); w.u32(5); w.u32(1); w.u32(0x40000000);  // 2.0f
  w.name("add_offset"); w.u32(6); w.u32(1); w.u32(0xBFF00000); w.u32(0);  // -1.0
  w.u32(3); w.u32(12);
  const std::size_t zBegin = w.bytes.size(); w.u32(0);
  auto patch = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) w.bytes[at + k] = static_cast<unsigned char>(v >> (24 - 8 * k));
  };
  patch(xBegin, static_cast<std::uint32_t>(w.bytes.size()));
  for (std::uint32_t f : {0x00000000u, 0x3F800000u, 0x40000000u}) w.u32(f);  // 0, 1, 2
  patch(zBegin, static_cast<std::uint32_t>(w.bytes.size()));
  if (zBeginPos) *zBeginPos = w.bytes.size();
  for (std::int16_t v : {1, 2, 3, -4, 5, 6}) w.i16(v);
  return w.bytes;
}

TEST(NetcdfClassic, ReadsDimensionsVariablesAndScaledValues) {
  const auto bytes = tinyFile();
  const NcFile f = parseNetcdfHeader(bytes);
  EXPECT_EQ(f.dims.at("y"), 2u);
  EXPECT_EQ(f.dims.at("x"), 3u);
  const NcVariable* z = f.find("z");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->dims, (std::vector<std::string>{"y", "x"}));
  EXPECT_EQ(readNetcdfVariable(bytes, *z), (std::vector<double>{1, 3, 5, -9, 9, 11}));
  EXPECT_EQ(readNetcdfVariable(bytes, *f.find("x")), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(f.find("missing"), nullptr);
}

TEST(NetcdfClassic, RefusesOtherFilesAndTruncatedData) {
  EXPECT_THROW(parseNetcdfHeader({'H', 'D', 'F', 1}), std::runtime_error);
  auto bytes = tinyFile();
  EXPECT_THROW(parseNetcdfHeader(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 40)), std::runtime_error);
  const NcFile f = parseNetcdfHeader(bytes);
  bytes.resize(bytes.size() - 2);  // the last value cut off
  EXPECT_THROW(readNetcdfVariable(bytes, *f.find("z")), std::runtime_error);
}

}  // namespace
}  // namespace climate
