#include "sources.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace fs = std::filesystem;

namespace plenk::pack {
namespace {

bool is_hidden(const fs::path& relative) {
  for (const auto& part : relative) {
    const std::string s = part.string();
    if (!s.empty() && s[0] == '.' && s != "." && s != "..") return true;
  }
  return false;
}

// Files under `dir`, as (path relative to dir, full path), hidden ones left out.
std::vector<std::pair<std::string, fs::path>> files_under(const fs::path& dir) {
  std::vector<std::pair<std::string, fs::path>> out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path rel = fs::relative(it->path(), dir);
    if (is_hidden(rel)) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) out.emplace_back(rel.generic_string(), it->path());
  }
  return out;
}

class KeyedFiles {
 public:
  void add(std::string key, fs::path path) {
    auto [it, inserted] = files_.emplace(key, path);
    if (!inserted) {
      throw std::runtime_error("two files give the web path " + key + ": " + it->second.string() + " and " +
                               path.string());
    }
  }
  std::vector<SourceFile> sorted() const {
    std::vector<SourceFile> out;
    out.reserve(files_.size());
    for (const auto& [k, p] : files_) out.push_back({k, p});
    return out;  // std::map keeps byte order
  }

 private:
  std::map<std::string, fs::path> files_;
};

}  // namespace

std::vector<VendorEntry> read_vendor_map(const fs::path& json_file, const fs::path& node_modules) {
  std::ifstream in(json_file);
  if (!in) throw std::runtime_error("cannot read " + json_file.string());
  nlohmann::json map;
  try {
    map = nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(json_file.string() + " is not valid JSON: " + e.what());
  }
  if (!map.is_object()) throw std::runtime_error(json_file.string() + " must be a JSON object");
  std::vector<VendorEntry> out;
  for (const auto& [key, value] : map.items()) {
    if (key.empty() || key[0] != '/') {
      throw std::runtime_error(json_file.string() + ": web path \"" + key + "\" must start with /");
    }
    if (!value.is_string()) throw std::runtime_error(json_file.string() + ": \"" + key + "\" must map to a string");
    const fs::path rel = fs::path(value.get<std::string>()).lexically_normal();
    if (rel.is_absolute() || rel.empty() || *rel.begin() == "..") {
      throw std::runtime_error(json_file.string() + ": \"" + key + "\" must name a path inside node_modules");
    }
    out.emplace_back(key, node_modules / rel);
  }
  return out;
}

std::vector<SourceFile> collect_sources(const std::vector<fs::path>& roots, const std::vector<VendorEntry>& vendor) {
  KeyedFiles files;
  for (const fs::path& root : roots) {
    if (!fs::is_directory(root)) throw std::runtime_error("no such folder: " + root.string());
    for (auto& [rel, path] : files_under(root)) files.add("/" + rel, path);
  }
  for (const auto& [key, path] : vendor) {
    if (key.ends_with('/')) {
      if (!fs::is_directory(path)) throw std::runtime_error("vendor folder missing for " + key + ": " + path.string() + " (are the npm packages installed?)");
      for (auto& [rel, file] : files_under(path)) files.add(key + rel, file);
    } else {
      if (!fs::is_regular_file(path)) throw std::runtime_error("vendor file missing for " + key + ": " + path.string() + " (are the npm packages installed?)");
      files.add(key, path);
    }
  }
  return files.sorted();
}

}  // namespace plenk::pack
