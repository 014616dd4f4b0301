#include "update/semver.h"

#include <gtest/gtest.h>

#include <ostream>

namespace plenk::update {
namespace {

int order(const char* a, const char* b) {
  auto va = parse_version(a);
  auto vb = parse_version(b);
  if (!va || !vb) ADD_FAILURE() << "unparsable: " << a << " or " << b;
  if (!va || !vb) return 99;
  auto c = compare_versions(*va, *vb);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

struct Ordered {
  const char* a;
  const char* b;
  int expected;
};

std::ostream& operator<<(std::ostream& os, const Ordered& o) { return os << o.a << " vs " << o.b; }

class VersionOrder : public ::testing::TestWithParam<Ordered> {};

TEST_P(VersionOrder, ComparesBySemverPrecedence) {
  const auto& p = GetParam();
  EXPECT_EQ(order(p.a, p.b), p.expected) << p.a << " vs " << p.b;
  EXPECT_EQ(order(p.b, p.a), -p.expected) << p.b << " vs " << p.a;
}

INSTANTIATE_TEST_SUITE_P(
    Table, VersionOrder,
    ::testing::Values(Ordered{"1.0.5", "1.0.5", 0}, Ordered{"1.0.6", "1.0.5", 1}, Ordered{"1.0.4", "1.0.5", -1},
                      Ordered{"1.1.0", "1.0.99", 1}, Ordered{"2.0.0", "1.99.99", 1},
                      // Numbers, not text: 10 is after 9.
                      Ordered{"1.0.10", "1.0.9", 1}, Ordered{"1.10.0", "1.9.0", 1},
                      // The precedence chain from the semver document.
                      Ordered{"1.0.0-alpha", "1.0.0-alpha.1", -1}, Ordered{"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
                      Ordered{"1.0.0-alpha.beta", "1.0.0-beta", -1}, Ordered{"1.0.0-beta", "1.0.0-beta.2", -1},
                      Ordered{"1.0.0-beta.2", "1.0.0-beta.11", -1}, Ordered{"1.0.0-beta.11", "1.0.0-rc.1", -1},
                      Ordered{"1.0.0-rc.1", "1.0.0", -1},
                      // A pre-release of the next version is still newer than this release.
                      Ordered{"1.0.6-rc.1", "1.0.5", 1}, Ordered{"1.0.5-rc.1", "1.0.5", -1},
                      // Build metadata does not count; the "v" prefix is accepted.
                      Ordered{"1.0.5+20261212", "1.0.5", 0}, Ordered{"1.0.5+a", "1.0.5+b", 0},
                      Ordered{"v1.0.6", "1.0.5", 1}, Ordered{"v1.0.5", "1.0.5", 0},
                      // Beyond 64 bits the identifiers still order as numbers.
                      Ordered{"1.0.0-99999999999999999999999", "1.0.0-100000000000000000000000", -1},
                      Ordered{"18446744073709551615.0.0", "18446744073709551614.0.0", 1}));

TEST(Version, ParsesParts) {
  auto v = parse_version("1.2.3-rc.1+build.7");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 1u);
  EXPECT_EQ(v->minor, 2u);
  EXPECT_EQ(v->patch, 3u);
  EXPECT_EQ(v->pre_release, (std::vector<std::string>{"rc", "1"}));
  EXPECT_EQ(v->build, "build.7");
}

class VersionRefused : public ::testing::TestWithParam<const char*> {};

TEST_P(VersionRefused, IsNotAVersion) { EXPECT_FALSE(parse_version(GetParam())) << GetParam(); }

INSTANTIATE_TEST_SUITE_P(Table, VersionRefused,
                         ::testing::Values("", "1", "1.0", "1.0.0.0", "01.0.0", "1.00.0", "1.0.-1", "1.0.0-",
                                           "1.0.0-01", "1.0.0-a..b", "1.0.0+", "1.0.0+a..b", "1.0.0-a_b", "V1.0.0",
                                           "vv1.0.0", " 1.0.0", "1.0.0 ", "1.0.x", "18446744073709551616.0.0",
                                           "1.0.0-é"));

}  // namespace
}  // namespace plenk::update
