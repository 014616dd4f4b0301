// Writing the data files and reporting what was built.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace plenk::location {

struct DatasetReport {
  std::string name;
  bool built = false;
  std::string why;  // when left out
  uint64_t files = 0;
  uint64_t rows = 0;
  uint64_t bytes = 0;
};

// Writes compact JSON (UTF-8, no spaces). Returns the number of bytes written.
uint64_t writeJson(const std::filesystem::path& path, const nlohmann::json& value);
uint64_t writeJson(const std::filesystem::path& path, const nlohmann::ordered_json& value);

// Files a data set writes in one run; whatever else is in its folder afterwards is left
// over from an earlier run (codes that are gone) and is removed.
class OutputDir {
 public:
  explicit OutputDir(std::filesystem::path dir);
  uint64_t write(const std::filesystem::path& relative, const nlohmann::json& value);
  void removeStale() const;

 private:
  std::filesystem::path dir_;
  std::set<std::filesystem::path> written_;
};

std::string describe(const DatasetReport& r);

}  // namespace plenk::location
