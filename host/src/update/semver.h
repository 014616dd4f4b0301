#pragma once
// Semantic versions (semver 2.0) and their precedence. The offered version is compared with the
// running one; only a strictly greater offer is an update.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plenk::update {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers after "-"
  std::string build;                     // after "+"; ignored by precedence
};

// Strict semver 2.0: three numbers without leading zeros, then an optional pre-release and build.
// One leading "v" is accepted ("v1.2.3"), because release tags are commonly written that way and
// the meaning is unambiguous; anything else that is not semver is refused.
std::optional<Version> parse_version(std::string_view text);

// Precedence: numbers first, a pre-release ranks below its release, identifiers compare
// numerically when both are numeric, numeric ranks below alphanumeric, a longer list ranks
// higher when all earlier identifiers are equal. Build metadata is ignored.
std::strong_ordering compare_versions(const Version& a, const Version& b);

}  // namespace plenk::update
