#include "climate_build.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace climate {
namespace {
namespace fs = std::filesystem;

class MissingSources : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("plenk-climate-build-" + std::to_string(::getpid()));
    fs::remove_all(root);
    opts = {root / "source", root / "node_modules", root / "none.cdf", root / "gen", root / "state"};
    fs::create_directories(opts.sourceData);
    // Output of an earlier build whose sources have since gone.
    for (const char* stale : {"data/gdd/40_-95.bin", "data/gdd/meta.json", "data/dli/grid.bin", "data/dli/meta.json",
                              "data/dli/basemap.json", "data/credits-climate.json", "img/earth/earth-2048.webp"})
      touch(opts.gen / stale, "old");
  }
  void TearDown() override { fs::remove_all(root); }
  static void touch(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  fs::path root;
  BuildOptions opts;
};

TEST_F(MissingSources, LeaveEveryDataSetOutRemoveStaleCopiesAndSucceed) {
  ::testing::internal::CaptureStdout();
  ASSERT_NO_THROW(buildClimateData(opts));
  ASSERT_NO_THROW(buildEarthImages(opts));
  const std::string out = ::testing::internal::GetCapturedStdout();
  for (const char* line : {"degree-day tiles (data/gdd): left out (CRU mean temperature not found",
                           "DLI grid (data/dli): left out (CRU shortwave radiation not found",
                           "base map (data/dli/basemap.json): left out (Natural Earth land outlines not found",
                           "climate credits (data/credits-climate.json): left out",
                           "Earth imagery (img/earth): left out (no Earth image found"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  for (const char* gone : {"data/gdd", "data/dli/grid.bin", "data/dli/meta.json", "data/dli/basemap.json",
                           "data/credits-climate.json", "img/earth"})
    EXPECT_FALSE(fs::exists(opts.gen / gone)) << gone;
}

TEST_F(MissingSources, UnreadableSourcesAreLeftOutWithTheReason) {
  touch(opts.sourceData / "climate/cru-cl-1.0/crad6190.zip", "not a zip");
  touch(opts.sourceData / "earth/nasa-bmng-07_2048.jpg", "not a jpeg");
  touch(opts.npm / "world-atlas/land-50m.json", "{ not json");
  ::testing::internal::CaptureStdout();
  ASSERT_NO_THROW(buildClimateData(opts));
  ASSERT_NO_THROW(buildEarthImages(opts));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("DLI grid (data/dli): left out (CRU shortwave radiation unreadable"), std::string::npos) << out;
  EXPECT_NE(out.find("base map (data/dli/basemap.json): left out (Natural Earth land outlines unreadable"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Earth imagery (img/earth): left out"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(opts.gen / "img/earth"));
  EXPECT_FALSE(fs::exists(opts.gen / "data/dli/grid.bin"));
}

}  // namespace
}  // namespace climate
