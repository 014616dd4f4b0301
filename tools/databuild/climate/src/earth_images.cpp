#include "earth_images.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "io.h"

namespace climate {
namespace fs = std::filesystem;

namespace {

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

std::string fileStamp(const fs::path& p) {
  return fs::absolute(p).string() + " " + std::to_string(fs::file_size(p)) + " " +
         std::to_string(fs::last_write_time(p).time_since_epoch().count());
}

std::string fingerprint(const EarthJob& job) {
  std::string s = fileStamp(job.source) + "\n";
  if (job.patchFrom) s += "grey patched from " + fileStamp(*job.patchFrom) + "\n";
  return s + std::to_string(job.width) + "x" + std::to_string(job.height) + " q" + std::to_string(job.quality) + "\n";
}

fs::path stateFile(const EarthJob& job, const fs::path& stateDir) {
  return stateDir / (job.output.filename().string() + ".made-from");
}

}  // namespace

RgbImage decodeJpeg(const fs::path& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = onJpegError;
  RgbImage img;
  // libjpeg reports errors by jumping back here; nothing with a destructor lives between.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    throw std::runtime_error(path.string() + ": " + err.message);
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file.get());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  img.width = static_cast<int>(cinfo.output_width);
  img.height = static_cast<int>(cinfo.output_height);
  img.rgb.resize(static_cast<std::size_t>(img.width) * img.height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &img.rgb[static_cast<std::size_t>(cinfo.output_scanline) * img.width * 3];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return img;
}

void writePpm(const fs::path& path, const RgbImage& image) {
  const std::string header = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  std::string bytes = header;
  bytes.append(reinterpret_cast<const char*>(image.rgb.data()), image.rgb.size());
  writeFileAtomic(path, bytes);
}

std::size_t patchFlatGrey(RgbImage& image, const RgbImage& fill) {
  constexpr int kGrey = 114, kTolerance = 6, kSeam = 2;
  // The grey covers the Arctic ice caps (Greenland, the Canadian islands, Svalbard, Novaya
  // Zemlya): everything north of 59° N. A natural grey pixel there that is replaced takes the
  // true colour of the same place, which does no harm.
  const int x0 = 0, x1 = image.width - 1;
  const int y0 = 0, y1 = std::min(image.height - 1, static_cast<int>(std::floor((90.0 - 59.0) / 180 * image.height)));
  if (x1 < x0 || y1 < y0 || fill.width == 0 || fill.height == 0) return 0;
  const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
  auto px = [&](int x, int y) { return &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3]; };

  std::vector<std::uint8_t> grey(static_cast<std::size_t>(bw) * bh, 0);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const std::uint8_t* p = px(x, y);
      if (std::abs(p[0] - kGrey) <= kTolerance && std::abs(p[1] - kGrey) <= kTolerance &&
          std::abs(p[2] - kGrey) <= kTolerance)
        grey[static_cast<std::size_t>(y - y0) * bw + (x - x0)] = 1;
    }
  std::size_t replaced = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      bool near = false;
      for (int dy = -kSeam; dy <= kSeam && !near; ++dy)
        for (int dx = -kSeam; dx <= kSeam && !near; ++dx) {
          const int gx = x - x0 + dx, gy = y - y0 + dy;
          near = gx >= 0 && gy >= 0 && gx < bw && gy < bh && grey[static_cast<std::size_t>(gy) * bw + gx];
        }
      if (!near) continue;
      // Bilinear sample of the fill image at this pixel's centre.
      const double fx = (x + 0.5) * fill.width / image.width - 0.5;
      const double fy = (y + 0.5) * fill.height / image.height - 0.5;
      const int ix = std::clamp(static_cast<int>(std::floor(fx)), 0, fill.width - 1);
      const int iy = std::clamp(static_cast<int>(std::floor(fy)), 0, fill.height - 1);
      const int jx = std::min(ix + 1, fill.width - 1), jy = std::min(iy + 1, fill.height - 1);
      const double tx = std::clamp(fx - ix, 0.0, 1.0), ty = std::clamp(fy - iy, 0.0, 1.0);
      auto f = [&](int xx, int yy, int ch) {
        return fill.rgb[(static_cast<std::size_t>(yy) * fill.width + xx) * 3 + ch];
      };
      std::uint8_t* p = px(x, y);
      for (int ch = 0; ch < 3; ++ch) {
        const double v = (f(ix, iy, ch) * (1 - tx) + f(jx, iy, ch) * tx) * (1 - ty) +
                         (f(ix, jy, ch) * (1 - tx) + f(jx, jy, ch) * tx) * ty;
        p[ch] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
      }
      ++replaced;
    }
  return replaced;
}

bool earthUpToDate(const EarthJob& job, const fs::path& stateDir) {
  const fs::path state = stateFile(job, stateDir);
  return fs::exists(job.output) && fs::exists(state) && readText(state) == fingerprint(job);
}

void encodeEarth(const EarthJob& job, const fs::path& input, const fs::path& stateDir) {
  fs::create_directories(job.output.parent_path());
  fs::path tmp = job.output;
  tmp += ".tmp.webp";
  runChecked({"cwebp", "-quiet", "-mt", "-q", std::to_string(job.quality), "-resize", std::to_string(job.width),
              std::to_string(job.height), input.string(), "-o", tmp.string()});
  fs::rename(tmp, job.output);
  writeFileAtomic(stateFile(job, stateDir), fingerprint(job));
}

bool webpSize(const std::string& b, int& width, int& height) {
  auto u8 = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(b[i])); };
  if (b.size() < 30 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WEBP") != 0) return false;
  const std::string chunk = b.substr(12, 4);
  if (chunk == "VP8 ") {
    if (u8(23) != 0x9d || u8(24) != 0x01 || u8(25) != 0x2a) return false;
    width = static_cast<int>((u8(26) | (u8(27) << 8)) & 0x3fff);
    height = static_cast<int>((u8(28) | (u8(29) << 8)) & 0x3fff);
    return true;
  }
  if (chunk == "VP8L") {
    if (u8(20) != 0x2f) return false;
    const unsigned bits = u8(21) | (u8(22) << 8) | (u8(23) << 16) | (u8(24) << 24);
    width = static_cast<int>((bits & 0x3fff) + 1);
    height = static_cast<int>(((bits >> 14) & 0x3fff) + 1);
    return true;
  }
  if (chunk == "VP8X") {
    width = static_cast<int>((u8(24) | (u8(25) << 8) | (u8(26) << 16)) + 1);
    height = static_cast<int>((u8(27) | (u8(28) << 8) | (u8(29) << 16)) + 1);
    return true;
  }
  return false;
}

}  // namespace climate
