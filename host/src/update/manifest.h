#pragma once
// The update manifest served at the endpoint, and the choice of the download for this platform.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "update/outcome.h"
#include "update/semver.h"

namespace plenk::update {

// One download as the manifest states it; either field may be missing, which only matters if
// this entry is the one chosen.
struct PlatformEntry {
  std::optional<std::string> url;
  std::optional<std::string> signature;  // Base64 of the minisign signature file
};

struct Manifest {
  Version version;
  std::string version_text;  // as written, returned to the page
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::map<std::string, PlatformEntry> platforms;
  std::optional<PlatformEntry> single;  // top-level url/signature, for a one-platform manifest
};

struct Download {
  std::string url;
  std::string signature;
};

Outcome<Manifest> parse_manifest(std::string_view json_text);

// "<os>-<arch>-<bundle>" first (when the bundle type is known), then "<os>-<arch>", then the
// top-level url/signature. The chosen entry must have both a url and a signature.
Outcome<Download> select_download(const Manifest& manifest, std::string_view os, std::string_view arch,
                                  std::string_view bundle_type);

}  // namespace plenk::update
