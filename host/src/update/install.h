#pragma once
// Putting verified update bytes in place: an AppImage is swapped atomically; a package goes to
// the system's package manager behind the desktop's administrator prompt.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "update/outcome.h"

namespace plenk::update {

// Writes the bytes to a temporary file in the target's folder, gives it the target's permission
// bits, syncs it and renames it over the target, so the target is at every moment either the
// whole old file or the whole new one. On failure the target is untouched and no temporary file
// is left behind.
Outcome<Done> replace_file_atomically(const std::string& target, std::span<const std::uint8_t> bytes);

// Finds a program by name; returns its absolute path.
using ProgramFinder = std::function<std::optional<std::string>(std::string_view name)>;
ProgramFinder system_program_finder();

// Where the package ships its install helper, relative to the installed program's folder.
inline constexpr std::string_view kInstallHelperFromBin = "../libexec/corvane-plenk/plenk-install-update";

// The install helper beside the installed program, if it is there.
std::optional<std::string> find_install_helper(const std::string& installed_program);

// The argument vector that installs `package_path` with administrator rights. With the helper,
// pkexec shows the program's own prompt ("Enter your password to install the update:");
// without it, pkexec runs the package manager directly under its generic prompt. It is run
// without a shell, so no character of the path can act as a command. `package_path` must be
// absolute.
Outcome<std::vector<std::string>> package_install_command(std::string_view bundle_type,
                                                          const std::string& package_path,
                                                          const ProgramFinder& find_program,
                                                          const std::optional<std::string>& helper);

// Writes the package into a private temporary folder, runs the install command and removes
// the folder again.
Outcome<Done> install_package(std::string_view bundle_type, std::span<const std::uint8_t> bytes,
                              const std::string& installed_program);

// Runs argv without a shell and waits. Fails with the program's error output when it exits
// non-zero.
Outcome<Done> run_command(const std::vector<std::string>& argv);

}  // namespace plenk::update
