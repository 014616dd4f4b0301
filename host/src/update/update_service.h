#pragma once
// The update service behind the `check_update` and `install_update` commands.
// Everything here blocks: the window calls it from a worker thread, never the GTK thread.
#include <cstddef>
#include <optional>
#include <string>

namespace plenk::update {

inline constexpr std::size_t kDefaultMaxDownloadBytes = std::size_t{512} * 1024 * 1024;

struct Settings {
  std::string endpoint;         // manifest URL; may hold {{current_version}} and friends
  std::string public_key;       // Base64 of the whole two-line minisign public-key file
  std::string current_version;  // the running version, e.g. "1.0.5"
  std::string os = "linux";
  std::string arch = "x86_64";
  std::string bundle_type;      // "appimage", "deb", "rpm", or "" when not installed from a package
  std::string installed_path;   // the AppImage file, or the running binary
  std::size_t max_download_bytes = kDefaultMaxDownloadBytes;  // applies to the manifest and the package
  std::string ca_file;          // PEM bundle to trust instead of the system store; empty: system trust
};

// The fixed configuration plus what can only be learnt at run time: where the program runs from
// and which package type installed it ($APPIMAGE → appimage; a binary dpkg owns → deb; rpm → rpm).
Settings settings_from_config();

struct Result {
  bool ok = false;
  std::optional<std::string> version;  // the offered (or installed) version; nullopt: no update
  std::string error;                   // set when !ok; a text the developer can act on
};

// Fetches the manifest and answers the newer version, or nullopt when there is none.
Result check_update(const Settings&);

// Checks, downloads, verifies and installs. ok with a version: installed, the caller restarts.
// ok without a version: nothing newer was offered. On any failure the installed program is
// left exactly as it was.
Result install_update(const Settings&);

// Replaces this process with the installed program, same arguments. Returns only on failure.
void restart(const Settings&);

}  // namespace plenk::update
