// A reader for the netCDF classic and 64-bit-offset formats, enough for fixed-size numeric
// variables (no record dimension). Relief grids ship in this format and the full library is
// not worth a dependency for one array.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace climate {

struct NcVariable {
  std::string name;
  std::vector<std::string> dims;           // outermost first
  std::vector<std::size_t> shape;          // same order as dims
  int type = 0;                            // 1 byte, 2 char, 3 short, 4 int, 5 float, 6 double
  std::uint64_t begin = 0;                 // byte offset of the data in the file
  std::map<std::string, std::vector<double>> numericAttrs;
};

struct NcFile {
  std::map<std::string, std::size_t> dims;
  std::vector<NcVariable> vars;
  const NcVariable* find(const std::string& name) const;
};

// Parses the header of a classic-format file held in memory. Throws std::runtime_error with a
// readable reason when the bytes are not such a file.
NcFile parseNetcdfHeader(const std::vector<unsigned char>& bytes);

// The values of a non-record numeric variable as doubles, in file order, with scale_factor and
// add_offset applied. Throws when the data lie outside the file.
std::vector<double> readNetcdfVariable(const std::vector<unsigned char>& bytes, const NcVariable& var);

}  // namespace climate
