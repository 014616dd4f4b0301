#pragma once
#include <string>
#include <string_view>

namespace plenk::pack {

// One complete Brotli stream. The window is the smallest that holds the whole file, so the
// program's decoder allocates no more than the file needs.
std::string brotli_compress(std::string_view data, int quality, bool text);

// The window size brotli_compress uses for `size` bytes.
int window_bits_for(std::size_t size);

}  // namespace plenk::pack
