#include <gtest/gtest.h>

#include "case_label.h"

#include <string>
#include <vector>

#include "script_hashes.h"

namespace {

using plenk::pack::inline_script_hashes;
using plenk::pack::sha256_source;

using Hashes = std::vector<std::string>;

TEST(ScriptHashes, KnownDigest) {
  // The worked example of the content security policy standard.
  EXPECT_EQ(sha256_source("alert('Hello, world.');"), "'sha256-qznLcsROx4GACP2dm0UCKCzCG+HiZ1guq6ZZDob/Tng='");
  EXPECT_EQ(sha256_source("alert('Hello, world.');").size(), 53u);
}

struct HashCase {
  const char* name;
  std::string html;
  Hashes expected;  // hashes of these texts, in order
};

void PrintTo(const HashCase& c, std::ostream* os) { plenk::testing::print_label(c.name, os); }

class HashCases : public ::testing::TestWithParam<HashCase> {};

TEST_P(HashCases, HashesTheTextTheBrowserSees) {
  const auto& c = GetParam();
  Hashes want;
  for (const auto& text : c.expected) want.push_back(sha256_source(text));
  EXPECT_EQ(inline_script_hashes(c.html), want) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    ScriptHashes, HashCases,
    ::testing::Values(
        HashCase{"no scripts", "<!doctype html><p>hi</p><style>p{}</style>", {}},
        HashCase{"external scripts are not inline",
                 "<script src=\"a.js\"></script><script type=module src=b.js>ignored()</script><script src>x</script>",
                 {}},
        // Script text is raw: entities stay as written.
        HashCase{"structured data",
                 "<head><script type=\"application/ld+json\">{\"name\":\"Tom &amp; Jerry\"}</script></head>",
                 {"{\"name\":\"Tom &amp; Jerry\"}"}},
        HashCase{"order across head and body",
                 "<html><head><script>one()</script></head><body><p>x</p><script>two()</script></body></html>",
                 {"one()", "two()"}},
        HashCase{"end-tag lookalikes",
                 "<script>if (a </b) { s = \"<\\/script>\"; t = '</scrip'; }</script>",
                 {"if (a </b) { s = \"<\\/script>\"; t = '</scrip'; }"}},
        // Inside "<!--" a "<script>" makes the next "</script>" text, not the end.
        HashCase{"escaped script text", "<script><!--<script>x</script>y--></script><p>after</p>",
                 {"<!--<script>x</script>y-->"}},
        HashCase{"case-insensitive end tag", "<script>a()</SCRIPT ><script>b()</script>", {"a()", "b()"}},
        HashCase{"empty script", "<script></script>", {""}},
        // The parser sees line ends as LF, as the browser does.
        HashCase{"line ends", "<script>a();\r\nb();\rc();</script>", {"a();\nb();\nc();"}},
        HashCase{"unterminated script runs to the end", "<script>late()", {"late()"}},
        HashCase{"text outside script is not hashed", "<p>&lt;script&gt;x&lt;/script&gt;</p>", {}}));

}  // namespace
