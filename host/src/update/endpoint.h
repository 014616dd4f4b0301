#pragma once
// The update endpoint may name the running program's version and platform; these are filled in
// before the request.
#include <string>
#include <string_view>

namespace plenk::update {

struct EndpointVars {
  std::string current_version;
  std::string target;  // the operating system, e.g. "linux"
  std::string arch;
  std::string bundle_type;
};

// Replaces {{current_version}}, {{target}}, {{arch}} and {{bundle_type}}, also when the braces are
// written percent-encoded (%7B%7B ... %7D%7D, either case). Values are percent-encoded so that
// they cannot change the shape of the URL. Unknown names are left as they stand.
std::string expand_endpoint(std::string_view url, const EndpointVars& vars);

}  // namespace plenk::update
