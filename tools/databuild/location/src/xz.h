#pragma once

#include <filesystem>
#include <string>

namespace plenk::location {

// The whole decompressed content of an .xz file. Throws std::runtime_error naming the file
// when it cannot be read or is not valid xz data.
std::string readXzFile(const std::filesystem::path& path);

// The whole content of a plain file; throws when it cannot be read.
std::string readFile(const std::filesystem::path& path);

}  // namespace plenk::location
