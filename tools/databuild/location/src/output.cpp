#include "output.h"

#include <fstream>
#include <stdexcept>

namespace plenk::location {

namespace {

uint64_t writeText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw std::runtime_error("error writing " + path.string());
  return text.size();
}

}  // namespace

uint64_t writeJson(const std::filesystem::path& path, const nlohmann::json& value) {
  return writeText(path, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

uint64_t writeJson(const std::filesystem::path& path, const nlohmann::ordered_json& value) {
  return writeText(path, value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

OutputDir::OutputDir(std::filesystem::path dir) : dir_(std::move(dir)) {
  std::filesystem::create_directories(dir_);
}

uint64_t OutputDir::write(const std::filesystem::path& relative, const nlohmann::json& value) {
  std::filesystem::path path = dir_ / relative;
  written_.insert(path);
  return writeJson(path, value);
}

void OutputDir::removeStale() const {
  std::vector<std::filesystem::path> stale;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
    if (entry.is_regular_file() && !written_.contains(entry.path())) stale.push_back(entry.path());
  }
  for (const auto& p : stale) std::filesystem::remove(p);
}

std::string describe(const DatasetReport& r) {
  if (!r.built) return r.name + ": left out (" + r.why + ")";
  return r.name + ": built (" + std::to_string(r.files) + " files, " + std::to_string(r.rows) +
         " rows, " + std::to_string(r.bytes) + " bytes)";
}

}  // namespace plenk::location
