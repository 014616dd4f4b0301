#include "earth_images.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace climate {
namespace {

std::string riff(const std::string& chunk, const std::string& payload) {
  std::string s = "RIFF";
  s += std::string(4, '\0');
  s += "WEBP" + chunk + std::string(4, '\0') + payload;
  s.resize(std::max<std::size_t>(s.size(), 40), '\0');
  return s;
}

TEST(WebpSize, ReadsLossyLosslessAndExtendedHeaders) {
  // VP8: frame tag (3 bytes), start code, 14-bit width and height.
  const std::string lossy = riff("VP8 ", std::string("\0\0\0\x9d\x01\x2a\x00\x08\x00\x04", 10));
  int w = 0, h = 0;
  ASSERT_TRUE(webpSize(lossy, w, h));
  EXPECT_EQ(w, 2048);
  EXPECT_EQ(h, 1024);
  // VP8L: signature 0x2f, then (width-1) and (height-1) in 14 bits each.
  const unsigned bits = (4095u) | (2047u << 14);
  std::string payload = "\x2f";
  for (int k = 0; k < 4; ++k) payload += static_cast<char>((bits >> (8 * k)) & 0xff);
  ASSERT_TRUE(webpSize(riff("VP8L", payload), w, h));
  EXPECT_EQ(w, 4096);
  EXPECT_EQ(h, 2048);
  // VP8X: flags and reserved (4 bytes), then 24-bit width-1 and height-1.
  ASSERT_TRUE(webpSize(riff("VP8X", std::string("\0\0\0\0\xff\x1f\x00\xff\x0f\x00", 10)), w, h));
  EXPECT_EQ(w, 8192);
  EXPECT_EQ(h, 4096);
}

TEST(WebpSize, RejectsOtherFiles) {
  int w = 0, h = 0;
  EXPECT_FALSE(webpSize(std::string("\xff\xd8\xff\xe0") + std::string(40, '\0'), w, h));
  EXPECT_FALSE(webpSize("RIFF", w, h));
  EXPECT_FALSE(webpSize(riff("VP8 ", std::string(10, '\0')), w, h));
}

}  // namespace
}  // namespace climate

namespace climate {
namespace {

RgbImage solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  RgbImage img{w, h, {}};
  for (int k = 0; k < w * h; ++k) img.rgb.insert(img.rgb.end(), {r, g, b});
  return img;
}

const std::uint8_t* pixel(const RgbImage& img, int x, int y) {
  return &img.rgb[(static_cast<std::size_t>(y) * img.width + x) * 3];
}

TEST(PatchFlatGrey, ReplacesArcticGreyWithTheTrueColourOfTheSamePlace) {
  // 360 × 180: one pixel a degree. Grey at 70° N, 40° W (Greenland) and at 10° N (too far
  // south to be the painted ice).
  RgbImage img = solid(360, 180, 10, 40, 120);
  auto paint = [&](int x, int y) {
    std::uint8_t* p = &img.rgb[(static_cast<std::size_t>(y) * 360 + x) * 3];
    p[0] = p[1] = p[2] = 114;
  };
  paint(140, 20);
  paint(100, 80);
  const RgbImage fill = solid(36, 18, 250, 251, 252);
  const std::size_t n = patchFlatGrey(img, fill);
  EXPECT_EQ(n, 25u);  // the grey pixel and the two-pixel seam round it
  EXPECT_EQ(pixel(img, 140, 20)[0], 250);
  EXPECT_EQ(pixel(img, 142, 22)[2], 252);
  EXPECT_EQ(pixel(img, 143, 20)[0], 10);   // beyond the seam
  EXPECT_EQ(pixel(img, 100, 80)[0], 114);  // southern grey left alone
}

TEST(DecodeJpeg, RefusesAFileThatIsNotAJpeg) {
  const auto path = std::filesystem::temp_directory_path() / "plenk-climate-not-a.jpg";
  { std::ofstream(path) << "not a jpeg at all"; }
  EXPECT_THROW(decodeJpeg(path), std::runtime_error);
  std::filesystem::remove(path);
  EXPECT_THROW(decodeJpeg(path), std::runtime_error);
}

TEST(EncodeEarth, EncodesOnceAndAgainOnlyWhenTheSourceChanges) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("plenk-climate-earth-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path source = dir / "src.ppm";
  writePpm(source, solid(64, 32, 20, 80, 160));
  const EarthJob job{source, std::nullopt, dir / "out" / "earth-32.webp", 32, 16, 80};
  EXPECT_FALSE(earthUpToDate(job, dir / "state"));
  encodeEarth(job, source, dir / "state");
  EXPECT_TRUE(earthUpToDate(job, dir / "state"));
  std::ifstream in(job.output, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int w = 0, h = 0;
  ASSERT_TRUE(webpSize(bytes, w, h));
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 16);
  EarthJob other = job;
  other.quality = 60;
  EXPECT_FALSE(earthUpToDate(other, dir / "state"));
  writePpm(source, solid(64, 32, 20, 80, 161));
  fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(5));
  EXPECT_FALSE(earthUpToDate(job, dir / "state"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace climate
