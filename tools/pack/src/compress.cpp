#include "compress.h"

#include <brotli/encode.h>

#include <stdexcept>

namespace plenk::pack {

int window_bits_for(std::size_t size) {
  int bits = BROTLI_MIN_WINDOW_BITS;
  // The usable window is 2^bits - 16 bytes.
  while (bits < BROTLI_MAX_WINDOW_BITS && (std::size_t{1} << bits) - 16 < size) ++bits;
  return bits;
}

std::string brotli_compress(std::string_view data, int quality, bool text) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()), '\0');
  if (out.empty()) out.resize(data.size() + 1024);
  std::size_t out_size = out.size();
  const BrotliEncoderMode mode = text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC;
  if (!BrotliEncoderCompress(quality, window_bits_for(data.size()), mode, data.size(),
                             reinterpret_cast<const std::uint8_t*>(data.data()), &out_size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(out_size);
  return out;
}

}  // namespace plenk::pack
