// Equirectangular Earth imagery re-encoded as WebP at the three sizes the globe loads.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace climate {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // row-major, 3 bytes a pixel
};

// Decodes a JPEG to RGB; throws std::runtime_error when the file is not a readable JPEG.
RgbImage decodeJpeg(const std::filesystem::path& path);
// Binary PPM, which cwebp reads without a further library.
void writePpm(const std::filesystem::path& path, const RgbImage& image);

// The tinted 8192-pixel source paints Greenland and the other Arctic ice caps one flat grey.
// North of 59° N, pixels of that grey (and a two-pixel seam around them, where JPEG blurred the edge) are
// replaced by the same place in `fill`, an equirectangular image of any size. Returns the
// number of pixels replaced.
std::size_t patchFlatGrey(RgbImage& image, const RgbImage& fill);

struct EarthJob {
  std::filesystem::path source;                    // a JPEG, 2:1, north up, -180..180
  std::optional<std::filesystem::path> patchFrom;  // true-colour image for the grey patch
  std::filesystem::path output;                    // …/earth-<width>.webp
  int width = 0, height = 0;
  int quality = 0;
};

// True when the output exists and was made from the same sources (path, size, modification
// time) with the same settings, as recorded in `stateDir`; encoding the largest size takes
// several seconds, so unchanged images are not made again.
bool earthUpToDate(const EarthJob& job, const std::filesystem::path& stateDir);

// Encodes `input` (the job's source, or a prepared PPM of it) with cwebp and records what it
// was made from.
void encodeEarth(const EarthJob& job, const std::filesystem::path& input, const std::filesystem::path& stateDir);

// Width and height from a WebP file's header (lossy, lossless or extended); false when the
// bytes are not a WebP image.
bool webpSize(const std::string& bytes, int& width, int& height);

}  // namespace climate
