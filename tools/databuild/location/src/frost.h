// Frost station rows: the NOAA normals give the typical (50 %) last spring and first fall
// dates at 24 and 32 °F; the station files want 24, 28, 32 and 36 °F.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace plenk::location {

using Day = std::optional<int>;
// Dates at 24, 28, 32 and 36 °F, days of a non-leap year (1..365).
using SeasonDates = std::array<Day, 4>;

// The 28 and 36 °F dates are linear in temperature through the 24 and 32 °F dates
// (28 °F halfway, 36 °F extrapolated by half the 24-to-32 span). Dates that the source
// writes across the new year (a last spring frost in the previous December, a first fall
// frost in January) are unwrapped before the arithmetic and then held at 1 January or
// 31 December, so that every column stays a day of this year and the columns stay in order.
// Without both source dates, the missing ones and the two derived ones are null.
SeasonDates springDates(Day at24, Day at32);
SeasonDates fallDates(Day at24, Day at32);

// File name stem of the 5° tile holding a point: floor(lat/5)*5 "_" floor(lon/5)*5.
std::string frostTileName(double lat, double lon);

}  // namespace plenk::location
