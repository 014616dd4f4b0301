// plenk-databuild-climate: degree-day tiles, the sunlight DLI grid, the globe's base map and
// Earth imagery, built from public sources into the staged web root.
//
//   plenk-databuild-climate --part data|images --source-data DIR --npm DIR --relief FILE
//                           --gen DIR --state DIR
#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include "climate_build.h"

namespace {

struct Options {
  std::string part = "data";
  climate::BuildOptions build;
};

Options parseArgs(int argc, char** argv) {
  Options o;
  std::map<std::string, std::string*> strings = {{"--part", &o.part}};
  std::map<std::string, std::filesystem::path*> paths = {{"--source-data", &o.build.sourceData}, {"--npm", &o.build.npm},
                                            {"--relief", &o.build.relief},           {"--gen", &o.build.gen},
                                            {"--state", &o.build.state}};
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    if (i + 1 >= argc) throw std::runtime_error("missing value after " + key);
    if (auto s = strings.find(key); s != strings.end())
      *s->second = argv[++i];
    else if (auto p = paths.find(key); p != paths.end())
      *p->second = argv[++i];
    else
      throw std::runtime_error("unknown option " + key);
  }
  if (o.build.gen.empty() || o.build.state.empty()) throw std::runtime_error("--gen and --state are required");
  if (o.part != "data" && o.part != "images") throw std::runtime_error("--part must be data or images");
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options o = parseArgs(argc, argv);
    const auto start = std::chrono::steady_clock::now();
    if (o.part == "data")
      climate::buildClimateData(o.build);
    else
      climate::buildEarthImages(o.build);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("climate %s build took %.1f s\n", o.part.c_str(), secs);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plenk-databuild-climate: %s\n", e.what());
    return 1;
  }
}
