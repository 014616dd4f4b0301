#include "cru.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace climate {
namespace {

const char* kHeader =
    "    grd_sz      xmin      ymin      xmax      ymax    n_cols    n_rows  n_months\n"
    "      0.50      0.25    -89.75    359.75     89.75       720       360        12\n";

// A full grid of no-data with a few chosen values.
std::string gridText(int month, int row, int col, int value) {
  std::string text = kHeader;
  std::string noData;
  for (int c = 0; c < 720; ++c) noData += "-9999";
  for (int m = 0; m < 12; ++m)
    for (int r = 0; r < 360; ++r) {
      std::string line = noData;
      if (m == month && r == row) {
        char f[8];
        std::snprintf(f, sizeof f, "%5d", value);
        line.replace(static_cast<std::size_t>(col) * 5, 5, f);
      }
      text += line + "\n";
    }
  return text;
}

TEST(CruGrid, PlacesValuesByMonthRowAndColumn) {
  const CruGrid g = parseCruGrid(gridText(6, 96, 532, 242));
  EXPECT_EQ(g.at(6, 96, 532), 242);
  EXPECT_TRUE(g.has(6, 96, 532));
  EXPECT_FALSE(g.has(6, 96, 533));
  EXPECT_FALSE(g.has(5, 96, 532));
  EXPECT_EQ(parseCruGrid(gridText(0, 0, 0, -123)).at(0, 0, 0), -123);
}

TEST(CruGrid, MapsCoordinatesToCells) {
  struct Case { double lat, lon; int row, col; };
  const Case cases[] = {
      {41.75, -93.75, 96, 532},  // the cell holding Des Moines
      {89.9, 0.1, 0, 0},
      {-89.9, 359.9, 359, 719},
      {-89.9, -0.1, 359, 719},
      {0.1, 180.0, 179, 360},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cruRowOf(c.lat), c.row) << c.lat;
    EXPECT_EQ(cruColOf(c.lon), c.col) << c.lon;
  }
}

TEST(CruGrid, RejectsWrongGeometryShortRowsAndJunk) {
  std::string text = gridText(0, 0, 0, 1);
  std::string wrongSize = text;
  wrongSize.replace(wrongSize.find("720"), 3, "360");
  EXPECT_THROW(parseCruGrid(wrongSize), std::runtime_error);
  EXPECT_THROW(parseCruGrid(text.substr(0, text.size() / 2)), std::runtime_error);
  std::string junk = text;
  junk.replace(std::string(kHeader).size(), 5, "  x12");
  EXPECT_THROW(parseCruGrid(junk), std::runtime_error);
  EXPECT_THROW(parseCruGrid(""), std::runtime_error);
}

}  // namespace
}  // namespace climate
