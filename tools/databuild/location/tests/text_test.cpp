#include "text.h"

#include <gtest/gtest.h>

using namespace plenk::location;

TEST(NormalizeName, FoldsMarksCaseApostrophesAndPunctuation) {
  const std::pair<const char*, const char*> cases[] = {
      {"São Paulo", "sao paulo"},
      {"St. John's", "st johns"},
      {"St. John\u2019s", "st johns"},
      {"Saint-Denis", "saint denis"},
      {"S. P. in Palazzi", "s p in palazzi"},
      {"  Zürich  ", "zurich"},
      {"Ｔｏｋｙｏ", "tokyo"},              // full-width letters fold under NFKD
      {"ﬁnale", "finale"},                  // ligature
      {"Łódź", "odz"},                      // Ł has no decomposition: it is not a-z
      {"Mönchen--Gladbach", "monchen gladbach"},
      {"Москва", ""},
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(normalizeName(in), want) << in;
}

TEST(FilePrefix, TwoCharactersOrPadding) {
  const std::pair<const char*, const char*> cases[] = {
      {"london", "lo"}, {"s p in palazzi", "sp"} /* spaces do not count */, {"a b", "ab"},
      {"b", "b_"},      {"", "__"},                {"   ", "__"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(filePrefix(in), want) << '"' << in << '"';
}

TEST(CleanPostalCode, UpperCaseWithoutBlanks) {
  const std::pair<const char*, const char*> cases[] = {
      {"sw1a", "SW1A"}, {"K1A 0B1", "K1A0B1"}, {"100 00", "10000"}, {"L-1111", "L-1111"},
      {"75001 cedex", "75001CEDEX"}, {" 00501\t", "00501"},
  };
  for (const auto& [in, want] : cases) {
    auto got = cleanPostalCode(in);
    ASSERT_TRUE(got) << in;
    EXPECT_EQ(*got, want) << in;
  }
}

TEST(CleanPostalCode, RejectsCharactersThatCouldEscapeAFileName) {
  for (const char* bad : {"", "  ", "../x", "AB/1", "AB.1", "Ö12"}) EXPECT_FALSE(cleanPostalCode(bad)) << bad;
}

TEST(IsLatinScript, AcceptsLatinWithMarksRejectsOtherScripts) {
  EXPECT_TRUE(isLatinScript("München"));
  EXPECT_TRUE(isLatinScript("Hà Nội"));
  EXPECT_TRUE(isLatinScript("Sant Julià de Lòria"));
  EXPECT_TRUE(isLatinScript("O\u2019Fallon"));
  EXPECT_FALSE(isLatinScript("Москва"));
  EXPECT_FALSE(isLatinScript("東京"));
  EXPECT_FALSE(isLatinScript("Tokyo 東京"));
  EXPECT_FALSE(isLatinScript("\xff\xfe"));  // not UTF-8
}
