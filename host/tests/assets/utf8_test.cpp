#include <gtest/gtest.h>

#include <random>
#include <string>

#include "case_label.h"
#include "utf8.h"

namespace {

using plenk::assets::is_valid_utf8;
using plenk::assets::to_valid_utf8;

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

struct Utf8Case {
  const char* name;
  std::string in;
  std::string out;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { plenk::testing::print_label(c.name, os); }

class Utf8Cases : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Cases, ReplacesEachMaximalBadSubpartOnce) {
  EXPECT_EQ(to_valid_utf8(GetParam().in), GetParam().out);
  EXPECT_EQ(is_valid_utf8(GetParam().in), GetParam().in == GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Utf8, Utf8Cases,
    ::testing::Values(Utf8Case{"ascii", "plain/path.js", "plain/path.js"},
                      Utf8Case{"two to four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8C\xB1", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8C\xB1"},
                      Utf8Case{"lone continuation", "a\x80" "b", "a" + R + "b"},
                      Utf8Case{"overlong two-byte", "\xC0\xAF", R + R},
                      Utf8Case{"overlong three-byte", "\xE0\x80\xAF", R + R + R},
                      Utf8Case{"truncated three-byte then ascii", "\xE2\x82" "A", R + "A"},
                      Utf8Case{"truncated at end", "x\xF0\x9F\x8C", "x" + R},
                      Utf8Case{"surrogate", "\xED\xA0\x80", R + R + R},
                      Utf8Case{"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
                      Utf8Case{"invalid lead bytes", "\xFE\xFF", R + R},
                      Utf8Case{"nul is valid", std::string("a\0b", 3), std::string("a\0b", 3)}));

TEST(Utf8, AnyBytesComeOutValidAndValidTextStaysAsItIs) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 20000; ++round) {
    std::string s(rng() % 12, '\0');
    for (char& c : s) c = static_cast<char>(rng() % 4 == 0 ? 0x80 + rng() % 0x80 : rng() % 256);
    const std::string fixed = to_valid_utf8(s);
    ASSERT_TRUE(is_valid_utf8(fixed));
    ASSERT_EQ(to_valid_utf8(fixed), fixed);
  }
}

}  // namespace
