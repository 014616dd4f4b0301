// plenk-pack: compresses the web application into the blob and table linked into the program.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "pack.h"
#include "sources.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: plenk-pack --out DIR [--cache DIR] --root DIR [--root DIR ...]\n"
    "                  [--vendor FILE --node-modules DIR] [--quality 0-11] [--jobs N]\n";

[[noreturn]] void usage_error(const std::string& message) {
  std::fprintf(stderr, "plenk-pack: %s\n%s", message.c_str(), kUsage);
  std::exit(2);
}

int to_int(const std::string& s, const char* what) {
  try {
    std::size_t used = 0;
    const int v = std::stoi(s, &used);
    if (used == s.size()) return v;
  } catch (const std::exception&) {
  }
  usage_error(std::string(what) + " must be a number");
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out, vendor, node_modules;
  std::vector<fs::path> roots;
  plenk::pack::PackOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage_error(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--out") out = value();
    else if (arg == "--cache") options.cache_dir = value();
    else if (arg == "--root") roots.emplace_back(value());
    else if (arg == "--vendor") vendor = value();
    else if (arg == "--node-modules") node_modules = value();
    else if (arg == "--quality") options.quality = to_int(value(), "--quality");
    else if (arg == "--jobs") options.jobs = to_int(value(), "--jobs");
    else usage_error("unknown option " + arg);
  }
  if (out.empty() || roots.empty()) usage_error("--out and at least one --root are required");
  if (options.quality < 0 || options.quality > 11) usage_error("--quality must be 0 to 11");
  if (!vendor.empty() && node_modules.empty()) usage_error("--vendor needs --node-modules");

  try {
    std::vector<plenk::pack::VendorEntry> vendor_files;
    if (!vendor.empty()) vendor_files = plenk::pack::read_vendor_map(vendor, node_modules);
    const auto sources = plenk::pack::collect_sources(roots, vendor_files);
    const auto result = plenk::pack::pack(sources, options);
    int written = 0;
    written += plenk::pack::write_if_changed(out / "assets.bin", plenk::pack::blob_of(result));
    written += plenk::pack::write_if_changed(out / "assets_table.cpp", plenk::pack::table_source(result));
    written += plenk::pack::write_if_changed(out / "assets.txt", plenk::pack::manifest_of(result));
    std::printf("plenk-pack: %zu files%s\n", result.files.size(), written ? "" : ", unchanged");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plenk-pack: %s\n", e.what());
    return 1;
  }
  return 0;
}
