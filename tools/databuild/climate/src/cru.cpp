#include "cru.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace climate {

CruGrid parseCruGrid(std::string_view text) {
  std::size_t pos = 0;
  auto nextLine = [&](std::string_view& line) {
    if (pos >= text.size()) return false;
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    return true;
  };
  std::string_view line;
  if (!nextLine(line) || !nextLine(line)) throw std::runtime_error("grid header is missing");
  {
    // The second header line carries the grid geometry; refuse anything else.
    double sz, xmin, ymin, xmax, ymax;
    int cols, rows, months;
    std::string h(line);
    if (std::sscanf(h.c_str(), "%lf %lf %lf %lf %lf %d %d %d", &sz, &xmin, &ymin, &xmax, &ymax, &cols, &rows,
                    &months) != 8 ||
        cols != CruGrid::kCols || rows != CruGrid::kRows || months != CruGrid::kMonths || sz != 0.5 ||
        xmin != 0.25 || ymax != 89.75)
      throw std::runtime_error("grid header does not describe the 0.5° global grid");
  }
  CruGrid grid;
  grid.values.resize(static_cast<std::size_t>(CruGrid::kMonths) * CruGrid::kRows * CruGrid::kCols);
  std::size_t k = 0;
  for (int m = 0; m < CruGrid::kMonths; ++m) {
    for (int r = 0; r < CruGrid::kRows; ++r) {
      if (!nextLine(line) || line.size() < static_cast<std::size_t>(CruGrid::kCols) * 5)
        throw std::runtime_error("grid row " + std::to_string(m * CruGrid::kRows + r + 1) + " is short");
      for (int c = 0; c < CruGrid::kCols; ++c) {
        std::string_view f = line.substr(static_cast<std::size_t>(c) * 5, 5);
        int value = 0;
        bool neg = false, digits = false;
        for (char ch : f) {
          if (ch == ' ') continue;
          if (ch == '-' && !digits && !neg) { neg = true; continue; }
          if (ch < '0' || ch > '9') throw std::runtime_error("grid value is not a number");
          value = value * 10 + (ch - '0');
          digits = true;
        }
        if (!digits) throw std::runtime_error("grid value is blank");
        grid.values[k++] = static_cast<std::int16_t>(neg ? -value : value);
      }
    }
  }
  return grid;
}

int cruRowOf(double lat) {
  int r = static_cast<int>(std::floor((90.0 - lat) / 0.5));
  return r < 0 ? 0 : (r >= CruGrid::kRows ? CruGrid::kRows - 1 : r);
}

int cruColOf(double lon) {
  double l = std::fmod(std::fmod(lon, 360.0) + 360.0, 360.0);
  int c = static_cast<int>(std::floor(l / 0.5));
  return c % CruGrid::kCols;
}

}  // namespace climate
