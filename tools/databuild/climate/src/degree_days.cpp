#include "degree_days.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace climate {
namespace {
constexpr int kSimpsonSteps = 32;
}  // namespace

const std::array<double, 12> kDaysInMonth = {31, 28 + 7.0 / 30, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

double sineDayDegreeDays(double mean, double amp, double base) {
  amp = std::abs(amp);
  if (mean - amp >= base) return mean - base;
  if (mean + amp <= base) return 0.0;
  // The sine crosses the base: integrate the part above it over the day.
  const double theta = std::asin((base - mean) / amp);
  return ((mean - base) * (std::numbers::pi / 2 - theta) + amp * std::cos(theta)) / std::numbers::pi;
}

double dailyMeanSpread(double monthMean, double sdOfMonthlyMeans) {
  // The correlation was fitted on climates with spreads of roughly 1 to 6 °C; keep it positive
  // for the hottest, steadiest months where the straight line would run out.
  return std::max(0.3, 1.45 - 0.0290 * monthMean + 0.0664 * sdOfMonthlyMeans);
}

double monthDegreeDays(double mean, double tmin, double tmax, double sigma, double base, double days) {
  const double amp = std::max(0.0, (tmax - tmin) / 2);
  // Months entirely on one side of the base need no integration.
  if (mean - 4 * sigma - amp >= base) return (mean - base) * days;
  if (mean + 4 * sigma + amp <= base) return 0.0;
  // Expectation over normal daily means: composite Simpson's rule on ±4 sigma, with the
  // normal density folded into fixed weights.
  static const auto kNodes = [] {
    std::array<std::pair<double, double>, kSimpsonSteps + 1> nodes{};
    double total = 0;
    for (int i = 0; i <= kSimpsonSteps; ++i) {
      const double z = -4 + 8.0 * i / kSimpsonSteps;
      const double simpson = (i == 0 || i == kSimpsonSteps) ? 1 : (i % 2 ? 4 : 2);
      nodes[i] = {z, simpson * std::exp(-0.5 * z * z)};
      total += nodes[i].second;
    }
    for (auto& n : nodes) n.second /= total;
    return nodes;
  }();
  double sum = 0;
  for (const auto& [z, w] : kNodes) sum += w * sineDayDegreeDays(mean + z * sigma, amp, base);
  return std::max(0.0, sum * days);
}

double standardDeviation(const std::array<double, 12>& values) {
  double mean = 0;
  for (double v : values) mean += v;
  mean /= 12;
  double ss = 0;
  for (double v : values) ss += (v - mean) * (v - mean);
  return std::sqrt(ss / 12);
}

}  // namespace climate
