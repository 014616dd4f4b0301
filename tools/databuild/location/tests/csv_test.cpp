#include "csv.h"

#include <gtest/gtest.h>

using namespace plenk::location;
using Fields = std::vector<std::string>;

TEST(SplitCsvLine, QuotedFieldsKeepCommasAndQuotes) {
  EXPECT_EQ(splitCsvLine("1010,\"Wien, Innere Stadt\",Wien,48.2,16.37"),
            (Fields{"1010", "Wien, Innere Stadt", "Wien", "48.2", "16.37"}));
  EXPECT_EQ(splitCsvLine("A,\"say \"\"hi\"\"\",,1\r"), (Fields{"A", "say \"hi\"", "", "1"}));
  EXPECT_EQ(splitCsvLine(""), (Fields{""}));
}

TEST(SplitTabs, KeepsEmptyFields) {
  auto f = splitTabs("a\t\tc\t\r");
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0], "a");
  EXPECT_EQ(f[1], "");
  EXPECT_EQ(f[2], "c");
  EXPECT_EQ(f[3], "");
}
