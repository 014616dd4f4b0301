#pragma once
// Which files go into the program, each under its web path ("/" + path relative to its root).
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace plenk::pack {

struct SourceFile {
  std::string key;
  std::filesystem::path path;
};

// A web path and the file or folder it comes from. A web path ending in "/" names a folder,
// whose files are all served under it.
using VendorEntry = std::pair<std::string, std::filesystem::path>;

// Reads the vendor map: a JSON object from web path to a path under `node_modules`.
std::vector<VendorEntry> read_vendor_map(const std::filesystem::path& json_file,
                                         const std::filesystem::path& node_modules);

// Every file under the roots plus the vendor files, sorted by key. Hidden files (names starting
// with ".") are left out. Two sources for one key, a missing root or a missing vendor file is
// an error (std::runtime_error naming the files).
std::vector<SourceFile> collect_sources(const std::vector<std::filesystem::path>& roots,
                                        const std::vector<VendorEntry>& vendor);

}  // namespace plenk::pack
