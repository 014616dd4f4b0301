// File and process helpers for the data build. Paths come from build settings, so external
// programs are started without a shell.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace climate {

std::vector<unsigned char> readBytes(const std::filesystem::path& path);
std::string readText(const std::filesystem::path& path);

// Writes through a temporary file and a rename, so an interrupted build never leaves a
// half-written data file behind. Creates parent folders.
void writeFileAtomic(const std::filesystem::path& path, const void* data, std::size_t size);
void writeFileAtomic(const std::filesystem::path& path, const std::string& text);

// Runs argv[0] (looked up in PATH) and returns its standard output; throws when it cannot be
// started or exits with a failure.
std::string runCapture(const std::vector<std::string>& argv);
// Runs a program and waits; throws on failure.
void runChecked(const std::vector<std::string>& argv);

}  // namespace climate
