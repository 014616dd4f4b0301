// Monthly normals on the CRU CL 1.0 half-degree land grid.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace climate {

// One variable: 12 months of 360 rows × 720 columns in tenths of its unit (temperatures) or
// whole units (radiation), as stored. Row 0 is centred at 89.75° N and runs south; column 0 at
// 0.25° E runs east over 0-360°.
struct CruGrid {
  static constexpr int kCols = 720;
  static constexpr int kRows = 360;
  static constexpr int kMonths = 12;
  static constexpr std::int16_t kNoData = -9999;
  std::vector<std::int16_t> values;  // (month × rows + row) × cols + col

  std::int16_t at(int month, int row, int col) const {
    return values[(static_cast<std::size_t>(month) * kRows + row) * kCols + col];
  }
  bool has(int month, int row, int col) const { return at(month, row, col) != kNoData; }
};

// Parses the ASCII grid file: two header lines, then 12 × 360 lines of 720 values five
// characters wide. Throws std::runtime_error naming what is wrong.
CruGrid parseCruGrid(std::string_view text);

// Row and column of the CRU cell that holds a latitude/longitude (longitude in any range).
int cruRowOf(double lat);
int cruColOf(double lon);

}  // namespace climate
