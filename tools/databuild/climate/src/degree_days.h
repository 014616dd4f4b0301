// Monthly degree days estimated from monthly normals (mean, mean daily minimum, mean daily
// maximum), which carry no day-to-day spread of their own.
//
// Each day is a single sine between its minimum and maximum (Baskerville and Emin 1969), with
// the monthly mean daily range. The days' mean temperatures are spread normally around the
// monthly mean with the standard deviation of Erbs, Klein and Beckman (1983):
//   sigma = 1.45 - 0.0290 × monthly mean + 0.0664 × (standard deviation of the 12 monthly means).
#pragma once
#include <array>

namespace climate {

// Degree days of one day whose temperature follows a sine around `mean` with half-range `amp`.
double sineDayDegreeDays(double mean, double amp, double base);

// Standard deviation (°C) of daily mean temperatures within a month.
double dailyMeanSpread(double monthMean, double sdOfMonthlyMeans);

// Expected degree days over `days` days whose daily means are normal(mean, sigma) and whose
// daily range is tmax - tmin.
double monthDegreeDays(double mean, double tmin, double tmax, double sigma, double base, double days);

// Average month lengths over 1961-1990 (seven leap Februaries in thirty years).
extern const std::array<double, 12> kDaysInMonth;

// Degree days for twelve months at the given bases, from the twelve monthly normals.
template <std::size_t NB>
std::array<std::array<double, NB>, 12> yearDegreeDays(const std::array<double, 12>& mean,
                                                      const std::array<double, 12>& tmin,
                                                      const std::array<double, 12>& tmax,
                                                      const std::array<double, NB>& bases);

double standardDeviation(const std::array<double, 12>& values);

template <std::size_t NB>
std::array<std::array<double, NB>, 12> yearDegreeDays(const std::array<double, 12>& mean,
                                                      const std::array<double, 12>& tmin,
                                                      const std::array<double, 12>& tmax,
                                                      const std::array<double, NB>& bases) {
  std::array<std::array<double, NB>, 12> out{};
  const double sdYear = standardDeviation(mean);
  for (int m = 0; m < 12; ++m) {
    const double sigma = dailyMeanSpread(mean[m], sdYear);
    for (std::size_t b = 0; b < NB; ++b)
      out[m][b] = monthDegreeDays(mean[m], tmin[m], tmax[m], sigma, bases[b], kDaysInMonth[m]);
  }
  return out;
}

}  // namespace climate
