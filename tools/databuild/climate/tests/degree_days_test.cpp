#include "degree_days.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace climate {
namespace {

TEST(SineDay, WhollyAboveWhollyBelowAndAtTheMean) {
  struct Case { double mean, amp, base, want; };
  const Case cases[] = {
      {20, 5, 10, 10},                       // the whole day above the base
      {20, 5, 15, 5},                        // minimum touching the base
      {20, 5, 25, 0},                        // maximum touching the base
      {20, 5, 30, 0},                        // the whole day below
      {20, 5, 20, 5 / std::numbers::pi},     // base at the mean: amp / pi
      {20, 0, 18, 2},                        // no daily range
  };
  for (const auto& c : cases)
    EXPECT_NEAR(sineDayDegreeDays(c.mean, c.amp, c.base), c.want, 1e-9)
        << "mean " << c.mean << " amp " << c.amp << " base " << c.base;
}

// Straight numerical integration of the same model: hourly-fine sine days, daily means on a
// fine normal grid. Independent of the closed form and the quadrature under test.
double bruteForce(double mean, double tmin, double tmax, double sigma, double base, double days) {
  const double amp = (tmax - tmin) / 2;
  double total = 0, weights = 0;
  for (int zi = -600; zi <= 600; ++zi) {
    const double z = zi / 100.0;
    const double w = std::exp(-0.5 * z * z);
    double day = 0;
    constexpr int kSteps = 2000;
    for (int k = 0; k < kSteps; ++k) {
      const double t = mean + z * sigma + amp * std::sin(2 * std::numbers::pi * (k + 0.5) / kSteps);
      day += std::max(0.0, t - base);
    }
    total += w * day / kSteps;
    weights += w;
  }
  return total / weights * days;
}

TEST(MonthDegreeDays, MonthWhollyAboveTheBaseCountsMeanMinusBaseEveryDay) {
  for (double base : {0.0, 3.0, 6.0})
    EXPECT_NEAR(monthDegreeDays(20, 15, 25, 1.5, base, 31), (20 - base) * 31, 1e-9) << base;
}

TEST(MonthDegreeDays, MonthWhollyBelowTheBaseIsZero) {
  EXPECT_NEAR(monthDegreeDays(-10, -15, -5, 2.0, 15, 31), 0.0, 1e-6);
  EXPECT_NEAR(monthDegreeDays(-10, -15, -5, 2.0, 0, 31), 0.0, 0.05);
}

TEST(MonthDegreeDays, AgreesWithDirectIntegrationWhereTheBaseCutsTheDay) {
  struct Case { double mean, tmin, tmax, sigma, base; };
  const Case cases[] = {
      {24.2, 18.3, 30.1, 1.5, 15},  // a Corn Belt July at the highest base
      {5, 0, 10, 3, 6},             // a spring month around the base
      {-2, -7, 3, 4, 0},            // a cold month with some thaw
      {12, 4, 20, 2.5, 12},
  };
  for (const auto& c : cases) {
    const double want = bruteForce(c.mean, c.tmin, c.tmax, c.sigma, c.base, 30);
    EXPECT_NEAR(monthDegreeDays(c.mean, c.tmin, c.tmax, c.sigma, c.base, 30), want, 0.005 * want + 0.05)
        << "mean " << c.mean << " base " << c.base;
  }
}

TEST(MonthDegreeDays, FallsAsTheBaseRises) {
  double last = 1e9;
  for (double base = -5; base <= 30; base += 0.5) {
    const double v = monthDegreeDays(10, 3, 17, 2.5, base, 31);
    EXPECT_LE(v, last + 1e-9) << base;
    EXPECT_GE(v, 0.0);
    last = v;
  }
}

TEST(DailyMeanSpread, FollowsTheCorrelationAndStaysPositive) {
  EXPECT_NEAR(dailyMeanSpread(10, 5), 1.45 - 0.29 + 0.332, 1e-12);
  EXPECT_GT(dailyMeanSpread(45, 0), 0.0);
}

TEST(YearDegreeDays, UsesMonthLengths) {
  std::array<double, 12> mean{}, tmin{}, tmax{};
  mean.fill(20);
  tmin.fill(15);
  tmax.fill(25);
  const auto dd = yearDegreeDays(mean, tmin, tmax, std::array<double, 1>{0});
  EXPECT_NEAR(dd[0][0], 620, 1e-9);
  EXPECT_NEAR(dd[1][0], 20 * (28 + 7.0 / 30), 1e-9);
  EXPECT_NEAR(dd[3][0], 600, 1e-9);
}

}  // namespace
}  // namespace climate
