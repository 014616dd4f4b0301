/*
 * Tests expand_endpoint, which fills the {{target}}, {{arch}}, {{current_version}} and
 * {{bundle_type}} placeholders of an update URL from EndpointVars, also when the braces are
 * percent-encoded in upper or lower case. Unknown names and unclosed placeholders are left as
 * written. A separate test checks that substituted values are percent-encoded, so a value cannot
 * add path segments, a query or a fragment.
 */
#include "update/endpoint.h"

#include <gtest/gtest.h>

#include <ostream>

namespace plenk::update {
namespace {

struct Case {
  const char* url;
  const char* expected;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.url; }

class EndpointTest : public ::testing::TestWithParam<Case> {};

TEST_P(EndpointTest, ExpandsVariables) {
  // From the second table case, the fields are taken in the order current_version, target, arch,
  // bundle_type.
  EndpointVars vars{"1.0.5", "linux", "x86_64", "appimage"};
  EXPECT_EQ(expand_endpoint(GetParam().url, vars), GetParam().expected);
}

// In "{{{{target}}}}" only the inner placeholder is replaced, and the outer braces stay as text,
// giving "{{linux}}".
INSTANTIATE_TEST_SUITE_P(
    Table, EndpointTest,
    ::testing::Values(
        Case{"https://u.example/plenk/latest.json", "https://u.example/plenk/latest.json"},
        Case{"https://u.example/{{target}}/{{arch}}/{{current_version}}/{{bundle_type}}/latest.json",
             "https://u.example/linux/x86_64/1.0.5/appimage/latest.json"},
        Case{"https://u.example/%7B%7Btarget%7D%7D-%7b%7barch%7d%7d/latest.json",
             "https://u.example/linux-x86_64/latest.json"},
        Case{"https://u.example/latest.json?v={{current_version}}&v2={{current_version}}",
             "https://u.example/latest.json?v=1.0.5&v2=1.0.5"},
        // Unknown names and half-written variables are not ours to touch.
        Case{"https://u.example/{{channel}}/latest.json", "https://u.example/{{channel}}/latest.json"},
        Case{"https://u.example/{{target}/latest.json", "https://u.example/{{target}/latest.json"},
        Case{"https://u.example/{{{{target}}}}", "https://u.example/{{linux}}"},
        Case{"{{arch}}", "x86_64"}));

TEST(Endpoint, ValuesCannotChangeTheShapeOfTheUrl) {
  // The empty bundle_type expands to nothing, so "{{bundle_type}}latest.json" becomes
  // "latest.json". In the version, '+', '/', '?' and '#' become %2B, %2F, %3F and %23, while '.'
  // stays.
  EndpointVars vars{"1.0.5+build/../x?y#z", "linux", "x86_64", ""};
  EXPECT_EQ(expand_endpoint("https://u.example/{{current_version}}/{{bundle_type}}latest.json", vars),
            "https://u.example/1.0.5%2Bbuild%2F..%2Fx%3Fy%23z/latest.json");
}

}  // namespace
}  // namespace plenk::update
