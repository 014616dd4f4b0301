// A small reader of the netCDF classic format (versions 1 and 2), enough to take the
// ETOPO5 relief grid: header parsing, whole non-record variables, and the grid lookup.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plenk::location {

struct NcAttribute {
  std::string name;
  int type = 0;
  std::vector<double> numbers;  // numeric attributes
  std::string text;             // character attributes
};

struct NcVariable {
  std::string name;
  std::vector<uint32_t> dimIds;
  std::vector<NcAttribute> attributes;
  int type = 0;  // 1 byte, 2 char, 3 short, 4 int, 5 float, 6 double
  uint64_t begin = 0;
};

struct NcHeader {
  int version = 0;
  std::vector<std::pair<std::string, uint64_t>> dims;  // name, length (0 = record dimension)
  std::vector<NcVariable> variables;

  const NcVariable* find(const std::string& name) const;
};

// Throws std::runtime_error with what is wrong when the bytes are not a classic file.
NcHeader parseNetcdfHeader(std::span<const uint8_t> bytes);

// All values of a fixed-size (non-record) numeric variable, in file order, as doubles.
std::vector<double> readNetcdfVariable(std::span<const uint8_t> bytes, const NcHeader& header,
                                       const NcVariable& var);

// A global latitude/longitude grid of heights in metres, evenly spaced.
class ReliefGrid {
 public:
  // Reads variable `name` with dimensions (latitude, longitude) and their coordinate
  // variables. Throws when the file or the variable is not usable.
  static ReliefGrid fromNetcdf(std::span<const uint8_t> bytes, const std::string& name);
  ReliefGrid(std::vector<double> lats, std::vector<double> lons, std::vector<float> heights);

  // Bilinear height at a point, sea cells counted as 0 m (sea level) so that a coastal
  // place is not given the depth of the sea beside it. Null where the grid has no value.
  std::optional<double> landHeightAt(double lat, double lon) const;

 private:
  std::optional<double> cell(size_t iy, size_t ix) const;
  double lat0_, dlat_, lon0_, dlon_;
  size_t nlat_, nlon_;
  std::vector<float> heights_;
};

}  // namespace plenk::location
